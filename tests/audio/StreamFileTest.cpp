// Streams from local files and memory through the public operations, without playing:
// lengths, sizes, conversions, positions, and every way a call can fail.
#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <set>

using namespace audiotest;

namespace {

// All bits set: the value the QWORD-returning calls give when they fail.
constexpr QWORD QWORD_ERROR = std::numeric_limits<QWORD>::max();

// A first argument of 0 means the second is a path. With 1 it is a memory buffer, and the fourth
// argument is its length.
HSTREAM Open(const std::string& path, DWORD flags = 0) {
    return BASS_StreamCreateFile(0, path.c_str(), 0, 0, flags);
}

// A fixture file with the frame count and sample rate it must decode to.
struct LengthCase {
    const char* file;
    uint64_t frames;
    uint32_t rate;
};

// Lets gtest name the file, not dump the struct's bytes, when a case fails.
std::ostream& operator<<(std::ostream& out, const LengthCase& c) {
    return out << c.file;
}

class StreamFileLengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(StreamFileLengths, AreExactAndTheSizeIsTheFileSize) {
    const LengthCase& c = GetParam();
    HSTREAM h = Open(Fixture(c.file));
    ASSERT_NE(h, 0u);
    QWORD length = BASS_ChannelGetLength(h, BASS_POS_BYTE);
    // Every fixture counts four bytes per frame, the mono one included. For the seconds, 88200
    // frames at 44100 Hz give 2.0 s, and 44100 frames at 22050 Hz also give 2.0 s.
    EXPECT_EQ(length, c.frames * 4);
    EXPECT_DOUBLE_EQ(BASS_ChannelBytes2Seconds(h, length), double(c.frames) / c.rate);
    // The reported file size is the whole file on disk, tags included.
    EXPECT_EQ(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END), FileSize(Fixture(c.file)));
    EXPECT_EQ(BASS_ChannelGetPosition(h, BASS_POS_BYTE), 0u);
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_StreamFree(h), 1);
}

// The name generator turns each file name into a legal test name.
INSTANTIATE_TEST_SUITE_P(Files, StreamFileLengths,
                         ::testing::Values(LengthCase{"cbr440.mp3", 88200, 44100},
                                           LengthCase{"vbr660.mp3", 132300, 44100},
                                           LengthCase{"id3v2_880.mp3", 88200, 44100},
                                           LengthCase{"mono22050_330.mp3", 44100, 22050},
                                           LengthCase{"notag550.mp3", 46080, 44100}),
                         [](const auto& info) { return AsTestName(info.param.file); });

TEST(StreamFile, RefusesWhatIsNotPlayableAudio) {
    // A fixed seed makes the random file the same on every run.
    std::mt19937 random(99);
    std::string noise(50000, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    TempFile empty("");
    TempFile text(std::string(20000, 'a') + "\nnot audio\n");
    TempFile noiseFile(noise);
    // A real MP3 cut to its first 300 bytes, too short to find its stream.
    TempFile head(ReadFile(Fixture("cbr440.mp3")).substr(0, 300));
    // Each case pairs a label printed on failure with a path that must not open.
    const std::pair<const char*, std::string> cases[] = {
        {"missing", Fixture("missing.mp3")},
        {"a folder", std::string(ORVANE_TEST_DATA)},
        {"empty", empty.Path()},
        {"text", text.Path()},
        {"random bytes", noiseFile.Path()},
        {"png", Fixture("picture.png")},
        {"wav", Fixture("beep_mono22050.wav")},
        {"only the first 300 bytes", head.Path()},
    };
    for (const auto& [name, path] : cases) {
        EXPECT_EQ(Open(path), 0u) << name;
    }
    // A null path, then noise as a memory buffer, then a memory buffer of length zero.
    EXPECT_EQ(BASS_StreamCreateFile(0, nullptr, 0, 0, 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(1, noise.data(), 0, noise.size(), 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(1, noise.data(), 0, 0, 0), 0u);
}

TEST(StreamFile, OpensMemoryAndPartsOfFiles) {
    std::string bytes = ReadFile(Fixture("cbr440.mp3"));
    HSTREAM fromMemory = BASS_StreamCreateFile(1, bytes.data(), 0, bytes.size(), 0);
    ASSERT_NE(fromMemory, 0u);
    EXPECT_EQ(BASS_ChannelGetLength(fromMemory, BASS_POS_BYTE), 88200u * 4);
    EXPECT_EQ(BASS_StreamGetFilePosition(fromMemory, BASS_FILEPOS_END), bytes.size());
    BASS_StreamFree(fromMemory);

    // The tagged file opened from its first frame on, past the tag.
    std::string tagged = Fixture("id3v2_880.mp3");
    size_t tag = Id3v2TagBytes(ReadFile(tagged));
    // Opening at the tag's size skips the tag. The reported size shrinks by the tag while the
    // audio length stays 88200 frames.
    HSTREAM part = BASS_StreamCreateFile(0, tagged.c_str(), tag, 0, 0);
    ASSERT_NE(part, 0u);
    EXPECT_EQ(BASS_StreamGetFilePosition(part, BASS_FILEPOS_END), FileSize(tagged) - tag);
    EXPECT_EQ(BASS_ChannelGetLength(part, BASS_POS_BYTE), 88200u * 4);
    BASS_StreamFree(part);
    // An offset at the very end of the file leaves nothing to decode, so creation fails.
    EXPECT_EQ(BASS_StreamCreateFile(0, tagged.c_str(), FileSize(tagged), 0, 0), 0u);
}

TEST(StreamFile, ConversionsAreExactAtTheStreamsOwnRate) {
    HSTREAM stereo = Open(Fixture("cbr440.mp3"));
    HSTREAM mono = Open(Fixture("mono22050_330.mp3"));
    ASSERT_NE(stereo, 0u);
    ASSERT_NE(mono, 0u);
    // 1.5 s at 44100 Hz is 66150 frames, and at 22050 Hz it is 33075 frames, each at four bytes.
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(stereo, 1.5), 66150u * 4);
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(mono, 1.5), 33075u * 4);
    EXPECT_DOUBLE_EQ(BASS_ChannelBytes2Seconds(mono, 33075 * 4), 1.5);
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(mono, 0), 0u);
    // Frame-aligned byte counts survive a round trip through seconds at both rates. The last
    // count, over a billion frames, lies far past the file's length, so the conversions do not
    // clamp to it.
    for (QWORD frames : {1ull, 441ull, 12345ull, 44099ull, 1000000007ull}) {
        for (HSTREAM h : {stereo, mono}) {
            EXPECT_EQ(BASS_ChannelSeconds2Bytes(h, BASS_ChannelBytes2Seconds(h, frames * 4)), frames * 4)
                << frames;
        }
    }
    // Negative and NaN seconds are refused with the error value.
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(mono, -1), QWORD_ERROR);
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(mono, std::numeric_limits<double>::quiet_NaN()), QWORD_ERROR);
    BASS_StreamFree(stereo);
    BASS_StreamFree(mono);
}

TEST(StreamFile, PositionMovesBySeekingWithinTheLength) {
    HSTREAM h = Open(Fixture("vbr660.mp3"));
    ASSERT_NE(h, 0u);
    QWORD length = BASS_ChannelGetLength(h, BASS_POS_BYTE);
    EXPECT_EQ(BASS_ChannelSetPosition(h, 54441 * 4, BASS_POS_BYTE), 1);
    EXPECT_EQ(BASS_ChannelGetPosition(h, BASS_POS_BYTE), 54441u * 4);
    // The position is rounded down to the frame boundary, here 1001 × 4.
    EXPECT_EQ(BASS_ChannelSetPosition(h, 1001 * 4 + 3, BASS_POS_BYTE), 1); // inside a sample frame
    EXPECT_EQ(BASS_ChannelGetPosition(h, BASS_POS_BYTE), 1001u * 4);
    // A position past the length is refused and the previous position stays. Exactly the length is
    // accepted.
    EXPECT_EQ(BASS_ChannelSetPosition(h, length + 4, BASS_POS_BYTE), 0);
    EXPECT_EQ(BASS_ChannelGetPosition(h, BASS_POS_BYTE), 1001u * 4);
    EXPECT_EQ(BASS_ChannelSetPosition(h, length, BASS_POS_BYTE), 1);
    EXPECT_EQ(BASS_ChannelSetPosition(h, 0, 1), 0); // only byte positions
    EXPECT_EQ(BASS_ChannelGetPosition(h, 1), QWORD_ERROR);
    EXPECT_EQ(BASS_ChannelGetLength(h, 1), QWORD_ERROR);
    // File position mode 0 is refused as well.
    EXPECT_EQ(BASS_StreamGetFilePosition(h, 0), QWORD_ERROR);
    BASS_StreamFree(h);
}

TEST(StreamFile, UnknownAndFreedHandlesFailEverywhere) {
    HSTREAM freed = Open(Fixture("cbr440.mp3"));
    ASSERT_NE(freed, 0u);
    EXPECT_EQ(BASS_StreamFree(freed), 1);
    SyncRecorder recorder;
    // Three handles: 0, one that was just freed, and a large value that was never issued.
    for (DWORD h : {DWORD(0), freed, DWORD(0x7FFFFFFF)}) {
        EXPECT_EQ(BASS_StreamFree(h), 0) << h;
        EXPECT_EQ(BASS_ChannelPlay(h, 0), 0) << h;
        EXPECT_EQ(BASS_ChannelPause(h), 0) << h;
        EXPECT_EQ(BASS_ChannelStop(h), 0) << h;
        EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED) << h;
        EXPECT_EQ(BASS_ChannelGetLength(h, BASS_POS_BYTE), QWORD_ERROR) << h;
        EXPECT_EQ(BASS_ChannelGetPosition(h, BASS_POS_BYTE), QWORD_ERROR) << h;
        EXPECT_EQ(BASS_ChannelSetPosition(h, 0, BASS_POS_BYTE), 0) << h;
        EXPECT_EQ(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END), QWORD_ERROR) << h;
        // Byte-to-seconds conversion reports failure with a negative result, not the QWORD error
        // value.
        EXPECT_LT(BASS_ChannelBytes2Seconds(h, 400), 0) << h;
        EXPECT_EQ(BASS_ChannelSeconds2Bytes(h, 1.0), QWORD_ERROR) << h;
        // Attaching a sync to a bad handle also yields 0.
        EXPECT_EQ(recorder.Attach(h, BASS_SYNC_END), 0u) << h;
    }
}

TEST(StreamFile, SyncsNeedAKnownTypeAndACallback) {
    HSTREAM h = Open(Fixture("cbr440.mp3"));
    SyncRecorder recorder;
    HSYNC end = recorder.Attach(h, BASS_SYNC_END | BASS_SYNC_ONETIME);
    HSYNC start = recorder.Attach(h, BASS_SYNC_POS, 0);
    EXPECT_NE(end, 0u);
    EXPECT_NE(start, 0u);
    EXPECT_NE(end, start);
    // Rejected here are an unknown sync type, a known type with an extra unknown bit, and a null
    // callback.
    EXPECT_EQ(recorder.Attach(h, 1), 0u);
    EXPECT_EQ(recorder.Attach(h, 0x40000000 | BASS_SYNC_END), 0u);
    EXPECT_EQ(BASS_ChannelSetSync(h, BASS_SYNC_END, 0, nullptr, nullptr), 0u);
    BASS_StreamFree(h);
}

TEST(StreamFile, ConfigAcceptsOnlyTheStreamVolume) {
    // Volume is accepted from 0 through 10000 inclusive; 10001 and any other option number are
    // refused.
    EXPECT_EQ(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 0), 1);
    EXPECT_EQ(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 10000), 1);
    EXPECT_EQ(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 10001), 0);
    EXPECT_EQ(BASS_SetConfig(4, 100), 0);
    EXPECT_EQ(BASS_Init(-1, 44100, 0, nullptr, nullptr), 0); // already started
}

// Handles are never reused, and streams that were never played or that play leave nothing
// behind (the sanitizer build checks for leaks at exit).
TEST(StreamFile, AThousandStreamsComeAndGo) {
    std::string bytes = ReadFile(Fixture("vbr660.mp3"));
    std::set<HSTREAM> seen;
    std::vector<HSTREAM> alive;
    for (int i = 0; i < 1000; ++i) {
        // Odd rounds open the file by path and even rounds open it from memory.
        HSTREAM h =
            i % 2 ? Open(Fixture("cbr440.mp3")) : BASS_StreamCreateFile(1, bytes.data(), 0, bytes.size(), 0);
        ASSERT_NE(h, 0u);
        // The set keeps every handle ever returned, so a repeated handle makes the insert fail.
        EXPECT_TRUE(seen.insert(h).second) << "handle reused: " << h;
        // Every 50th stream is started, so freeing a playing stream is covered too.
        if (i % 50 == 0) {
            BASS_ChannelPlay(h, 0);
        }
        alive.push_back(h);
        // At most eight streams stay alive, and the oldest is freed first.
        if (alive.size() > 8) {
            EXPECT_EQ(BASS_StreamFree(alive.front()), 1);
            alive.erase(alive.begin());
        }
    }
    // The last eight streams are freed here, and each must still be valid.
    for (HSTREAM h : alive) {
        EXPECT_EQ(BASS_StreamFree(h), 1);
    }
}

} // namespace
