// Playing local streams in real time: states, syncs, the end, the volume, other rates,
// auto-free, and freeing while callbacks run. Each test plays at most a second or so,
// mostly by seeking close to the end first.
#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

using namespace audiotest;

namespace {

constexpr QWORD QWORD_ERROR = std::numeric_limits<QWORD>::max();

HSTREAM Open(const char* file, DWORD flags = 0) {
    return BASS_StreamCreateFile(0, Fixture(file).c_str(), 0, 0, flags);
}

QWORD Position(HSTREAM h) {
    return BASS_ChannelGetPosition(h, BASS_POS_BYTE);
}

// Seeks to the given time before the end.
void SeekBeforeEnd(HSTREAM h, double seconds) {
    QWORD length = BASS_ChannelGetLength(h, BASS_POS_BYTE);
    ASSERT_EQ(BASS_ChannelSetPosition(h, length - BASS_ChannelSeconds2Bytes(h, seconds), BASS_POS_BYTE), 1);
}

TEST(StreamPlayback, StatesAndSyncsThroughPlayPauseResumeAndEnd) {
    HSTREAM h = Open("cbr440.mp3");
    ASSERT_NE(h, 0u);
    SyncRecorder syncs;
    syncs.Attach(h, BASS_SYNC_POS, 0);
    syncs.Attach(h, BASS_SYNC_STALL);
    syncs.Attach(h, BASS_SYNC_END | BASS_SYNC_ONETIME);
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelPause(h), 0); // not playing yet

    ASSERT_EQ(BASS_ChannelPlay(h, 0), 1);
    ASSERT_TRUE(syncs.WaitFor(BASS_SYNC_POS, 1, 5000ms));
    EXPECT_NE(syncs.Events()[0].thread, std::this_thread::get_id());
    EXPECT_EQ(syncs.Events()[0].channel, h);
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(BASS_ChannelPlay(h, 0), 1); // playing already: still fine

    ASSERT_TRUE(WaitUntil([&] { return Position(h) >= BASS_ChannelSeconds2Bytes(h, 0.1); }, 5000ms));
    ASSERT_EQ(BASS_ChannelPause(h), 1);
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_PAUSED);
    EXPECT_EQ(BASS_ChannelPause(h), 0);
    QWORD paused = Position(h);
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(Position(h), paused);

    ASSERT_EQ(BASS_ChannelPlay(h, 0), 1);
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_PLAYING);
    EXPECT_TRUE(WaitUntil([&] { return Position(h) > paused; }, 5000ms));

    SeekBeforeEnd(h, 0.2);
    ASSERT_TRUE(syncs.WaitFor(BASS_SYNC_END, 1, 5000ms));
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(Position(h), BASS_ChannelGetLength(h, BASS_POS_BYTE));
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(syncs.Count(BASS_SYNC_END), 1u);
    EXPECT_EQ(syncs.Count(BASS_SYNC_POS), 1u);
    EXPECT_EQ(syncs.Count(BASS_SYNC_STALL), 0u); // a local file never waits for data

    // Playing an ended stream starts it again from the beginning; the one-time end sync is gone.
    ASSERT_EQ(BASS_ChannelPlay(h, 0), 1);
    ASSERT_TRUE(syncs.WaitFor(BASS_SYNC_POS, 2, 5000ms));
    ASSERT_EQ(BASS_ChannelStop(h), 1);
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
    QWORD stopped = Position(h);
    EXPECT_LT(stopped, BASS_ChannelSeconds2Bytes(h, 1.0));
    ASSERT_EQ(BASS_ChannelPlay(h, 0), 1); // resumes where it stopped
    EXPECT_GE(Position(h), stopped);
    SeekBeforeEnd(h, 0.1);
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(syncs.Count(BASS_SYNC_END), 1u);
    EXPECT_EQ(BASS_StreamFree(h), 1);
}

TEST(StreamPlayback, EndsAfterTheRealTimeDurationAtItsOwnRate) {
    for (const char* file : {"mono22050_330.mp3", "vbr660.mp3"}) {
        HSTREAM h = Open(file);
        SyncRecorder syncs;
        syncs.Attach(h, BASS_SYNC_END);
        SeekBeforeEnd(h, 0.5);
        MixCapture capture;
        auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(BASS_ChannelPlay(h, 0), 1);
        ASSERT_TRUE(syncs.WaitFor(BASS_SYNC_END, 1, 5000ms)) << file;
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GT(seconds, 0.4) << file;
        EXPECT_LT(seconds, 1.2) << file;
        // The output runs at 44100 Hz: the tone keeps its pitch.
        double tone = std::string(file) == "vbr660.mp3" ? 660 : 330;
        EXPECT_NEAR(ToneFrequency(FromFirstSound(capture.Samples()), 44100), tone, tone * 0.02) << file;
        BASS_StreamFree(h);
    }
}

// What reaches the output at full volume are the decoded samples themselves, and at other
// volumes those samples scaled linearly.
TEST(StreamPlayback, GlobalVolumeScalesTheSamples) {
    // A quarter period after 0.5 s the 440 Hz tone is at its peak, so the first loud output
    // sample is the first sample played.
    const uint64_t start = 22050 + 25;
    std::vector<int16_t> expected = DecodeAt("cbr440.mp3", start, 4096);
    ASSERT_EQ(expected.size(), 4096u * 2);

    for (DWORD volume : {10000u, 5000u, 2500u, 0u}) {
        ASSERT_EQ(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, volume), 1);
        HSTREAM h = Open("cbr440.mp3");
        ASSERT_EQ(BASS_ChannelSetPosition(h, start * 4, BASS_POS_BYTE), 1);
        MixCapture capture;
        ASSERT_EQ(BASS_ChannelPlay(h, 0), 1);
        ASSERT_TRUE(WaitUntil([&] { return Position(h) >= (start + 6000) * 4; }, 5000ms));
        BASS_StreamFree(h);
        std::vector<int16_t> got = FromFirstSound(capture.Samples());
        if (volume == 0) {
            EXPECT_TRUE(got.empty()) << "sound at volume 0";
            continue;
        }
        ASSERT_GE(got.size(), expected.size()) << volume;
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(got[i], expected[i] * int(volume) / 10000) << "volume " << volume << " sample " << i;
        }
    }
    BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 10000);
}

TEST(StreamPlayback, AutoFreeStreamsGoAtTheEndOrWhenStopped) {
    HSTREAM ending = Open("cbr440.mp3", BASS_STREAM_AUTOFREE);
    SyncRecorder syncs;
    syncs.Attach(ending, BASS_SYNC_END | BASS_SYNC_ONETIME);
    SeekBeforeEnd(ending, 0.1);
    ASSERT_EQ(BASS_ChannelPlay(ending, 0), 1);
    ASSERT_TRUE(syncs.WaitFor(BASS_SYNC_END, 1, 5000ms));
    EXPECT_TRUE(
        WaitUntil([&] { return BASS_ChannelGetLength(ending, BASS_POS_BYTE) == QWORD_ERROR; }, 5000ms));

    HSTREAM stopped = Open("cbr440.mp3", BASS_STREAM_AUTOFREE);
    ASSERT_EQ(BASS_ChannelPlay(stopped, 0), 1);
    EXPECT_EQ(BASS_ChannelStop(stopped), 1);
    EXPECT_EQ(BASS_ChannelGetLength(stopped, BASS_POS_BYTE), QWORD_ERROR);
    EXPECT_EQ(BASS_StreamFree(stopped), 0);
}

struct SlowSync {
    std::atomic<int> entered{0};
    std::atomic<int> left{0};
};

void SlowSyncProc(HSYNC, DWORD, DWORD, void* user) {
    auto* s = static_cast<SlowSync*>(user);
    ++s->entered;
    std::this_thread::sleep_for(300ms);
    ++s->left;
}

void FreeOwnChannel(HSYNC, DWORD channel, DWORD, void* user) {
    static_cast<std::atomic<int>*>(user)->store(BASS_StreamFree(channel) ? 1 : -1);
}

TEST(StreamPlayback, FreeingWaitsForARunningCallbackAndNoneStartsAfterwards) {
    HSTREAM h = Open("cbr440.mp3");
    SlowSync slow;
    BASS_ChannelSetSync(h, BASS_SYNC_POS, 0, SlowSyncProc, &slow);
    BASS_ChannelSetSync(h, BASS_SYNC_POS, 4410 * 4, SlowSyncProc, &slow); // 0.1 s: queued behind
    ASSERT_EQ(BASS_ChannelPlay(h, 0), 1);
    ASSERT_TRUE(WaitUntil([&] { return slow.entered > 0; }, 5000ms));
    ASSERT_TRUE(WaitUntil([&] { return Position(h) > 4410 * 4; }, 5000ms));
    EXPECT_EQ(BASS_StreamFree(h), 1);
    EXPECT_EQ(slow.left.load(), slow.entered.load()); // the running one finished first
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(slow.entered.load(), 1); // the queued one never ran

    // A callback may free its own stream.
    HSTREAM own = Open("cbr440.mp3");
    std::atomic<int> result{0};
    BASS_ChannelSetSync(own, BASS_SYNC_POS, 0, FreeOwnChannel, &result);
    ASSERT_EQ(BASS_ChannelPlay(own, 0), 1);
    ASSERT_TRUE(WaitUntil([&] { return result != 0; }, 5000ms));
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(BASS_ChannelIsActive(own), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_StreamFree(own), 0);
}

TEST(StreamPlayback, StreamsPlayTogether) {
    HSTREAM a = Open("cbr440.mp3");
    HSTREAM b = Open("mono22050_330.mp3");
    SyncRecorder syncs;
    syncs.Attach(a, BASS_SYNC_END);
    syncs.Attach(b, BASS_SYNC_END);
    SeekBeforeEnd(a, 0.3);
    SeekBeforeEnd(b, 0.3);
    ASSERT_EQ(BASS_ChannelPlay(a, 0), 1);
    ASSERT_EQ(BASS_ChannelPlay(b, 0), 1);
    EXPECT_TRUE(syncs.WaitFor(BASS_SYNC_END, 2, 5000ms));
    BASS_StreamFree(a);
    BASS_StreamFree(b);
}

} // namespace
