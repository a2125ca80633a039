// The appointment dialog's rules on start and end, and the printed day view.
#include "admin/calendar/ApptRules.h"
#include "admin/calendar/DayPrintout.h"

#include <gtest/gtest.h>

namespace
{
// A time in June 2031, on the 17th unless another day is given.
QDateTime at(int hour, int minute, int day = 17)
{
    return QDateTime(QDate(2031, 6, day), QTime(hour, minute));
}
} // namespace

// EndTimeFor returns only a time of day but compares full dates and times. That is why 23:00 on
// the 17th to 01:00 on the 18th is left alone, though 01:00 is the smaller clock time. A start of
// 23:45 plus 30 minutes would be 00:15 the next day, so the end stops at 23:59:59.
TEST(ApptRules, StartTimeLaterThanTheEndPushesTheEndButNotPastTheDay)
{
    const struct {
        QDateTime start, end;
        QTime endTime;
    } table[] = {
        {at(9, 0), at(10, 0), QTime(10, 0)},       // start before end: unchanged
        {at(10, 15), at(10, 0), QTime(10, 45)},    // pushed 30 minutes on
        {at(23, 45), at(10, 0), QTime(23, 59, 59)}, // not past midnight
        {at(23, 0), at(1, 0, 18), QTime(1, 0)},    // ends the next day: unchanged
    };
    for (const auto& row : table)
        EXPECT_EQ(pim::EndTimeFor(row.start, row.end), row.endTime) << row.start.toString().toStdString();
}

TEST(ApptRules, EndDateNeverBeforeStartDate)
{
    // An end date before the start is raised to the start date, and a later one is kept as it is.
    EXPECT_EQ(pim::EndDateFor(QDate(2031, 6, 17), QDate(2031, 6, 16)), QDate(2031, 6, 17));
    EXPECT_EQ(pim::EndDateFor(QDate(2031, 6, 17), QDate(2031, 6, 19)), QDate(2031, 6, 19));
}

TEST(ApptRules, ANewAppointmentLastsHalfAnHourWithinItsDay)
{
    EXPECT_EQ(pim::NewApptEnd(at(10, 15)), at(10, 45));
    // 23:40 plus 30 minutes would be 00:10 on the 18th, so the end is held at the last second of
    // the 17th.
    EXPECT_EQ(pim::NewApptEnd(at(23, 40)), QDateTime(QDate(2031, 6, 17), QTime(23, 59, 59)));
}

TEST(ApptRules, AnAppointmentEndingBeforeItStartsIsRefused)
{
    EXPECT_EQ(pim::CheckAppt(at(10, 0), at(9, 0)), pim::EndsBeforeStart);
    // An empty text means the appointment is accepted. Equal start and end pass, so only an end
    // strictly before the start is refused.
    EXPECT_TRUE(pim::CheckAppt(at(10, 0), at(10, 0)).isEmpty());
    // A start that was never set is refused with the same text.
    EXPECT_EQ(pim::CheckAppt(QDateTime(), at(10, 0)), pim::EndsBeforeStart);
}

TEST(DayPrintout, SevenDaysAPageWithTheirAppointments)
{
    pim::TAppt a;
    a.Start = at(9, 30, 18);
    a.End = at(10, 30, 18);
    a.Description = QStringLiteral("PLATE PICKUP");
    // Nine days at seven a page give two pages, the second holding the last two days. The
    // appointment is on the 18th, the second day, so it falls on the first page.
    const auto report = pim::DayPrintout(QDate(2031, 6, 17), 9, {a});
    ASSERT_EQ(report.PageCount(), 2);
    QStringList texts;
    int cells = 0;
    for (const auto& item : report.pages[0].items) {
        if (item.kind == kyx::report::PageItem::Text)
            texts.append(item.text);
        else if (item.kind == kyx::report::PageItem::Rect)
            ++cells;
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("09:30 PLATE PICKUP")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Tuesday 6/17/2031")));
    EXPECT_TRUE(texts.contains(QStringLiteral("23:00")));
    EXPECT_EQ(cells, 7 * 48 + 1); // 48 half-hour rows for each day, one appointment box
    // For each of the two days there is one heading and 48 half-hour rows, which makes 98. With
    // the 24 others the page has 122 items, and no appointment box is among them.
    EXPECT_EQ(report.pages[1].items.count(), 24 + 2 * (1 + 48)); // the last two days
}
