#pragma once
// An output device: pulls interleaved 16-bit stereo frames at a fixed rate from the mixer
// on a thread of its own.
#include <cstddef>
#include <cstdint>
#include <functional>

class AudioOutput {
public:
    // Fills count frames; called on the output's thread only.
    using Render = std::function<void(int16_t* frames, size_t count)>;

    virtual ~AudioOutput() = default;
    // Starts pulling at rate Hz; false when the device cannot be opened.
    virtual bool Open(uint32_t rate, Render render) = 0;
    // Stops pulling; Render is not called after it returns.
    virtual void Close() = 0;
    virtual const char* Name() const = 0;
};
