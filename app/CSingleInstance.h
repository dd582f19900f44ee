#pragma once
// Keeps one copy of the player running. The first start holds a per-user lock (the kernel
// drops it when the process ends, so a crash never blocks a later start) and listens on a
// local socket of the same name; a later start asks it over that socket to show and raise
// its main window, then ends. UI thread only.
#include <memory>

#include "platform/WinTypes.h"

class QLocalServer;

class CSingleInstance {
public:
    CSingleInstance();
    ~CSingleInstance();

    // True when another copy holds the lock already.
    bool IsAnotherInstanceRunning();
    // Publishes the main window: from now on later starts bring it forward.
    bool SaveMainWindow(HWND mainWindow);
    // Asks the first copy to show its window; false when it could not be reached.
    bool ActivateFirstInstance();

private:
    bool first = false;
    std::unique_ptr<QLocalServer> server;
};
