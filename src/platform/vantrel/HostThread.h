#pragma once
// The thread on which a host library does all its socket work. A socket belongs to the thread that made it,
// and a host session keeps one connection over several calls, so every call of one library runs on the same
// thread, one after the other. The caller waits through the process's exchange waiter (ExchangeWaiter.h):
// a window keeps painting meanwhile.
#include "platform/wait/ExchangeWaiter.h"

#include <QThread>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

namespace kyx
{

class HostThread : private QThread
{
public:
    HostThread();
    ~HostThread() override;
    HostThread(const HostThread&) = delete;
    HostThread& operator=(const HostThread&) = delete;

    // Runs work on the host thread; returns once it finished, having waited through the exchange waiter. An
    // exception of the work is raised again here.
    void exchange(const TExchangeInfo& info, std::function<void()> work);
    // Queues work on the host thread and returns at once: nobody waits for it, nor is input held meanwhile. The
    // work hands its result over itself (a promise); an exception it lets go is dropped.
    void post(std::function<void()> work);
    // Runs short work (no waiting on a peer) on the host thread and blocks until it finished; also usable
    // after the application object is gone.
    void quick(std::function<void()> work);
    // False until the first work was given (nothing of the library lives on the thread before).
    bool running() const { return isRunning(); }

private:
    void enqueue(std::function<void()> task);
    void run() override;

    // Every wake-up is given after the lock is let go: a thread woken while the waker still holds the lock would
    // only block on it again, which costs two more thread switches on every exchange.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping = false;
};

} // namespace kyx
