/*
 * Builds a window around the real Transport and SongListView. The constructor writes a library
 * into a new data file. Start then creates the window, whose WM_CREATE builds the layout and binds
 * the transport's controls, and afterwards fills the list, starts the position timer and the
 * player thread, and restores the last song. HandleMessage logs each player event before passing
 * it to the transport, and Notify routes list activation and slider notifications. As the song
 * list's host, the window records each play location and the time text at that moment, then hands
 * the location to the player.
 */
#include "TransportTestWindow.h"

#include "platform/WindowOps.h"
#include "player/PlayerState.h"
#include "player/PlayerThread.h"
#include "ui/CButtonUI.h"
#include "ui/CListUI.h"
#include "ui/CSliderUI.h"
#include "windows/WindowProtocol.h"

namespace {

constexpr const char* LAYOUT = "transport.xml";

// Returns null when no control has the name; otherwise returns the control's interface for
// interfaceName, cast to T.
template <typename T> T* Find(CPaintManagerUI& manager, const char* name, const char* interfaceName) {
    CControlUI* control = manager.FindControl(name);
    return control == nullptr ? nullptr : static_cast<T*>(control->GetInterface(interfaceName));
}

} // namespace

// Members are built in declaration order: store before songList, and songList before transport,
// which takes it.
TransportTestWindow::TransportTestWindow(const std::vector<TestSong>& songs, int lastSong, int volume)
    : player(MakePlayer()), dataFile(MakeTempFolder() + "/" + LibraryStore::DATA_FILE_NAME),
      songList(paintManager, store, *this), transport(paintManager, player, songList, store) {
    store.SetSyncOnSave(false);
    store.Open(dataFile);
    std::string lastSongId;
    for (size_t i = 0; i < songs.size(); ++i) {
        const std::string id = LibraryStore::NewSongId();
        store.AppendSong(LibraryStore::DEFAULT_LIST_NAME, songs[i].name, songs[i].url, id);
        if (static_cast<int>(i) == lastSong) {
            lastSongId = id;
        }
    }
    // lastSongId stays empty when lastSong matches no index.
    store.SetLastSong(lastSongId);
    if (volume >= 0) {
        store.SetVolume(volume);
    }
    // Saved so the file holds this library before any test reads it back, as SavedVolume does with
    // its own store.
    store.Save();
}

TransportTestWindow::~TransportTestWindow() {
    // The player thread stays (it never ends); its stream must not play on into the next test.
    player.streamReady = 0;
    // exchange takes the handle and clears the shared value in one step, so the state keeps no
    // freed handle.
    BASS_StreamFree(player.stream.exchange(0));
    paintManager.RemoveNotifier(this);
    if (GetHWND() != nullptr) {
        DestroyWindow(GetHWND());
    }
}

void TransportTestWindow::Start() {
    // Set before Create because WM_CREATE loads the layout relative to this path.
    CPaintManagerUI::SetResourcePath(std::string(ORVANE_TEST_DATA) + "/player/");
    Create(nullptr, "transport", WS_POPUP, 0, 0, 0, 480, 300);
    ShowWindow(true, false);
    songList.FillSongList(SongListView::DEFAULT_LIST_NAME);
    // The 1000 ms ticks drive OnPositionTimer, which produces the position events.
    SetTimer(GetHWND(), POSITION_TIMER, 1000);
    // Started after Create, since the thread posts its events to this window's handle.
    StartPlayerThread(player, GetHWND());
    songList.RestoreLastSong();
}

LRESULT TransportTestWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        paintManager.Init(GetHWND());
        CControlUI* root = dialogBuilder.Create(LAYOUT, nullptr, nullptr, &paintManager, nullptr);
        paintManager.AttachDialog(root);
        paintManager.AddNotifier(this);
        transport.BindControls();
        return 0;
    }
    case WM_PLAYER_EVENT:
        // The event code travels in lParam and its value in wParam. Recording happens before the
        // transport handles the event.
        log.Record(lParam, wParam);
        return transport.OnPlayerEvent(wParam, lParam);
    case WM_ALLOW_CROSS_MID:
        return transport.OnAllowCrossMid(wParam);
    case WM_TIMER:
        if (wParam == POSITION_TIMER) {
            transport.OnPositionTimer(GetHWND());
        }
        break;
    default:
        break;
    }
    LRESULT result = 0;
    // Messages not returned above, including timers, still go to the paint manager, then to the
    // base window.
    if (paintManager.MessageHandler(message, wParam, lParam, result)) {
        return result;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

void TransportTestWindow::Notify(TNotifyUI& msg) {
    if (msg.type == "itemactivate") {
        songList.OnItemActivate(msg.sender);
    } else if (msg.type == "valuechanging") {
        transport.OnSliderChanging(msg);
    } else if (msg.type == "valuechanged") {
        transport.OnSliderChanged(msg);
    }
}

void TransportTestWindow::SetPlayLocation(const char* url) {
    requestedLocations.emplace_back(url);
    CLabelUI* time = TimeText();
    // Captured before the new location is written, so the entry shows what the previous item left,
    // such as the open-failure text.
    timeTextAtRequest.push_back(time == nullptr ? "" : time->GetText());
    player.location.Write(url);
}

void TransportTestWindow::ShowPlayingTitle(const std::string&) {}

void TransportTestWindow::ReleasePlayRequest() {
    player.requestSemaphore->Release(1);
}

CListUI* TransportTestWindow::List() {
    return Find<CListUI>(paintManager, "ListMusic", "List");
}

CButtonUI* TransportTestWindow::Button(const char* name) {
    return Find<CButtonUI>(paintManager, name, "Button");
}

CSliderUI* TransportTestWindow::Slider(const char* name) {
    return Find<CSliderUI>(paintManager, name, "Slider");
}

CLabelUI* TransportTestWindow::TimeText() {
    return Find<CLabelUI>(paintManager, "musiclength", "Label");
}

bool TransportTestWindow::PlayLookShown() {
    return Button("play")->IsVisible() && !Button("pause")->IsVisible();
}

bool TransportTestWindow::PauseLookShown() {
    return !Button("play")->IsVisible() && Button("pause")->IsVisible();
}
