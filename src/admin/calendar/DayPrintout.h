#pragma once
// The day view on paper: one column per day, the 48 half-hour rows of a day on each page, grid lines black,
// as many day columns on a page as fit (seven at most).
#include "admin/calendar/PimStore.h"
#include "platform/report/PageModel.h"

namespace pim
{

kyx::report::PreparedReport DayPrintout(const QDate& first, int days, const QList<TAppt>& appts);

} // namespace pim
