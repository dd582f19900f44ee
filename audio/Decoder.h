#pragma once
// Turns a stream's source into 16-bit stereo sample frames at the source's own rate.
// Read and Seek run on the stream's decoder thread (or on the opener before that thread
// starts); SampleRate and LengthFrames may be called from any thread.
#include <cstddef>
#include <cstdint>

class Decoder {
public:
    enum class Status {
        Ok,          // more may follow
        End,         // the last frames have been delivered
        Failed,      // unreadable data; treated as the end
        Interrupted, // the source was interrupted (seek or shutdown); the caller decides
    };
    struct Result {
        size_t frames = 0; // sample frames written
        Status status = Status::Ok;
    };

    virtual ~Decoder() = default;
    virtual uint32_t SampleRate() const = 0;
    // Length in sample frames; exact where the format allows it, else an estimate.
    virtual uint64_t LengthFrames() const = 0;
    virtual Result Read(int16_t* out, size_t maxFrames) = 0;
    // Positions the next Read at frame; false when that is not possible.
    virtual bool Seek(uint64_t frame) = 0;
};
