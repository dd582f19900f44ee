/*
 * Copies from the block at offset, at most to its end; an offset at or past the end reads 0.
 */
#include "audio/MemorySource.h"

#include <algorithm>
#include <cstring>

int64_t MemorySource::ReadAt(uint64_t offset, void* buffer, size_t size) {
    if (offset >= length) {
        return 0;
    }
    size_t count = static_cast<size_t>(std::min<uint64_t>(size, length - offset));
    std::memcpy(buffer, data + offset, count);
    return static_cast<int64_t>(count);
}
