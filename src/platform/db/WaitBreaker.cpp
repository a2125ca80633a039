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

void WaitBreaker::Mend()
{
    std::uint64_t count = 0;
    while (m_descriptor >= 0 && ::read(m_descriptor, &count, sizeof count) > 0) {
    }
    m_broken = false;
}

namespace
{

constexpr int kLookMs = 100; // without a descriptor to wait on, how often a wait looks at a breaker

bool LooksByTime(const WaitBreaker* breaker)
{
    return breaker != nullptr && breaker->Descriptor() < 0;
}

} // namespace

SocketWait WaitForSocket(int socket, bool forReading, int ms, const WaitBreaker* breaker, const WaitBreaker* ending)
{
    if (socket < 0)
        return SocketWait::Ready;
    QDeadlineTimer deadline = ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms);
    bool hurried = false;
    // A descriptor of -1 is left out by poll.
    pollfd fds[3] = {{socket, short(forReading ? POLLIN : POLLOUT), 0},
                     {breaker != nullptr ? breaker->Descriptor() : -1, POLLIN, 0},
                     {ending != nullptr ? ending->Descriptor() : -1, POLLIN, 0}};
    for (;;) {
        if (breaker != nullptr && breaker->Broken())
            return SocketWait::Broken;
        if (!hurried && ending != nullptr && ending->Broken()) {
            hurried = true;
            fds[2].fd = -1; // it stays readable
            if (deadline.isForever() || deadline.remainingTime() > kEndGraceMs)
                deadline = QDeadlineTimer(kEndGraceMs);
        }
        int wait = int(deadline.remainingTime());
        if ((LooksByTime(breaker) || (!hurried && LooksByTime(ending))) && (wait < 0 || wait > kLookMs))
            wait = kLookMs;
        const int ready = ::poll(fds, 3, wait);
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
