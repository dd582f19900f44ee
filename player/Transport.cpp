/*
 * Runs the transport bar on the UI thread. Play and Pause act on the player's current stream
 * through the audio library, then switch the Play/Pause look and tell the tray menu. OnPlayerEvent
 * turns the events posted by the player thread, the callbacks and OnPositionTimer into time text,
 * slider values and moves to the next item. BindControls must run first: until then, and for any
 * control the layout lacks, the pointers stay null and every step that needs one is skipped.
 * Sliders work in 0..PERCENT, and seeking maps that range onto lengthSeconds.
 */
#include "player/Transport.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "audio/Bass.h"
#include "library/LibraryStore.h"
#include "library/SongListView.h"
#include "platform/Messages.h"
#include "player/PlayerState.h"
#include "ui/CButtonUI.h"
#include "ui/CListUI.h"
#include "ui/CPaintManagerUI.h"
#include "ui/CSliderUI.h"
#include "windows/WindowProtocol.h"

namespace {

// A missing control and a control without the requested interface both give null, so callers need
// only one check.
template <typename T> T* FindAs(const CPaintManagerUI& manager, const char* name, const char* interfaceName) {
    CControlUI* control = manager.FindControl(name);
    return control == nullptr ? nullptr : static_cast<T*>(control->GetInterface(interfaceName));
}

// A null sender never matches. Otherwise the bound control matches, and so does any control whose
// name equals the given one ignoring ASCII case.
bool SenderIs(const TNotifyUI& msg, const CControlUI* control, const char* name) {
    return msg.sender != nullptr &&
           (msg.sender == control || strcasecmp(msg.sender->GetName().c_str(), name) == 0);
}

// The value of the slider that sent a notification.
int SenderValue(const TNotifyUI& msg) {
    // A sender without the Progress interface reads as 0.
    auto* progress = static_cast<CProgressUI*>(msg.sender->GetInterface("Progress"));
    return progress == nullptr ? 0 : progress->GetValue();
}

} // namespace

Transport::Transport(CPaintManagerUI& manager, PlayerState& player, SongListView& songList,
                     LibraryStore& store)
    : manager(manager), player(player), songList(songList), store(store) {}

void Transport::BindControls() {
    playButton = FindAs<CButtonUI>(manager, "play", "Button");
    pauseButton = FindAs<CButtonUI>(manager, "pause", "Button");
    progressSlider = FindAs<CSliderUI>(manager, "ProgressSlider", "Slider");
    volumeSlider = FindAs<CSliderUI>(manager, "VolumeSlider", "Slider");
    timeLabel = FindAs<CLabelUI>(manager, "musiclength", "Label");
}

void Transport::Play() {
    // Without a ready stream, Play falls straight through to starting the list's item.
    if (player.streamReady) {
        const HSTREAM stream = player.stream;
        const DWORD state = BASS_ChannelIsActive(stream);
        // A paused or stalled stream continues from its position, because the restart flag is
        // FALSE. It returns even when resuming fails, so a failed resume never starts the item
        // over.
        if (state == BASS_ACTIVE_PAUSED || state == BASS_ACTIVE_STALLED) {
            if (BASS_ChannelPlay(stream, FALSE)) {
                ShowPlayLook(false);
                player.PostToTrayMenu(PLAYER_EVENT_PLAYING);
            }
            return;
        }
        // A stream that is already playing is left alone. Only a stopped stream goes on to restart
        // its item.
        if (state != BASS_ACTIVE_STOPPED) {
            return;
        }
    }
    RestartCurrentItem();
}

void Transport::RestartCurrentItem() {
    auto* list = FindAs<CListUI>(manager, "ListMusic", "List");
    if (list == nullptr) {
        return;
    }
    // The double-clicked item comes first, then the selected one. For example, with no item
    // double-clicked and item 1 selected, item 1 is activated. If both are -1, there is nothing to
    // play.
    int index = list->GetDbCurSel();
    if (index < 0) {
        index = list->GetCurSel();
    }
    if (index < 0) {
        return;
    }
    if (CControlUI* item = list->GetItemAt(index)) {
        songList.ActivateSongItem(item);
    }
}

void Transport::Pause() {
    if (!player.streamReady) {
        return;
    }
    const HSTREAM stream = player.stream;
    // Only a playing stream is paused, and the look and tray menu change only if the pause
    // succeeded.
    if (BASS_ChannelIsActive(stream) == BASS_ACTIVE_PLAYING && BASS_ChannelPause(stream)) {
        ShowPlayLook(true);
        player.PostToTrayMenu(PLAYER_EVENT_PAUSED);
    }
}

// What value holds depends on code: seconds for LENGTH and POSITION, bytes for DOWNLOADED. The
// result is always 0.
LRESULT Transport::OnPlayerEvent(WPARAM value, LPARAM code) {
    switch (code) {
    case PLAYER_EVENT_LENGTH:
        ShowTime(0, static_cast<uint32_t>(value));
        break;
    case PLAYER_EVENT_DOWNLOADED:
        // With a total of 0 there is no share to show, so the bar is left unchanged.
        if (progressSlider != nullptr && player.totalBytes != 0) {
            progressSlider->SetMidValue(MidValue(value, player.totalBytes, progressSlider->GetMaxValue()));
        }
        break;
    case PLAYER_EVENT_POSITION:
        ShowPosition(value);
        break;
    case PLAYER_EVENT_ENDED:
        songList.PlayNext();
        break;
    case PLAYER_EVENT_PAUSED:
    case PLAYER_EVENT_STOPPED:
        ShowPlayLook(true);
        break;
    case PLAYER_EVENT_PLAYING:
        ShowPlayLook(false);
        break;
    case PLAYER_EVENT_OPEN_FAILED:
        if (timeLabel != nullptr) {
            timeLabel->SetText(OPEN_FAILED_TEXT);
        }
        songList.PlayNext();
        break;
    default:
        break;
    }
    return 0;
}

void Transport::ShowPosition(WPARAM value) {
    const uint32_t length = player.lengthSeconds;
    if (!player.streamReady || length == 0) {
        return;
    }
    // A network stream's length is an estimate that the position may pass.
    const auto signedPosition = static_cast<intptr_t>(value);
    const auto position = static_cast<uint32_t>(std::clamp<intptr_t>(signedPosition, 0, length));
    ShowTime(position, length);
    // While the user holds the thumb, the slider shows where it will seek to.
    if (progressSlider != nullptr && !progressSlider->IsSliding()) {
        // The product is taken in 64 bits. For example, position 50 of length 200 gives 50*100/200
        // = 25.
        progressSlider->SetValue(static_cast<int>(uint64_t{position} * PERCENT / length));
    }
}

void Transport::ShowTime(uint32_t positionSeconds, uint32_t lengthSeconds) {
    if (timeLabel == nullptr) {
        return;
    }
    timeLabel->SetText(FormatTime(positionSeconds, lengthSeconds));
}

std::string Transport::FormatTime(uint32_t positionSeconds, uint32_t lengthSeconds) {
    // The longest possible text is 25 characters plus the terminator, because UINT32_MAX/60 has 8
    // digits. For example, 125 and 3723 give "02:05 / 62:03".
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u / %02u:%02u", positionSeconds / 60, positionSeconds % 60,
                  lengthSeconds / 60, lengthSeconds % 60);
    return text;
}

int Transport::MidValue(uint64_t downloadedBytes, uint32_t totalBytes, int maxValue) {
    if (totalBytes == 0 || maxValue <= 0) {
        return 0;
    }
    // Bytes past the size (a size announced too small) fill the bar, no more.
    const uint64_t bytes = std::min<uint64_t>(downloadedBytes, totalBytes);
    return static_cast<int>(bytes * static_cast<uint64_t>(maxValue) / totalBytes);
}

void Transport::OnPositionTimer(HWND mainWindow) {
    if (!player.streamReady) {
        return;
    }
    const HSTREAM stream = player.stream;
    const double seconds = BASS_ChannelBytes2Seconds(stream, BASS_ChannelGetPosition(stream, BASS_POS_BYTE));
    // A stream that freed itself at its end has no position to show.
    if (!(seconds >= 0)) {
        return;
    }
    // Capping before the cast avoids converting an out-of-range double, which is undefined.
    const auto position = seconds >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(seconds);
    // The position is posted instead of shown here, and comes back through OnPlayerEvent to
    // ShowPosition.
    PostMessage(mainWindow, WM_PLAYER_EVENT, position, PLAYER_EVENT_POSITION);
}

void Transport::OnSliderChanging(TNotifyUI& msg) {
    if (SenderIs(msg, volumeSlider, "VolumeSlider")) {
        // While the slider is dragged, the live level is set on the 0..10000 scale of the stream
        // volume (slider value times 100). Nothing is saved here.
        BASS_SetConfig(BASS_CONFIG_GVOL_STREAM,
                       static_cast<DWORD>(std::clamp<int>(SenderValue(msg), 0, PERCENT)) * 100);
    }
}

void Transport::OnSliderChanged(TNotifyUI& msg) {
    if (SenderIs(msg, progressSlider, "ProgressSlider")) {
        if (!player.streamReady) {
            return;
        }
        const HSTREAM stream = player.stream;
        // The seek happens only on release. For example, with a length of 200 and a value of 25,
        // it seeks to 50 seconds.
        const auto value = static_cast<uint32_t>(std::clamp<int>(SenderValue(msg), 0, PERCENT));
        const uint32_t seconds = static_cast<uint32_t>(uint64_t{player.lengthSeconds} * value / PERCENT);
        BASS_ChannelSetPosition(stream, BASS_ChannelSeconds2Bytes(stream, seconds), BASS_POS_BYTE);
    } else if (SenderIs(msg, volumeSlider, "VolumeSlider")) {
        // The release saves the volume to the library store.
        store.SetVolume(SenderValue(msg));
    }
}

LRESULT Transport::OnAllowCrossMid(WPARAM wParam) {
    if (progressSlider != nullptr) {
        progressSlider->SetAllowCrossMid(wParam != 0);
    }
    return 0;
}

void Transport::OnVolumeCommand(WPARAM command, LPARAM value) {
    if (volumeSlider == nullptr) {
        return;
    }
    // The value is clamped to int range before narrowing. The matching slider notification is then
    // sent, so the tray menu's value goes the same way as a drag.
    volumeSlider->SetValue(static_cast<int>(std::clamp<LPARAM>(value, INT32_MIN, INT32_MAX)));
    manager.SendNotify(volumeSlider, command == MENU_CMD_VOLUME_CHANGING ? "valuechanging" : "valuechanged");
}

int Transport::VolumeValue() const {
    return volumeSlider == nullptr ? -1 : volumeSlider->GetValue();
}

bool Transport::IsPlayLookShown() const {
    return playButton != nullptr && playButton->IsVisible();
}

void Transport::ShowPlayLook(bool playVisible) {
    // This needs both buttons, and keeps exactly one of them visible.
    if (playButton == nullptr || pauseButton == nullptr) {
        return;
    }
    playButton->SetVisible(playVisible);
    pauseButton->SetVisible(!playVisible);
}
