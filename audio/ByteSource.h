#pragma once
// Where a stream's encoded bytes come from: a file, a block of memory or a download.
// The decoder reads at absolute offsets, so a source keeps no read position of its own.
#include <cstddef>
#include <cstdint>

class ByteSource {
public:
    virtual ~ByteSource() = default;

    // Reads up to size bytes at offset. Returns the count read (at least 1 unless at the
    // end), 0 at the end of the data, -1 on failure or when interrupted. A network source
    // blocks until the bytes have arrived. Called by the stream's opener and decoder only.
    virtual int64_t ReadAt(uint64_t offset, void* buffer, size_t size) = 0;
    // Size in bytes, or -1 while unknown. Any thread.
    virtual int64_t Size() const = 0;
    // Bytes that have arrived so far; the whole size for local data. Any thread.
    virtual uint64_t Received() const { return Size() < 0 ? 0 : static_cast<uint64_t>(Size()); }
    // True while a read waits for data that has not arrived yet. Any thread.
    virtual bool Starved() const { return false; }
    // Makes a waiting read (and every later one) fail at once until ClearInterrupt, so
    // that a seek or a shutdown need not wait for the network. Any thread.
    virtual void Interrupt() {}
    virtual void ClearInterrupt() {}
    virtual bool Interrupted() const { return false; }
    // Stops any background work (the download). Any thread, also the download thread itself.
    virtual void Close() {}
    virtual bool IsNetwork() const { return false; }
};
