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
} // namespace

void setBusyIndicator(std::function<void(bool busy)> value)
{
    indicator() = std::move(value);
}

void runOffGuiThread(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    std::unique_ptr<QThread> worker(QThread::create(work));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    if (indicator())
        indicator()(true);
    worker->start();
    if (!worker->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    if (indicator())
        indicator()(false);
}

} // namespace kyx
