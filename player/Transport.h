#pragma once
// The transport bar: Play and Pause with their looks, the player events, the position
// timer, seeking with "ProgressSlider" and the volume with "VolumeSlider". UI thread only;
// it reads the player state that the player thread and the audio callbacks write.
#include <cstdint>
#include <string>

#include "platform/WinTypes.h"

class CButtonUI;
class CLabelUI;
class CPaintManagerUI;
class CSliderUI;
class LibraryStore;
class SongListView;
struct PlayerState;
struct TNotifyUI;

class Transport {
public:
    // The sliders' range that positions and volumes are written in.
    static constexpr uint32_t PERCENT = 100;
    static constexpr const char* OPEN_FAILED_TEXT = "播放出错,进入下一首";

    Transport(CPaintManagerUI& manager, PlayerState& player, SongListView& songList, LibraryStore& store);

    // Looks up "play", "pause", "ProgressSlider", "VolumeSlider" and "musiclength" once the
    // layout is attached. The title label belongs to the play request (SongListView).
    void BindControls();

    // Resumes a paused or stalled stream, restarts the current item after its end, or
    // starts the list's current (else selected) item when nothing was played yet.
    void Play();
    void Pause();
    LRESULT OnPlayerEvent(WPARAM value, LPARAM code);
    // Posts the playing position in whole seconds to mainWindow as PLAYER_EVENT_POSITION.
    void OnPositionTimer(HWND mainWindow);
    void OnSliderChanging(TNotifyUI& msg);
    void OnSliderChanged(TNotifyUI& msg);
    LRESULT OnAllowCrossMid(WPARAM wParam);
    // MENU_CMD_VOLUME_CHANGING / MENU_CMD_VOLUME_CHANGED from the tray menu.
    void OnVolumeCommand(WPARAM command, LPARAM value);
    // What the tray menu starts from: the volume slider's value (-1 without the slider)
    // and whether the Play button shows.
    int VolumeValue() const;
    bool IsPlayLookShown() const;

    // "mm:ss / mm:ss": minutes grow past two digits, there is no hour field.
    static std::string FormatTime(uint32_t positionSeconds, uint32_t lengthSeconds);
    // The download share scaled to the slider's maximum, in 64 bits so that no file size
    // overflows it; never past the maximum.
    static int MidValue(uint64_t downloadedBytes, uint32_t totalBytes, int maxValue);

private:
    void ShowPlayLook(bool playVisible);
    void ShowTime(uint32_t positionSeconds, uint32_t lengthSeconds);
    void ShowPosition(WPARAM value);
    void RestartCurrentItem();

    CPaintManagerUI& manager;
    PlayerState& player;
    SongListView& songList;
    LibraryStore& store;
    CButtonUI* playButton = nullptr;
    CButtonUI* pauseButton = nullptr;
    CSliderUI* progressSlider = nullptr;
    CSliderUI* volumeSlider = nullptr;
    CLabelUI* timeLabel = nullptr;
};
