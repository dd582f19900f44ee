#pragma once
// One playing channel: a decoder thread that keeps a ring of decoded frames filled ahead
// of the mixer, the transport state, the playing position and the syncs.
//
// Threads: the decoder thread decodes and seeks the decoder (it alone touches it after
// the start); the mixer (output thread) takes frames, advances the position and raises
// sync events; callers change the state and the position. Lock order: the mixer's lock,
// then the stream's lock, then the source's and the dispatcher's own. The decoder thread
// never holds the stream's lock while it decodes or reads.
#include "audio/Bass.h"
#include "audio/ByteSource.h"
#include "audio/Decoder.h"
#include "audio/LinearResampler.h"
#include "audio/PcmRing.h"
#include "audio/SyncDispatcher.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class Stream {
public:
    // source may be null for a decoder that needs none. followsVolume: scaled by the
    // global stream volume (the failure sound is not).
    Stream(DWORD handle, std::unique_ptr<Decoder> decoder, std::shared_ptr<ByteSource> source, DWORD flags,
           bool followsVolume = true);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Starts the decoder thread, which begins filling the ring at once.
    void StartDecoding();
    // Stops the decoder thread and the source's download. Any thread but the decoder's.
    void Shutdown();

    DWORD Handle() const { return handle; }
    bool AutoFree() const { return (flags & BASS_STREAM_AUTOFREE) != 0; }
    bool FollowsVolume() const { return followsVolume; }
    uint32_t SampleRate() const { return decoder->SampleRate(); }
    QWORD LengthBytes() const { return decoder->LengthFrames() * 4; }
    QWORD FileSize() const;
    QWORD PositionBytes() const;
    DWORD ActiveState() const;
    // Moves the position; the decoder thread catches up in the background.
    bool Seek(QWORD bytes);
    HSYNC AddSync(HSYNC id, DWORD type, QWORD param, SYNCPROC* proc, void* user);

    // Transport, called by the mixer with its lock held. StartPlaying fails once the
    // stream has been detached for good.
    bool StartPlaying(uint32_t outputRate);
    bool Pause();
    void Stop();
    void Detach();

    // Output thread, mixer's lock held: adds up to frames output frames into out and
    // appends the sync events they raise. False when the stream no longer plays.
    bool Mix(int32_t* out, size_t frames, int32_t gain, std::vector<SyncEvent>& events);

private:
    enum class State { Stopped, Playing, Paused, Ended };
    struct Sync {
        HSYNC id = 0;
        DWORD type = 0;
        bool oneTime = false;
        uint64_t position = 0; // sample frames, for BASS_SYNC_POS
        SYNCPROC* proc = nullptr;
        void* user = nullptr;
    };

    void DecodeLoop();
    void SeekLocked(uint64_t frame);
    void Raise(DWORD type, DWORD data, std::vector<SyncEvent>& events);
    void RaisePositions(uint64_t from, uint64_t to, std::vector<SyncEvent>& events);

    const DWORD handle;
    const std::unique_ptr<Decoder> decoder;
    const std::shared_ptr<ByteSource> source;
    const DWORD flags;
    const bool followsVolume;

    mutable std::mutex mutex;
    std::condition_variable decoderWake; // room in the ring, a seek, or shutdown
    PcmRing ring;
    LinearResampler resampler;
    State state = State::Stopped;
    bool stalled = false;      // playing, but waiting for data
    bool detached = false;     // freed: never plays again
    bool decoderEnded = false; // the decoder has delivered its last frames into the ring
    bool decoderIdle = false;  // the decoder waits until the ring is half empty
    bool seekPending = false;
    bool quit = false;
    uint64_t seekTarget = 0;     // sample frames
    uint64_t generation = 0;     // counts seeks, so late frames from before a seek are dropped
    uint64_t position = 0;       // sample frames handed to the output
    uint32_t configuredRate = 0; // output rate the resampler is set up for; 0 before
    std::vector<Sync> syncs;
    std::thread decoderThread;
};
