#include "framework/CPrevn32.h"

#include "platform/socket/SocketStream.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// The channel is a plain local (AF_UNIX) socket watched by the event loop: it is the only thing that talks between
// processes before the log-on, and a socket library for it would be loaded by every start.

namespace
{

constexpr int kConnectTimeoutMs = 500;
constexpr int kFirstStartingMs = 3000; // how long a later start waits for a first one that is still starting
constexpr int kRequestTimeoutMs = 5000; // a caller that has not said its line by then is dropped
constexpr qsizetype kMaxRequestBytes = 4096; // a window title is far shorter: more is no request of ours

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

// The address of a local socket; false when the path does not fit one.
bool localAddress(const QByteArray& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    return true;
}

// One attempt to hand the line to the first instance; false when it was not reached or did not take it in time.
bool sendLine(const QByteArray& socketPath, const QByteArray& line)
{
    kyx::SocketStream stream;
    return stream.connectLocal(socketPath, kConnectTimeoutMs) && stream.writeAll(line, kConnectTimeoutMs);
}

// Asks the first instance to bring its window forward; false when it could not be reached in time.
bool askFirstInstance(const QString& socketPath, const QString& wndTitle)
{
    const QDeadlineTimer deadline(kFirstStartingMs);
    const QByteArray path = QFile::encodeName(socketPath);
    const QByteArray line = wndTitle.toUtf8() + '\n';
    while (true) {
        if (sendLine(path, line))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

// Whether only this user can reach what is in folder: a folder of its own that no one else may enter (the user's
// runtime folder always is).
bool privateToThisUser(const QByteArray& folder)
{
    struct stat info {};
    return ::stat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// A socket bound at path, narrowed to this user and listening; -1 with errno set when any step fails (what it
// bound is then removed again).
int bindAndListen(const QByteArray& path)
{
    sockaddr_un address;
    localAddress(path, address);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (bound && ::chmod(path.constData(), S_IRUSR | S_IWUSR) == 0 && ::listen(fd, 16) == 0)
        return fd;
    const int error = errno;
    if (bound)
        ::unlink(path.constData());
    ::close(fd);
    errno = error;
    return -1;
}

// The listening socket at socketPath, open to this user only; -1 with the reason in why when it cannot be made.
// In a folder others may enter, it is bound inside a private folder and moved into place with its access already
// narrowed, so that no other user can connect in the moment between its making and its narrowing. In a folder
// of the user's own that moment is harmless, and the socket is bound in place: making and removing a folder costs
// the start more than the rest of the channel.
int listenAt(const QString& socketPath, QString& why)
{
    const QByteArray path = QFile::encodeName(socketPath);
    const QByteArray folder = QFile::encodeName(QFileInfo(socketPath).absolutePath());
    QByteArray privateFolder = folder + "/.kyxXXXXXX";
    sockaddr_un address;
    if (!localAddress(path, address) || !localAddress(privateFolder + "/s", address)) {
        why = QStringLiteral("the socket's name %1 is too long").arg(socketPath);
        return -1;
    }
    if (privateToThisUser(folder)) {
        const int fd = bindAndListen(path);
        if (fd < 0)
            why = QString::fromLocal8Bit(std::strerror(errno));
        return fd;
    }
    if (::mkdtemp(privateFolder.data()) == nullptr) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    const QByteArray bound = privateFolder + "/s";
    int fd = bindAndListen(bound);
    if (fd >= 0 && ::rename(bound.constData(), path.constData()) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        fd = -1;
    }
    if (fd < 0)
        why = QString::fromLocal8Bit(std::strerror(errno));
    ::unlink(bound.constData());
    ::rmdir(privateFolder.constData());
    return fd;
}

// One caller of the channel: its line is read as it comes, without ever waiting for it, and the caller is dropped
// once it has said it, gone away, said too much or kept silent too long.
class RequestReader : public QObject
{
public:
    RequestReader(int fd, TInstanceChannel* owner) : QObject(owner), m_fd(fd), m_notifier(fd, QSocketNotifier::Read)
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, this, [this, owner] { read(owner); });
        QTimer::singleShot(kRequestTimeoutMs, this, [this] { drop(); });
    }
    ~RequestReader() override { ::close(m_fd); }

private:
    void read(TInstanceChannel* owner)
    {
        char chunk[512];
        for (;;) {
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                return; // more may come
            if (n <= 0)
                return drop(); // gone without a whole line
            m_received.append(chunk, n);
            const qsizetype end = m_received.indexOf('\n');
            if (end >= 0) {
                const QString title = QString::fromUtf8(m_received.left(end)).trimmed();
                drop();
                emit owner->activationRequested(title);
                return;
            }
            if (m_received.size() > kMaxRequestBytes)
                return drop();
        }
    }
    void drop()
    {
        m_notifier.setEnabled(false);
        deleteLater();
    }

    int m_fd;
    QSocketNotifier m_notifier;
    QByteArray m_received;
};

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

TInstanceChannel::TInstanceChannel(TInstanceLock* lock, int listener, const QString& socketPath)
    : m_lock(lock), m_listener(listener), m_socketPath(QFile::encodeName(socketPath))
{
    if (m_listener < 0)
        return;
    m_notifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TInstanceChannel::acceptRequests);
}

void TInstanceChannel::acceptRequests()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0)
            new RequestReader(fd, this);
        else if (errno != EINTR)
            return; // none waiting (EAGAIN), or a caller that left before it was taken
    }
}

TInstanceChannel::~TInstanceChannel()
{
    delete m_notifier;
    if (m_listener >= 0) {
        ::close(m_listener);
        ::unlink(m_socketPath.constData()); // ours: the lock is still held
    }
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
    ::unlink(QFile::encodeName(socketPath).constData());
    QString why;
    const int listener = listenAt(socketPath, why);
    if (listener < 0)
        qWarning("Single-instance channel not available: %s", qPrintable(why));
    channel().reset(new TInstanceChannel(lock.release(), listener, socketPath));
    qAddPostRoutine(releaseAtExit);
    return false;
}

void ReleaseInstanceChannel()
{
    channel().reset();
}
