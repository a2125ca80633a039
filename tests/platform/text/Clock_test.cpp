// The program's clock: the system clock unless a set clock stands in for it.
#include "platform/text/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, TheProgramReadsTheSystemClockByDefault)
{
    // The program's reading is taken between two system readings; equality is allowed because all
    // three can fall in the same millisecond.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = kyx::Now();
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
    EXPECT_EQ(now.timeSpec(), Qt::LocalTime);
}

TEST(Clock, AnOverrideStandsInWhileItLivesAndNestedOnesUnwindInOrder)
{
    // Both clocks are declared ahead of the overrides and so outlive them.
    const kyx::SetClock outer(QDateTime(QDate(2030, 2, 28), QTime(23, 59, 59)));
    const kyx::SetClock inner(QDateTime(QDate(2031, 7, 4), QTime(8, 0)));
    {
        kyx::ClockOverride first(outer);
        EXPECT_EQ(kyx::Today(), QDate(2030, 2, 28));
        {
            kyx::ClockOverride second(inner);
            EXPECT_EQ(kyx::Now(), QDateTime(QDate(2031, 7, 4), QTime(8, 0)));
        }
        EXPECT_EQ(kyx::Today(), QDate(2030, 2, 28));
    }
    EXPECT_NE(kyx::Today(), QDate(2030, 2, 28));
    // With the overrides gone the program's time must be back within a minute (60,000 ms) of the
    // system's.
    EXPECT_LE(qAbs(kyx::Now().msecsTo(QDateTime::currentDateTime())), 60'000);
}

TEST(Clock, ASetClockStandsStillUntilMovedAcrossMidnightAndMonthEnds)
{
    kyx::SetClock clock(QDateTime(QDate(2028, 2, 28), QTime(23, 59, 59, 500)));
    EXPECT_EQ(clock.Now(), clock.Now());
    // 23:59:59.500 plus 499 ms is 23:59:59.999, still the 28th; the one millisecond after it
    // crosses midnight.
    clock.Advance(499);
    EXPECT_EQ(clock.Today(), QDate(2028, 2, 28));
    clock.Advance(1);
    EXPECT_EQ(clock.Now(), QDateTime(QDate(2028, 2, 29), QTime(0, 0))); // a leap year
    // A full day on from midnight of 29 February.
    clock.Advance(24LL * 3600 * 1000);
    EXPECT_EQ(clock.Today(), QDate(2028, 3, 1));
    clock.Set(QDateTime(QDate(2029, 12, 31), QTime(12, 0)));
    EXPECT_EQ(clock.Today(), QDate(2029, 12, 31));
}
