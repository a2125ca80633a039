/*
 * Compares the company's values with the column sizes of the row and, on a misfit, unticks the box
 * and lists what does not fit.
 */
#include "screens/entry/LoanerOwnerFit.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

#include <QAbstractButton>

bool LoanerFits(QAbstractButton& box, const kyx::db::Dataset& row, const TLoanerOwner& company)
{
    // Reports a size of 0 for a column that is missing or does not hold text.
    const QStringList misfits = LoanerMisfits(company, [&row](const QString& column) {
        const kyx::db::Field* field = row.FindField(column);
        return field != nullptr && field->DataType() == kyx::db::ftString ? field->Size() : 0;
    });
    if (misfits.isEmpty())
        return true;
    box.setChecked(false);
    MessageDlg(kLoanerMisfitText + QLatin1Char('\n') + misfits.join(QLatin1Char('\n')), mtError, mbOK);
    return false;
}
