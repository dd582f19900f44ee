/*
 * Keeps a 32.32 phase between the previous input frame and the next; each output frame
 * interpolates at that phase and advances it by step, and each ONE crossed consumes an input
 * frame, so state carries across calls.
 */
#include "audio/LinearResampler.h"

#include <algorithm>

void LinearResampler::Configure(uint32_t inputRate, uint32_t outputRate) {
    direct = inputRate == outputRate;
    // Rounded to the nearest 2^-32. Example: 22050 in and 44100 out give ONE/2, so each input
    // frame yields two output frames.
    step = ((uint64_t(inputRate) << 32) + outputRate / 2) / outputRate;
    Reset();
}

void LinearResampler::Reset() {
    phase = 0;
    primed = false;
    previous[0] = previous[1] = 0;
}

LinearResampler::Progress LinearResampler::Mix(const int16_t* input, size_t inFrames, int32_t* out,
                                               size_t outFrames, int32_t gain) {
    Progress p;
    if (direct) {
        size_t count = std::min(inFrames, outFrames);
        for (size_t i = 0; i < count * 2; ++i) {
            out[i] += input[i] * gain / GAIN_UNITY;
        }
        p.consumed = p.produced = count;
        return p;
    }
    // The first input frame becomes previous without output, so interpolation always has two
    // frames.
    if (!primed) {
        if (inFrames == 0) {
            return p;
        }
        previous[0] = input[0];
        previous[1] = input[1];
        p.consumed = 1;
        primed = true;
    }
    for (;;) {
        while (phase >= ONE) {
            if (p.consumed == inFrames) {
                return p;
            }
            previous[0] = input[p.consumed * 2];
            previous[1] = input[p.consumed * 2 + 1];
            ++p.consumed;
            phase -= ONE;
        }
        if (p.produced == outFrames || p.consumed == inFrames) {
            return p;
        }
        // Interpolate with 16 bits of the phase, which keeps the product within 32 bits.
        int32_t fraction = static_cast<int32_t>(phase >> 16);
        const int16_t* next = &input[p.consumed * 2];
        for (int c = 0; c < 2; ++c) {
            int32_t value =
                previous[c] + static_cast<int32_t>((int64_t(next[c] - previous[c]) * fraction) >> 16);
            out[p.produced * 2 + c] += value * gain / GAIN_UNITY;
        }
        ++p.produced;
        phase += step;
    }
}
