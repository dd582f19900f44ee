// The mixer's rate conversion: exact at equal rates, the right amount of output otherwise,
// and the same output however the input is cut into pieces.
#include "audio/LinearResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Left and right follow different ramps of opposite sign, so swapped or mixed channels show up.
// The modulo keeps every value inside int16.
std::vector<int16_t> Ramp(size_t frames) {
    std::vector<int16_t> s(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        s[i * 2] = static_cast<int16_t>(i * 7 % 20000);
        s[i * 2 + 1] = static_cast<int16_t>(-static_cast<int>(i * 3 % 20000));
    }
    return s;
}

// Feeds input in pieces of piece frames and collects all output.
std::vector<int32_t> Resample(uint32_t in, uint32_t out, const std::vector<int16_t>& input, size_t piece,
                              int32_t gain = LinearResampler::GAIN_UNITY) {
    // A fresh resampler per call, so no state carries over between compared runs.
    LinearResampler r;
    r.Configure(in, out);
    std::vector<int32_t> result;
    size_t frames = input.size() / 2;
    size_t at = 0;
    std::vector<int32_t> block(256 * 2);
    while (at < frames) {
        size_t available = std::min(piece, frames - at);
        // Cleared before each call, so nothing from the previous call is collected twice.
        std::fill(block.begin(), block.end(), 0);
        LinearResampler::Progress p = r.Mix(&input[at * 2], available, block.data(), 256, gain);
        result.insert(result.end(), block.begin(), block.begin() + static_cast<long>(p.produced * 2));
        // Mix may take fewer than `available` frames; the rest is fed on the next round.
        at += p.consumed;
        // Stops when a call makes no progress, so a stalled resampler ends the loop instead of
        // spinning.
        if (p.consumed == 0 && p.produced == 0) {
            break;
        }
    }
    return result;
}

TEST(LinearResampler, EqualRatesCopyAndScale) {
    std::vector<int16_t> input = Ramp(1000);
    std::vector<int32_t> full = Resample(44100, 44100, input, 1000);
    ASSERT_EQ(full.size(), input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        ASSERT_EQ(full[i], input[i]);
    }
    std::vector<int32_t> half = Resample(44100, 44100, input, 1000, 5000);
    for (size_t i = 0; i < input.size(); ++i) {
        // Expects gain/10000 with integer truncation. For example, a left sample of 7 becomes 3,
        // and a right sample of −3 becomes −1.
        ASSERT_EQ(half[i], input[i] * 5000 / 10000);
    }
    std::vector<int32_t> silent = Resample(44100, 44100, input, 1000, 0);
    // Zero gain must produce exact silence.
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int32_t v) { return v == 0; }));
}

TEST(LinearResampler, OutputLengthFollowsTheRateRatio) {
    const std::pair<uint32_t, uint32_t> rates[] = {
        {22050, 44100}, {48000, 44100}, {32000, 44100}, {8000, 48000}};
    for (auto [in, out] : rates) {
        std::vector<int16_t> input = Ramp(in); // one second
        // The tolerance grows with the ratio; for example, 8000 → 48000 allows 1 + 6 = 7 frames.
        std::vector<int32_t> output = Resample(in, out, input, in);
        // The last input frame has no neighbour to interpolate towards, so up to one input
        // frame's worth of output is missing at the very end.
        EXPECT_NEAR(double(output.size() / 2), double(out), 1.0 + double(out) / in) << in << " -> " << out;
    }
}

TEST(LinearResampler, PiecesGiveTheSameOutputAsOneBlock) {
    std::vector<int16_t> input = Ramp(5000);
    for (auto [in, out] : {std::pair<uint32_t, uint32_t>{22050, 44100}, {48000, 44100}, {11025, 44100}}) {
        std::vector<int32_t> whole = Resample(in, out, input, 5000);
        // Pieces of 1 frame force the interpolation position to carry over at every frame
        // boundary. Pieces of 333 frames do not divide the input evenly.
        for (size_t piece : {1, 3, 64, 333}) {
            EXPECT_EQ(Resample(in, out, input, piece), whole)
                << in << " -> " << out << " in pieces of " << piece;
        }
    }
}

TEST(LinearResampler, DoublingInterpolatesBetweenNeighbours) {
    std::vector<int16_t> input = {0, 0, 1000, -1000, 2000, -2000, 3000, -3000};
    std::vector<int32_t> out = Resample(22050, 44100, input, 4);
    ASSERT_GE(out.size(), 10u);
    // Doubling the rate puts a midpoint between each pair of input frames: 0, 500, 1000, 1500,
    // 2000.
    const int32_t expectedLeft[] = {0, 500, 1000, 1500, 2000};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(out[i * 2], expectedLeft[i], 1) << i;
        EXPECT_NEAR(out[i * 2 + 1], -expectedLeft[i], 1) << i;
    }
}

} // namespace
