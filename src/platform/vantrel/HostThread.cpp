#include "platform/vantrel/HostThread.h"

#include <QCoreApplication>
#include <QPromise>
#include <memory>

namespace kyx
{

HostThread::HostThread()
{
    setObjectName(QStringLiteral("HostThread"));
}

HostThread::~HostThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    wait();
}

void HostThread::enqueue(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(task));
        if (!isRunning())
            start();
    }
    m_wake.notify_one();
}

namespace
{

void runCatching(const std::function<void()>& work, std::exception_ptr& error)
{
    try {
        work();
    } catch (...) {
        error = std::current_exception();
    }
}

} // namespace

void HostThread::exchange(const TExchangeInfo& info, std::function<void()> work)
{
    // Without the application object (a library going at exit) there is no one to keep painting, and Qt's
    // future can no longer be waited for.
    if (QCoreApplication::instance() == nullptr) {
        quick(std::move(work));
        return;
    }
    std::exception_ptr error;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const QFuture<void> done = promise->future();
    // The caller reads `error` only once the future finished, so it outlives the task's use of it.
    enqueue([promise, work = std::move(work), &error] {
        runCatching(work, error);
        promise->finish();
    });
    WaitForExchange(info, done);
    if (error)
        std::rethrow_exception(error);
}

void HostThread::post(std::function<void()> work)
{
    enqueue([work = std::move(work)] {
        std::exception_ptr dropped;
        runCatching(work, dropped);
    });
}

void HostThread::quick(std::function<void()> work)
{
    std::exception_ptr error;
    std::mutex mutex;
    std::condition_variable finished;
    bool over = false;
    enqueue([&] {
        runCatching(work, error);
        // Notified under the lock: the caller's condition variable goes as soon as it sees `over`.
        std::lock_guard lock(mutex);
        over = true;
        finished.notify_one();
    });
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return over; });
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}

void HostThread::run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
            if (m_queue.empty())
                return; // stopping, and nothing left to do
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        task();
    }
}

} // namespace kyx
