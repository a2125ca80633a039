#include "platform/db/WaitBreaker.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kyx::db
{

WaitBreaker::WaitBreaker() : m_descriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WaitBreaker::~WaitBreaker()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void WaitBreaker::Break()
{
    m_broken = true;
    const std::uint64_t one = 1;
    if (m_descriptor >= 0 && ::write(m_descriptor, &one, sizeof one) < 0) {
        // The counter is full (it was broken already) or the descriptor failed: the flag is set either way, and
        // a wait without the descriptor looks at it.
    }
}

SocketWait WaitForSocket(int socket, bool forReading, int ms, const WaitBreaker* breaker)
{
    constexpr int kLookMs = 100; // without a descriptor to wait on, how often a wait looks at the breaker
    if (socket < 0)
        return SocketWait::Ready;
    const bool byDescriptor = breaker != nullptr && breaker->Descriptor() >= 0;
    const QDeadlineTimer deadline = ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms);
    pollfd fds[2] = {{socket, short(forReading ? POLLIN : POLLOUT), 0},
                     {byDescriptor ? breaker->Descriptor() : -1, POLLIN, 0}};
    for (;;) {
        if (breaker != nullptr && breaker->Broken())
            return SocketWait::Broken;
        int wait = int(deadline.remainingTime());
        if (breaker != nullptr && !byDescriptor && (wait < 0 || wait > kLookMs))
            wait = kLookMs;
        const int ready = ::poll(fds, byDescriptor ? 2 : 1, wait);
        if (ready < 0 && errno != EINTR)
            return SocketWait::Ready; // the socket's own calls find out what failed
        if (fds[0].revents != 0)
            return SocketWait::Ready;
        if (fds[1].revents != 0)
            return SocketWait::Broken;
        if (ready == 0 && deadline.hasExpired())
            return SocketWait::TimedOut;
    }
}

} // namespace kyx::db
