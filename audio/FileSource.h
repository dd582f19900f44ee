#pragma once
// Bytes of a local file (or a part of it) read with pread, so a file that is truncated
// or rewritten while it plays yields short reads and a clean end, never a fault.
#include "audio/ByteSource.h"

#include <memory>
#include <string>

class FileSource : public ByteSource {
public:
    // Opens path and selects [offset, offset + length), length 0 meaning to the end.
    // Null when the file cannot be opened, is not a regular file or the range is empty.
    static std::unique_ptr<FileSource> Open(const std::string& path, uint64_t offset, uint64_t length);
    ~FileSource() override;

    int64_t ReadAt(uint64_t offset, void* buffer, size_t size) override;
    int64_t Size() const override { return static_cast<int64_t>(length); }

private:
    FileSource(int fd, uint64_t start, uint64_t length) : fd(fd), start(start), length(length) {}

    int fd;
    uint64_t start;  // bytes into the file where this source begins
    uint64_t length; // bytes
};
