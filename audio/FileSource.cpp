/*
 * Opens a file once, checks it and fixes the byte range the stream may see, then serves every read
 * with pread at start plus the stream offset, so reads need no shared file position.
 */
#include "audio/FileSource.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<FileSource> FileSource::Open(const std::string& path, uint64_t offset, uint64_t length) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) <= offset) {
        close(fd);
        return nullptr;
    }
    uint64_t available = static_cast<uint64_t>(st.st_size) - offset;
    // Example: a 1000-byte file with offset 200 gives 800 bytes whether length is 0 or 5000;
    // length 300 gives 300.
    uint64_t selected = length == 0 ? available : std::min(length, available);
    return std::unique_ptr<FileSource>(new FileSource(fd, offset, selected));
}

FileSource::~FileSource() {
    close(fd);
}

int64_t FileSource::ReadAt(uint64_t offset, void* buffer, size_t size) {
    if (offset >= length) {
        return 0;
    }
    size_t wanted = static_cast<size_t>(std::min<uint64_t>(size, length - offset));
    for (;;) {
        // pread at start plus offset; only EINTR retries, any other error returns -1, and a file
        // cut short returns fewer bytes or 0.
        ssize_t got = pread(fd, buffer, wanted, static_cast<off_t>(start + offset));
        if (got >= 0) {
            return got;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}
