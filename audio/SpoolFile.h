#pragma once
// The downloaded bytes of a network stream, kept in an unnamed temporary file (a long
// audiobook does not fit in memory) together with the set of byte ranges that have
// arrived: range requests may fill the file out of order. Not synchronised: the owning
// download guards it; bytes once written never change, so they may be read unlocked.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

class SpoolFile {
public:
    SpoolFile() = default;
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;
    ~SpoolFile();

    // Creates the file in $TMPDIR (or /tmp); false when that is impossible.
    bool Open();
    // Stores size bytes at offset; false when the disk refuses them.
    bool Write(uint64_t offset, const void* data, size_t size);
    // Reads bytes that PresentFrom reported as present.
    int64_t ReadAt(uint64_t offset, void* buffer, size_t size) const;
    // How many bytes starting at offset have arrived without a gap (0 if offset is missing).
    uint64_t PresentFrom(uint64_t offset) const;
    // The first missing offset in [from, end), else the first in [0, from); none when the
    // whole of [0, end) has arrived.
    std::optional<uint64_t> FirstGap(uint64_t from, uint64_t end) const;

private:
    std::optional<uint64_t> GapIn(uint64_t from, uint64_t end) const;

    int fd = -1;
    std::map<uint64_t, uint64_t> spans; // start -> end (exclusive); disjoint, never touching
};
