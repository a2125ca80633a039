/*
 * Edits the lienholders of Lien.db on top of the name form, which brings the favourites menu. The
 * constructor sets up the dataset, queries and edit area, then connects the three private-flag
 * actions through one helper. The two overrides are hooks of the base: EnableFavorites runs at the
 * end of its UpdateActions, and FavoritesChanged runs after the marks were changed and the grid
 * reloaded.
 */
#include "screens/maint/ufrmLienMaintenance.h"

#include "screens/maint/ufrmLienMaintenanceArea.h"
#include "screens/maint/ufrmNameMaintenanceRules.h"

#include "Lib/ddv/uDMDDV.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QVBoxLayout>

#include <exception>

TfrmLienMaintenance::TfrmLienMaintenance(TdmDDV& ddv, QWidget* parent) : TfrmNameMaintenance(ddv, parent)
{
    setObjectName(QStringLiteral("frmLienMaintenance"));
    setWindowTitle(QStringLiteral("Lien Maintenance"));
    InitializeDataSet(&ddv.exLien, ddv.qryLien.get());
    SetMyFilterFieldName(QStringLiteral("name"));
    SetMainQueryText(QStringLiteral("select * from Lien.db"));
    SetAltQueryText(QStringLiteral("select * from Lien.db where private = true"));
    SetFavoriteTextColoured(true);
    m_area = new TLienMaintArea(EditSource(), pnlEntry);
    EntryLayout()->addWidget(m_area);
    FocusMe = m_area->Control(QStringLiteral("edtLienCode"));
    if (App() != nullptr)
        KyxCore().SetSpecialChars(m_area->Control(QStringLiteral("edtName")), App()->NameKeys());
    actELTLiens = new QAction(QStringLiteral("ELT &Liens"), this);
    actELTLiens->setObjectName(QStringLiteral("actELTLiens"));
    actELTLiens->setEnabled(false); // nothing to do yet
    // The private flag's record actions stay hidden and disabled, as the base keeps them.
    const auto privateAction = [this](QAction* action, NameMaintenance::PrivateChange change) {
        // The change is captured by value because the helper's parameter is gone by the time the
        // action fires.
        connect(action, &QAction::triggered, this, [this, change] {
            // Exceptions must not pass through Qt's signal delivery, so a failure ends here as a
            // message.
            try {
                NameMaintenance::ChangePrivate(*PickList(), change);
            } catch (const std::exception& e) {
                MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
            }
        });
    };
    privateAction(MaintHide, NameMaintenance::PrivateChange::Hide);
    privateAction(MaintShow, NameMaintenance::PrivateChange::Show);
    privateAction(MaintToggleRecord, NameMaintenance::PrivateChange::Toggle);
    // Virtual calls made during the base constructor do not reach this class, so this call makes
    // sure the lienholders' own favourites rule has been applied.
    UpdateActions();
}

void TfrmLienMaintenance::EnableFavorites()
{
    const NameMaintenance::FavoriteActions enabled =
        PickList() != nullptr ? NameMaintenance::LienFavoriteActions(*PickList()) : NameMaintenance::FavoriteActions{};
    actAddFavorites->setEnabled(enabled.add);
    actRemoveFavorites->setEnabled(enabled.remove);
}

// The edited row goes back into edit mode, as the clerk left it.
void TfrmLienMaintenance::FavoritesChanged()
{
    kyx::db::Dataset* edited = EditDataSet();
    // Edit needs an open dataset with a current row; a row already in edit is left as it is.
    if (edited == nullptr || Editing() || !edited->Active() || edited->IsEmpty())
        return;
    try {
        edited->Edit();
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    }
}
