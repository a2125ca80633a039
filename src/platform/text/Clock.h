#pragma once
// The clock the program reads the date and the time of day from. The program runs on the system clock; a test
// puts a set clock in its place so that whatever depends on today's date gives the same result on every day and
// at any hour, also across midnight.
#include <QDate>
#include <QDateTime>

#include <mutex>

namespace kyx
{

class Clock
{
public:
    virtual ~Clock() = default;
    // The local date and time of day.
    virtual QDateTime Now() const = 0;
    QDate Today() const { return Now().date(); }
};

// The computer's own clock.
class SystemClock final : public Clock
{
public:
    QDateTime Now() const override;
};

// A clock that stands at the moment it was set to until it is set again or moved on; safe to read from any
// thread.
class SetClock final : public Clock
{
public:
    explicit SetClock(const QDateTime& now);
    QDateTime Now() const override;
    void Set(const QDateTime& now);
    void Advance(qint64 milliseconds);

private:
    mutable std::mutex m_mutex;
    QDateTime m_now;
};

// The clock in use: the system clock unless a ClockOverride has put another in its place.
const Clock& CurrentClock();
// CurrentClock().Now() and its date.
QDateTime Now();
QDate Today();

// Puts a clock in place of the current one for as long as it lives, then brings the previous one back. The clock
// must outlive it. Meant for tests, which set it before the code under test runs.
class ClockOverride
{
public:
    explicit ClockOverride(const Clock& clock);
    ~ClockOverride();
    ClockOverride(const ClockOverride&) = delete;
    ClockOverride& operator=(const ClockOverride&) = delete;

private:
    const Clock* m_previous;
};

} // namespace kyx
