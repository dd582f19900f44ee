// Network streams against a local HTTP server: the download callback, creation that returns
// early, stalls and resumes, seeks ahead of the download, failures, and freeing at any time.
#include "AudioTestSupport.h"
#include "LocalHttpServer.h"

#include "audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

using namespace audiotest;

namespace {

// All bits set: the failure value of the QWORD-returning calls.
constexpr QWORD QWORD_ERROR = std::numeric_limits<QWORD>::max();

// What the download callback saw.
struct Downloads {
    // Atomics, because the callback runs on another thread while the test reads them.
    std::atomic<uint64_t> bytes{0};
    std::atomic<int> calls{0};
    // Set if any callback ran on the thread that built this struct, which is the test thread since
    // each test makes its own.
    std::atomic<bool> onCallerThread{false};
    std::thread::id caller = std::this_thread::get_id();
};

// Adds up the bytes and calls, and checks that no call passes a null buffer.
void CountDownload(const void* buffer, DWORD length, void* user) {
    auto* d = static_cast<Downloads*>(user);
    EXPECT_NE(buffer, nullptr);
    d->bytes += length;
    ++d->calls;
    if (std::this_thread::get_id() == d->caller) {
        d->onCallerThread = true;
    }
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Concatenates copies; 20 copies of a 46080-frame file make longFile.
std::string Repeat(const std::string& part, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += part;
    }
    return all;
}

class StreamUrl : public ::testing::Test {
protected:
    // Restores default timeouts so the short ones set by the failure test do not reach later
    // tests.
    void TearDown() override { AudioEngine::Instance().SetNetworkTimeouts({}); }

    // A fresh server for each test, so paths served in one test never answer another.
    LocalHttpServer server;
    std::string cbr = ReadFile(Fixture("cbr440.mp3"));
    // 20 s without a LAME tag: long enough to seek far ahead of a slow download.
    std::string longFile = Repeat(ReadFile(Fixture("notag550.mp3")), 20);
};

TEST_F(StreamUrl, DownloadsEverythingThroughTheCallback) {
    server.Serve("/a.mp3", {.body = cbr});
    Downloads d;
    HSTREAM h =
        BASS_StreamCreateURL(server.Url("/a.mp3").c_str(), 0, BASS_STREAM_AUTOFREE, CountDownload, &d);
    ASSERT_NE(h, 0u);
    // The full size is known as soon as creation returns.
    EXPECT_EQ(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END), cbr.size());
    EXPECT_EQ(BASS_ChannelGetLength(h, BASS_POS_BYTE), 88200u * 4);
    // After every byte has arrived, the short sleep confirms that no extra bytes follow, so each
    // byte is delivered once.
    ASSERT_TRUE(WaitUntil([&] { return d.bytes == cbr.size(); }, 5000ms));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(d.bytes.load(), cbr.size());
    EXPECT_FALSE(d.onCallerThread.load());

    SyncRecorder syncs;
    syncs.Attach(h, BASS_SYNC_END | BASS_SYNC_ONETIME);
    // Seeking to 1.8 s of the 2 s file leaves about 0.2 s to play.
    ASSERT_EQ(BASS_ChannelSetPosition(h, BASS_ChannelSeconds2Bytes(h, 1.8), BASS_POS_BYTE), 1);
    ASSERT_EQ(BASS_ChannelPlay(h, 0), 1);
    ASSERT_TRUE(syncs.WaitFor(BASS_SYNC_END, 1, 5000ms));
    // With AUTOFREE the stream is freed at its end, so queries on the handle then fail.
    EXPECT_TRUE(WaitUntil([&] { return BASS_ChannelGetLength(h, BASS_POS_BYTE) == QWORD_ERROR; }, 5000ms));
}

// The player's way: once creation has returned, the download callback sets the syncs and
// starts playback on its own stream, from the download thread.
struct PlayerLike {
    // Published by the test only after creation returns. Callbacks that come earlier see 0 and do
    // nothing.
    std::atomic<HSTREAM> stream{0};
    // 0 until play is tried, then 1 if play succeeded or -1 if it failed; being nonzero also stops
    // later callbacks from acting again.
    std::atomic<int> started{0};
    SyncRecorder* syncs = nullptr;
};

void StartFromDownload(const void*, DWORD, void* user) {
    auto* p = static_cast<PlayerLike*>(user);
    HSTREAM h = p->stream;
    if (h == 0 || p->started) {
        return;
    }
    QWORD length = BASS_ChannelGetLength(h, BASS_POS_BYTE);
    // Waits until the length, a positive duration and the file size are all available before
    // setting syncs and playing.
    if (length == QWORD_ERROR || BASS_ChannelBytes2Seconds(h, length) <= 0 ||
        BASS_StreamGetFilePosition(h, BASS_FILEPOS_END) == QWORD_ERROR) {
        return;
    }
    p->syncs->Attach(h, BASS_SYNC_POS, 0);
    p->syncs->Attach(h, BASS_SYNC_STALL);
    p->syncs->Attach(h, BASS_SYNC_END | BASS_SYNC_ONETIME);
    p->started = BASS_ChannelPlay(h, 0) ? 1 : -1;
}

TEST_F(StreamUrl, DownloadCallbackMayStartItsOwnStream) {
    // 2048 bytes every 40 ms, so the download is still running while playback starts.
    server.Serve("/slow.mp3", {.body = cbr, .chunkBytes = 2048, .chunkDelay = 40ms});
    SyncRecorder syncs;
    PlayerLike player;
    player.syncs = &syncs;
    HSTREAM h = BASS_StreamCreateURL(server.Url("/slow.mp3").c_str(), 0, BASS_STREAM_AUTOFREE,
                                     StartFromDownload, &player);
    ASSERT_NE(h, 0u);
    // The download thread may already be calling back, which is why the field is atomic.
    player.stream = h;
    ASSERT_TRUE(WaitUntil([&] { return player.started != 0; }, 5000ms));
    EXPECT_EQ(player.started.load(), 1);
    EXPECT_TRUE(syncs.WaitFor(BASS_SYNC_POS, 1, 5000ms));
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_PLAYING);
    // A stream started from its own download callback can still be freed by the test.
    EXPECT_EQ(BASS_StreamFree(h), 1);
}

TEST_F(StreamUrl, CreationReturnsBeforeASlowFileHasArrived) {
    std::string body = Repeat(cbr, 4);
    // Four copies at 4096 bytes per 100 ms would take many seconds to arrive in full.
    server.Serve("/long.mp3", {.body = body, .chunkBytes = 4096, .chunkDelay = 100ms});
    Downloads d;
    auto start = std::chrono::steady_clock::now();
    HSTREAM h = BASS_StreamCreateURL(server.Url("/long.mp3").c_str(), 0, 0, CountDownload, &d);
    double seconds = SecondsSince(start);
    ASSERT_NE(h, 0u);
    int callsDuringCreation = d.calls;
    EXPECT_GT(callsDuringCreation, 0);
    EXPECT_LT(seconds, 1.0);
    // Creation returned after some callbacks but before half of the body arrived, yet the full
    // size is already known.
    EXPECT_LT(d.bytes.load(), body.size() / 2);
    EXPECT_EQ(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END), body.size());
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(BASS_StreamFree(h), 1);
    // Freeing does not wait for the download to finish, and no callback comes after the free
    // returns.
    EXPECT_LT(SecondsSince(start), 0.5);
    int callsAfterFree = d.calls;
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(d.calls.load(), callsAfterFree);
}

TEST_F(StreamUrl, StallsWhenPlaybackOutrunsTheDownloadAndResumes) {
    // About 0.75 s of audio at once, then nothing for 1.2 s, then the rest.
    server.Serve("/gap.mp3", {.body = cbr, .pauseAfter = 12000, .pauseFor = 1200ms});
    HSTREAM h = BASS_StreamCreateURL(server.Url("/gap.mp3").c_str(), 0, 0, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    SyncRecorder syncs;
    syncs.Attach(h, BASS_SYNC_STALL);
    ASSERT_EQ(BASS_ChannelPlay(h, 0), 1);
    // The last argument picks the stall sync's data: 0 when playback stalls and 1 when it resumes,
    // as checked below.
    ASSERT_TRUE(syncs.WaitFor(BASS_SYNC_STALL, 1, 5000ms, 0));
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STALLED);
    QWORD stalledAt = BASS_ChannelGetPosition(h, BASS_POS_BYTE);
    // 12000 bytes is about 0.75 s of audio, so the stall must fall between 0.3 s and 1.0 s.
    EXPECT_GT(stalledAt, BASS_ChannelSeconds2Bytes(h, 0.3));
    EXPECT_LT(stalledAt, BASS_ChannelSeconds2Bytes(h, 1.0));
    std::this_thread::sleep_for(100ms);
    // While stalled, the position does not move.
    EXPECT_EQ(BASS_ChannelGetPosition(h, BASS_POS_BYTE), stalledAt);
    ASSERT_TRUE(syncs.WaitFor(BASS_SYNC_STALL, 1, 5000ms, 1));
    EXPECT_EQ(syncs.Events().front().data, 0u); // stalled came first
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_PLAYING);
    EXPECT_TRUE(WaitUntil([&] { return BASS_ChannelGetPosition(h, BASS_POS_BYTE) > stalledAt; }, 5000ms));
    BASS_StreamFree(h);
}

TEST_F(StreamUrl, SeekFarAheadUsesARangeRequest) {
    // With ranges allowed, 4096 bytes every 100 ms would reach 18 s only after several seconds.
    server.Serve("/ranges.mp3", {.body = longFile, .ranges = true, .chunkBytes = 4096, .chunkDelay = 100ms});
    HSTREAM h = BASS_StreamCreateURL(server.Url("/ranges.mp3").c_str(), 0, 0, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    QWORD target = BASS_ChannelSeconds2Bytes(h, 18.0);
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(BASS_ChannelSetPosition(h, target, BASS_POS_BYTE), 1);
    // The seek returns at once instead of waiting for the data.
    EXPECT_LT(SecondsSince(start), 0.25);
    ASSERT_EQ(BASS_ChannelPlay(h, 0), 1);
    // The whole file would take 8 s at this pace; the range request gets there at once.
    EXPECT_TRUE(
        WaitUntil([&] { return BASS_ChannelGetPosition(h, BASS_POS_BYTE) > target + 20000; }, 5000ms));
    // Each entry is a requested range whose leading number is its start. At least one range must
    // start beyond three quarters of the file, where 18 s lies.
    std::vector<std::string> ranges = server.RangesRequested("/ranges.mp3");
    bool farRange = false;
    for (const std::string& r : ranges) {
        farRange = farRange || (!r.empty() && std::stoul(r) > longFile.size() * 3 / 4);
    }
    EXPECT_TRUE(farRange);
    BASS_StreamFree(h);
}

TEST_F(StreamUrl, SeekAheadWithoutRangesWaitsForTheDataWithoutBlocking) {
    // About 10 s of audio with no range support, so the data at 7 s arrives only by plain
    // download.
    std::string body = longFile.substr(0, longFile.size() / 2);
    server.Serve("/plain.mp3", {.body = body, .chunkBytes = 8192, .chunkDelay = 100ms});
    HSTREAM h = BASS_StreamCreateURL(server.Url("/plain.mp3").c_str(), 0, 0, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    SyncRecorder syncs;
    syncs.Attach(h, BASS_SYNC_STALL);
    QWORD target = BASS_ChannelSeconds2Bytes(h, 7.0);
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(BASS_ChannelSetPosition(h, target, BASS_POS_BYTE), 1);
    ASSERT_EQ(BASS_ChannelPlay(h, 0), 1);
    EXPECT_LT(SecondsSince(start), 0.25);
    EXPECT_TRUE(syncs.WaitFor(BASS_SYNC_STALL, 1, 5000ms, 0));
    // The longer limit lets the plain download reach the 7 s mark, and the resume sync follows.
    EXPECT_TRUE(WaitUntil([&] { return BASS_ChannelGetPosition(h, BASS_POS_BYTE) > target; }, 10000ms));
    EXPECT_TRUE(syncs.WaitFor(BASS_SYNC_STALL, 1, 5000ms, 1));
    BASS_StreamFree(h);
}

// A port nobody listens on.
uint16_t ClosedPort() {
    // Binding port 0 lets the system pick a free loopback port. Its number is read back before the
    // socket closes, so nothing listens on it.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

TEST_F(StreamUrl, FailuresReturnZeroQuickly) {
    // Short timeouts, so the silent and trickling servers fail within the 3 s limit.
    AudioEngine::Instance().SetNetworkTimeouts({.connectMs = 1000, .stallSeconds = 1});
    std::string html = "<html><body>" + std::string(20000, 'x') + "</body></html>";
    server.Serve("/error.mp3", {.status = 500});
    server.Serve("/page.html", {.body = html, .contentType = "text/html"});
    server.Serve("/picture.png", {.body = ReadFile(Fixture("picture.png"))});
    server.Serve("/moved.mp3", {.redirectTo = "/nowhere.mp3"});
    server.Serve("/silent.mp3", {.silent = true});
    server.Serve("/empty.mp3", {.body = ""});
    server.Serve("/trickle.mp3", {.body = cbr, .chunkBytes = 1, .chunkDelay = 50ms});
    // Each URL must fail to open within the paired number of seconds.
    const std::pair<std::string, double> cases[] = {
        {server.Url("/nowhere.mp3"), 0.5},
        {server.Url("/error.mp3"), 0.5},
        {server.Url("/page.html"), 0.5},
        {server.Url("/picture.png"), 0.5},
        {server.Url("/moved.mp3"), 0.5},
        {server.Url("/empty.mp3"), 0.5},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/a.mp3", 0.5},
        {"ftp://127.0.0.1/a.mp3", 0.5},
        {server.Url("/silent.mp3"), 3.0},
        {server.Url("/trickle.mp3"), 3.0}, // 20 bytes a second: never stalls, never gets anywhere
    };
    for (const auto& [url, limit] : cases) {
        Downloads d;
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(BASS_StreamCreateURL(url.c_str(), 0, 0, CountDownload, &d), 0u) << url;
        EXPECT_LT(SecondsSince(start), limit) << url;
    }
    // An empty URL and a null URL fail too.
    EXPECT_EQ(BASS_StreamCreateURL("", 0, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(BASS_StreamCreateURL(nullptr, 0, 0, nullptr, nullptr), 0u);
}

TEST_F(StreamUrl, FollowsRedirectsAndAcceptsLocationsWithoutScheme) {
    server.Serve("/a.mp3", {.body = cbr});
    server.Serve("/old.mp3", {.redirectTo = "/a.mp3"});
    std::string schemeless = server.Url("/a.mp3").substr(std::string("http://").size());
    for (const std::string& url : {server.Url("/old.mp3"), schemeless}) {
        HSTREAM h = BASS_StreamCreateURL(url.c_str(), 0, 0, nullptr, nullptr);
        ASSERT_NE(h, 0u) << url;
        EXPECT_EQ(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END), cbr.size()) << url;
        BASS_StreamFree(h);
    }
}

TEST_F(StreamUrl, WithoutContentLengthTheSizeIsWhatHasArrived) {
    server.Serve("/unsized.mp3",
                 {.body = cbr, .contentLength = false, .chunkBytes = 4096, .chunkDelay = 50ms});
    Downloads d;
    HSTREAM h = BASS_StreamCreateURL(server.Url("/unsized.mp3").c_str(), 0, 0, CountDownload, &d);
    ASSERT_NE(h, 0u);
    // Without a Content-Length, the size is what has arrived so far: more than 0, less than the
    // whole file.
    QWORD early = BASS_StreamGetFilePosition(h, BASS_FILEPOS_END);
    EXPECT_GT(early, 0u);
    EXPECT_LT(early, cbr.size());
    EXPECT_EQ(BASS_ChannelGetLength(h, BASS_POS_BYTE), 88200u * 4); // from the Xing header
    ASSERT_TRUE(WaitUntil([&] { return d.bytes == cbr.size(); }, 5000ms));
    EXPECT_EQ(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END), cbr.size());
    // Seeking works without a known size too, forwards and back to the start.
    SyncRecorder syncs;
    syncs.Attach(h, BASS_SYNC_END);
    ASSERT_EQ(BASS_ChannelSetPosition(h, BASS_ChannelSeconds2Bytes(h, 1.8), BASS_POS_BYTE), 1);
    ASSERT_EQ(BASS_ChannelPlay(h, 0), 1);
    ASSERT_TRUE(syncs.WaitFor(BASS_SYNC_END, 1, 5000ms));
    // Playing an ended stream starts it from the beginning, so a position sync at 0.1 s must fire.
    syncs.Attach(h, BASS_SYNC_POS, 4410 * 4);
    ASSERT_EQ(BASS_ChannelPlay(h, 0), 1);
    EXPECT_TRUE(syncs.WaitFor(BASS_SYNC_POS, 1, 5000ms));
    BASS_StreamFree(h);
}

TEST_F(StreamUrl, LengthOfAStreamWithoutHeaderIsEstimatedFromItsSize) {
    server.Serve("/long.mp3", {.body = longFile});
    HSTREAM h = BASS_StreamCreateURL(server.Url("/long.mp3").c_str(), 0, 0, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    // 20 copies of 46080 frames at 44100 Hz come to about 20.9 s; the estimate must land within
    // 0.05 s.
    EXPECT_NEAR(BASS_ChannelBytes2Seconds(h, BASS_ChannelGetLength(h, BASS_POS_BYTE)), 20 * 46080 / 44100.0,
                0.05);
    BASS_StreamFree(h);
}

TEST_F(StreamUrl, ADroppedConnectionEndsTheStreamCleanly) {
    // The connection drops halfway, near 1 s of audio. Playing from 0.6 s must end between 0.8 s
    // and 1.4 s, stopped and not stalled.
    server.Serve("/dropped.mp3", {.body = cbr, .dropAfter = cbr.size() / 2});
    HSTREAM h = BASS_StreamCreateURL(server.Url("/dropped.mp3").c_str(), 0, 0, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    SyncRecorder syncs;
    syncs.Attach(h, BASS_SYNC_END);
    ASSERT_EQ(BASS_ChannelSetPosition(h, BASS_ChannelSeconds2Bytes(h, 0.6), BASS_POS_BYTE), 1);
    ASSERT_EQ(BASS_ChannelPlay(h, 0), 1);
    ASSERT_TRUE(syncs.WaitFor(BASS_SYNC_END, 1, 5000ms));
    QWORD end = BASS_ChannelGetPosition(h, BASS_POS_BYTE);
    EXPECT_GT(end, BASS_ChannelSeconds2Bytes(h, 0.8));
    EXPECT_LT(end, BASS_ChannelSeconds2Bytes(h, 1.4));
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
    BASS_StreamFree(h);
}

TEST_F(StreamUrl, StartsAtAnOffsetWithOrWithoutRanges) {
    std::string tagged = ReadFile(Fixture("id3v2_880.mp3"));
    size_t tag = Id3v2TagBytes(tagged);
    server.Serve("/plain.mp3", {.body = tagged});
    server.Serve("/ranges.mp3", {.body = tagged, .ranges = true});
    for (const char* path : {"/plain.mp3", "/ranges.mp3"}) {
        Downloads d;
        HSTREAM h =
            BASS_StreamCreateURL(server.Url(path).c_str(), static_cast<DWORD>(tag), 0, CountDownload, &d);
        ASSERT_NE(h, 0u) << path;
        EXPECT_EQ(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END), tagged.size() - tag) << path;
        EXPECT_EQ(BASS_ChannelGetLength(h, BASS_POS_BYTE), 88200u * 4) << path;
        EXPECT_TRUE(WaitUntil([&] { return d.bytes == tagged.size() - tag; }, 5000ms)) << path;
        BASS_StreamFree(h);
    }
    // On the server with ranges, the first request starts exactly at the tag's offset.
    EXPECT_EQ(server.RangesRequested("/ranges.mp3").front(), std::to_string(tag));
}

void FreeFromDownload(const void*, DWORD, void* user) {
    auto* p = static_cast<PlayerLike*>(user);
    HSTREAM h = p->stream;
    if (h != 0 && p->started == 0) {
        // Frees the stream at most once, after its handle is published, and records whether the
        // free succeeded.
        p->started = BASS_StreamFree(h) ? 1 : -1;
    }
}

TEST_F(StreamUrl, DownloadCallbackMayFreeItsOwnStream) {
    server.Serve("/slow.mp3", {.body = cbr, .chunkBytes = 2048, .chunkDelay = 30ms});
    PlayerLike player;
    HSTREAM h = BASS_StreamCreateURL(server.Url("/slow.mp3").c_str(), 0, 0, FreeFromDownload, &player);
    ASSERT_NE(h, 0u);
    player.stream = h;
    ASSERT_TRUE(WaitUntil([&] { return player.started != 0; }, 5000ms));
    EXPECT_EQ(player.started.load(), 1);
    // After the callback freed it, the handle reports stopped and a second free fails.
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_StreamFree(h), 0);
}

TEST_F(StreamUrl, AThousandStreamsComeAndGo) {
    std::string small = ReadFile(Fixture("notag550.mp3"));
    server.Serve("/small.mp3", {.body = small});
    server.Serve("/slow.mp3", {.body = cbr, .chunkBytes = 1024, .chunkDelay = 20ms});
    std::set<HSTREAM> seen;
    for (int i = 0; i < 1000; ++i) {
        // Every tenth stream is slow, so it is freed while its download is still running.
        bool slow = i % 10 == 0; // freed while its download still runs
        HSTREAM h = BASS_StreamCreateURL(server.Url(slow ? "/slow.mp3" : "/small.mp3").c_str(), 0,
                                         BASS_STREAM_AUTOFREE, nullptr, nullptr);
        ASSERT_NE(h, 0u) << i;
        EXPECT_TRUE(seen.insert(h).second);
        // Every hundredth stream is started before it goes.
        if (i % 100 == 0) {
            BASS_ChannelPlay(h, 0);
        }
        // Two rounds in three use free; the rest use stop, which with AUTOFREE also releases the
        // stream. Each call must succeed.
        EXPECT_EQ(i % 3 ? BASS_StreamFree(h) : BASS_ChannelStop(h), 1);
    }
}

} // namespace
