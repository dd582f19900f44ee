#pragma once
// Converts one stream's 16-bit stereo frames to the output rate by linear interpolation
// and adds them, scaled by a gain, into the mixer's 32-bit accumulator. Equal rates copy
// the frames unchanged. Used by the mixer only (output thread), under the stream's lock.
#include <cstddef>
#include <cstdint>

class LinearResampler {
public:
    static constexpr int32_t GAIN_UNITY = 10000; // the gain that leaves samples unchanged

    struct Progress {
        size_t consumed = 0; // input frames used up
        size_t produced = 0; // output frames added
    };

    void Configure(uint32_t inputRate, uint32_t outputRate);
    // Forgets the history, so the next input is treated as the start of the stream (after
    // a seek).
    void Reset();
    // Adds up to outFrames frames into out (interleaved stereo) from input; stops early when
    // the input runs out. Keeps the phase, so feeding the input in pieces gives the same
    // output as feeding it at once.
    Progress Mix(const int16_t* input, size_t inFrames, int32_t* out, size_t outFrames, int32_t gain);

private:
    static constexpr uint64_t ONE = uint64_t(1) << 32; // phase of one input frame

    bool direct = true;
    uint64_t step = ONE; // input frames per output frame, 32.32 fixed point
    uint64_t phase = 0;  // position between previous and next input frame, 32.32
    bool primed = false;
    int32_t previous[2] = {0, 0}; // the last input frame consumed
};
