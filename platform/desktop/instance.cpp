#include "platform/desktop/instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace lx::desktop {

namespace {

constexpr int kConnectTimeoutMs = 500;
constexpr int kClaimPatienceMs = 3000;
const QByteArray kRestoreRequest = QByteArrayLiteral("restore\n");

// The user's own runtime folder where the session has one, so no other user can take the names.
QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
        return QDir::cleanPath(runtime);
    return QDir::cleanPath(QDir::tempPath());
}

// Socket and lock names are per user: two users on one terminal server each get their own copy.
QString localName(const QString &kind, const QString &key)
{
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    return runtimeFolder() + u"/lexvane-%1-%2-%3"_s.arg(kind, QString::fromLatin1(hash)).arg(::getuid());
}

bool canConnect(const QString &name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    const bool connected = socket.waitForConnected(kConnectTimeoutMs);
    socket.abort();
    return connected;
}

// Listens on the name; a socket file left by a copy that died is removed first.
bool listenOn(QLocalServer *server, const QString &name)
{
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (server->listen(name))
        return true;
    if (canConnect(name))
        return false;
    QLocalServer::removeServer(name);
    return server->listen(name);
}

// The beacons alive in this process.
QList<WindowBeacon *> &liveBeacons()
{
    static QList<WindowBeacon *> beacons;
    return beacons;
}

} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , m_name(localName(u"copy"_s, key))
    , m_lock(std::make_unique<QLockFile>(m_name + u".lock"_s))
{
    // A running copy keeps its lock however long it runs; only a dead holder makes it stale.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    if (m_first)
        return true;
    QElapsedTimer waited;
    waited.start();
    while (true) {
        if (m_lock->tryLock(0)) {
            m_first = true;
            listen();
            return true;
        }
        QLocalSocket socket;
        socket.connectToServer(m_name);
        if (socket.waitForConnected(kConnectTimeoutMs)) {
            socket.write(kRestoreRequest);
            socket.waitForBytesWritten(kConnectTimeoutMs);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(kConnectTimeoutMs);
            return false;
        }
        // The first copy may still be starting up; give it a moment to listen.
        if (waited.elapsed() > kClaimPatienceMs)
            return false;
        QThread::msleep(50);
    }
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    listenOn(m_server, m_name);
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == kRestoreRequest)
                    emit restoreRequested();
            }
        });
    }
}

WindowBeacon::WindowBeacon(const QString &title, QObject *parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromServer();
        }
    });
    listenOn(m_server, localName(u"window"_s, title));
    liveBeacons().append(this);
}

WindowBeacon::~WindowBeacon()
{
    liveBeacons().removeAll(this);
}

void WindowBeacon::withdraw()
{
    m_server->close();
}

void withdrawWindowTitles()
{
    for (WindowBeacon *beacon : liveBeacons())
        beacon->withdraw();
}

bool WindowBeacon::isListening() const
{
    return m_server->isListening();
}

bool windowExists(const QString &title)
{
    return canConnect(localName(u"window"_s, title));
}

void restoreWindow(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized() || window->isHidden())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

} // namespace lx::desktop
