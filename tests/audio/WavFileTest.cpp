// The failure sound's WAV reader: what it plays, and what it refuses.
#include "AudioTestSupport.h"

#include "audio/WavFile.h"

#include <gtest/gtest.h>

using namespace audiotest;

namespace {

// Writes little-endian, low byte first: 0x1234 becomes 34 12.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}
// Two Put16 calls with the low half first keep the whole value little-endian.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Copies exactly four characters, so tag must hold at least four.
void PutTag(std::vector<uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<uint8_t>(tag[i]));
    }
}

// The defaults describe a playable mono 16-bit PCM file at 22050 Hz with four samples; each test
// changes only the fields it needs.
struct Spec {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    std::vector<int16_t> samples = {100, -200, 300, -400};
    bool fmtChunk = true;
    bool oddChunkFirst = false; // an odd-sized chunk (with its pad byte) before the data
    // -1 makes the data chunk's size the true byte count of samples.
    int64_t claimedDataBytes = -1;
};

std::vector<uint8_t> Build(const Spec& s) {
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    // The RIFF size is left 0; the tests still expect Parse to accept the file.
    Put32(b, 0);
    PutTag(b, "WAVE");
    if (s.oddChunkFirst) {
        PutTag(b, "LIST");
        // A size of 3 plus a zero pad byte keeps the next chunk at an even offset.
        Put32(b, 3);
        b.insert(b.end(), {'a', 'b', 'c', 0});
    }
    if (s.fmtChunk) {
        PutTag(b, "fmt ");
        Put32(b, 16);
        Put16(b, s.format);
        Put16(b, s.channels);
        Put32(b, s.rate);
        // Byte rate is rate times frame size: 22050 x 1 x 16 / 8 = 44100.
        Put32(b, s.rate * s.channels * s.bits / 8);
        Put16(b, static_cast<uint16_t>(s.channels * s.bits / 8));
        Put16(b, s.bits);
    }
    PutTag(b, "data");
    // Samples are always written as 16-bit, so the true size is two bytes per sample whatever bits
    // says.
    Put32(b, s.claimedDataBytes >= 0 ? uint32_t(s.claimedDataBytes) : uint32_t(s.samples.size() * 2));
    for (int16_t v : s.samples) {
        Put16(b, static_cast<uint16_t>(v));
    }
    return b;
}

TEST(WavFile, MonoBecomesStereoFrames) {
    Spec s;
    std::optional<WavFile> wav = WavFile::Parse(Build(s));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->SampleRate(), 22050u);
    // Each mono sample is repeated into both channels of a frame.
    EXPECT_EQ(wav->Frames(), (std::vector<int16_t>{100, 100, -200, -200, 300, 300, -400, -400}));
}

TEST(WavFile, StereoKeepsBothChannels) {
    Spec s;
    s.channels = 2;
    s.rate = 48000;
    s.oddChunkFirst = true;
    std::optional<WavFile> wav = WavFile::Parse(Build(s));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->SampleRate(), 48000u);
    EXPECT_EQ(wav->Frames(), s.samples);
}

TEST(WavFile, DataClaimingMoreThanTheFileHoldsIsCut) {
    Spec s;
    s.claimedDataBytes = 1000000;
    std::optional<WavFile> wav = WavFile::Parse(Build(s));
    ASSERT_TRUE(wav);
    // Only 8 sample bytes follow the claimed million, so 4 stereo-expanded frames remain.
    EXPECT_EQ(wav->FrameCount(), 4u);
}

TEST(WavFile, RefusesWhatItCannotPlay) {
    Spec eightBit;
    eightBit.bits = 8;
    Spec floating;
    floating.format = 3;
    floating.bits = 32;
    Spec surround;
    surround.channels = 6;
    Spec noFormat;
    noFormat.fmtChunk = false;
    Spec noSamples;
    noSamples.samples.clear();
    // 30 bytes hold the 12-byte RIFF header, the 8-byte fmt header and 10 of its 16 body bytes.
    std::vector<uint8_t> truncated = Build(Spec{});
    truncated.resize(30);
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"8-bit", Build(eightBit)},
        {"float", Build(floating)},
        {"six channels", Build(surround)},
        {"no fmt chunk", Build(noFormat)},
        {"no samples", Build(noSamples)},
        {"truncated header", truncated},
        {"not RIFF", std::vector<uint8_t>(100, 'x')},
        {"empty", {}},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_FALSE(WavFile::Parse(bytes)) << name;
    }
}

TEST(WavFile, LoadsTheFixtureAndRefusesOtherFiles) {
    std::optional<WavFile> wav = WavFile::Load(Fixture("beep_mono22050.wav"));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->SampleRate(), 22050u);
    EXPECT_EQ(wav->FrameCount(), 5512u);
    EXPECT_FALSE(WavFile::Load(Fixture("cbr440.mp3")));
    EXPECT_FALSE(WavFile::Load(Fixture("missing.wav")));
    // The test data folder itself is a directory, which Load refuses.
    EXPECT_FALSE(WavFile::Load(ORVANE_TEST_DATA));
}

} // namespace
