#pragma once
// The library's state behind the BASS_* operations: the output, the mixer, the sync
// thread, the global volume and the table of streams. Handles are never reused, so a
// stale handle can only fail, never reach another stream.
//
// Threads: any thread may call. The engine's lock guards the table and the output; it is
// held only to look up, add or remove a handle (and while Init starts the output), never
// while a stream is stopped or a thread joined, so a callback may call any operation on
// its own stream without deadlock. The other locks are taken in the order mixer, stream,
// then source or dispatcher (see Mixer.h and Stream.h).
#include "audio/AudioOutput.h"
#include "audio/HttpSource.h"
#include "audio/Mixer.h"
#include "audio/Stream.h"
#include "audio/SyncDispatcher.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

class AudioEngine {
public:
    // The one engine of the process; it lives until the process ends.
    static AudioEngine& Instance();

    bool Init(int device, uint32_t rate);
    // Frees every stream and closes the output, so that Init can run again. For tests and
    // for an orderly exit; not from a callback.
    void Shutdown();
    bool Initialised() const;
    // "sdl" or "null"; empty before Init.
    const char* OutputName() const;

    DWORD NewHandle() { return nextHandle++; }
    HSYNC NewSyncHandle() { return nextSync++; }
    // Makes a created stream reachable through its handle.
    void Register(std::shared_ptr<Stream> stream);
    std::shared_ptr<Stream> Find(DWORD handle) const;
    // Unregisters, stops and frees a stream; any thread, also its own callbacks.
    bool Free(DWORD handle);
    // Takes a stream that was never registered off the output and stops its threads.
    void Discard(Stream& stream);

    Mixer& GetMixer() { return mixer; }
    HttpSource::Timeouts NetworkTimeouts() const;
    // For tests: shorter time-outs than a real network wants.
    void SetNetworkTimeouts(HttpSource::Timeouts timeouts);

private:
    AudioEngine();

    SyncDispatcher dispatcher;
    Mixer mixer;
    mutable std::mutex mutex; // the table, the output and the settings
    std::unordered_map<DWORD, std::shared_ptr<Stream>> streams;
    std::unique_ptr<AudioOutput> output;
    HttpSource::Timeouts timeouts;
    std::atomic<DWORD> nextHandle{1};
    std::atomic<HSYNC> nextSync{1};
};
