#pragma once
// The reminder periods a clerk picks from (appointment dialog, "Reminders" snooze list) and their minutes.
#include <QString>
#include <QStringList>

namespace pim
{

// The broadcast user: appointments stored under it show in every clerk's calendar.
inline const QString BroadcastUserId = QStringLiteral("XOQKYX");

// Captions of the 13 periods, index 0 "0 minutes" .. 12 "1 week".
QStringList ReminderCaptions();
// Minutes of a period index; anything outside the table gives 0.
int ReminderToMinutes(int index);
// The period index of a number of minutes; a value not in the table gives 0. A week is 10,080 minutes; rows
// written when a week was stored as 7,200 minutes still read as "1 week".
int MinutesToReminder(int minutes);

} // namespace pim
