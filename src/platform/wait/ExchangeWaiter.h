#pragma once
// How the program waits on the outside world: a host exchange, a web-service call, a command of the print
// system. The blocking work runs on a thread of its own; the thread that asked waits here until that work has
// finished. A window program registers a waiter that keeps the windows painting behind a modal busy
// indicator; without one, the caller's thread simply blocks (a program without windows, a test of the engine).
//
// While an exchange is open nothing may touch the data it will write: input is held off by the waiter, and
// timer-driven work (deal import, the daily pass, the message poll) asks ExchangeOpen() and skips its turn.
#include <QFuture>
#include <QString>

namespace kyx
{

struct TExchangeInfo {
    QString what;         // what is being sent, for the clerk ("Sending PRLM record 10000001 to the state host")
    bool attended = true; // false: an unattended pass, no indicator is shown
};

class IExchangeWaiter
{
public:
    virtual ~IExchangeWaiter() = default;
    // Returns only once `done` has finished (also when the event loop is asked to quit meanwhile).
    virtual void Wait(const TExchangeInfo& info, const QFuture<void>& done) = 0;
};

// The waiter every exchange uses; nullptr restores the plain one (the caller blocks). Not owned: the
// registrant clears it before the waiter goes.
void SetExchangeWaiter(IExchangeWaiter* waiter);
IExchangeWaiter& ExchangeWaiter();

// True while an exchange is open anywhere in the process.
bool ExchangeOpen();

// Marks an exchange open for its lifetime (nested scopes count).
class TExchangeScope
{
public:
    TExchangeScope();
    ~TExchangeScope();
    TExchangeScope(const TExchangeScope&) = delete;
    TExchangeScope& operator=(const TExchangeScope&) = delete;
};

// Waits for `done` through the registered waiter on the application's main thread and by blocking on any
// other thread, with the exchange marked open meanwhile.
void WaitForExchange(const TExchangeInfo& info, const QFuture<void>& done);

} // namespace kyx
