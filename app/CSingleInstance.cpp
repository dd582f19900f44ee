#include "app/CSingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include "platform/InstanceLock.h"
#include "platform/WindowOps.h"

namespace {

constexpr const char* ACTIVATE_REQUEST = "activate\n";
// A later start may come while the first is still building its window; it waits this
// long for the first to publish it.
constexpr int CONNECT_ATTEMPTS = 40;
constexpr int CONNECT_PAUSE_MS = 50;

// The socket lies beside the lock file, so it is per user as well.
QString SocketPath() { return QString::fromStdString(InstanceLock::DefaultPath() + ".sock"); }

} // namespace

CSingleInstance::CSingleInstance() = default;
CSingleInstance::~CSingleInstance() = default;

bool CSingleInstance::IsAnotherInstanceRunning() {
    first = InstanceLock::TryAcquire();
    return !first;
}

bool CSingleInstance::SaveMainWindow(HWND mainWindow) {
    if (!first) {
        return false;
    }
    // The lock is ours, so a socket file left by a crashed first copy is stale.
    QLocalServer::removeServer(SocketPath());
    server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(SocketPath())) {
        server.reset();
        return false;
    }
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [this, mainWindow] {
        while (QLocalSocket* peer = server->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, mainWindow] {
                if (peer->readAll().contains("activate")) {
                    ShowWindow(mainWindow, SW_SHOWNORMAL);
                    SetForegroundWindow(mainWindow);
                }
            });
        }
    });
    return true;
}

bool CSingleInstance::ActivateFirstInstance() {
    for (int attempt = 0; attempt < CONNECT_ATTEMPTS; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(SocketPath());
        if (socket.waitForConnected(200)) {
            socket.write(ACTIVATE_REQUEST);
            const bool written = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return written;
        }
        QThread::msleep(CONNECT_PAUSE_MS);
    }
    return false;
}
