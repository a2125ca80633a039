#include "platform/vantrel/HostThread.h"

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

QFuture<void> HostThread::post(std::function<void()> work, std::exception_ptr& error)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    QMutexLocker lock(&m_mutex);
    // The caller reads `error` only after the future finished, so it outlives the task's use of it.
    m_queue.push_back([promise, work = std::move(work), &error] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        promise->finish();
    });
    if (!isRunning())
        start();
    m_wake.wakeAll();
    return done;
}

void HostThread::exchange(const TExchangeInfo& info, std::function<void()> work)
{
    std::exception_ptr error;
    WaitForExchange(info, post(std::move(work), error));
    if (error)
        std::rethrow_exception(error);
}

void HostThread::quick(std::function<void()> work)
{
    std::exception_ptr error;
    post(std::move(work), error).waitForFinished();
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
