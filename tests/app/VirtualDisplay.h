#pragma once
// A private X display with a window manager for tests that start the real program, and a
// few xdotool questions about its windows. Each test gets fresh data and runtime folders.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();

    bool IsUp() const { return up; }
    QString Display() const { return display; }
    // Environment for the program: this display, private data and runtime folders, no sound.
    QProcessEnvironment Environment() const;
    // Starts build/bin/orvane; the process is killed at the end of the test if still alive.
    QProcess* StartPlayer();
    // Runs xdotool with the arguments; its standard output, trimmed.
    QString XDoTool(const QStringList& arguments, int timeoutMs = 5000) const;
    // The visible top-level windows of a process (X window ids).
    QStringList VisibleWindows(qint64 pid) const;
    // Waits until the process has a visible window, or the time is up.
    bool WaitForVisibleWindow(qint64 pid, int timeoutMs = 10000) const;
    bool WaitUntilHidden(qint64 pid, int timeoutMs = 5000) const;

private:
    QTemporaryDir home;
    QString display;
    std::unique_ptr<QProcess> server;
    std::unique_ptr<QProcess> windowManager;
    std::vector<std::unique_ptr<QProcess>> players;
    bool up = false;
};
