#pragma once
// The rules of the registration list that do not need its window: the deal type behind a deal code, the
// columns a deal-type change writes, which selected deals it may change, the status filters, and the red
// rows of deals past their deadline.
#include "framework/cKyxTypes.h"
#include "screens/lists/rules/uListQuery.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <optional>

TDealType DealTypeOfCode(const QString& vehColor);

// The status filter expression of the "ALL" (0), "Incomplete" (1) and "Complete" (2) choice.
QString StatusFilterExpression(int choice);
// The list is filtered while either the status filter or the search text holds something.
bool ListFiltered(const QString& statusExpression, const QString& searchText);

// Red: not complete, bought (NotaryDate set) and today on or after its deadline (TankDate).
bool RowPastDeadline(const QString& status, const QDate& notaryDate, const QDate& tankDate, const QDate& today);

// The column values a deal-type change writes to one deal; nullopt when that deal must not be changed: its
// status is not an open one (blank, I, J, N, O), or it is an in-transit deal ("NR"), which stays what it
// is. Owner 1's date of birth is never invented: an in-transit deal without one keeps it empty for
// validation to ask for.
std::optional<QMap<QString, QString>> DealTypeChange(TDealType chosen, const QString& status,
                                                     const QString& plateTagCode);

// The "Name" column (NameDesc) shows first, middle and last name; it sorts by the last name, then the first name
// of the party it shows: the lessee on a lease, else owner 1, whose company name is its last name.
const TSortTerms& RegtNameSortTerms();
