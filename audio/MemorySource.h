#pragma once
// Bytes of a caller's memory block, which must outlive the stream (the caller's promise
// when it creates a stream from memory).
#include "audio/ByteSource.h"

class MemorySource : public ByteSource {
public:
    MemorySource(const void* data, uint64_t length)
        : data(static_cast<const uint8_t*>(data)), length(length) {}

    int64_t ReadAt(uint64_t offset, void* buffer, size_t size) override;
    int64_t Size() const override { return static_cast<int64_t>(length); }

private:
    const uint8_t* data;
    uint64_t length; // bytes
};
