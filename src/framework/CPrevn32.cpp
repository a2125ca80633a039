#include "framework/CPrevn32.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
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

// The name is held by an advisory lock on an open file: the system lets it go with the process, however the
// process ends, so a crashed instance never leaves a stale lock to be recognised, and nothing is written or
// flushed to disk for it. The descriptor is not inherited by the programs this one starts.
class TInstanceLock
{
public:
    enum class Result { Held, HeldElsewhere, Unavailable };

    explicit TInstanceLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
    }
    ~TInstanceLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    Result TryLock()
    {
        if (m_fd < 0)
            return Result::Unavailable;
        int rc = 0;
        do
            rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc == 0)
            return Result::Held;
        return errno == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
    }

private:
    int m_fd;
};

TInstanceChannel::TInstanceChannel(TInstanceLock* lock, QLocalServer* server) : m_lock(lock), m_server(server)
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

    // Held for the whole run.
    auto lock = std::make_unique<TInstanceLock>(base + QStringLiteral(".lock"));
    switch (lock->TryLock()) {
    case TInstanceLock::Result::Held:
        break;
    case TInstanceLock::Result::Unavailable:
        return false; // no check possible: start as if alone
    case TInstanceLock::Result::HeldElsewhere:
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
