/*
 * Runs work that may block away from the main thread and hands its exception back as a value. Both
 * paths of runOffGuiThread() go through runCaught(), which reports to the one process-wide failure
 * handler. That handler is not locked, so it must be installed before any work starts.
 */
#include "platform/wait/WorkerWait.h"

#include <QCoreApplication>
#include <QPromise>
#include <QThread>
#include <memory>

namespace kyx
{
namespace
{
WorkerFailureHandler& failureHandler()
{
    static WorkerFailureHandler value;
    return value;
}

// Runs the work on the current thread; what it lets go is told to the failure handler and returned.
std::exception_ptr runCaught(const std::function<void()>& work)
{
    try {
        work();
        return nullptr;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // The handler must not throw: an exception leaving here would skip promise.finish() in the
        // worker.
        if (failureHandler()) {
            QString name = QThread::currentThread()->objectName();
            if (name.isEmpty())
                name = QStringLiteral("thread %1").arg(reinterpret_cast<quintptr>(QThread::currentThreadId()), 0, 16);
            failureHandler()(error, name);
        }
        return error;
    }
}

bool onMainThreadWorkerWait()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}
} // namespace

void setWorkerFailureHandler(WorkerFailureHandler handler)
{
    failureHandler() = std::move(handler);
}

std::exception_ptr runOffGuiThread(const QString& workerName, const TExchangeInfo& info,
                                   const std::function<void()>& work)
{
    if (!onMainThreadWorkerWait()) {
        const TExchangeScope open;
        return runCaught(work);
    }
    std::exception_ptr error;
    QPromise<void> promise;
    // Started before the worker exists, so the future cannot look finished before the work has
    // run.
    promise.start();
    const QFuture<void> done = promise.future();
    // The worker writes `error` before it finishes the promise; the caller reads it only after joining the worker.
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        error = runCaught(work);
        promise.finish();
    }));
    worker->setObjectName(workerName);
    worker->start();
    WaitForExchange(info, done);
    // The future finishes slightly before the thread ends, and a QThread must not be destroyed
    // while running.
    worker->wait();
    return error;
}

QString failureText(const std::exception_ptr& error)
{
    // Rethrowing is how the type is recovered; a null error or a blank message falls through to
    // the last line.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        const QString text = QString::fromLocal8Bit(e.what()).trimmed();
        if (!text.isEmpty())
            return text;
    } catch (...) {
    }
    return QStringLiteral("an error of an unknown kind");
}

} // namespace kyx
