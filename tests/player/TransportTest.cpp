// The transport bar over the real pieces: a window with the transport's controls, the
// track list and the library, the player thread and the audio library (SDL's disk
// output, at real-time pace). Songs are the fixtures of tests/data/audio.
#include <algorithm>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "LocalHttpServer.h"
#include "PlayerTestSupport.h"
#include "TransportTestWindow.h"
#include "player/PlayerState.h"
#include "ui/CButtonUI.h"
#include "ui/CListUI.h"
#include "ui/CSliderUI.h"
#include "windows/WindowProtocol.h"

namespace {

constexpr int TRACK_TIMEOUT_MS = 15000;

using Codes = std::vector<LPARAM>;

// Fixture songs named by their length in seconds. The tests depend on those lengths: for example,
// the seek and position tests assert that THREE_SECONDS reports a length of exactly 3 seconds.
const TestSong ONE_SECOND{"一秒", AudioFixture("notag550.mp3")};
const TestSong TWO_SECONDS{"二秒", AudioFixture("cbr440.mp3")};
const TestSong THREE_SECONDS{"三秒", AudioFixture("vbr660.mp3")};

// A song whose path names a file in a new temporary folder that nothing ever writes, so opening it
// fails and the player reports PLAYER_EVENT_OPEN_FAILED.
TestSong Missing(const char* name) {
    return {name, MakeTempFolder() + "/" + name + ".mp3"};
}

// Each test opens one TransportTestWindow through Open, and WaitFor reads that window's event log.
// Calling Open again builds the new window before the assignment destroys the old one, and the old
// window's destructor frees its stream.
class TransportTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureAudio(); }

    // With lastSong at -1 no song is restored, so nothing plays until a request. With volume at -1
    // the data file holds no saved volume.
    TransportTestWindow& Open(const std::vector<TestSong>& songs, int lastSong = -1, int volume = -1) {
        window = std::make_unique<TransportTestWindow>(songs, lastSong, volume);
        window->Start();
        return *window;
    }

    // Player events arrive as window messages, so the queue is pumped until the log holds count
    // events with this code. The result is false on timeout, which is why callers ASSERT on it.
    bool WaitFor(LPARAM code, size_t count = 1, int timeoutMs = TRACK_TIMEOUT_MS) {
        return PumpUntil([&] { return window->log.Count(code) >= count; }, timeoutMs);
    }

    std::unique_ptr<TransportTestWindow> window;
};

TEST_F(TransportTest, TheRestoredSongPlaysAndTheListAdvancesToItsEnd) {
    TransportTestWindow& w = Open({ONE_SECOND, TWO_SECONDS}, 0);
    // Two ENDED events: the restored first song finished, then the list advanced to the second
    // song and it finished too.
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_ENDED, 2));
    // Extra pumping after the last end lets any later event reach the log, so the exact sequence
    // check below would catch a third start.
    PumpFor(1500);

    // Each track yields this sequence from its request to its end, so two tracks give it twice in
    // a row.
    const Codes oneTrack{PLAYER_EVENT_STOPPED, PLAYER_EVENT_LENGTH, PLAYER_EVENT_DOWNLOADED,
                         PLAYER_EVENT_PLAYING, PLAYER_EVENT_ENDED};
    Codes both = oneTrack;
    both.insert(both.end(), oneTrack.begin(), oneTrack.end());
    EXPECT_EQ(w.log.Codes(), both);
    EXPECT_EQ(w.requestedLocations, (std::vector<std::string>{ONE_SECOND.url, TWO_SECONDS.url}));
    // After the last item's end nothing new starts and the Play look shows.
    EXPECT_TRUE(w.PlayLookShown());
    EXPECT_EQ(w.List()->GetDbCurSel(), 1);
    EXPECT_EQ(w.Player().streamReady, 1);
    // A local file's download share is the whole file: the mid value is the maximum.
    EXPECT_EQ(w.Slider("ProgressSlider")->GetMidValue(), w.Slider("ProgressSlider")->GetMaxValue());
}

TEST_F(TransportTest, UnplayableItemsAreSkippedWithTheFailureText) {
    const TestSong first = Missing("first");
    const TestSong last = Missing("last");
    TransportTestWindow& w = Open({first, ONE_SECOND, last}, 0);
    // Two OPEN_FAILED events: one for the missing first song and one for the missing last song,
    // while the middle song plays in between.
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_OPEN_FAILED, 2));
    PumpFor(1500);

    EXPECT_EQ(w.requestedLocations, (std::vector<std::string>{first.url, ONE_SECOND.url, last.url}));
    // The failure text shows when the next item is requested, and stays after the last one.
    ASSERT_EQ(w.timeTextAtRequest.size(), 3u);
    EXPECT_EQ(w.timeTextAtRequest[1], Transport::OPEN_FAILED_TEXT);
    EXPECT_EQ(w.TimeText()->GetText(), Transport::OPEN_FAILED_TEXT);
    EXPECT_EQ(w.log.Count(PLAYER_EVENT_PLAYING), 1u);
    EXPECT_TRUE(w.PlayLookShown());
}

TEST_F(TransportTest, PlayAfterTheEndRestartsThatItem) {
    TransportTestWindow& w = Open({ONE_SECOND, TWO_SECONDS});
    // No last song was restored, so activating the second item is the only request before Play.
    w.SongList().ActivateSongItem(w.List()->GetItemAt(1));
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_ENDED));
    PumpFor(300);
    ASSERT_TRUE(w.PlayLookShown());

    // Play while the Play look shows after an end requests the ended item again, which gives two
    // requests and two STOPPED events.
    w.TransportBar().Play();
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_PLAYING, 2));
    EXPECT_EQ(w.requestedLocations, (std::vector<std::string>{TWO_SECONDS.url, TWO_SECONDS.url}));
    EXPECT_TRUE(w.PauseLookShown());
    EXPECT_EQ(w.log.Count(PLAYER_EVENT_STOPPED), 2u);
}

TEST_F(TransportTest, PlayBeforeAnythingPlayedStartsTheSelectedItemOnly) {
    const struct {
        const char* label;
        int selected;
        std::vector<std::string> requested;
    } cases[] = {
        {"nothing selected", -1, {}},
        {"second item selected", 1, {TWO_SECONDS.url}},
    };
    for (const auto& c : cases) {
        TransportTestWindow& w = Open({ONE_SECOND, TWO_SECONDS});
        w.List()->SelectItem(c.selected);
        w.TransportBar().Play();
        // A fixed pump rather than WaitFor, because the first case expects no event at all.
        PumpFor(600);
        EXPECT_EQ(w.requestedLocations, c.requested) << c.label;
        EXPECT_EQ(w.List()->GetDbCurSel(), c.selected) << c.label;
        // One STOPPED per request, so none when nothing was requested.
        EXPECT_EQ(w.log.Count(PLAYER_EVENT_STOPPED), c.requested.size()) << c.label;
    }
}

TEST_F(TransportTest, PauseAndResumeFollowTheStreamAndTellTheTrayMenu) {
    TransportTestWindow& w = Open({THREE_SECONDS}, 0);
    EventRecorder trayMenu;
    // The recorder's handle goes both to the window, which hands it out as the host's tray window,
    // and to the player state, so the tray menu receives the play and pause events.
    w.trayMenuWindow = trayMenu.Handle();
    w.Player().trayMenuWindow = trayMenu.Handle();
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_PLAYING));
    PumpFor(300);
    ASSERT_TRUE(w.PauseLookShown());
    // The stream handle is kept so the audio library can be asked directly whether it is paused
    // and where it stands.
    const HSTREAM stream = w.Player().stream;

    w.TransportBar().Pause();
    EXPECT_TRUE(w.PlayLookShown());
    EXPECT_TRUE(w.TransportBar().IsPlayLookShown());
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PAUSED);
    const QWORD pausedAt = BASS_ChannelGetPosition(stream, BASS_POS_BYTE);
    PumpFor(400);
    // An unchanged byte position after 400 ms shows that the stream itself stopped, not only the
    // buttons.
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), pausedAt);
    w.TransportBar().Pause(); // not playing: nothing
    PumpFor(100);
    // The second Pause added nothing: only one PAUSED reached the tray menu.
    EXPECT_EQ(trayMenu.Codes(), (Codes{PLAYER_EVENT_PLAYING, PLAYER_EVENT_PAUSED}));

    w.TransportBar().Play();
    EXPECT_TRUE(w.PauseLookShown());
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
    PumpFor(400);
    EXPECT_GT(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), pausedAt);
    w.TransportBar().Play(); // playing: no new request
    PumpFor(100);
    EXPECT_EQ(trayMenu.Codes(), (Codes{PLAYER_EVENT_PLAYING, PLAYER_EVENT_PAUSED, PLAYER_EVENT_PLAYING}));
    EXPECT_EQ(w.requestedLocations.size(), 1u);
}

TEST_F(TransportTest, SeekingLandsAtTheSliderShareOfTheLength) {
    TransportTestWindow& w = Open({THREE_SECONDS}, 0);
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_PLAYING));
    const HSTREAM stream = w.Player().stream;
    // The case table below assumes this length of 3 seconds.
    ASSERT_EQ(w.Player().lengthSeconds, 3u);
    // Paused, so that the position stays where the seek put it.
    w.TransportBar().Pause();
    CSliderUI* slider = w.Slider("ProgressSlider");
    const auto positionSeconds = [&] {
        return BASS_ChannelBytes2Seconds(stream, BASS_ChannelGetPosition(stream, BASS_POS_BYTE));
    };

    const struct {
        int value;
        double seconds; // whole seconds of the share: 3 s × value ÷ 100
    } cases[] = {{67, 2.0}, {34, 1.0}, {0, 0.0}, {99, 2.0}};
    for (const auto& c : cases) {
        slider->SetValue(c.value);
        w.GetPaintManager().SendNotify(slider, "valuechanged");
        EXPECT_NEAR(positionSeconds(), c.seconds, 0.001) << c.value;
    }
    // Only a release seeks: dragging alone leaves the position alone.
    slider->SetValue(67);
    w.GetPaintManager().SendNotify(slider, "valuechanging");
    EXPECT_NEAR(positionSeconds(), 2.0, 0.001);
}

TEST_F(TransportTest, ThePositionTimerMovesTheTimeTextAndTheSlider) {
    TransportTestWindow& w = Open({THREE_SECONDS}, 0);
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_PLAYING));
    // Waiting for a reported position of at least 1 s ensures the timer has logged several
    // position events.
    ASSERT_TRUE(PumpUntil([&] { return w.log.LastValue(PLAYER_EVENT_POSITION) >= 1; }, 4000));

    std::vector<long long> positions;
    for (const RecordedEvent& event : w.log.events) {
        if (event.code == PLAYER_EVENT_POSITION) {
            positions.push_back(static_cast<long long>(event.value));
        }
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    const auto last = static_cast<uint32_t>(positions.back());
    EXPECT_EQ(w.TimeText()->GetText(), Transport::FormatTime(last, 3));
    // The slider shows the position as a whole percentage of the 3 s length: a position of 2 gives
    // 200 / 3 = 66.
    EXPECT_EQ(w.Slider("ProgressSlider")->GetValue(), static_cast<int>(last * 100 / 3));
}

TEST_F(TransportTest, ANetworkTrackShowsItsDownloadAsTheMidValue) {
    LocalHttpServer server;
    LocalHttpServer::Resource track;
    const std::string copy = ReadWholeFile(ONE_SECOND.url);
    for (int i = 0; i < 6; ++i) {
        track.body += copy; // 6 s, 100 kB: the download outlasts the creation call
    }
    // At 50,000 bytes per second, the roughly 100 kB body takes about two seconds to arrive, so
    // intermediate mid values are observable.
    track.bytesPerSecond = 50000;
    server.Add("/six.mp3", track);
    TransportTestWindow& w = Open({{"网络", server.Url("/six.mp3")}}, 0);
    CSliderUI* slider = w.Slider("ProgressSlider");
    // First a mid value strictly between 0 and 100 shows a partial download, then exactly 100
    // shows a complete one.
    EXPECT_TRUE(PumpUntil([&] { return slider->GetMidValue() > 0 && slider->GetMidValue() < 100; },
                          TRACK_TIMEOUT_MS));
    EXPECT_TRUE(PumpUntil([&] { return slider->GetMidValue() == 100; }, TRACK_TIMEOUT_MS));
    EXPECT_EQ(w.Player().totalBytes, track.body.size());
}

TEST_F(TransportTest, TheCrossMidPermissionFollowsItsMessage) {
    TransportTestWindow& w = Open({});
    CSliderUI* slider = w.Slider("ProgressSlider");
    ASSERT_FALSE(slider->IsAllowCrossMid()); // the layout's setting
    // The message's wParam sets the permission: 1 allows crossing the mid value and 0 forbids it.
    w.SendMessage(WM_ALLOW_CROSS_MID, 1);
    EXPECT_TRUE(slider->IsAllowCrossMid());
    w.SendMessage(WM_ALLOW_CROSS_MID, 0);
    EXPECT_FALSE(slider->IsAllowCrossMid());
}

// The time text and the progress slider for position events, with the player state a
// stream of known length leaves behind.
TEST_F(TransportTest, PositionEventsShowTheClampedPositionAndLeaveAHeldThumbAlone) {
    TransportTestWindow& w = Open({});
    PlayerState& player = w.Player();
    CSliderUI* slider = w.Slider("ProgressSlider");
    // Fakes the state a ready stream of 100 s leaves behind, without any real stream, so position
    // events can be driven directly.
    player.streamReady = 1;
    player.lengthSeconds = 100;
    const struct {
        const char* label;
        intptr_t position;
        const char* text;
        int sliderValue;
    } cases[] = {
        {"start", 0, "00:00 / 01:40", 0},
        {"middle", 61, "01:01 / 01:40", 61},
        {"beyond the length", 150, "01:40 / 01:40", 100},
        {"negative", -5, "00:00 / 01:40", 0},
    };
    for (const auto& c : cases) {
        // Resetting to 50 before each case makes a case that leaves the slider untouched fail.
        slider->SetValue(50);
        w.TransportBar().OnPlayerEvent(static_cast<WPARAM>(c.position), PLAYER_EVENT_POSITION);
        EXPECT_EQ(w.TimeText()->GetText(), c.text) << c.label;
        EXPECT_EQ(slider->GetValue(), c.sliderValue) << c.label;
    }

    // The user holds the thumb: the text follows, the slider stays where the user has it.
    PumpUntil([&] { return slider->GetThumbRect().right > slider->GetThumbRect().left; }, 2000);
    slider->SetValue(50);
    const RECT thumb = slider->GetThumbRect();
    const LPARAM at = MAKELPARAM((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
    w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    ASSERT_TRUE(slider->IsSliding());
    w.TransportBar().OnPlayerEvent(10, PLAYER_EVENT_POSITION);
    EXPECT_EQ(w.TimeText()->GetText(), "00:10 / 01:40");
    EXPECT_EQ(slider->GetValue(), 50);
    w.SendMessage(WM_LBUTTONUP, 0, at);

    // Without a stream, or before its length is known, the display stays as it is.
    for (const auto& [ready, length] : {std::pair{0, 100u}, std::pair{1, 0u}}) {
        player.streamReady = ready;
        player.lengthSeconds = length;
        w.TransportBar().OnPlayerEvent(42, PLAYER_EVENT_POSITION);
        EXPECT_EQ(w.TimeText()->GetText(), "00:10 / 01:40");
    }
    player.streamReady = 0;
}

TEST_F(TransportTest, TheLengthAndDownloadEventsShowTimeAndMidValue) {
    TransportTestWindow& w = Open({});
    // 7530 s is 125 min 30 s. Minutes are not folded into hours.
    w.TransportBar().OnPlayerEvent(7530, PLAYER_EVENT_LENGTH);
    EXPECT_EQ(w.TimeText()->GetText(), "00:00 / 125:30");

    CSliderUI* slider = w.Slider("ProgressSlider");
    // 4,000,000,000 still fits in 32 bits, and 3e9 of it is 75 %.
    w.Player().totalBytes = 4000000000u;
    w.TransportBar().OnPlayerEvent(3000000000u, PLAYER_EVENT_DOWNLOADED);
    EXPECT_EQ(slider->GetMidValue(), 75);
    w.Player().totalBytes = 0; // size not known: the mid value stays
    w.TransportBar().OnPlayerEvent(1, PLAYER_EVENT_DOWNLOADED);
    EXPECT_EQ(slider->GetMidValue(), 75);
}

TEST(TransportFormatTest, TimeTextAndMidValue) {
    const struct {
        uint32_t position;
        uint32_t length;
        const char* text;
    } times[] = {
        {0, 0, "00:00 / 00:00"},
        {0, 7530, "00:00 / 125:30"},
        {59, 60, "00:59 / 01:00"},
        {3600, 3600, "60:00 / 60:00"},
        {UINT32_MAX, UINT32_MAX, "71582788:15 / 71582788:15"},
    };
    for (const auto& t : times) {
        EXPECT_EQ(Transport::FormatTime(t.position, t.length), t.text);
    }

    const struct {
        uint64_t downloaded;
        uint32_t total;
        int max;
        int mid;
    } mids[] = {
        {33017, 33017, 100, 100},           // a local file: its whole size
        {UINT32_MAX, UINT32_MAX, 100, 100}, // 32-bit products would overflow here
        {3000000000u, 4000000000u, 100, 75},
        {1, 3, 100, 33},
        {5000, 4000, 100, 100}, // more than the announced size
        {10, 0, 100, 0},
        {10, 20, 1000, 500},
    };
    for (const auto& m : mids) {
        EXPECT_EQ(Transport::MidValue(m.downloaded, m.total, m.max), m.mid) << m.downloaded << "/" << m.total;
    }
}

} // namespace

namespace {

class TransportVolumeTest : public TransportTest {
protected:
    // Restores the audio library's global stream volume to full scale (10000) so that a later test
    // does not play quieter.
    void TearDown() override { BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 10000); }

    // What the data file holds, read as the next start would.
    std::optional<int> SavedVolume() const {
        // A separate store opened on the same file sees only what was saved, not the window's
        // unsaved state.
        LibraryStore saved;
        saved.Open(window->DataFile());
        return saved.GetVolume();
    }

    // "valuechanging" acts as a drag and "valuechanged" as a release.
    void MoveVolume(int value, const char* notification) {
        CSliderUI* slider = window->Slider("VolumeSlider");
        slider->SetValue(value);
        window->GetPaintManager().SendNotify(slider, notification);
    }

    // The output's loudness shortly after a change reached the mixer.
    static int Level() {
        PumpFor(100);
        return OutputPeakOver(300);
    }
};

TEST_F(TransportVolumeTest, MovingTheSliderChangesTheLevelAndOnlyAReleaseSavesIt) {
    TransportTestWindow& w = Open({THREE_SECONDS}, 0, 80);
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_PLAYING));
    MoveVolume(100, "valuechanging");
    const int full = Level();
    // A floor of 3000 makes sure the track is actually audible before levels are compared.
    ASSERT_GT(full, 3000) << "the output hears the track";

    MoveVolume(30, "valuechanging");
    // The level scales with the slider: 30 gives about 0.3 of full, within 4 % of full.
    EXPECT_NEAR(Level(), full * 0.3, full * 0.04);
    // Dragging left the saved volume at the 80 the window opened with.
    EXPECT_EQ(SavedVolume(), 80);
    MoveVolume(30, "valuechanged");
    EXPECT_EQ(SavedVolume(), 30);

    // The tray menu's slider: the same two steps through the main window's own slider.
    w.TransportBar().OnVolumeCommand(MENU_CMD_VOLUME_CHANGING, 60);
    EXPECT_EQ(w.Slider("VolumeSlider")->GetValue(), 60);
    EXPECT_NEAR(Level(), full * 0.6, full * 0.04);
    EXPECT_EQ(SavedVolume(), 30);
    w.TransportBar().OnVolumeCommand(MENU_CMD_VOLUME_CHANGED, 45);
    EXPECT_EQ(w.Slider("VolumeSlider")->GetValue(), 45);
    EXPECT_EQ(SavedVolume(), 45);
    EXPECT_EQ(w.TransportBar().VolumeValue(), 45);
}

TEST_F(TransportVolumeTest, TheSavedVolumeIsRestoredAtStart) {
    TransportTestWindow& w = Open({THREE_SECONDS}, 0, 25);
    EXPECT_EQ(w.Slider("VolumeSlider")->GetValue(), 25);
    ASSERT_TRUE(WaitFor(PLAYER_EVENT_PLAYING));
    const int restored = Level();
    MoveVolume(100, "valuechanging");
    const int full = Level();
    ASSERT_GT(full, 3000);
    // The restored 25 was applied to the output before any slider move.
    EXPECT_NEAR(restored, full * 0.25, full * 0.04);
}

} // namespace
