#pragma once
// The appointment dialog's rules and the start and end of a new appointment, without a display.
#include <QDateTime>
#include <QString>

namespace pim
{

// The last moment of a day an appointment may end at.
inline const QTime DayEnd(23, 59, 59);
inline constexpr int NewApptMinutes = 30;

// A date changed: an end date before the start date becomes the start date.
QDate EndDateFor(const QDate& startDate, const QDate& endDate);
// The start time changed: when the start is later than the end, the end time moves to start + 30 minutes, but
// not past 23:59:59; otherwise the end time stays.
QTime EndTimeFor(const QDateTime& start, const QDateTime& end);
// A new appointment from `from` on one day: from .. from + 30 minutes, ending at 23:59:59 at the latest.
QDateTime NewApptEnd(const QDateTime& from);
// The text that refuses OK, or empty when the appointment may be stored.
QString CheckAppt(const QDateTime& start, const QDateTime& end);

inline const QString EndsBeforeStart = QStringLiteral("The appointment ends before it starts.");

} // namespace pim
