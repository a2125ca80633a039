/*
 * Keeps the registration list, its status filter and its current or archive view in step over a
 * query that the processing module owns. View switches and filter choices both end in
 * SetCustomFilter, which tries to stay on the same deal. Deal-type changes and deletes first take
 * the selected control numbers, then work on the registration table through WithRegTable, which
 * refreshes the list afterwards. Opening the entry screen withdraws the list from the menus until
 * that screen is destroyed or the list is activated again. Rule functions decide the filter
 * expressions, the permitted deal-type changes and the overdue rows.
 */
#include "screens/lists/ufrmRegtList.h"

#include "Lib/ddv/uDMDDV.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/text/Clock.h"
#include "platform/ui/DialogService.h"
#include "processing/records/udmProcess.h"
#include "screens/lists/rules/uRegtListRules.h"
#include "screens/lists/udlgDealType.h"
#include "screens/udmdHub.h"

#include <QAction>
#include <QDate>
#include <QGroupBox>
#include <QMenu>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Accepts a null hub and then does nothing, so callers need no check of their own.
void OfferRegList(TdmdHub* hub, bool offered)
{
    if (hub != nullptr)
        hub->SetActionEnabled(QStringLiteral("actShowRegList"), offered);
}

} // namespace

TfrmRegtList::TfrmRegtList(TdmProcess& process, TdmdHub* hub, QWidget* parent, const QString& dataRoot,
                           const QString& programFolder)
    : TCustomListForm(parent), m_process(process), m_hub(hub)
{
    setObjectName(QStringLiteral("frmRegtList"));
    setWindowTitle(QStringLiteral("Title & Registration"));
    PollsImport = false;
    // The filter buttons must exist before the constructor's last step, which reads the checked
    // one through StatusFilterChoice.
    BuildFilter();
    BuildRegtActions();
    BuildPrintMenu();

    m_openEntry = [hub](const QStringList& ctrlList) {
        if (hub != nullptr)
            hub->OpenRegtEntry(ctrlList);
    };
    if (TdmDDV* ddv = m_process.SharedData())
        ddv->AlwaysHaveDefault();
    SetMyFilterFieldName(QStringLiteral("Owner1LastName"));
    SetListQuery(*m_process.qryRegtList, QStringLiteral("select * from \"Regt.db\""), m_process.SharedData());
    // A sort on NameDesc is carried out with the terms that RegtNameSortTerms supplies.
    Source().Statement().SetSortTerms(QStringLiteral("NameDesc"), RegtNameSortTerms());
    if (IReportService* reports = m_process.Reports.Get())
        reports->setReportSource(rscCurrent);
    InitList(dataRoot, programFolder);
    // The list query belongs to the processing module and keeps the status filter a list closed before chose:
    // the screen opens on "ALL", so its query shows every deal again.
    SetCustomFilter(StatusFilterExpression(StatusFilterChoice()));
}

// The deal-type change, and the list's own captions and keys of the shared actions.
void TfrmRegtList::BuildRegtActions()
{
    QAction* dealType = AddAction(QStringLiteral("MaintDealType"), QStringLiteral("Deal &Type"),
                                  QStringLiteral("Change deal type of selected transaction"),
                                  QKeySequence(Qt::CTRL | Qt::Key_T));
    AddToolAction(dealType);
    connect(dealType, &QAction::triggered, this, &TfrmRegtList::MaintDealTypeExecute);
    QAction* open = Action(QStringLiteral("MaintOpen"));
    open->setText(QStringLiteral("&Open"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Action(QStringLiteral("MaintFeeCalc"))->setVisible(false);
    QAction* import = Action(QStringLiteral("actImport"));
    import->setText(QStringLiteral("Get Deals"));
    import->setToolTip(QStringLiteral("Get registration data from an external file"));
    import->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    // Import type "D" changes only the icon text, which tool buttons show; the menu text stays
    // "Get Deals". A missing application object counts as not direct.
    const bool direct = App() != nullptr && App()->GetImportDUQType() == QLatin1String("D");
    import->setIconText(direct ? QStringLiteral("Direct Import") : QStringLiteral("&Get Deals"));
    AddToolAction(import);
}

void TfrmRegtList::BuildFilter()
{
    m_filterGroup = new QGroupBox(QStringLiteral("Filter"), pnlNav());
    m_filterGroup->setObjectName(QStringLiteral("grpFilter"));
    m_filterGroup->setToolTip(QStringLiteral("Filter the Title & Registration list"));
    auto* box = new QVBoxLayout(m_filterGroup);
    const char* captions[] = {"ALL", "Incomplete", "Complete"};
    for (int i = 0; i < 3; ++i) {
        m_filterButtons[i] = new QRadioButton(QString::fromLatin1(captions[i]), m_filterGroup);
        box->addWidget(m_filterButtons[i]);
        // The button's index is the filter choice itself. The signal is clicked, which setChecked
        // does not emit, so the view switches can check a button without running
        // ChooseStatusFilter again.
        connect(m_filterButtons[i], &QRadioButton::clicked, this, [this, i] { ChooseStatusFilter(i); });
    }
    m_filterButtons[0]->setChecked(true);
    NavLayout()->insertWidget(0, m_filterGroup);
}

int TfrmRegtList::StatusFilterChoice() const
{
    for (int i = 0; i < 3; ++i)
        if (m_filterButtons[i]->isChecked())
            return i;
    return 0;
}

QString TfrmRegtList::CurrentText(const char* field) const
{
    // Gives an empty string for an unknown field, a closed query or an empty list, so callers can
    // compare codes without checking first. ListQuery itself must not be null.
    const kyx::db::Field* f = ListQuery()->FindField(QString::fromLatin1(field));
    return f != nullptr && ListQuery()->Active() && !ListQuery()->IsEmpty() ? f->AsString() : QString();
}

void TfrmRegtList::ChooseStatusFilter(int choice)
{
    m_filterButtons[choice]->setChecked(true);
    // The qualified calls bypass virtual dispatch and return at once when the list is already in
    // that view. A real switch applies its own default filter, so the chosen expression is set
    // after it.
    ViewButton(0)->isChecked() ? TfrmRegtList::ViewCurrent() : TfrmRegtList::ViewArchive();
    // Cleared here as well, because SetCustomFilter leaves the selection alone when the filter is
    // already in force.
    Grid()->clearSelection();
    SetCustomFilter(StatusFilterExpression(choice));
}

void TfrmRegtList::SetCustomFilter(const QString& filter)
{
    kyx::db::Query& query = *ListQuery();
    // The same filter again leaves the query, its position and the selection untouched.
    if (query.Filtered() && query.Filter() == filter)
        return;
    // The deal to return to is noted before the filter moves the cursor. If the list stood on
    // control 1042 and the new filter lands on another row, Locate looks for 1042 again; with no
    // current deal the search is skipped.
    const QString control = CurrentText("Control");
    query.CheckBrowseMode();
    // The grid must not follow the cursor while the filter is replaced and the deal is looked up.
    // Each way out below, the exception path included, has to enable the controls again, or the
    // grid would stop showing changes.
    query.DisableControls();
    try {
        Source().SetFilterExpression(filter);
        if (!control.isEmpty() && CurrentText("Control") != control)
            query.Locate(QStringLiteral("Control"), control);
    } catch (...) {
        Grid()->clearSelection();
        query.EnableControls();
        throw;
    }
    Grid()->clearSelection();
    query.EnableControls();
}

void TfrmRegtList::ViewArchive()
{
    if (FInArchive)
        return;
    TCustomListForm::ViewArchive();
    if (IReportService* reports = m_process.Reports.Get())
        reports->setReportSource(rscArchive);
    // The archive is shown under the "Complete" filter alone: the group is locked, and the button
    // and the expression are set to the same choice, 2.
    m_filterGroup->setEnabled(false);
    m_filterButtons[2]->setChecked(true);
    SetCustomFilter(StatusFilterExpression(2));
    UpdateActions();
}

void TfrmRegtList::ViewCurrent()
{
    if (!FInArchive)
        return;
    TCustomListForm::ViewCurrent();
    if (IReportService* reports = m_process.Reports.Get())
        reports->setReportSource(rscCurrent);
    m_filterGroup->setEnabled(true);
    // Coming back from the archive starts on "ALL", whatever filter was chosen before the switch.
    m_filterButtons[0]->setChecked(true);
    SetCustomFilter(StatusFilterExpression(0));
    UpdateActions();
}

bool TfrmRegtList::IsItemReadyToSend(kyx::db::Dataset& row)
{
    return m_process.IsReadyToTransmit(row);
}

void TfrmRegtList::OpenSelectedRecords(const QStringList* ctrlList)
{
    // While the entry screen opened from here is open, the menus do not offer the list.
    OfferRegList(m_hub, false);
    if (m_openEntry)
        m_openEntry(ctrlList != nullptr ? *ctrlList : QStringList());
    // A local copy lets the lambda below capture the hub instead of this list, which may be
    // destroyed before the entry screen is.
    TdmdHub* hub = m_hub;
    QWidget* entry = hub != nullptr ? hub->Form(QStringLiteral("actShowRegEntry")) : nullptr;
    if (entry == nullptr) {
        OfferRegList(hub, true); // the entry screen did not open
        return;
    }
    // Connects once per entry screen; opening more deals in a screen that is still alive would
    // otherwise add a connection each time. The QPointer turns null when the screen is destroyed,
    // so a new screen at the same address still counts as new.
    if (entry != m_watchedEntry) {
        m_watchedEntry = entry;
        // Also when this list closed first or another screen became current after the entry screen.
        connect(entry, &QObject::destroyed, hub, [hub] { OfferRegList(hub, true); });
    }
}

void TfrmRegtList::Activate()
{
    OfferRegList(m_hub, true);
    TCustomListForm::Activate();
}

// The date a deal's deadline is weighed against, read from the clock once for the rows read together (a read of the
// clock costs more than the rest of a row's colour); the next read takes the date again, after midnight too.
void TfrmRegtList::BeforeReadingRows()
{
    m_today = kyx::Today();
}

std::optional<QColor> TfrmRegtList::RowColour(kyx::db::Dataset& row)
{
    const kyx::db::Field* status = row.FindField(QStringLiteral("TransactionStatus"));
    const kyx::db::Field* bought = row.FindField(QStringLiteral("NotaryDate"));
    const kyx::db::Field* deadline = row.FindField(QStringLiteral("TankDate"));
    // A query without one of the three fields leaves its rows uncoloured.
    if (status == nullptr || bought == nullptr || deadline == nullptr)
        return std::nullopt;
    // m_today is filled by BeforeReadingRows; a colour asked for before the first such call reads
    // the clock itself.
    if (RowPastDeadline(status->AsString(), bought->AsDate(), deadline->AsDate(),
                        m_today.isValid() ? m_today : kyx::Today()))
        return QColor(Qt::red);
    return std::nullopt;
}

void TfrmRegtList::UpdateOwnActions()
{
    QAction* dealType = Action(QStringLiteral("MaintDealType"));
    if (dealType == nullptr)
        return;
    const bool selected = !Grid()->SelectedRowsInOrder().isEmpty();
    // The "NR" test looks at the current row only. The other selected deals are judged one by one
    // in SetDealType.
    dealType->setEnabled(!FInArchive && selected && CurrentText("PlateTagCode") != QLatin1String("NR"));
    // This screen always offers its contact address.
    Action(QStringLiteral("MaintContactUs"))->setVisible(true);
}

TDealType TfrmRegtList::GetDealType()
{
    return DealTypeOfCode(CurrentText("VehColor"));
}

void TfrmRegtList::MaintDealTypeExecute()
{
    TCustomKYXApplication* const app = App();
    TdlgDealType dialog(app != nullptr && app->GetStationType() == stFnI, app != nullptr && app->GetAllowInTransit(),
                        this);
    // The dialog opens on the current row's type, but the type accepted there goes to the whole
    // selection.
    dialog.SetDealType(GetDealType());
    if (ExecModal(dialog) == mrOk)
        SetDealType(dialog.DealType());
    // Runs after a cancel too, so the selection is gone whichever way the dialog was closed.
    Grid()->clearSelection();
}

QStringList TfrmRegtList::TakeSelection()
{
    QStringList controls;
    GetSelectedConrols(controls);
    return controls;
}

void TfrmRegtList::WithRegTable(const std::function<void(kyx::db::Dataset& table)>& work)
{
    kyx::db::Dataset& table = *m_process.tblRegT;
    // Set only when this call opens the table, so a table already in use stays open when the work
    // is done or fails.
    const bool opened = !table.Active();
    if (opened)
        table.Open();
    try {
        work(table);
    } catch (...) {
        if (opened)
            table.Close();
        // The list is refreshed after a failure as well, because part of the work may already be
        // stored: the deletes in MaintDeleteExecute run without a transaction around them all. The
        // exception then goes on to the caller.
        m_process.qryListRefresh(ListQuery(), QString(), false);
        throw;
    }
    if (opened)
        table.Close();
    m_process.qryListRefresh(ListQuery(), QString(), false);
}

void TfrmRegtList::SetDealType(TDealType chosen)
{
    const QStringList controls = TakeSelection();
    if (controls.isEmpty())
        return;
    WithRegTable([&](kyx::db::Dataset& table) {
        // Lives inside the callback, so an exception destroys it uncommitted before WithRegTable
        // closes the table.
        kyx::db::Transaction tx(table.GetSession(), QStringLiteral("Deal type"));
        for (const QString& control : controls) {
            if (!table.Locate(QStringLiteral("Control"), control))
                continue;
            // Judged from the deal's own status and tag as they are in the table now. No value
            // means this deal may not change; it is skipped and the others go on.
            const auto change = DealTypeChange(chosen, table.FieldByName(QStringLiteral("TransactionStatus"))->AsString(),
                                               table.FieldByName(QStringLiteral("PlateTagCode"))->AsString());
            if (!change)
                continue;
            table.Edit();
            for (auto it = change->cbegin(); it != change->cend(); ++it) {
                kyx::db::Field* field = table.FieldByName(it.key());
                // An empty value in the change means the field is cleared, not set to an empty
                // text.
                it.value().isEmpty() ? field->Clear() : field->SetAsString(it.value());
            }
            // The descriptions are stored beside their codes and must be rewritten with them, or
            // the list would show the old wording. Both codes come from the change, so it has to
            // contain these two keys; for an absent key value() gives an empty code.
            const QString status = change->value(QStringLiteral("TransactionStatus"));
            const QString tag = change->value(QStringLiteral("PlateTagCode"));
            table.FieldByName(QStringLiteral("TransStatDesc"))->SetAsString(TdmProcess::GetTransactionStatusString(status));
            table.FieldByName(QStringLiteral("PlateTagCodeDesc"))->SetAsString(m_process.GetTagCodeString(tag));
            table.Post();
        }
        tx.Commit();
    });
}

void TfrmRegtList::MaintDeleteExecute()
{
    if (MessageDlg(QStringLiteral("Delete selected registrations?"), mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}) != mrOk)
        return;
    const QStringList controls = TakeSelection();
    if (controls.isEmpty()) {
        MessageDlg(QStringLiteral("No registrations selected"), mtWarning, TMsgDlgButtons{mbOK});
        return;
    }
    WithRegTable([&](kyx::db::Dataset& table) {
        for (const QString& control : controls) {
            if (!table.Locate(QStringLiteral("Control"), control))
                continue;
            // IsIncomplete reads the row Locate has just moved to. With incomplete deal 101 and
            // complete deal 102 selected, 101 is deleted, a message names 102, and the loop
            // continues after it.
            if (m_process.IsIncomplete(table))
                table.Delete();
            else
                MessageDlg(QStringLiteral("The registration #%1 must be deleted through the review screen").arg(control),
                           mtInformation, TMsgDlgButtons{mbOK});
        }
    });
}
