/*
 * Runs blocking work and carries its exception back to the caller as a value. runOffGuiThread
 * either calls runCaught in place or starts a thread for it and waits in a local event loop;
 * failureText later turns the returned pointer into words. The indicator and the handler are
 * shared by the whole process without a lock, so they must be set before work runs.
 */
#include "platform/pelkrin/WorkerWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace kyx
{
namespace
{
std::function<void(bool)>& indicator()
{
    static std::function<void(bool)> value;
    return value;
}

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
        if (failureHandler()) {
            QString name = QThread::currentThread()->objectName();
            if (name.isEmpty())
                name = QStringLiteral("thread %1").arg(reinterpret_cast<quintptr>(QThread::currentThreadId()), 0, 16);
            failureHandler()(error, name);
        }
        return error;
    }
}
} // namespace

void setBusyIndicator(std::function<void(bool busy)> value)
{
    indicator() = std::move(value);
}

void setWorkerFailureHandler(WorkerFailureHandler handler)
{
    failureHandler() = std::move(handler);
}

std::exception_ptr runOffGuiThread(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no event loop to wait in, so the work runs in place
    // then too.
    if (!app || QThread::currentThread() != app->thread())
        return runCaught(work);
    std::exception_ptr error;
    // The worker writes error through a reference, so it may be read only after wait() below.
    std::unique_ptr<QThread> worker(QThread::create([&work, &error] { error = runCaught(work); }));
    worker->setObjectName(QString::fromUtf16(kWebServiceWorkerName));
    QEventLoop loop;
    // Connected before start(): a finish that falls between the isFinished test and exec() is
    // queued and still ends the loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    if (indicator())
        indicator()(true);
    worker->start();
    if (!worker->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // finished is emitted before the thread is quite gone, and destroying a running QThread is
    // fatal.
    worker->wait();
    if (indicator())
        indicator()(false);
    return error;
}

QString failureText(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        const QString text = QString::fromLocal8Bit(e.what()).trimmed();
        if (!text.isEmpty())
            return text;
    } catch (...) {
    }
    // Reached for a null pointer, a non-standard exception or a blank message.
    return QStringLiteral("an error of an unknown kind");
}

} // namespace kyx
