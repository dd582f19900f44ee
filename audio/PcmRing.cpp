/*
 * Circular buffer of stereo frames. Write copies in up to two pieces split at the wrap, and Peek
 * returns only the run before the wrap.
 */
#include "audio/PcmRing.h"

#include <algorithm>
#include <cstring>

size_t PcmRing::Write(const int16_t* frames, size_t count) {
    count = std::min(count, Free());
    size_t tail = (head + size) % capacity;
    // With capacity 8, head 6, size 1 and count 3: tail is 7, one frame goes to index 7 and two go
    // to index 0.
    size_t first = std::min(count, capacity - tail);
    std::memcpy(&samples[tail * 2], frames, first * 4);
    std::memcpy(&samples[0], frames + first * 2, (count - first) * 4);
    size += count;
    return count;
}

const int16_t* PcmRing::Peek(size_t& count) const {
    count = std::min(size, capacity - head);
    return count == 0 ? nullptr : &samples[head * 2];
}

void PcmRing::Consume(size_t count) {
    count = std::min(count, size);
    head = (head + count) % capacity;
    size -= count;
    if (size == 0) {
        head = 0;
    }
}
