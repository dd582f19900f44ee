/*
 * Starts a private Xvfb server and an openbox window manager for one test, gives the program under
 * test an environment aimed at that display and at fresh folders inside a temporary home, and
 * answers questions about its windows by running xdotool. The constructor sets `up` only when all
 * of it started, so callers check IsUp before StartPlayer. Every process started here is owned by
 * the object and killed in the destructor. The waits poll the display on this thread and give up
 * after a time limit.
 */
#include "VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <functional>
#include <unistd.h>

namespace {

// Polls every 50 ms until the condition holds or timeoutMs passes, then checks once more, so a
// condition that becomes true during the last sleep still counts.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (condition()) {
            return true;
        }
        QThread::msleep(50);
    }
    return condition();
}

} // namespace

VirtualDisplay::VirtualDisplay() {
    // Created before Environment is used, since it points XDG_DATA_HOME and XDG_RUNTIME_DIR into
    // these folders.
    QDir(home.path()).mkpath("data");
    QDir(home.path()).mkpath("runtime");
    // Owner-only access, because Qt expects the runtime folder to be private to its user.
    QFile::setPermissions(home.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A display number per process keeps parallel test runs apart.
    const int number = 200 + static_cast<int>(getpid() % 500);
    // The number falls in 200..699; for example, pid 12345 gives 345 and the display ":545".
    display = QString(":%1").arg(number);
    server = std::make_unique<QProcess>();
    server->start("Xvfb", {display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    const QString socket = QString("/tmp/.X11-unix/X%1").arg(number);
    // Xvfb counts as ready once its socket exists. If the server or the socket fails, `up` stays
    // false and no window manager is started.
    if (!server->waitForStarted(5000) || !WaitFor([&] { return QFile::exists(socket); }, 5000)) {
        return;
    }
    windowManager = std::make_unique<QProcess>();
    windowManager->setProcessEnvironment(Environment());
    windowManager->start("openbox", {});
    up = windowManager->waitForStarted(5000);
    QThread::msleep(300); // openbox takes the screen before the first window maps
}

// Players are killed first, then the window manager, then the X server, so no client outlives its
// display.
VirtualDisplay::~VirtualDisplay() {
    for (auto& player : players) {
        player->kill();
        player->waitForFinished(3000);
    }
    if (windowManager) {
        windowManager->kill();
        windowManager->waitForFinished(3000);
    }
    if (server) {
        server->kill();
        server->waitForFinished(3000);
    }
}

QProcessEnvironment VirtualDisplay::Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_RUNTIME_DIR", home.path() + "/runtime");
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("ORVANE_SITE", "http://127.0.0.1:9");
    return env;
}

// The returned pointer is owned by `players` and stays valid until the destructor. Standard error
// is forwarded to the test's output, while standard output stays in the QProcess.
QProcess* VirtualDisplay::StartPlayer() {
    auto player = std::make_unique<QProcess>();
    player->setProcessEnvironment(Environment());
    player->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player->start(QString(ORVANE_BIN_DIR) + "/orvane", {});
    player->waitForStarted(5000);
    players.push_back(std::move(player));
    return players.back().get();
}

QString VirtualDisplay::XDoTool(const QStringList& arguments, int timeoutMs) const {
    QProcess tool;
    tool.setProcessEnvironment(Environment());
    tool.start("xdotool", arguments);
    // If xdotool has not finished within timeoutMs, whatever it has written by then is returned.
    tool.waitForFinished(timeoutMs);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QStringList VirtualDisplay::VisibleWindows(qint64 pid) const {
    const QString out = XDoTool({"search", "--onlyvisible", "--pid", QString::number(pid)});
    // Splitting an empty string would give one empty entry, so empty output is turned into an
    // empty list rather than one phantom window.
    return out.isEmpty() ? QStringList{} : out.split('\n');
}

bool VirtualDisplay::WaitForVisibleWindow(qint64 pid, int timeoutMs) const {
    return WaitFor([&] { return !VisibleWindows(pid).isEmpty(); }, timeoutMs);
}

bool VirtualDisplay::WaitUntilHidden(qint64 pid, int timeoutMs) const {
    return WaitFor([&] { return VisibleWindows(pid).isEmpty(); }, timeoutMs);
}
