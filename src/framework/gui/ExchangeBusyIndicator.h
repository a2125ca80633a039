#pragma once
// The window program's way of waiting for a host exchange: while the socket work runs on its own thread the
// GUI thread runs a local event loop, so the windows keep painting and timers keep firing, and a modal busy
// indicator says what is being sent and for how long. Nothing reaches the data meanwhile: every input event
// (keys, mouse, wheel, touch, shortcuts, close requests) is swallowed, and window messages posted meanwhile
// are held back and posted again once the exchange is over. An unattended exchange (the daily pass) waits
// the same way without the indicator.
#include "platform/wait/ExchangeWaiter.h"

#include <QObject>

class TExchangeBusyIndicator : public QObject, public kyx::IExchangeWaiter
{
public:
    // How long an exchange runs before the indicator shows (short ones do not flash a window).
    static constexpr int kShowAfterMs = 250;
    static constexpr int kTickMs = 200;

    explicit TExchangeBusyIndicator(QObject* parent = nullptr);
    ~TExchangeBusyIndicator() override;

    void Wait(const kyx::TExchangeInfo& info, const QFuture<void>& done) override;

    // Makes this the process's exchange waiter until it goes.
    void Register();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RunBusyLoop(const kyx::TExchangeInfo& info, const QFuture<void>& done);
    struct Held;
    bool m_waiting = false;
    Held* m_held = nullptr;
};
