/*
 * Edits the rows of company.DB through the company frame and replaces the form's delete with a
 * guarded one. The constructor places the frame in the entry panel, hands the dataset to the base
 * class and binds the frame to the edit source. A deletion collects the selected rows by Id and
 * reaches DeleteRows only after the active-company check and both questions.
 */
#include "screens/maint/ufrmCompanyMaintenance.h"

#include "Lib/ddv/CompanyCheck.h"
#include "Lib/ddv/uDMDDV.h"
#include "Lib/gui/uCDVDBCtrls.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/gui/cKyxGrid.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "screens/maint/MaintFormRegistry.h"
#include "screens/maint/ufraCompany.h"

#include <QVBoxLayout>

TfrmCompanyMaintenance::TfrmCompanyMaintenance(TdmDDV& ddv, QWidget* parent) : TCustomDataEntryForm(ddv, parent)
{
    setObjectName(QStringLiteral("frmCompanyMaintenance"));
    setWindowTitle(QStringLiteral("Company Maintenance"));
    fraCompany = new TfraCompany(pnlEntry);
    EntryLayout()->addWidget(fraCompany);
    EntryLayout()->addStretch(1);
    InitializeDataSet(&ddv.exCompany, &ddv.CompanyQuery());
    fraCompany->SetDataSource(EditSource());
    SetMyFilterFieldName(QStringLiteral("Name1"));
    SetMainQueryText(QStringLiteral("select * from company.DB"));
    // The first-start wizard checks the first company by the same rules.
    ProfileName = TCompanyCheck::ProfileName();
    FocusMe = fraCompany->edtName;
    ConfirmDeletion = true;
    if (App() != nullptr)
        KyxCore().SetSpecialChars(fraCompany->edtName, App()->NameKeys());
}

void TfrmCompanyMaintenance::MaintDeleteExecute()
{
    if (EditDataSet() == nullptr)
        return;
    CheckDBBrowseMode(*EditDataSet());
    // A row still in edit after the browse check ends the deletion here, so no company is deleted
    // under an open edit.
    if (Editing())
        return;
    LastEditedID = CurrentID();
    const QStringList ids = SelectedIDs();
    QList<TCompanyRow> rows;
    for (const QString& id : ids) {
        // The selection may span several rows while the query stands on one, so each name is
        // fetched by its own Id.
        const QVariant name = PickList()->GetSession().SelectValue(
            QStringLiteral("select Name1 from \"Company.db\" where Id = ?"), {id.toInt()}, PickList()->DatabaseName());
        rows << TCompanyRow{id.toInt(), name.toString()};
    }
    if (rows.isEmpty())
        return;
    // One hit refuses the whole selection: with 3, 5 and 7 selected and 5 active, none is deleted.
    if (RowsHoldActiveCompany(rows, Ddv().Host().ActiveCompanyId())) {
        MessageDlg(kActiveCompanyRefusal, mtConfirmation, mbOK);
        return;
    }
    if (!AskDelete())
        return;
    if (MessageDlg(CompanyDeleteConfirmation(rows), mtWarning, mbYesNo) != mrYes)
        return;
    DeleteRows(ids);
}

namespace
{
// The constant exists for its initialiser, which registers the window's factory during static
// initialisation.
const bool registered = RegisterMaintForm(QStringLiteral("TfrmCompanyMaintenance"), [](TdmDDV& ddv, QWidget* parent) {
    return new TfrmCompanyMaintenance(ddv, parent);
});
} // namespace
