#pragma once
// An exchange waiter for tests: waits the way the window program does, in a local event loop, and notes what it
// was asked. It stands in for the program's waiter for its lifetime.
#include "platform/wait/ExchangeWaiter.h"

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QStringList>

namespace kyxtest
{

class LoopingWaiter : public kyx::IExchangeWaiter
{
public:
    LoopingWaiter() { kyx::SetExchangeWaiter(this); }
    ~LoopingWaiter() override { kyx::SetExchangeWaiter(nullptr); }
    void Wait(const kyx::TExchangeInfo& info, const QFuture<void>& done) override
    {
        asked << info.what;
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(done);
        if (!done.isFinished())
            loop.exec();
    }
    QStringList asked;
};

} // namespace kyxtest
