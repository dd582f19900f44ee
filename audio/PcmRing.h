#pragma once
// A fixed-size ring of interleaved 16-bit stereo sample frames between a stream's decoder
// thread and the mixer. Not synchronised: the owning stream guards it with its mutex.
#include <cstddef>
#include <cstdint>
#include <vector>

class PcmRing {
public:
    explicit PcmRing(size_t capacityFrames) : samples(capacityFrames * 2), capacity(capacityFrames) {}

    size_t Capacity() const { return capacity; }
    size_t Size() const { return size; }
    size_t Free() const { return capacity - size; }
    void Clear() {
        size = 0;
        head = 0;
    }

    // Appends up to count frames; returns how many fitted.
    size_t Write(const int16_t* frames, size_t count);
    // The oldest frames as one contiguous run (the part before the wrap); empty when none.
    const int16_t* Peek(size_t& count) const;
    // Drops the oldest count frames (at most Size()).
    void Consume(size_t count);

private:
    std::vector<int16_t> samples;
    size_t capacity; // frames
    size_t head = 0; // frame index of the oldest frame
    size_t size = 0; // frames stored
};
