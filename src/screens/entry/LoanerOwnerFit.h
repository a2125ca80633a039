#pragma once
// The check the "Is Loaner" box of the deal and template screens makes before it copies the company as the owner.
#include "screens/rules/RegtFieldRules.h"

class QAbstractButton;

namespace kyx::db
{
class Dataset;
}

// True when every company value the loaner owner copies fits its column of row. Otherwise the clerk is told which
// do not (nothing is copied, nothing cut) and box is cleared again.
bool LoanerFits(QAbstractButton& box, const kyx::db::Dataset& row, const TLoanerOwner& company);
