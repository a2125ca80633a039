#pragma once
// Time in the suites: a set clock for whatever reads today's date, and timers ticked by hand instead of waited
// for.
#include "platform/text/Clock.h"

#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>

namespace kyxtest
{

// A weekday morning in the middle of a month, far from the day the suites run on: a test that still reads the
// system clock somewhere shows it.
inline const QDateTime kSetMoment(QDate(2031, 6, 17), QTime(10, 15, 30));

// The program's clock stands at the given moment for the fixture's lifetime.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime& at = kSetMoment) : m_clock(at), m_override(m_clock) {}
    QDateTime now() const { return m_clock.Now(); }
    QDate today() const { return m_clock.Today(); }
    void set(const QDateTime& at) { m_clock.Set(at); }
    void advance(qint64 milliseconds) { m_clock.Advance(milliseconds); }

private:
    kyx::SetClock m_clock;
    kyx::ClockOverride m_override;
};

// Delivers one tick to a running timer, as its event loop does when the interval is up (a single-shot timer
// stops). A stopped timer gets none: false.
inline bool Tick(QTimer& timer)
{
    if (!timer.isActive())
        return false;
    QTimerEvent tick(timer.timerId());
    QCoreApplication::sendEvent(&timer, &tick);
    return true;
}

} // namespace kyxtest
