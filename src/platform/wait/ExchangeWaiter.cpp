/*
 * Holds a thread until an outside exchange has finished, and counts the exchanges open meanwhile.
 * WaitForExchange() opens a scope, then waits through the registered waiter on the main thread or
 * by blocking elsewhere. The waiter pointer and the counter are atomics shared by the whole
 * process.
 */
#include "platform/wait/ExchangeWaiter.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>

namespace kyx
{
namespace
{

class TBlockingWaiter : public IExchangeWaiter
{
public:
    // waitForFinished() is not const, so a copy is waited on; copies share one state.
    void Wait(const TExchangeInfo&, const QFuture<void>& done) override { QFuture<void>(done).waitForFinished(); }
};

TBlockingWaiter& blockingWaiter()
{
    static TBlockingWaiter waiter;
    return waiter;
}

std::atomic<IExchangeWaiter*> g_waiter{nullptr};
std::atomic<int> g_openExchanges{0};

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

} // namespace

void SetExchangeWaiter(IExchangeWaiter* waiter)
{
    g_waiter.store(waiter);
}

IExchangeWaiter& ExchangeWaiter()
{
    // Loaded once, so that the pointer tested is the pointer used even if another thread swaps it.
    IExchangeWaiter* waiter = g_waiter.load();
    return waiter != nullptr ? *waiter : blockingWaiter();
}

bool ExchangeOpen()
{
    return g_openExchanges.load() > 0;
}

TExchangeScope::TExchangeScope()
{
    ++g_openExchanges;
}

TExchangeScope::~TExchangeScope()
{
    --g_openExchanges;
}

void WaitForExchange(const TExchangeInfo& info, const QFuture<void>& done)
{
    TExchangeScope open;
    if (onMainThread())
        ExchangeWaiter().Wait(info, done);
    else
        blockingWaiter().Wait(info, done);
    // A waiter must not return early; make sure of it, the caller's values are still in use over there.
    QFuture<void>(done).waitForFinished();
}

} // namespace kyx
