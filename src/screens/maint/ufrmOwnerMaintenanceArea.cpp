/*
 * Supplies the table of owner controls to the general edit area and adds two behaviours: showing
 * the salvage rows by company type, and dropping down the city list after the ZIP is left. Both
 * find their controls by the object names in the table, so a renamed entry has to be renamed in
 * those lookups too.
 */
#include "screens/maint/ufrmOwnerMaintenanceArea.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

namespace
{

const QList<TMaintControl>& OwnerControls()
{
    using K = TMaintCtlKind;
    // Order decides placement: of the 13 entries the first seven, down to the ZIP, fill the left
    // column and the city starts the right one. The two salvage entries name a panel, which is
    // what ShowSalvageFields hides.
    static const QList<TMaintControl> controls{
        {"edtLastName", "Name:", "Name"},
        {"edtFName", "First Name:", "Owner2Name"},
        {"edtMName", "Middle:", "Owner3Name"},
        {"cbxOwnerType", "Owner Type:", "OwnerType", K::List},
        {"edtResAddress1", "Address 1:", "ResAddress1"},
        {"edtResAddress2", "Address 2:", "ResAddress2"},
        {"edtResZIP", "ZIP:", "ResZIP"},
        {"cbxResCity", "City:", "ResCity", K::EditableList},
        {"cbxResState", "State:", "ResState", K::List},
        {"dblcbOwner1County", "County of Res:", "County", K::List},
        {"edtLicense", "License:", "License"},
        {"cbxSalvageInd", "Indicator:", "SalvageInd", K::List, "pnlSalvageInd"},
        {"edtDismantlerNum", "Dismantler Number:", "DismantlerNum", K::Edit, "pnlDismantlerNum"},
    };
    return controls;
}

} // namespace

TOwnerMaintArea::TOwnerMaintArea(kyx::db::DataSource* source, QWidget* parent)
    : TMaintEditArea(QStringLiteral("gbOwner"), QStringLiteral(" Owner"), OwnerControls(), source, parent)
{
    auto* zip = qobject_cast<QLineEdit*>(Control(QStringLiteral("edtResZIP")));
    // The explosion runs as the ZIP edit reports its exit: the list is looked at once that is done.
    connect(zip, &QLineEdit::editingFinished, this, [this] { QTimer::singleShot(0, this, [this] { ZipLeft(); }); });
}

void TOwnerMaintArea::ShowSalvageFields(NameMaintenance::SalvageFields fields)
{
    SetRowVisible(QStringLiteral("cbxSalvageInd"), fields.indicator);
    SetRowVisible(QStringLiteral("edtDismantlerNum"), fields.dismantler);
}

void TOwnerMaintArea::ZipLeft()
{
    auto* city = qobject_cast<QComboBox*>(Control(QStringLiteral("cbxResCity")));
    // The call arrives from the event loop, when the screen may already be hidden, hence the
    // visibility test. A single city leaves nothing to choose, so the list stays closed.
    if (city != nullptr && city->isVisible() && city->count() > 1)
        city->showPopup();
}
