/*
 * Supplies the insurance screen's two fields as a table from which the shared edit area is set up.
 */
#include "screens/maint/ufrmInsMaintArea.h"

namespace
{

const QList<TMaintControl>& InsuranceControls()
{
    static const QList<TMaintControl> controls{
        {"edtName", "Name:", "Name"},
        {"edtCode", "Code:", "Code"},
    };
    // The table is static, so the reference stays valid.
    return controls;
}

} // namespace

TInsMaintArea::TInsMaintArea(kyx::db::DataSource* source, QWidget* parent)
    : TMaintEditArea(QStringLiteral("gbInsurance"), QStringLiteral(" Insurance Information "), InsuranceControls(),
                     source, parent)
{
}
