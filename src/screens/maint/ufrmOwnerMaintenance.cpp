/*
 * Connects the owner dataset, its query and filter field to the shared maintenance screen and
 * places the owner edit area in the entry panel. The base class is given its dataset before the
 * area is built on the edit source. Which salvage fields show is decided later, as the window
 * appears.
 */
#include "screens/maint/ufrmOwnerMaintenance.h"

#include "screens/maint/ufrmOwnerMaintenanceArea.h"

#include "Lib/ddv/uDMDDV.h"
#include "framework/cCustomKyxAppl.h"

#include <QVBoxLayout>

TfrmOwnerMaintenance::TfrmOwnerMaintenance(TdmDDV& ddv, QWidget* parent) : TfrmNameMaintenance(ddv, parent), m_ddv(ddv)
{
    setObjectName(QStringLiteral("frmOwnerMaintenance"));
    setWindowTitle(QStringLiteral("Owner Maintenance"));
    InitializeDataSet(&ddv.exOwner, ddv.qryOwner.get());
    SetMyFilterFieldName(QStringLiteral("Name"));
    SetMainQueryText(QStringLiteral("select * from Owner.db"));
    m_area = new TOwnerMaintArea(EditSource(), pnlEntry);
    EntryLayout()->addWidget(m_area);
    FocusMe = m_area->Control(QStringLiteral("cbxOwnerType"));
    if (App() != nullptr)
        KyxCore().SetSpecialChars(m_area->Control(QStringLiteral("edtLastName")), App()->NameKeys());
}

void TfrmOwnerMaintenance::showEvent(QShowEvent* event)
{
    // Worked out again at each show, so a company type changed between two openings takes effect
    // without rebuilding the screen.
    TfrmNameMaintenance::showEvent(event);
    m_area->ShowSalvageFields(NameMaintenance::OwnerSalvageFields(m_ddv.Host().CompanyType()));
}
