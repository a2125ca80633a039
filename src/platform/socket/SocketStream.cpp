/*
 * Connects, sends and receives on one non-blocking descriptor: each operation is tried first, and
 * poll() waits only when the system says it would block. Connecting closes what was open before,
 * and a descriptor is kept in m_fd only once its connection stands. Received bytes gather in
 * m_buffer, which readMore() fills and take() empties. A method that waits turns its time-out into
 * one deadline at the start, so repeated tries share the same span. Nothing here locks, so one
 * object belongs to one thread at a time.
 */
#include "platform/socket/SocketStream.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kyx
{
namespace
{

// Waits until fd is ready for events, a hang-up or an error; 1 ready, 0 time-out, -1 failure (errno set).
int waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    pollfd p{fd, events, 0};
    for (;;) {
        // The remaining time is worked out anew on each turn, so a signal that interrupts poll()
        // does not lengthen the wait. What poll() reported in revents is not looked at; callers
        // learn of a hang-up or an error from their next socket call.
        const int rc = ::poll(&p, 1, static_cast<int>(deadline.remainingTime()));
        if (rc >= 0)
            return rc;
        if (errno != EINTR)
            return -1;
    }
}

int remainingMs(const QDeadlineTimer& deadline)
{
    return static_cast<int>(deadline.remainingTime());
}

} // namespace

SocketStream::~SocketStream()
{
    close();
}

void SocketStream::close()
{
    // Also run at the start of each connect, so bytes and the closed mark of an earlier peer do
    // not leak into the next conversation. m_error is left alone, and its text can still be read
    // after closing.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_peerClosed = false;
    m_buffer.clear();
}

void SocketStream::failWith(int error)
{
    m_error = QString::fromLocal8Bit(std::strerror(error));
}

bool SocketStream::connectTo(const QString& host, quint16 port, int timeoutMs)
{
    close();
    m_error.clear();
    // A negative time would mean "wait for ever" to QDeadlineTimer, hence the floor of 0. The
    // clock starts before the name lookup, so a slow lookup leaves less time for the addresses.
    const QDeadlineTimer deadline(std::max(0, timeoutMs));
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int lookup = ::getaddrinfo(host.trimmed().toUtf8().constData(), QByteArray::number(port).constData(),
                                     &hints, &found);
    if (lookup != 0) {
        m_error = QStringLiteral("Host not found");
        return false;
    }
    // Stops at the first address that connects. Each try gets what is left of the time: with 5000
    // ms and a first address that fails after 2000, the second has 3000. If all fail, m_error
    // tells of the last one tried.
    for (const addrinfo* a = found; a != nullptr && m_fd < 0; a = a->ai_next)
        if (!connectOne(a->ai_addr, a->ai_addrlen, a->ai_family, remainingMs(deadline)) && deadline.hasExpired())
            break;
    ::freeaddrinfo(found);
    return m_fd >= 0;
}

bool SocketStream::connectLocal(const QByteArray& path, int timeoutMs)
{
    close();
    m_error.clear();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its closing zero byte, which the zeroed structure already
    // supplies, so a path exactly as long as sun_path is refused.
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof(address.sun_path)) {
        m_error = QString::fromLocal8Bit(std::strerror(ENAMETOOLONG));
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    return connectOne(&address, sizeof address, AF_UNIX, timeoutMs);
}

bool SocketStream::connectOne(const void* address, unsigned length, int family, int timeoutMs)
{
    // Non-blocking, so that connect() returns at once and the time-out can be kept by poll();
    // close-on-exec, so that a program started from this one does not inherit the connection.
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        failWith(errno);
        return false;
    }
    int error = 0;
    if (::connect(fd, static_cast<const sockaddr*>(address), length) != 0) {
        error = errno;
        // The connection is still being made. The socket turns writable when the attempt ends,
        // whether it succeeded or not, so the outcome is fetched with SO_ERROR, which sets error
        // to 0 on success.
        if (error == EINPROGRESS) {
            const int ready = waitFor(fd, POLLOUT, QDeadlineTimer(std::max(0, timeoutMs)));
            socklen_t size = sizeof error;
            if (ready == 0)
                error = ETIMEDOUT;
            else if (ready < 0)
                error = errno;
            else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                error = errno;
        }
    }
    if (error != 0) {
        ::close(fd);
        // Worded as the program's texts have always given a connection that did not come about in time.
        m_error = error == ETIMEDOUT ? QStringLiteral("Socket operation timed out")
                                     : QString::fromLocal8Bit(std::strerror(error));
        return false;
    }
    m_fd = fd;
    return true;
}

void SocketStream::setLowDelay()
{
    const int on = 1;
    // The result is not checked: a socket that does not take the option goes on working without
    // it.
    if (m_fd >= 0)
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool SocketStream::writeAll(const QByteArray& bytes, int timeoutMs)
{
    if (m_fd < 0) {
        m_error = QStringLiteral("The socket is not connected");
        return false;
    }
    // One deadline covers the whole of bytes, not each send(). On false a first part may already
    // have gone out, so sending the same bytes again could repeat it.
    const QDeadlineTimer deadline(std::max(0, timeoutMs));
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL: a peer that has gone is a failed write, not the end of the program (SIGPIPE).
        const ssize_t n =
            ::send(m_fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            // send() may accept fewer bytes than offered: of 100 bytes it may take 60, and the
            // next turn offers the 40 from offset 60.
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            failWith(errno);
            return false;
        }
        const int ready = waitFor(m_fd, POLLOUT, deadline);
        if (ready <= 0) {
            m_error = ready == 0 ? QStringLiteral("Socket operation timed out")
                                 : QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
    return true;
}

SocketStream::Wait SocketStream::readMore(int timeoutMs)
{
    if (m_fd < 0 || m_peerClosed) {
        m_error = QStringLiteral("The remote host closed the connection");
        return Wait::Closed;
    }
    const QDeadlineTimer deadline(std::max(0, timeoutMs));
    for (;;) {
        char chunk[16384];
        // Reading comes before waiting, so bytes that have already arrived are returned even with
        // a time-out of 0.
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            m_buffer.append(chunk, n);
            return Wait::Ready;
        }
        if (n == 0) {
            m_peerClosed = true;
            m_error = QStringLiteral("The remote host closed the connection");
            return Wait::Closed;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN) {
            failWith(errno);
            // After a failed read the connection counts as closed: isOpen() turns false and later
            // reads return Closed at once. The descriptor stays held until close().
            m_peerClosed = true;
            return Wait::Closed;
        }
        const int ready = waitFor(m_fd, POLLIN, deadline);
        if (ready == 0)
            return Wait::Timeout;
        if (ready < 0) {
            failWith(errno);
            return Wait::Closed;
        }
    }
}

SocketStream::Wait SocketStream::waitForBuffered(qsizetype count, int timeoutMs)
{
    const QDeadlineTimer deadline(std::max(0, timeoutMs));
    // Bytes already buffered are enough for Ready, even after the peer has closed. For a count of
    // 10 with 4 buffered, an arrival of 8 makes 12, and the 2 extra stay for the next take(). On
    // Timeout or Closed the partial bytes stay too.
    while (m_buffer.size() < count) {
        if (deadline.hasExpired())
            return Wait::Timeout;
        const Wait got = readMore(remainingMs(deadline));
        if (got != Wait::Ready)
            return got;
    }
    return Wait::Ready;
}

QByteArray SocketStream::take(qsizetype count)
{
    // left() gives what there is when count is larger than the buffer, so the removal goes by the
    // size really taken.
    const QByteArray taken = m_buffer.left(count);
    m_buffer.remove(0, taken.size());
    return taken;
}

} // namespace kyx
