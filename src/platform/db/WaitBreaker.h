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

    // From any thread, also a signal handler (a flag and a write to the eventfd); for good, but for Mend.
    void Break();
    // Unbroken again, for a breaker that marks a state that can pass: the end of the program asked, then refused by
    // a screen that stays open (the program goes on, and so do its waits).
    void Mend();
    bool Broken() const { return m_broken; }
    // Readable once broken (an eventfd); -1 when none could be made: a wait then looks at Broken() now and then.
    int Descriptor() const { return m_descriptor; }

private:
    std::atomic<bool> m_broken{false};
    int m_descriptor;
};

enum class SocketWait { Ready, TimedOut, Broken };

// How long a wait on the server lasts at most once the program's end is asked: a server that answers has answered
// by then, and one that stands still does not hold the end up to its own limits.
inline constexpr int kEndGraceMs = 2000;

// Waits until the socket can be read (forReading) or written, or has failed (a socket of none, -1, is ready at
// once: its calls say why); or ms have passed (-1: no limit); or the breaker (none: nothing) is broken. Once ending
// (none: never) is broken, by then or meanwhile, the wait lasts at most kEndGraceMs more.
SocketWait WaitForSocket(int socket, bool forReading, int ms, const WaitBreaker* breaker,
                         const WaitBreaker* ending = nullptr);

} // namespace kyx::db
