/*
 * Translates between a reminder period's index, its caption and its minutes, all read from one
 * table so that the three stay in step.
 */
#include "admin/calendar/PimReminders.h"

#include <array>

namespace pim
{
namespace
{

struct Period {
    const char* caption;
    int minutes;
};

// The position in the table is the period's index. "0 minutes" must stay first, as index 0 is the
// fallback for unknown minutes and the entry SnoozeIndexFor leaves out; the week must stay last,
// because the old week value maps to the last entry.
constexpr std::array<Period, 13> kPeriods{{{"0 minutes", 0},
                                           {"5 minutes", 5},
                                           {"10 minutes", 10},
                                           {"15 minutes", 15},
                                           {"30 minutes", 30},
                                           {"1 hour", 60},
                                           {"2 hours", 120},
                                           {"3 hours", 180},
                                           {"4 hours", 240},
                                           {"8 hours", 480},
                                           {"1 day", 1440},
                                           {"2 days", 2880},
                                           {"1 week", 10080}}};

// What earlier versions stored for "1 week" (five days).
constexpr int kOldWeekMinutes = 7200;

} // namespace

QStringList ReminderCaptions()
{
    QStringList captions;
    for (const Period& p : kPeriods)
        captions.append(QString::fromLatin1(p.caption));
    return captions;
}

int ReminderToMinutes(int index)
{
    return index >= 0 && index < int(kPeriods.size()) ? kPeriods[std::size_t(index)].minutes : 0;
}

int MinutesToReminder(int minutes)
{
    // 7200 is not in the table and would otherwise fall through to 0; here it gives 13 - 1 = 12,
    // the same as 10080.
    if (minutes == kOldWeekMinutes)
        return int(kPeriods.size()) - 1;
    for (std::size_t i = 0; i < kPeriods.size(); ++i)
        if (kPeriods[i].minutes == minutes)
            return int(i);
    return 0;
}

} // namespace pim
