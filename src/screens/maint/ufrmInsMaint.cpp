/*
 * Edits the insurance companies of InsCo.DB: the base form gets the dataset, filter column and
 * query, and one edit area bound to the edit source supplies the fields.
 */
#include "screens/maint/ufrmInsMaint.h"

#include "screens/maint/ufrmInsMaintArea.h"

#include "Lib/ddv/uDMDDV.h"
#include "framework/cCustomKyxAppl.h"

#include <QVBoxLayout>

TfrmInsuranceMaintenance::TfrmInsuranceMaintenance(TdmDDV& ddv, QWidget* parent) : TCustomDataEntryForm(ddv, parent)
{
    setObjectName(QStringLiteral("frmInsuranceMaintenance"));
    setWindowTitle(QStringLiteral("Insurance Maintenance"));
    InitializeDataSet(&ddv.exInsurance, ddv.qryInsCo.get());
    SetMyFilterFieldName(QStringLiteral("Code"));
    SetMainQueryText(QStringLiteral("select * from InsCo.DB"));
    m_area = new TInsMaintArea(EditSource(), pnlEntry);
    EntryLayout()->addWidget(m_area);
    FocusMe = m_area->Control(QStringLiteral("edtCode"));
    // The area must exist by now, since the name box is looked up in it.
    if (App() != nullptr)
        KyxCore().SetSpecialChars(m_area->Control(QStringLiteral("edtName")), App()->NameKeys());
}
