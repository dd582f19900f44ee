/*
 * Resets the per-track fields and posts player events, with the event code in lParam and any value
 * in wParam.
 */
#include "player/PlayerState.h"

#include "platform/Messages.h"
#include "windows/WindowProtocol.h"

void PlayerState::Clear() {
    stream = 0;
    downloadedBytes = 0;
    totalBytes = 0;
    lengthSeconds = 0;
    streamReady = 0;
    isUrl = 0;
    streamStarted = 0;
    location.Clear();
    trayMenuWindow = nullptr;
}

void PlayerState::PostToMainWindow(LPARAM code, WPARAM value) const {
    PostMessage(mainWindow, WM_PLAYER_EVENT, value, code);
}

void PlayerState::PostToTrayMenu(LPARAM code) const {
    // Read once, so the IsWindow test and the post use the same handle even if the UI thread
    // changes it in between.
    const HWND tray = trayMenuWindow.load();
    if (tray != nullptr && IsWindow(tray)) {
        PostMessage(tray, WM_PLAYER_EVENT, 0, code);
    }
}
