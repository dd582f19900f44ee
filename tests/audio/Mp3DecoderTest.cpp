// Decoding through libmpg123: exact lengths, the right samples, and seeks that land where
// straight decoding would be.
#include "AudioTestSupport.h"

#include "audio/FileSource.h"
#include "audio/MemorySource.h"
#include "audio/Mp3Decoder.h"
#include "audio/Mp3Probe.h"

#include <gtest/gtest.h>

#include <random>

using namespace audiotest;

namespace {

std::unique_ptr<Mp3Decoder> OpenBytes(const std::string& bytes) {
    auto source = std::make_shared<MemorySource>(bytes.data(), bytes.size());
    std::optional<Mp3Layout> layout = Mp3Probe::Inspect(*source);
    return layout ? Mp3Decoder::Open(source, *layout) : nullptr;
}

std::unique_ptr<Mp3Decoder> OpenFile(const std::string& path) {
    std::shared_ptr<ByteSource> source = FileSource::Open(path, 0, 0);
    std::optional<Mp3Layout> layout = Mp3Probe::Inspect(*source);
    return layout ? Mp3Decoder::Open(source, *layout) : nullptr;
}

// Decodes up to maxFrames (all when 0) and reports how decoding stopped.
std::vector<int16_t> DecodeAll(Decoder& decoder, Decoder::Status* last = nullptr, size_t maxFrames = 0) {
    std::vector<int16_t> samples;
    std::vector<int16_t> chunk(4096 * 2);
    for (;;) {
        Decoder::Result r = decoder.Read(chunk.data(), 4096);
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<long>(r.frames * 2));
        if (r.status != Decoder::Status::Ok || (maxFrames && samples.size() >= maxFrames * 2)) {
            if (last) {
                *last = r.status;
            }
            return samples;
        }
    }
}

// Largest difference between n samples of a and of b from offset on (a huge value when b is
// too short). Seeks may differ from straight decoding by a rounding step in a few samples
// (decoder state before the seek), while a sample off in time differs by hundreds.
int MaxDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t offset, size_t n) {
    if (a.size() < n || b.size() < offset + n) {
        return 1 << 20;
    }
    int most = 0;
    for (size_t i = 0; i < n; ++i) {
        most = std::max(most, std::abs(a[i] - b[offset + i]));
    }
    return most;
}

constexpr int ROUNDING = 2;

struct DecodeCase {
    const char* file;
    uint32_t rate;
    uint64_t frames; // what sox generated (with the LAME tag), or what the frames hold without it
    double tone;     // Hz
};

std::ostream& operator<<(std::ostream& out, const DecodeCase& c) {
    return out << c.file;
}

class Mp3DecoderFixtures : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Mp3DecoderFixtures, LengthAndSamplesMatchTheSource) {
    const DecodeCase& c = GetParam();
    std::unique_ptr<Mp3Decoder> decoder = OpenFile(Fixture(c.file));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->SampleRate(), c.rate);
    EXPECT_EQ(decoder->LengthFrames(), c.frames);
    EXPECT_TRUE(decoder->LengthExact());
    Decoder::Status last = Decoder::Status::Ok;
    std::vector<int16_t> samples = DecodeAll(*decoder, &last);
    EXPECT_EQ(last, Decoder::Status::End);
    EXPECT_EQ(samples.size() / 2, c.frames);
    // Mono sources come out with the same samples on both sides.
    std::vector<int16_t> middle(samples.begin() + static_cast<long>(samples.size() / 4),
                                samples.begin() + static_cast<long>(samples.size() / 2));
    EXPECT_NEAR(ToneFrequency(middle, c.rate), c.tone, c.tone * 0.01);
    EXPECT_NEAR(Rms(middle), 0.5 * 32767 / std::sqrt(2.0), 1500);
}

INSTANTIATE_TEST_SUITE_P(Files, Mp3DecoderFixtures,
                         ::testing::Values(DecodeCase{"cbr440.mp3", 44100, 88200, 440},
                                           DecodeCase{"vbr660.mp3", 44100, 132300, 660},
                                           DecodeCase{"id3v2_880.mp3", 44100, 88200, 880},
                                           DecodeCase{"mono22050_330.mp3", 22050, 44100, 330},
                                           DecodeCase{"notag550.mp3", 44100, 46080, 550}),
                         [](const auto& info) { return AsTestName(info.param.file); });

TEST(Mp3Decoder, SeeksLandOnTheSampleStraightDecodingReaches) {
    for (const char* file : {"cbr440.mp3", "vbr660.mp3", "mono22050_330.mp3"}) {
        std::unique_ptr<Mp3Decoder> reference = OpenFile(Fixture(file));
        std::vector<int16_t> all = DecodeAll(*reference);
        std::unique_ptr<Mp3Decoder> decoder = OpenFile(Fixture(file));
        uint64_t length = decoder->LengthFrames();
        for (uint64_t target : {length / 2, uint64_t(1), uint64_t(1151), uint64_t(1152), uint64_t(12345),
                                length - 100, uint64_t(0)}) {
            ASSERT_TRUE(decoder->Seek(target)) << file << " at " << target;
            std::vector<int16_t> got = DecodeAll(*decoder, nullptr, 1000);
            size_t compared = std::min<size_t>(2000, (length - target) * 2);
            EXPECT_LE(MaxDifference(got, all, target * 2, compared), ROUNDING) << file << " at " << target;
        }
    }
}

// Files above the scan limit without a frame count get a seek index computed from the
// bitrate; a seek may then be off by one MPEG frame at most, and the length is estimated.
TEST(Mp3Decoder, LargeFilesWithoutHeaderSeekWithinAFrame) {
    std::string copy = ReadFile(Fixture("notag550.mp3"));
    std::string bytes;
    while (bytes.size() <= 2 * 1024 * 1024) {
        bytes += copy;
    }
    TempFile file(bytes, "long.mp3");
    std::unique_ptr<Mp3Decoder> reference = OpenFile(file.Path());
    ASSERT_FALSE(reference->LengthExact());
    std::vector<int16_t> all = DecodeAll(*reference);
    uint64_t frames = all.size() / 2;
    EXPECT_NEAR(double(reference->LengthFrames()), double(frames), frames * 0.001);

    std::unique_ptr<Mp3Decoder> decoder = OpenFile(file.Path());
    for (double fraction : {0.5, 0.9, 0.13, 0.99}) {
        uint64_t target = static_cast<uint64_t>(frames * fraction);
        ASSERT_TRUE(decoder->Seek(target));
        std::vector<int16_t> got = DecodeAll(*decoder, nullptr, 1000);
        int closest = 1 << 20;
        for (int64_t shift : {0, -1152, 1152}) {
            closest = std::min(closest, MaxDifference(got, all, size_t(int64_t(target) + shift) * 2, 2000));
        }
        EXPECT_LE(closest, ROUNDING) << "seek to " << fraction;
    }
}

TEST(Mp3Decoder, DamagedDataEndsTheStreamCleanly) {
    std::string good = ReadFile(Fixture("cbr440.mp3"));
    std::mt19937 random(7);
    std::string noise(60000, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", good.substr(0, good.size() / 3)},
        {"noise after the first frames", good.substr(0, 4000) + noise},
        {"noise in the middle", good.substr(0, 12000) + noise.substr(0, 3000) + good.substr(15000)},
    };
    for (const auto& [name, bytes] : cases) {
        std::unique_ptr<Mp3Decoder> decoder = OpenBytes(bytes);
        ASSERT_TRUE(decoder) << name;
        Decoder::Status last = Decoder::Status::Ok;
        std::vector<int16_t> samples = DecodeAll(*decoder, &last);
        EXPECT_NE(last, Decoder::Status::Ok) << name;
        EXPECT_LE(samples.size() / 2, 88200u + 1152) << name;
    }
}

} // namespace
