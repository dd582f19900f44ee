// The player thread with the real audio library (SDL's disk output, at real-time pace):
// the events each request produces and their order, the failure path, the hand-over of
// requests made while the thread is busy, and network streams from a local server.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "LocalHttpServer.h"
#include "PlayerTestSupport.h"
#include "player/PlayerState.h"
#include "player/PlayerThread.h"
#include "windows/WindowProtocol.h"

namespace {

constexpr int TRACK_TIMEOUT_MS = 15000;

using Codes = std::vector<LPARAM>;

class PlayerThreadTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureAudio(); }

    bool WaitFor(LPARAM code, size_t count = 1, int timeoutMs = TRACK_TIMEOUT_MS) {
        return PumpUntil([&] { return window.Count(code) >= count; }, timeoutMs);
    }

    EventRecorder window;
};

TEST(PlayerLocationTest, NetworkLocationsAreToldByTheirFirstBytes) {
    const struct {
        const char* location;
        bool network;
    } cases[] = {
        {"http://127.0.0.1/a.mp3", true},
        {"HTTPS://example.invalid/a.mp3", true},
        {"HtTp", true},
        {"www.example.invalid/a.mp3", true},
        {"WWW.example.invalid/a.mp3", true},
        {"wwwroot/a.mp3", true}, // a relative path that happens to start like a host
        {"htt", false},
        {"ww", false},
        {"", false},
        {"/home/u/http/a.mp3", false},
        {"ｈｔｔｐ://wide.mp3", false},
        {"/音乐/www.mp3", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsNetworkLocation(c.location), c.network) << c.location;
    }
}

TEST_F(PlayerThreadTest, ALocalFilePlaysThroughWithItsEventsInOrder) {
    PlayerState& player = StartPlayer(window.Handle());
    const std::string path = AudioFixture("cbr440.mp3");
    const auto fileSize = static_cast<WPARAM>(std::filesystem::file_size(path));
    ASSERT_TRUE(RequestPlay(player, path));
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_ENDED));
    PumpFor(300);

    EXPECT_EQ(window.Codes(), (Codes{PLAYER_EVENT_STOPPED, PLAYER_EVENT_LENGTH, PLAYER_EVENT_DOWNLOADED,
                                     PLAYER_EVENT_PLAYING, PLAYER_EVENT_ENDED}));
    EXPECT_EQ(window.events[1].value, 2u);
    EXPECT_EQ(window.events[2].value, fileSize);
    // The dummy output keeps real-time pace: a 2 s track takes about 2 s.
    EXPECT_GT(SecondsBetween(window.events[3], window.events[4]), 1.5);
    EXPECT_EQ(player.totalBytes, fileSize);
    EXPECT_EQ(player.downloadedBytes, fileSize);
    EXPECT_EQ(player.lengthSeconds, 2u);
    EXPECT_EQ(player.isUrl, 0);
    // The ended stream stays the current one until the next request.
    EXPECT_EQ(player.streamReady, 1);
    EXPECT_NE(player.stream, 0u);
    EXPECT_EQ(BASS_ChannelIsActive(player.stream), BASS_ACTIVE_STOPPED);
}

// A path of exactly 259 bytes to a real, playable file: cutting a longer location to fit
// the buffer would open it.
std::string PlayablePathOf259Bytes() {
    std::string folder = MakeTempFolder() + "/";
    const std::string name = "/t.mp3";
    folder += std::string(TEXT_MAX_BYTES - folder.size() - name.size(), 'd');
    std::filesystem::create_directories(folder);
    const std::string path = folder + name;
    std::filesystem::copy_file(AudioFixture("cbr440.mp3"), path);
    return path;
}

TEST_F(PlayerThreadTest, WhatCannotBeOpenedTakesTheFailurePathAfterTheSound) {
    const std::string playable259 = PlayablePathOf259Bytes();
    ASSERT_EQ(playable259.size(), TEXT_MAX_BYTES);
    const struct {
        const char* label;
        std::string location;
    } cases[] = {
        {"missing file", MakeTempFolder() + "/none.mp3"},
        {"not audio", AudioFixture("picture.png")},
        {"empty file name", ""},
        {"too long for the buffer", playable259 + ".more"},
        {"refused network location", "http://127.0.0.1:9/none.mp3"},
    };
    for (const auto& c : cases) {
        EventRecorder failures;
        PlayerState& player = StartPlayer(failures.Handle());
        ASSERT_TRUE(RequestPlay(player, c.location));
        ASSERT_TRUE(
            PumpUntil([&] { return failures.Count(PLAYER_EVENT_OPEN_FAILED) == 1; }, TRACK_TIMEOUT_MS))
            << c.label;
        PumpFor(100);
        EXPECT_EQ(failures.Codes(), (Codes{PLAYER_EVENT_STOPPED, PLAYER_EVENT_OPEN_FAILED})) << c.label;
        // The chime (0.42 s) is played to its end before the failure is reported.
        EXPECT_GT(SecondsBetween(failures.events[0], failures.events[1]), 0.35) << c.label;
        EXPECT_EQ(player.streamReady, 0) << c.label;
        EXPECT_EQ(player.stream, 0u) << c.label;
    }
}

TEST_F(PlayerThreadTest, RequestsMadeWhileTheThreadIsBusyOpenOnlyTheNewest) {
    PlayerState& player = StartPlayer(window.Handle());
    ASSERT_TRUE(RequestPlay(player, MakeTempFolder() + "/none.mp3"));
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_STOPPED));
    // Inside the failure sound now (0.42 s), after the location was read.
    PumpFor(120);
    ASSERT_EQ(window.Count(PLAYER_EVENT_OPEN_FAILED), 0u) << "the thread is no longer busy";
    EXPECT_TRUE(RequestPlay(player, AudioFixture("cbr440.mp3")));
    // One request is pending already: this release fails, but its location is the one read.
    EXPECT_FALSE(RequestPlay(player, AudioFixture("vbr660.mp3")));
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_PLAYING));
    PumpFor(300);

    EXPECT_EQ(window.Codes(), (Codes{PLAYER_EVENT_STOPPED, PLAYER_EVENT_OPEN_FAILED, PLAYER_EVENT_STOPPED,
                                     PLAYER_EVENT_LENGTH, PLAYER_EVENT_DOWNLOADED, PLAYER_EVENT_PLAYING}));
    EXPECT_EQ(window.LastValue(PLAYER_EVENT_LENGTH), 3) << "vbr660.mp3 is the 3 s track";
}

TEST_F(PlayerThreadTest, ANewRequestStopsAndFreesThePreviousStream) {
    PlayerState& player = StartPlayer(window.Handle());
    ASSERT_TRUE(RequestPlay(player, AudioFixture("vbr660.mp3")));
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_PLAYING));
    const HSTREAM first = player.stream;
    PumpFor(300);
    ASSERT_TRUE(RequestPlay(player, AudioFixture("notag550.mp3")));
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_PLAYING, 2));
    EXPECT_NE(player.stream, first);
    EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelGetPosition(first, BASS_POS_BYTE), static_cast<QWORD>(-1)) << "freed";
    // Only the second (1 s) track ends; the first one's end never comes.
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_ENDED));
    PumpFor(3000);
    EXPECT_EQ(window.Count(PLAYER_EVENT_ENDED), 1u);
}

TEST_F(PlayerThreadTest, SyncEventsAlsoGoToTheTrayMenuWhileItExists) {
    PlayerState& player = StartPlayer(window.Handle());
    {
        EventRecorder trayMenu;
        player.trayMenuWindow = trayMenu.Handle();
        ASSERT_TRUE(RequestPlay(player, AudioFixture("notag550.mp3")));
        ASSERT_TRUE(WaitFor(PLAYER_EVENT_ENDED));
        PumpFor(200);
        EXPECT_EQ(trayMenu.Codes(), (Codes{PLAYER_EVENT_PLAYING, PLAYER_EVENT_ENDED}));
    }
    // The tray menu window is gone; its stale handle names no window and gets nothing.
    ASSERT_TRUE(RequestPlay(player, AudioFixture("notag550.mp3")));
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_ENDED, 2));
    EXPECT_EQ(window.Count(PLAYER_EVENT_PLAYING), 2u);
}

// A track shorter than a second keeps its length at 0, so every download notification
// looks again for it. It must still be started once: a second start would report a second
// start and end, and the end advances the list.
TEST_F(PlayerThreadTest, ASubSecondStreamStartsOnceHoweverManyNotificationsCome) {
    const std::string half = MakeTempFolder() + "/half.mp3";
    std::ofstream(half, std::ios::binary) << ReadWholeFile(AudioFixture("notag550.mp3")).substr(0, 8000);
    PlayerState& player = MakePlayer();
    player.mainWindow = window.Handle();
    player.stream = BASS_StreamCreateFile(FALSE, half.c_str(), 0, 0, 0);
    ASSERT_NE(player.stream, 0u);
    player.streamReady = 1;
    player.isUrl = 1;
    for (int block = 0; block < 3; ++block) {
        OnDownload(nullptr, 1000, &player);
    }
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_ENDED));
    PumpFor(500);

    EXPECT_EQ(player.lengthSeconds, 0u);
    EXPECT_EQ(player.downloadedBytes, 3000u);
    EXPECT_EQ(window.Count(PLAYER_EVENT_PLAYING), 1u);
    EXPECT_EQ(window.Count(PLAYER_EVENT_ENDED), 1u);
    EXPECT_EQ(window.Count(PLAYER_EVENT_DOWNLOADED), 3u);
    BASS_StreamFree(player.stream);
}

class PlayerNetworkTest : public PlayerThreadTest {
protected:
    // A fixture's bytes, repeated: copies of a CBR file without a tag make one longer CBR
    // track. The audio library reads about 74 kB of a stream before its creation call
    // returns, so only a longer track still downloads afterwards.
    static LocalHttpServer::Resource Track(const char* fixture, int copies = 1) {
        LocalHttpServer::Resource resource;
        const std::string bytes = ReadWholeFile(AudioFixture(fixture));
        for (int i = 0; i < copies; ++i) {
            resource.body += bytes;
        }
        return resource;
    }

    LocalHttpServer server;
};

TEST_F(PlayerNetworkTest, AStreamStartsWithItsFirstDownloadNotification) {
    LocalHttpServer::Resource track = Track("notag550.mp3", 6); // 6 s, 100 kB
    track.bytesPerSecond = 50000;
    const auto size = static_cast<long long>(track.body.size());
    server.Add("/a.mp3", track);
    PlayerState& player = StartPlayer(window.Handle());
    ASSERT_TRUE(RequestPlay(player, server.Url("/a.mp3")));
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_PLAYING));
    ASSERT_TRUE(
        PumpUntil([&] { return window.LastValue(PLAYER_EVENT_DOWNLOADED) == size; }, TRACK_TIMEOUT_MS));

    const Codes codes = window.Codes();
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes[0], PLAYER_EVENT_STOPPED);
    EXPECT_EQ(codes[1], PLAYER_EVENT_LENGTH) << "posted by the notification that starts the stream";
    EXPECT_EQ(codes[2], PLAYER_EVENT_DOWNLOADED);
    EXPECT_GE(window.Count(PLAYER_EVENT_DOWNLOADED), 2u);
    EXPECT_EQ(window.Count(PLAYER_EVENT_LENGTH), 1u);
    EXPECT_EQ(window.Count(PLAYER_EVENT_PLAYING), 1u);
    EXPECT_EQ(window.LastValue(PLAYER_EVENT_LENGTH), 6);
    EXPECT_EQ(player.totalBytes, static_cast<uint32_t>(size));
    EXPECT_EQ(player.isUrl, 1);
}

TEST_F(PlayerNetworkTest, ThreeRequestsWhileTheFirstConnectsOpenOnlyTheLast) {
    LocalHttpServer::Resource slowAnswer = Track("cbr440.mp3");
    slowAnswer.answerDelayMs = 1000;
    server.Add("/first.mp3", slowAnswer);
    server.Add("/second.mp3", Track("notag550.mp3"));
    server.Add("/third.mp3", Track("vbr660.mp3"));
    PlayerState& player = StartPlayer(window.Handle());
    ASSERT_TRUE(RequestPlay(player, server.Url("/first.mp3")));
    ASSERT_TRUE(PumpUntil([&] { return !server.RequestedPaths().empty(); }, TRACK_TIMEOUT_MS));
    // The thread is inside the first creation call, waiting for the slow answer.
    EXPECT_TRUE(RequestPlay(player, server.Url("/second.mp3")));
    EXPECT_FALSE(RequestPlay(player, server.Url("/third.mp3")));
    ASSERT_TRUE(PumpUntil([&] { return window.LastValue(PLAYER_EVENT_LENGTH) == 3; }, TRACK_TIMEOUT_MS));
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_PLAYING));

    EXPECT_EQ(server.RequestedPaths(), (std::vector<std::string>{"/first.mp3", "/third.mp3"}));
    EXPECT_EQ(window.Count(PLAYER_EVENT_STOPPED), 2u);
    EXPECT_EQ(player.lengthSeconds, 3u);
}

// A stream small enough to arrive whole while the creation call runs gets no download
// notification afterwards; the player thread starts it. Several rounds, since how much
// arrives during the call is up to the network.
TEST_F(PlayerNetworkTest, AShortStreamThatArrivedDuringItsCreationStillPlays) {
    server.Add("/short.mp3", Track("notag550.mp3"));
    PlayerState& player = StartPlayer(window.Handle());
    for (size_t round = 1; round <= 4; ++round) {
        ASSERT_TRUE(RequestPlay(player, server.Url("/short.mp3")));
        ASSERT_TRUE(WaitFor(PLAYER_EVENT_ENDED, round, 8000)) << "round " << round;
    }
    PumpFor(200);
    EXPECT_EQ(window.Count(PLAYER_EVENT_PLAYING), 4u);
    EXPECT_EQ(window.Count(PLAYER_EVENT_ENDED), 4u);
}

TEST_F(PlayerNetworkTest, AStarvedStreamReportsItsStallAndItsResumption) {
    LocalHttpServer::Resource track = Track("notag550.mp3", 6); // 6 s, 100 kB
    track.fastBytes = 80000;
    track.bytesPerSecond = 10000;
    server.Add("/slow.mp3", track);
    PlayerState& player = StartPlayer(window.Handle());
    ASSERT_TRUE(RequestPlay(player, server.Url("/slow.mp3")));
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_PLAYING));
    // Past what has arrived: playback waits for the download there.
    const HSTREAM stream = player.stream;
    ASSERT_TRUE(BASS_ChannelSetPosition(stream, BASS_ChannelSeconds2Bytes(stream, 5.5), BASS_POS_BYTE));
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_PLAYING, 2));

    const RecordedEvent* started = window.Find(PLAYER_EVENT_PLAYING);
    const RecordedEvent* stalled = window.Find(PLAYER_EVENT_PAUSED);
    const RecordedEvent* resumed = window.Find(PLAYER_EVENT_PLAYING, started - window.events.data() + 1);
    ASSERT_NE(stalled, nullptr);
    EXPECT_LT(started, stalled);
    EXPECT_LT(stalled, resumed);
}

} // namespace
