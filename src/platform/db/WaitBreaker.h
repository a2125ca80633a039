#pragma once
// A wait on the database server that another thread can cut short. The waiting thread waits on its socket and on
// the breaker together (WaitForSocket); any thread breaks the breaker, and from then on every wait on it ends at
// once: a worker being let go, or a watch's probe being stopped, has no more use for the server's answer, and
// would otherwise hold the end of the program up to the server's limits (a stopped server answers no cancel).
#include <atomic>

namespace kyx::db
{

class WaitBreaker
{
public:
    WaitBreaker();
    ~WaitBreaker();
    WaitBreaker(const WaitBreaker&) = delete;
    WaitBreaker& operator=(const WaitBreaker&) = delete;

    // From any thread; for good.
    void Break();
    bool Broken() const { return m_broken; }
    // Readable once broken (an eventfd); -1 when none could be made: a wait then looks at Broken() now and then.
    int Descriptor() const { return m_descriptor; }

private:
    std::atomic<bool> m_broken{false};
    int m_descriptor;
};

enum class SocketWait { Ready, TimedOut, Broken };

// Waits until the socket can be read (forReading) or written, or has failed (a socket of none, -1, is ready at
// once: its calls say why); or ms have passed (-1: no limit); or the breaker (none: nothing) is broken.
SocketWait WaitForSocket(int socket, bool forReading, int ms, const WaitBreaker* breaker);

} // namespace kyx::db
