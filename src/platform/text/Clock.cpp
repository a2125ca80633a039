/*
 * Keeps one process-wide pointer to the clock in use, and the free functions read the time through
 * it. The pointer is atomic and SetClock guards its moment with a mutex.
 */
#include "platform/text/Clock.h"

#include <atomic>

namespace kyx
{

namespace
{

const Clock& TheSystemClock()
{
    static const SystemClock clock;
    return clock;
}

std::atomic<const Clock*>& InUse()
{
    static std::atomic<const Clock*> clock{&TheSystemClock()};
    return clock;
}

} // namespace

QDateTime SystemClock::Now() const
{
    return QDateTime::currentDateTime();
}

SetClock::SetClock(const QDateTime& now) : m_now(now) {}

QDateTime SetClock::Now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

void SetClock::Set(const QDateTime& now)
{
    std::lock_guard lock(m_mutex);
    m_now = now;
}

void SetClock::Advance(qint64 milliseconds)
{
    std::lock_guard lock(m_mutex);
    // Reading and storing happen under one lock, so two threads advancing together both count.
    m_now = m_now.addMSecs(milliseconds);
}

const Clock& CurrentClock()
{
    return *InUse().load();
}

QDateTime Now()
{
    return CurrentClock().Now();
}

QDate Today()
{
    return CurrentClock().Today();
}

// Nested overrides must end in reverse order, since each puts back the clock it found.
ClockOverride::ClockOverride(const Clock& clock) : m_previous(InUse().exchange(&clock)) {}

ClockOverride::~ClockOverride()
{
    InUse().store(m_previous);
}

} // namespace kyx
