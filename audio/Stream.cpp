/*
 * Implements one channel as two threads around a shared ring of decoded stereo frames. DecodeLoop
 * fills the ring from the decoder on its own thread, while Mix, run by the output thread, drains
 * it through the resampler into the output buffer, advances the position and collects sync events.
 * Both sides share their state with the transport and seek methods under one mutex. A seek clears
 * the ring and bumps generation, then leaves the decoder to catch up, so frames decoded before it
 * are thrown away. StartDecoding is called once after construction, and Shutdown, also run by the
 * destructor, joins the thread before the source is closed.
 */
#include "audio/Stream.h"

#include <algorithm>

namespace {

constexpr size_t DECODE_CHUNK_FRAMES = 4608; // four MPEG-1 layer III frames
constexpr uint32_t RING_SECONDS = 1;
// A stalled stream plays on once this much is decoded again, so that a download that
// trickles in does not stall and resume on every block.
constexpr double RESUME_SECONDS = 0.5;

} // namespace

// The ring holds one second of frames at the decoder's rate, but never less than two decode
// chunks: 44100 frames at 44100 Hz, 9216 at 8000 Hz. With that floor, half the ring (Mix's wake
// rule) is always at least one whole chunk, so a woken decoder has room to write.
Stream::Stream(DWORD handle, std::unique_ptr<Decoder> decoder, std::shared_ptr<ByteSource> source,
               DWORD flags, bool followsVolume)
    : handle(handle), decoder(std::move(decoder)), source(std::move(source)), flags(flags),
      followsVolume(followsVolume),
      ring(std::max<size_t>(this->decoder->SampleRate() * RING_SECONDS, 2 * DECODE_CHUNK_FRAMES)) {}

Stream::~Stream() {
    Shutdown();
}

void Stream::StartDecoding() {
    decoderThread = std::thread([this] { DecodeLoop(); });
}

// Interrupting the source under the lock makes a read that the decoder thread is blocked in give
// up, so the join below does not wait on the network. The source is closed only after the thread
// has stopped using it.
void Stream::Shutdown() {
    {
        std::lock_guard lock(mutex);
        quit = true;
        if (source) {
            source->Interrupt();
        }
    }
    decoderWake.notify_all();
    if (decoderThread.joinable()) {
        decoderThread.join();
    }
    if (source) {
        source->Close();
    }
}

QWORD Stream::FileSize() const {
    if (!source) {
        return 0;
    }
    // A negative Size means the total is unknown, and the bytes received so far are reported
    // instead.
    int64_t size = source->Size();
    return size >= 0 ? static_cast<QWORD>(size) : source->Received();
}

QWORD Stream::PositionBytes() const {
    std::lock_guard lock(mutex);
    // Frames are 16-bit stereo, four bytes each, so frame 250 reads back as byte 1000.
    return position * 4;
}

// Stalled is reported only while playing; a paused stream shows as paused whatever its stalled
// flag.
DWORD Stream::ActiveState() const {
    std::lock_guard lock(mutex);
    switch (state) {
    case State::Playing:
        return stalled ? BASS_ACTIVE_STALLED : BASS_ACTIVE_PLAYING;
    case State::Paused:
        return BASS_ACTIVE_PAUSED;
    default:
        return BASS_ACTIVE_STOPPED;
    }
}

bool Stream::Seek(QWORD bytes) {
    // Byte offsets are truncated to whole frames, so 1001 becomes frame 250. A target of exactly
    // the length passes the check and leads straight to the end.
    uint64_t frame = bytes / 4;
    if (frame > decoder->LengthFrames()) {
        return false;
    }
    {
        std::lock_guard lock(mutex);
        SeekLocked(frame);
        // Ended becomes Stopped so that a later StartPlaying continues from the new place instead
        // of rewinding to 0.
        if (state == State::Ended) {
            state = State::Stopped;
        }
    }
    decoderWake.notify_all();
    return true;
}

// The caller holds the lock. Everything buffered for the old place is discarded here, and the
// decoder thread, once woken by the caller, performs the real decoder seek. Incrementing
// generation makes that thread drop a chunk it is reading at this moment. The position jumps at
// once, so PositionBytes reports the target before any frame from there has played.
void Stream::SeekLocked(uint64_t frame) {
    position = frame;
    seekTarget = frame;
    seekPending = true;
    ++generation;
    ring.Clear();
    resampler.Reset();
    decoderEnded = false;
    decoderIdle = false;
    if (source) {
        source->Interrupt(); // a read waiting for data at the old place gives up
    }
}

HSYNC Stream::AddSync(HSYNC id, DWORD type, QWORD param, SYNCPROC* proc, void* user) {
    // Only position, end and stall syncs are accepted, with or without the one-time flag; anything
    // else, or a missing callback, gives 0. The id comes from the caller. A position given in
    // bytes is stored in frames, so 4000 becomes frame 1000.
    DWORD kind = type & ~BASS_SYNC_ONETIME;
    if (!proc || (kind != BASS_SYNC_POS && kind != BASS_SYNC_END && kind != BASS_SYNC_STALL)) {
        return 0;
    }
    std::lock_guard lock(mutex);
    syncs.push_back({id, kind, (type & BASS_SYNC_ONETIME) != 0, param / 4, proc, user});
    return id;
}

bool Stream::StartPlaying(uint32_t outputRate) {
    bool restarted = false;
    {
        std::lock_guard lock(mutex);
        if (detached) {
            return false;
        }
        // The resampler is reconfigured only when the output rate changes.
        if (configuredRate != outputRate) {
            resampler.Configure(decoder->SampleRate(), outputRate);
            configuredRate = outputRate;
        }
        // Playing again after the end rewinds to the start. The decoder thread is parked with
        // decoderEnded set, so it has to be woken, which happens after the lock is released.
        if (state == State::Ended) {
            SeekLocked(0);
            restarted = true;
        }
        state = State::Playing;
    }
    if (restarted) {
        decoderWake.notify_all();
    }
    return true;
}

bool Stream::Pause() {
    std::lock_guard lock(mutex);
    // Only a playing stream can pause. Stop and Detach likewise leave an ended stream Ended.
    if (state != State::Playing) {
        return false;
    }
    state = State::Paused;
    return true;
}

void Stream::Stop() {
    std::lock_guard lock(mutex);
    if (state == State::Playing || state == State::Paused) {
        state = State::Stopped;
    }
}

void Stream::Detach() {
    std::lock_guard lock(mutex);
    // Once set, this makes StartPlaying refuse for good.
    detached = true;
    if (state == State::Playing || state == State::Paused) {
        state = State::Stopped;
    }
}

void Stream::Raise(DWORD type, DWORD data, std::vector<SyncEvent>& events) {
    // Collects every sync of the given type and removes one-time syncs as they fire, so they
    // cannot fire twice.
    for (auto it = syncs.begin(); it != syncs.end();) {
        if (it->type == type) {
            events.push_back({handle, it->id, it->proc, it->user, data, false});
            if (it->oneTime) {
                it = syncs.erase(it);
                continue;
            }
        }
        ++it;
    }
}

void Stream::RaisePositions(uint64_t from, uint64_t to, std::vector<SyncEvent>& events) {
    for (auto it = syncs.begin(); it != syncs.end();) {
        // A position sync fires when its frame lies in [from, to). With position 1000 and 512
        // frames consumed, syncs at frames 1000 to 1511 fire, and one at 1512 waits for the next
        // call.
        if (it->type == BASS_SYNC_POS && it->position >= from && it->position < to) {
            events.push_back({handle, it->id, it->proc, it->user, 0, false});
            if (it->oneTime) {
                it = syncs.erase(it);
                continue;
            }
        }
        ++it;
    }
}

bool Stream::Mix(int32_t* out, size_t frames, int32_t gain, std::vector<SyncEvent>& events) {
    std::lock_guard lock(mutex);
    if (state != State::Playing) {
        return false;
    }
    if (stalled) {
        // While stalled, the stream stays silent but still counts as playing. It resumes once half
        // a second is buffered (22050 frames at 44100 Hz), once the ring can no longer take a
        // whole chunk, or once the decoder has ended. Resuming raises the stall sync with data 1.
        if (ring.Size() < decoder->SampleRate() * RESUME_SECONDS && ring.Free() >= DECODE_CHUNK_FRAMES &&
            !decoderEnded) {
            return true;
        }
        stalled = false;
        Raise(BASS_SYNC_STALL, 1, events);
    }
    size_t produced = 0;
    uint64_t consumed = 0;
    // The ring's contiguous readable run is fed to the resampler until the output is full. The
    // loop stops when the ring is empty or when the resampler makes no progress, which keeps it
    // from spinning.
    while (produced < frames) {
        size_t available = 0;
        const int16_t* input = ring.Peek(available);
        if (!input) {
            break;
        }
        LinearResampler::Progress p =
            resampler.Mix(input, available, out + produced * 2, frames - produced, gain);
        ring.Consume(p.consumed);
        consumed += p.consumed;
        produced += p.produced;
        if (p.consumed == 0 && p.produced == 0) {
            break;
        }
    }
    uint64_t before = position;
    // The position counts input frames taken from the ring, not output frames, so it stays in the
    // decoder's sample rate whatever the output rate.
    position += consumed;
    RaisePositions(before, position, events);
    // The decoder went idle when less than a chunk was free. Waking it only once half the ring is
    // free keeps it from waking on every small drain.
    if (decoderIdle && ring.Free() >= ring.Capacity() / 2) {
        decoderIdle = false;
        decoderWake.notify_all();
    }
    // An empty ring with the output still short is the true end if the decoder has delivered its
    // last frames, or a stall if the source reports starvation. Otherwise the shortfall is simply
    // left silent.
    if (produced < frames && ring.Size() == 0) {
        if (decoderEnded) {
            state = State::Ended;
            Raise(BASS_SYNC_END, 0, events);
            // The freeing is queued as an event rather than done here: the mixer's lock is held,
            // and the dispatcher performs it on its own thread.
            if (AutoFree()) {
                events.push_back({handle, 0, nullptr, nullptr, 0, true});
            }
            return false;
        }
        if (source && source->Starved()) {
            stalled = true;
            Raise(BASS_SYNC_STALL, 0, events);
        }
    }
    return true;
}

void Stream::DecodeLoop() {
    std::vector<int16_t> chunk(DECODE_CHUNK_FRAMES * 2);
    // The lock is held everywhere except around decoder calls, so callers and the mixer never wait
    // on decoding or network reads.
    std::unique_lock lock(mutex);
    while (!quit) {
        // Pending seeks come before decoding. The interrupt raised by SeekLocked is cleared first
        // so that it does not abort this very seek. If the seek fails, and no newer seek or
        // shutdown came in meanwhile, the stream is marked ended so that Mix can finish it.
        if (seekPending) {
            uint64_t target = seekTarget;
            uint64_t seekGeneration = generation;
            seekPending = false;
            if (source) {
                source->ClearInterrupt();
            }
            lock.unlock();
            bool reached = decoder->Seek(target);
            lock.lock();
            if (!reached && generation == seekGeneration && !quit) {
                decoderEnded = true; // nothing can be played from there: the stream ends
            }
            continue;
        }
        if (decoderEnded || decoderIdle) {
            // Parks until Seek, StartPlaying, Mix or Shutdown notifies decoderWake.
            decoderWake.wait(lock);
            continue;
        }
        // A whole chunk must fit. Otherwise the thread marks itself idle, and the next pass parks.
        if (ring.Free() < DECODE_CHUNK_FRAMES) {
            decoderIdle = true;
            continue;
        }
        uint64_t readGeneration = generation;
        lock.unlock();
        Decoder::Result result = decoder->Read(chunk.data(), DECODE_CHUNK_FRAMES);
        lock.lock();
        if (readGeneration != generation) {
            continue; // a seek came in meanwhile: these frames belong to the old place
        }
        // Frames from a read that ended, failed or was interrupted are still kept; the status is
        // looked at only afterwards.
        ring.Write(chunk.data(), result.frames);
        if (result.status == Decoder::Status::End || result.status == Decoder::Status::Failed) {
            decoderEnded = true;
        } else if (result.status == Decoder::Status::Interrupted && !seekPending && !quit && source) {
            source->ClearInterrupt(); // a stale interrupt; read again
        }
    }
}
