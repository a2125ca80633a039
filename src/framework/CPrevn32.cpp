#include "framework/CPrevn32.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <memory>
#include <unistd.h>

namespace
{

constexpr int kConnectTimeoutMs = 500;
constexpr int kFirstStartingMs = 3000; // how long a later start waits for a first one that is still starting

std::unique_ptr<TInstanceChannel>& channel()
{
    static std::unique_ptr<TInstanceChannel> c;
    return c;
}

// A name for files and sockets: the readable part of the semaphore name, a digest of the whole name (two
// names that read alike stay apart) and the user, so users of one machine do not meet.
QString channelName(const QString& semaphoreName)
{
    QString readable;
    for (const QChar c : semaphoreName.left(40))
        readable += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QLatin1Char('_');
    const QByteArray digest =
        QCryptographicHash::hash(semaphoreName.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return QStringLiteral("%1-%2-%3").arg(readable, QString::fromLatin1(digest), QString::number(getuid()));
}

// The user's runtime folder when the session has one (never created here), else the temporary folder.
QString defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
        return runtime;
    return QDir::tempPath();
}

// Asks the first instance to bring its window forward; false when it could not be reached in time.
bool askFirstInstance(const QString& socketPath, const QString& wndTitle)
{
    const QDeadlineTimer deadline(kFirstStartingMs);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(kConnectTimeoutMs)) {
            socket.write(wndTitle.toUtf8() + '\n');
            const bool sent = socket.waitForBytesWritten(kConnectTimeoutMs);
            socket.disconnectFromServer();
            return sent;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

void releaseAtExit()
{
    ReleaseInstanceChannel();
}

} // namespace

TInstanceChannel::TInstanceChannel(QLockFile* lock, QLocalServer* server) : m_lock(lock), m_server(server)
{
    m_server->setParent(this);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                const QString title = QString::fromUtf8(socket->readLine()).trimmed();
                socket->disconnectFromServer();
                emit activationRequested(title);
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

TInstanceChannel::~TInstanceChannel()
{
    m_server->close();
    delete m_lock;
}

TInstanceChannel* TInstanceChannel::Current()
{
    return channel().get();
}

bool DoIExist(const QString& wndTitle, const QString& semaphoreName)
{
    return DoIExistIn(defaultFolder(), wndTitle, semaphoreName);
}

bool DoIExistIn(const QString& folder, const QString& wndTitle, const QString& semaphoreName)
{
    if (channel())
        return false; // this process already is the first instance
    const QString base = QDir(folder).filePath(channelName(semaphoreName));
    const QString socketPath = base + QStringLiteral(".sock");

    auto lock = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
    lock->setStaleLockTime(0); // held for the whole run: only a lock whose process is gone is stale
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError)
            return false; // no check possible: start as if alone
        askFirstInstance(socketPath, wndTitle);
        return true;
    }

    // This process is the first. A socket left by a process that crashed must not keep the name taken.
    QLocalServer::removeServer(socketPath);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath))
        qWarning("Single-instance channel not available: %s", qPrintable(server->errorString()));
    channel().reset(new TInstanceChannel(lock.release(), server.release()));
    qAddPostRoutine(releaseAtExit);
    return false;
}

void ReleaseInstanceChannel()
{
    channel().reset();
}
