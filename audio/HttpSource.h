#pragma once
// A network stream's bytes, downloaded by libcurl on one thread per stream into a spool
// file. Reads block until their bytes have arrived; a read far ahead of the download (or
// behind it, in a gap) restarts the download there with a range request when the server
// accepts ranges, so a seek into a long download need not wait for everything before it.
//
// Threads: the download thread runs libcurl, calls the download callback (holding no lock)
// and then writes the spool. The decoder or the opener reads; any thread may ask for the
// size and the counts, interrupt or close. One mutex guards the spool's bookkeeping and the
// transfer state; no other lock is taken while it is held.
#include "audio/Bass.h"
#include "audio/ByteSource.h"
#include "audio/SpoolFile.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class HttpSource : public ByteSource {
public:
    struct Timeouts {
        long connectMs = 10000; // to establish the connection
        long stallSeconds = 20; // without a single byte before the download is given up
    };

    // Starts downloading url from offset bytes on; every block of data is passed to proc
    // (may be null) on the download thread. Null when no spool file can be made.
    static std::shared_ptr<HttpSource> Start(const std::string& url, uint64_t offset, DOWNLOADPROC* proc,
                                             void* user, Timeouts timeouts);
    ~HttpSource() override;

    int64_t ReadAt(uint64_t offset, void* buffer, size_t size) override;
    int64_t Size() const override { return total.load(); }
    uint64_t Received() const override { return received.load(); }
    bool Starved() const override { return waiting.load() > 0; }
    void Interrupt() override;
    void ClearInterrupt() override;
    bool Interrupted() const override;
    void Close() override;
    bool IsNetwork() const override { return true; }

    // While set, a read that has waited until deadline fails instead of waiting on: the
    // creation call must not hang on a server that trickles a byte now and then.
    void LimitWaits(std::optional<std::chrono::steady_clock::time_point> deadline);

private:
    enum class Outcome { Complete, Failed, Restart, Closed };

    HttpSource(std::string url, uint64_t base, DOWNLOADPROC* proc, void* user, Timeouts timeouts);
    void Run();
    Outcome Transfer(uint64_t from);
    bool BeginResponse();
    size_t OnData(const char* data, size_t size);
    void OnHeader(const char* line, size_t size);
    void RequestRangeLocked(uint64_t offset);

    static size_t WriteCallback(char* data, size_t size, size_t count, void* self);
    static size_t HeaderCallback(char* data, size_t size, size_t count, void* self);

    const std::string url;
    const uint64_t base; // bytes of the resource before the stream's first byte
    DOWNLOADPROC* const proc;
    void* const user;
    const Timeouts timeouts;

    mutable std::mutex mutex;
    std::condition_variable changed; // new bytes, the end, an interrupt or a close
    SpoolFile spool;
    bool done = false; // no more bytes will arrive
    bool closing = false;
    bool interrupted = false;
    bool rangesAccepted = false; // the server answered a range request, or announced it would
    uint64_t cursor = 0;         // where the running transfer writes next (stream offset)
    int64_t restartAt = -1;      // a range request is wanted from here
    bool allArrived = false;     // the transfer was cut short because nothing is missing
    std::optional<std::chrono::steady_clock::time_point> waitDeadline;

    std::atomic<int64_t> total{-1};    // stream bytes, -1 while unknown
    std::atomic<uint64_t> received{0}; // bytes passed to the download callback
    std::atomic<int> waiting{0};       // reads blocked for data

    // State of the running transfer; download thread only.
    void* easy = nullptr; // CURL*
    bool firstBlock = true;
    uint64_t skip = 0;        // leading bytes to drop when a server ignored our range
    std::string contentRange; // of the latest response
    bool acceptRangesHeader = false;

    void* multi = nullptr; // CURLM*, alive for the whole object so Close can wake it
    std::thread thread;
};
