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
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    wait();
}

void HostThread::enqueue(std::function<void()> task)
{
    QMutexLocker lock(&m_mutex);
    m_queue.push_back(std::move(task));
    if (!isRunning())
        start();
    m_wake.wakeAll();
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

void HostThread::quick(std::function<void()> work)
{
    std::exception_ptr error;
    QMutex mutex;
    QWaitCondition finished;
    bool over = false;
    enqueue([&] {
        runCatching(work, error);
        QMutexLocker lock(&mutex);
        over = true;
        finished.wakeAll();
    });
    QMutexLocker lock(&mutex);
    while (!over)
        finished.wait(&mutex);
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}

void HostThread::run()
{
    for (;;) {
        std::function<void()> task;
        {
            QMutexLocker lock(&m_mutex);
            while (m_queue.empty() && !m_stopping)
                m_wake.wait(&m_mutex);
            if (m_queue.empty())
                return; // stopping, and nothing left to do
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        task();
    }
}

} // namespace kyx
