#pragma once
// The player state block: what the UI thread, the player thread and the audio library's
// callbacks share about the current track. The hand-over rules:
// - `location` is written by the UI thread before it releases `requestSemaphore` and read
//   by the player thread after its wait returns; the newest request wins.
// - `stream`, `downloadedBytes`, `totalBytes`, `lengthSeconds`, `streamReady`, `isUrl` and
//   `streamStarted` are written by the player thread and the download callback; the UI
//   thread reads them and tests `streamReady` before it uses `stream`. They are atomics so
//   that these unlocked reads are well defined.
// - `trayMenuWindow` is written by the UI thread and read by the sync callbacks, which
//   test it with IsWindow before each post.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "audio/Bass.h"
#include "platform/LocationSlot.h"
#include "platform/Semaphore.h"
#include "platform/WinTypes.h"

struct PlayerState {
    std::atomic<HSTREAM> stream{0};
    std::atomic<uint32_t> downloadedBytes{0}; // bytes of the current file received so far
    std::atomic<uint32_t> totalBytes{0};      // size of the current file
    std::atomic<uint32_t> lengthSeconds{0};   // whole seconds; 0 = not known yet
    std::atomic<int32_t> streamReady{0};      // the current request's stream exists
    std::atomic<int32_t> isUrl{0};            // the current location is a network one
    // Whoever sets this first (the player thread or the download callback) takes the
    // length, sets the syncs and starts the current stream; the other leaves it alone.
    std::atomic<int32_t> streamStarted{0};
    LocationSlot location; // the requested track's local path or URL

    HWND mainWindow = nullptr; // where events are posted; set before the thread starts
    std::atomic<HWND> trayMenuWindow{nullptr};
    std::unique_ptr<Semaphore> requestSemaphore;
    // The player thread runs until the process ends; it is detached, and only its native
    // handle is kept, so that no destructor waits for it or ends the process over it.
    std::thread::native_handle_type playerThread{};

    // Back to the state of no track at all: the stream fields, the location and the tray
    // menu window. The semaphore and the thread are made once and kept.
    void Clear();

    // Posts WM_PLAYER_EVENT to the main window. Any thread.
    void PostToMainWindow(LPARAM code, WPARAM value = 0) const;
    // Posts WM_PLAYER_EVENT with value 0 to the tray menu window while it exists. Any thread.
    void PostToTrayMenu(LPARAM code) const;
};
