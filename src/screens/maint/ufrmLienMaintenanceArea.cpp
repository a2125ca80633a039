/*
 * Declares the lienholder fields, each with control name, caption and column, and hands the table
 * to the shared edit area.
 */
#include "screens/maint/ufrmLienMaintenanceArea.h"

namespace
{

const QList<TMaintControl>& LienControls()
{
    using K = TMaintCtlKind;
    // Entries that name no kind take TMaintControl's default; only City, State and County state
    // one.
    static const QList<TMaintControl> controls{
        {"edtName", "Name:", "Name"},
        {"edtLienCode", "Lien Code:", "LienCode"},
        {"edtAddr1", "Address 1:", "Address1"},
        {"edtAddr2", "Address 2:", "Address2"},
        {"cbCity", "City:", "City", K::EditableList},
        {"cbState", "State:", "State", K::List},
        {"edtZip", "ZIP:", "Zip"},
        {"cbCounty", "County:", "County", K::List},
    };
    return controls;
}

} // namespace

TLienMaintArea::TLienMaintArea(kyx::db::DataSource* source, QWidget* parent)
    : TMaintEditArea(QStringLiteral("gbLienholder"), QStringLiteral(" Lienholder"), LienControls(), source, parent)
{
}
