/*
 * Corrects an appointment's end after its start or dates change, and refuses one that ends before
 * it starts.
 */
#include "admin/calendar/ApptRules.h"

namespace pim
{

QDate EndDateFor(const QDate& startDate, const QDate& endDate)
{
    return endDate < startDate ? startDate : endDate;
}

QTime EndTimeFor(const QDateTime& start, const QDateTime& end)
{
    if (start <= end)
        return end.time();
    // The end keeps its own date: a start of 14:00 gives 14:30, and one of 23:45 gives 23:59:59.
    return NewApptEnd(QDateTime(end.date(), start.time())).time();
}

QDateTime NewApptEnd(const QDateTime& from)
{
    const QDateTime last(from.date(), DayEnd);
    const QDateTime end = from.addSecs(NewApptMinutes * 60);
    return end > last ? last : end;
}

QString CheckAppt(const QDateTime& start, const QDateTime& end)
{
    if (!start.isValid() || !end.isValid() || end < start)
        return EndsBeforeStart;
    return {};
}

} // namespace pim
