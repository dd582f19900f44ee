// Which byte sources are taken for MPEG audio, and what is read from their beginning.
#include "AudioTestSupport.h"

#include "audio/MemorySource.h"
#include "audio/Mp3Probe.h"

#include <gtest/gtest.h>

#include <random>

using namespace audiotest;

namespace {

// The MemorySource reads the caller's string and lives only for this call. The layout is returned
// by value.
std::optional<Mp3Layout> Inspect(const std::string& bytes) {
    MemorySource source(bytes.data(), bytes.size());
    return Mp3Probe::Inspect(source);
}

struct FixtureCase {
    const char* file;
    uint32_t rate;
    uint32_t samplesPerFrame;
    // Samples per frame are 576 for the 22050 Hz mono fixture and 1152 for the others, as MPEG-2
    // and MPEG-1 layer III define.
    uint64_t frameCount; // from the Xing/Info header; 0 when there is none
    bool constantBitrate;
};

std::ostream& operator<<(std::ostream& out, const FixtureCase& c) {
    return out << c.file;
}

class Mp3ProbeFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(Mp3ProbeFixtures, DescribesTheStream) {
    const FixtureCase& c = GetParam();
    std::string bytes = ReadFile(Fixture(c.file));
    std::optional<Mp3Layout> layout = Inspect(bytes);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->sampleRate, c.rate);
    EXPECT_EQ(layout->samplesPerFrame, c.samplesPerFrame);
    EXPECT_EQ(layout->frameCount, c.frameCount);
    EXPECT_EQ(layout->constantBitrate, c.constantBitrate);
    // The first frame really starts with a frame sync, after any tag.
    ASSERT_LT(layout->firstFrame + 1, bytes.size());
    EXPECT_EQ(static_cast<uint8_t>(bytes[layout->firstFrame]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(bytes[layout->audioStart]), 0xFF);
    // When a frame count header exists, the frame holding it is not audio, so audio starts after
    // firstFrame. Without one, the two offsets are equal.
    EXPECT_EQ(layout->audioStart > layout->firstFrame, c.frameCount > 0);
}

INSTANTIATE_TEST_SUITE_P(Files, Mp3ProbeFixtures,
                         ::testing::Values(FixtureCase{"cbr440.mp3", 44100, 1152, 78, true},
                                           FixtureCase{"vbr660.mp3", 44100, 1152, 116, false},
                                           FixtureCase{"id3v2_880.mp3", 44100, 1152, 78, true},
                                           FixtureCase{"mono22050_330.mp3", 22050, 576, 79, true},
                                           FixtureCase{"notag550.mp3", 44100, 1152, 0, true}),
                         [](const auto& info) { return AsTestName(info.param.file); });

TEST(Mp3Probe, SkipsTheId3v2TagBeforeTheFirstFrame) {
    std::string bytes = ReadFile(Fixture("id3v2_880.mp3"));
    ASSERT_EQ(bytes.substr(0, 3), "ID3");
    // A tag this large makes sure a probe that ignored the tag could not land on the right offset
    // by chance.
    EXPECT_GT(Id3v2TagBytes(bytes), 1000u);
    EXPECT_EQ(Inspect(bytes)->firstFrame, Id3v2TagBytes(bytes));
}

TEST(Mp3Probe, RejectsDataThatIsNotMpegAudio) {
    std::string wav = ReadFile(Fixture("beep_mono22050.wav"));
    std::string png = ReadFile(Fixture("picture.png"));
    std::string mp3 = ReadFile(Fixture("cbr440.mp3"));
    std::string tagged = ReadFile(Fixture("id3v2_880.mp3"));
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += "Chapter " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog.\n";
    }
    // The lone header and the single frame show that one sync is not enough to accept a stream.
    // The all-0xFF input puts a sync at every offset, with no valid frame to follow.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"text", text},
        {"png", png},
        {"wav", wav},
        {"a lone frame header", mp3.substr(417, 4)},
        {"one frame and a bit", mp3.substr(417, 600)},
        {"an ID3 tag and nothing else", tagged.substr(0, Id3v2TagBytes(tagged))},
        {"frame syncs everywhere", std::string(100000, '\xFF')},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_FALSE(Inspect(bytes)) << name;
    }
}

TEST(Mp3Probe, RejectsRandomBytes) {
    // A fixed seed makes every round reproducible from the round number reported on failure.
    std::mt19937 random(20240611);
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 1 to 200000 bytes.
        std::string bytes(1 + random() % 200000, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
        EXPECT_FALSE(Inspect(bytes)) << "seeded round " << round;
    }
}

TEST(Mp3Probe, AcceptsAStreamAfterLeadingJunk) {
    std::string bytes = std::string(3000, '\0') + ReadFile(Fixture("notag550.mp3"));
    std::optional<Mp3Layout> layout = Inspect(bytes);
    ASSERT_TRUE(layout);
    // The 3000 zero bytes are skipped, and the first frame sits right after them.
    EXPECT_EQ(layout->firstFrame, 3000u);
}

TEST(Mp3Probe, FindFrameSkipsBytesInsideAFrame) {
    std::string bytes = ReadFile(Fixture("notag550.mp3"));
    MemorySource source(bytes.data(), bytes.size());
    Mp3Layout layout = *Mp3Probe::Inspect(source);
    // notag550 is 128 kbps at 44100 Hz: frames of 417 or 418 bytes from offset 0.
    std::optional<uint64_t> found = Mp3Probe::FindFrame(source, 5000, layout);
    ASSERT_TRUE(found);
    EXPECT_GE(*found, 5000u);
    EXPECT_LT(*found, 5000u + 418);
    uint64_t frameStart = 0;
    while (frameStart < *found) {
        // Bit 1 of a header's third byte is the padding bit: set, the frame is 418 bytes,
        // otherwise 417. Walking the frames from 0 must land exactly on the offset found.
        frameStart += (static_cast<uint8_t>(bytes[frameStart + 2]) & 2) ? 418 : 417;
    }
    EXPECT_EQ(frameStart, *found);
}

} // namespace
