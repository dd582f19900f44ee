#pragma once
// Adds the playing streams together for the output, applying the global stream volume,
// and hands the sync events they raise to the dispatcher.
//
// Threads: Render runs on the output's thread; the transport calls come from any thread.
// The mixer's lock is taken before a stream's lock, and is held while Render posts the
// block's events, so once Remove has returned no event of that stream can still be queued.
#include "audio/Stream.h"
#include "audio/SyncDispatcher.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class Mixer {
public:
    // Receives every mixed block (interleaved stereo frames); for tests.
    using Tap = std::function<void(const int16_t* frames, size_t count)>;

    explicit Mixer(SyncDispatcher& dispatcher) : dispatcher(dispatcher) {}

    void SetOutputRate(uint32_t rate);
    // Volume 0 to 10000, from the next block on.
    void SetVolume(int32_t volume) { this->volume = volume; }
    void SetTap(Tap tap);

    // The stream must stay alive until Remove(stream) has returned.
    bool Play(Stream& stream);
    bool Pause(Stream& stream);
    void Stop(Stream& stream);
    // Takes the stream off the output for good (before it is freed).
    void Remove(Stream& stream);

    // Output thread: fills frames interleaved stereo frames.
    void Render(int16_t* out, size_t frames);

private:
    void Unlist(Stream& stream);

    SyncDispatcher& dispatcher;
    std::atomic<int32_t> volume{LinearResampler::GAIN_UNITY};
    std::mutex mutex;
    uint32_t outputRate = 44100; // Hz
    std::vector<Stream*> playing;
    std::vector<int32_t> accumulator; // output thread only
    std::vector<SyncEvent> events;    // output thread only
    Tap tap;
};
