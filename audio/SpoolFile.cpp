/*
 * Keeps an already unlinked temporary file written at arbitrary offsets, together with a map of
 * the byte ranges written so far as half-open spans keyed by their start. Write records a range
 * only after all its bytes are stored, so a failed write leaves the spans unchanged. PresentFrom,
 * GapIn and FirstGap then tell written bytes from holes.
 */
#include "audio/SpoolFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <string>
#include <unistd.h>

SpoolFile::~SpoolFile() {
    if (fd >= 0) {
        close(fd);
    }
}

bool SpoolFile::Open() {
    const char* env = std::getenv("TMPDIR");
    std::string dir = env && *env ? env : "/tmp";
    // O_TMPFILE opens an unnamed file in the directory, which disappears when fd is closed.
    fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        return true;
    }
    // File systems without O_TMPFILE: a named file, removed at once.
    std::string path = dir + "/orvane-spool-XXXXXX";
    fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    unlink(path.c_str());
    return true;
}

bool SpoolFile::Write(uint64_t offset, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        // pwrite may store fewer bytes than asked, so the loop resumes at the rest and retries
        // after a signal interruption.
        ssize_t n = pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (size == 0) {
        return true;
    }
    uint64_t start = offset;
    uint64_t end = offset + size;
    // Merge with every span that overlaps or touches [start, end).
    auto it = spans.upper_bound(start);
    if (it != spans.begin() && std::prev(it)->second >= start) {
        --it;
    }
    while (it != spans.end() && it->first <= end) {
        start = std::min(start, it->first);
        end = std::max(end, it->second);
        it = spans.erase(it);
    }
    spans.emplace(start, end);
    return true;
}

int64_t SpoolFile::ReadAt(uint64_t offset, void* buffer, size_t size) const {
    for (;;) {
        ssize_t n = pread(fd, buffer, size, static_cast<off_t>(offset));
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}

uint64_t SpoolFile::PresentFrom(uint64_t offset) const {
    auto it = spans.upper_bound(offset);
    if (it == spans.begin()) {
        return 0;
    }
    --it;
    return it->second > offset ? it->second - offset : 0;
}

std::optional<uint64_t> SpoolFile::GapIn(uint64_t from, uint64_t end) const {
    uint64_t at = from;
    while (at < end) {
        uint64_t present = PresentFrom(at);
        if (present == 0) {
            return at;
        }
        at += present;
    }
    return std::nullopt;
}

std::optional<uint64_t> SpoolFile::FirstGap(uint64_t from, uint64_t end) const {
    std::optional<uint64_t> gap = GapIn(from, end);
    // Searches from from up to end first, then wraps to the bytes before from.
    return gap ? gap : GapIn(0, std::min(from, end));
}
