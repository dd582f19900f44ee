/*
 * Transport calls change the playing list under the mixer lock, and Render walks that list once
 * per block, summing each stream into a 32-bit accumulator before clipping to 16 bits.
 */
#include "audio/Mixer.h"

#include <algorithm>

void Mixer::SetOutputRate(uint32_t rate) {
    std::lock_guard lock(mutex);
    outputRate = rate;
}

void Mixer::SetTap(Tap newTap) {
    std::lock_guard lock(mutex);
    tap = std::move(newTap);
}

bool Mixer::Play(Stream& stream) {
    std::lock_guard lock(mutex);
    if (!stream.StartPlaying(outputRate)) {
        return false;
    }
    // Listing a stream once keeps a repeated Play from mixing it twice.
    if (std::find(playing.begin(), playing.end(), &stream) == playing.end()) {
        playing.push_back(&stream);
    }
    return true;
}

bool Mixer::Pause(Stream& stream) {
    std::lock_guard lock(mutex);
    bool paused = stream.Pause();
    Unlist(stream);
    return paused;
}

void Mixer::Stop(Stream& stream) {
    std::lock_guard lock(mutex);
    stream.Stop();
    Unlist(stream);
}

void Mixer::Remove(Stream& stream) {
    std::lock_guard lock(mutex);
    stream.Detach();
    Unlist(stream);
}

void Mixer::Unlist(Stream& stream) {
    std::erase(playing, &stream);
}

void Mixer::Render(int16_t* out, size_t frames) {
    std::lock_guard lock(mutex);
    accumulator.assign(frames * 2, 0);
    int32_t gain = volume.load();
    // A stream whose Mix returns false drops off the list; streams that do not follow the volume
    // mix at unity.
    std::erase_if(playing, [&](Stream* stream) {
        return !stream->Mix(accumulator.data(), frames,
                            stream->FollowsVolume() ? gain : LinearResampler::GAIN_UNITY, events);
    });
    for (size_t i = 0; i < frames * 2; ++i) {
        // Example: two streams at 20000 sum to 40000 and clip to 32767.
        out[i] = static_cast<int16_t>(std::clamp(accumulator[i], -32768, 32767));
    }
    if (tap) {
        tap(out, frames);
    }
    if (!events.empty()) {
        // Posted while the mixer lock is held; clear keeps the capacity for the next block.
        dispatcher.Post(events);
        events.clear();
    }
}
