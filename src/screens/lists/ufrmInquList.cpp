/*
 * Binds the inquiry list to the processing module's query and moves it between current and
 * archived rows. The report source set here belongs to a service that other lists also set, so it
 * is chosen at construction, on each view change and again whenever the list is shown. Opening
 * goes through a replaceable opener, while preview and delete take their keys from the grid's
 * selection. Deletes run on the module's inquiry table, after which the list query is refreshed.
 */
#include "screens/lists/ufrmInquList.h"

#include "Lib/ddv/uDMDDV.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "processing/records/udmProcess.h"
#include "screens/udmdHub.h"

#include <QAction>
#include <QGroupBox>
#include <QRadioButton>

TfrmInquList::TfrmInquList(TdmProcess& process, TdmdHub* hub, QWidget* parent, const QString& dataRoot,
                           const QString& programFolder)
    : TCustomListForm(parent), m_process(process)
{
    setObjectName(QStringLiteral("frmInquList"));
    setWindowTitle(QStringLiteral("Inquiry List"));
    QAction* print = Action(QStringLiteral("actPrint"));
    print->setText(QStringLiteral("&Preview"));
    print->setToolTip(QStringLiteral("Preview selected inquiries"));
    connect(print, &QAction::triggered, this, &TfrmInquList::PrintExecute);
    Action(QStringLiteral("MaintFeeCalc"))->setVisible(false);
    ViewGroup()->setToolTip(QStringLiteral("View current or archived inquiries"));
    // In the archive a double click previews; the base opens only in the current view.
    connect(Grid(), &TListGrid::openRequested, this, &TfrmInquList::GridDoubleClicked);

    // The lambda keeps the bare hub pointer, so the hub must outlive this opener. Without a hub,
    // opening a row does nothing.
    m_openEntry = [hub](const QStringList& ctrlList) {
        if (hub != nullptr)
            hub->OpenInqEntry(ctrlList);
    };
    if (TdmDDV* ddv = m_process.SharedData())
        ddv->AlwaysHaveDefault();
    ControlFldName = QStringLiteral("Reference");
    SetMyFilterFieldName(QStringLiteral("Reference"));
    SetListQuery(*m_process.qryInqList, QStringLiteral("select * from \"Inquiry.db\""), m_process.SharedData());
    if (IReportService* reports = m_process.Reports.Get())
        reports->setReportSource(rscCurrent);
    InitList(dataRoot, programFolder);
}

void TfrmInquList::showEvent(QShowEvent* event)
{
    TCustomListForm::showEvent(event);
    // Another list may have switched the report source while this one was hidden, so it is set
    // again from the view this list is in.
    if (IReportService* reports = m_process.Reports.Get())
        reports->setReportSource(FInArchive ? rscArchive : rscCurrent);
}

void TfrmInquList::ViewArchive()
{
    if (FInArchive)
        return;
    TCustomListForm::ViewArchive();
    if (IReportService* reports = m_process.Reports.Get())
        reports->setReportSource(rscArchive);
    // Keys chosen in the current view must not carry over to the archive. The clear comes before
    // UpdateActions because Preview is enabled by the selection.
    Grid()->clearSelection();
    UpdateActions();
}

void TfrmInquList::ViewCurrent()
{
    if (!FInArchive)
        return;
    TCustomListForm::ViewCurrent();
    if (IReportService* reports = m_process.Reports.Get())
        reports->setReportSource(rscCurrent);
    Grid()->clearSelection();
    UpdateActions();
}

bool TfrmInquList::IsItemReadyToSend(kyx::db::Dataset& row)
{
    return m_process.IsInqReadyToTransmit(row);
}

void TfrmInquList::OpenSelectedRecords(const QStringList* ctrlList)
{
    // A null list is passed on as an empty one, which the opener takes as a request for a new
    // inquiry.
    if (m_openEntry)
        m_openEntry(ctrlList != nullptr ? *ctrlList : QStringList());
}

void TfrmInquList::GridDoubleClicked()
{
    QAction* print = Action(QStringLiteral("actPrint"));
    if (FInArchive && print->isEnabled())
        print->trigger();
}

void TfrmInquList::PrintExecute()
{
    QStringList keys;
    GetSelectedConrols(keys);
    // Without a selection the current row stands in: standing on reference 57 with nothing
    // selected gives the keys {57}. An empty list gives no key, and the method ends before it asks
    // for the report service.
    if (keys.isEmpty() && !CurrentReference().isEmpty())
        keys << CurrentReference();
    if (keys.isEmpty())
        return;
    IReportService* reports = m_process.Reports.Get();
    if (reports == nullptr) {
        MessageDlg(QStringLiteral("Reports are not available."), mtError, TMsgDlgButtons{mbOK});
        return;
    }
    reports->executeReport(rtpInquiry, keys, nullptr, rdsWindow, 1, 1, 1, nullptr); // its own window
    UpdateActions();
}

QString TfrmInquList::CurrentReference() const
{
    kyx::db::Query* query = ListQuery();
    // A field can be read only from an open query with a row in it; in the other cases the empty
    // result tells the callers there is nothing to preview.
    if (query == nullptr || !query->Active() || query->IsEmpty())
        return {};
    return query->FieldByName(ControlFldName)->AsString();
}

void TfrmInquList::UpdateOwnActions()
{
    const bool selected = !Grid()->SelectedRowsInOrder().isEmpty();
    // Follows the key choice in PrintExecute, so the action is enabled only when a press would
    // find a key.
    Action(QStringLiteral("actPrint"))->setEnabled(IsActiveChild() && (selected || !CurrentReference().isEmpty()));
}

void TfrmInquList::MaintDeleteExecute()
{
    if (MessageDlg(QStringLiteral("Delete selected inquiries?"), mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}) != mrOk)
        return;
    // Taken after the confirmation because reading the keys clears the selection; a cancelled
    // delete leaves it in place.
    QStringList references;
    GetSelectedConrols(references);
    if (references.isEmpty()) {
        MessageDlg(QStringLiteral("No inquiry records selected"), mtWarning, TMsgDlgButtons{mbOK});
        return;
    }
    kyx::db::Dataset& table = *m_process.tblInq;
    // Remembers who opened the table: one that was already open stays open on both the normal and
    // the error path.
    const bool opened = !table.Active();
    if (opened)
        table.Open();
    try {
        // Every selected inquiry goes, or none does.
        kyx::db::Transaction tx(table.GetSession(), QStringLiteral("Inquiry"));
        // A reference that is no longer in the table is skipped and does not stop the rest. If a
        // delete throws, tx is destroyed uncommitted before the handler closes the table.
        for (const QString& reference : references)
            if (table.Locate(QStringLiteral("Reference"), reference))
                table.Delete();
        tx.Commit();
    } catch (...) {
        if (opened)
            table.Close();
        m_process.qryListRefresh(ListQuery(), QString(), false);
        throw;
    }
    m_process.qryListRefresh(ListQuery(), QString(), false);
    if (opened)
        table.Close();
    UpdateActions();
}
