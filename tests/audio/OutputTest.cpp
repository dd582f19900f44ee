// The outputs behind the mixer: SDL (checked through its disk driver, which writes what the
// device would play to a file), the silent fallback when no device opens, and the
// synchronous failure sound.
#include "AudioTestSupport.h"

#include "audio/AudioEngine.h"
#include "audio/PlaySound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace audiotest;

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Restarts the library on another SDL driver for one test, and back on the dummy driver
// afterwards.
class OtherDriver : public ::testing::Test {
protected:
    void Restart(const char* driver) {
        AudioEngine::Instance().Shutdown();
        setenv("SDL_AUDIODRIVER", driver, 1);
        ASSERT_EQ(BASS_Init(-1, 44100, 0, nullptr, nullptr), 1);
    }
    void TearDown() override {
        AudioEngine::Instance().Shutdown();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_DISKAUDIOFILE");
        BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 10000);
        ASSERT_EQ(BASS_Init(-1, 44100, 0, nullptr, nullptr), 1);
    }
};

TEST_F(OtherDriver, WithoutADeviceASilentOutputKeepsRealTime) {
    Restart("no-such-driver");
    EXPECT_STREQ(AudioEngine::Instance().OutputName(), "null");
    HSTREAM h = BASS_StreamCreateFile(0, Fixture("cbr440.mp3").c_str(), 0, 0, 0);
    ASSERT_NE(h, 0u);
    SyncRecorder syncs;
    syncs.Attach(h, BASS_SYNC_END);
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(BASS_ChannelPlay(h, 0), 1);
    std::this_thread::sleep_for(400ms);
    double played = BASS_ChannelBytes2Seconds(h, BASS_ChannelGetPosition(h, BASS_POS_BYTE));
    EXPECT_NEAR(played, SecondsSince(start), 0.15);
    ASSERT_EQ(BASS_ChannelSetPosition(h, BASS_ChannelSeconds2Bytes(h, 1.8), BASS_POS_BYTE), 1);
    EXPECT_TRUE(syncs.WaitFor(BASS_SYNC_END, 1, 5000ms));
    BASS_StreamFree(h);
}

TEST_F(OtherDriver, TheSdlDeviceGetsTheScaledSamples) {
    TempFile output("", "device.raw");
    setenv("SDL_DISKAUDIOFILE", output.Path().c_str(), 1);
    Restart("disk");
    EXPECT_STREQ(AudioEngine::Instance().OutputName(), "sdl");
    ASSERT_EQ(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 5000), 1);
    // Starts at a peak of the tone, so the first loud sample in the file is the first played.
    const uint64_t start = 22050 + 25;
    std::vector<int16_t> expected = DecodeAt("cbr440.mp3", start, 4096);
    HSTREAM h = BASS_StreamCreateFile(0, Fixture("cbr440.mp3").c_str(), 0, 0, 0);
    ASSERT_EQ(BASS_ChannelSetPosition(h, start * 4, BASS_POS_BYTE), 1);
    ASSERT_EQ(BASS_ChannelPlay(h, 0), 1);
    ASSERT_TRUE(
        WaitUntil([&] { return BASS_ChannelGetPosition(h, BASS_POS_BYTE) > (start + 8192) * 4; }, 5000ms));
    BASS_StreamFree(h);
    AudioEngine::Instance().Shutdown(); // closes the device's file

    std::string raw = ReadFile(output.Path());
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    std::vector<int16_t> sound = FromFirstSound(samples);
    ASSERT_GE(sound.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(sound[i], expected[i] / 2) << "sample " << i;
    }
}

TEST(PlaySoundFile, PlaysTheWholeSoundAtFullVolumeThenReturns) {
    ASSERT_EQ(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 0), 1); // the stream volume does not apply
    MixCapture capture;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PlaySoundFile(Fixture("beep_mono22050.wav").c_str()), 1);
    double seconds = SecondsSince(start);
    BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 10000);
    EXPECT_GE(seconds, 0.24); // 5512 frames at 22050 Hz
    EXPECT_LT(seconds, 1.0);
    std::vector<int16_t> sound = FromFirstSound(capture.Samples());
    ASSERT_GT(sound.size(), 2 * 8000u);
    sound.resize(2 * 8000);
    EXPECT_NEAR(ToneFrequency(sound, 44100), 1000, 20);
    EXPECT_NEAR(Rms(sound), 0.5 * 32767 / std::sqrt(2.0), 600);
}

TEST(PlaySoundFile, ReturnsAtOnceWhenThereIsNothingToPlay) {
    for (const std::string& path :
         {Fixture("missing.wav"), Fixture("cbr440.mp3"), std::string(ORVANE_TEST_DATA)}) {
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(PlaySoundFile(path.c_str()), 0) << path;
        EXPECT_LT(SecondsSince(start), 0.2) << path; // the sound would take 0.25 s
    }
    EXPECT_EQ(PlaySoundFile(nullptr), 0);
}

TEST_F(OtherDriver, BeforeTheLibraryStartsTheSoundTakesItsDuration) {
    AudioEngine::Instance().Shutdown();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PlaySoundFile(Fixture("beep_mono22050.wav").c_str()), 1);
    EXPECT_NEAR(SecondsSince(start), 0.25, 0.1);
    EXPECT_EQ(BASS_StreamCreateFile(0, Fixture("cbr440.mp3").c_str(), 0, 0, 0), 0u); // not started
}

} // namespace
