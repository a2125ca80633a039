/*
 * Shows the posting status rows in a grid and lets the clerk post a day, post a listed one again,
 * delete rows or preview them. Reload copies the rows from m_list into m_rows and fills the grid
 * in the same order, so a grid row number is also an index into m_rows. The click handlers turn
 * the selection or the current row into such indexes, ask the clerk where a change is at stake,
 * and then act through m_list or the links. Post and a confirmed delete end in Reload, which makes
 * indexes taken before it stale. PostAccountingDay stands apart from the form and runs one day's
 * posting in the run dialog.
 */
#include "integration/gui/ufrmAIAccountingList.h"

#include "framework/gui/cXOQToolBtn.h"
#include "framework/gui/cXoqDateEdit.h"
#include "integration/AIAcctgTrans.h"
#include "integration/AIProgram.h"
#include "integration/gui/udlgAIAcctgTrans.h"
#include "platform/text/Clock.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{
// In Qt formats capital MM is the month; small mm would give minutes. The fifth of March 2024
// becomes "03/05/2024".
const QString kDateFormat = QStringLiteral("MM/dd/yyyy");
// The error message column shows the start of a long DMS answer only.
constexpr int kErrorMessageShown = 500;
} // namespace

// Builds the dialog with today's date filled in, so Enter on the default OK button takes today.
// The button box only emits accepted and rejected; the two connections are what close the dialog.
TfrmAINewPostRequest::TfrmAINewPostRequest(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAINewPostRequest"));
    setWindowTitle(QStringLiteral("New Posting Request"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Accounting Date:"), this);
    dpdbTransDate = new TXoqDateEdit(this);
    dpdbTransDate->setObjectName(QStringLiteral("dpdbTransDate"));
    dpdbTransDate->setDisplayFormat(kDateFormat);
    dpdbTransDate->setDate(kyx::Today());
    dpdbTransDate->setToolTip(QStringLiteral("Enter the date of the registration records to be posted to accounting."));
    label->setBuddy(dpdbTransDate);
    row->addWidget(label);
    row->addWidget(dpdbTransDate);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TfrmAINewPostRequest::accept()
{
    // The text is taken before the base class closes the dialog with Accepted, the result
    // TransactionDate() checks for. An invalid date leaves it empty, which NewClick treats just
    // like Cancel.
    m_date = dpdbTransDate->date().isValid() ? dpdbTransDate->date().toString(kDateFormat) : QString();
    QDialog::accept();
}

// m_data is declared ahead of m_list and so is filled first; m_list must be built from *m_data,
// because dmd has already been moved from. The grid has to exist before Reload fills it.
TfrmAIAccountingList::TfrmAIAccountingList(std::unique_ptr<TdmdAI> dmd, TAccountingListLinks links, QWidget* parent)
    : TCustomChildForm(parent), m_data(std::move(dmd)), m_list(*m_data), m_links(std::move(links))
{
    setObjectName(QStringLiteral("frmAIAccountingList"));
    setWindowTitle(QStringLiteral("Accounting List"));
    // The dialog lives on the stack, so its date is read before the lambda returns. After Cancel
    // the result is an empty string.
    AskDate = [](QWidget* over) {
        TfrmAINewPostRequest dialog(over);
        ExecModal(dialog);
        return dialog.TransactionDate();
    };
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BuildToolBar(client));
    BuildGrid();
    layout->addWidget(dbgAccountingList, 1);
    SetClientWidget(client);
    Reload();
    AfterConstruction();
}

// BuildActions has to run before the loops, which read the action pointers it sets.
QWidget* TfrmAIAccountingList::BuildToolBar(QWidget* client)
{
    auto* bar = new TXOQToolBar(client);
    bar->setObjectName(QStringLiteral("tbAccountingList"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BuildActions();
    for (QAction* a : {actNew, actDelete, actTransmit, actExit, actHelp, actDisplay})
        bar->addAction(a);
    // The bar has a button for an action only once that action is added, hence the second loop.
    // The name swaps the three-letter prefix: "actNew" gives "New" and then "btnNew".
    for (QAction* a : {actNew, actDelete, actTransmit, actExit, actHelp, actDisplay})
        if (QWidget* button = bar->widgetForAction(a))
            button->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
    return bar;
}

void TfrmAIAccountingList::BuildActions()
{
    actNew = AddAction(QStringLiteral("actNew"), QStringLiteral("&New"),
                       QStringLiteral("Create a new posting transaction request."), &TfrmAIAccountingList::NewClick);
    actDelete = AddAction(QStringLiteral("actDelete"), QStringLiteral("&Delete"),
                          QStringLiteral("Delete the selected transaction from this work station."),
                          &TfrmAIAccountingList::DeleteClick);
    actTransmit = AddAction(QStringLiteral("actTransmit"), QStringLiteral("&Transmit"),
                            QStringLiteral("Post the selected transaction to the DMS."),
                            &TfrmAIAccountingList::TransmitClick);
    // QWidget::close() returns bool and does not fit the void slot parameter of AddAction, so a
    // null slot is passed and the action is connected separately.
    actExit = AddAction(QStringLiteral("actExit"), QStringLiteral("&Exit"), QStringLiteral("Exit the Accounting List."),
                        nullptr);
    connect(actExit, &QAction::triggered, this, [this] { close(); });
    actHelp = AddAction(QStringLiteral("actHelp"), QStringLiteral("&Help"), QString(), nullptr);
    // The link is tested at the click, so without a help link the action does nothing.
    connect(actHelp, &QAction::triggered, this, [this] {
        if (m_links.help)
            m_links.help();
    });
    // The mnemonic sits on the y because &Delete already uses D.
    actDisplay = AddAction(QStringLiteral("actDisplay"), QStringLiteral("Displa&y"), QStringLiteral("Display Transaction(s)"),
                           &TfrmAIAccountingList::DisplayClick);
}

TfrmAIAccountingList::~TfrmAIAccountingList() = default;

QAction* TfrmAIAccountingList::AddAction(const QString& name, const QString& caption, const QString& hint,
                                         void (TfrmAIAccountingList::*slot)())
{
    auto* action = new QAction(caption, MaintenanceActions());
    action->setObjectName(name);
    // Without a hint the tool tip falls back to the caption minus its ampersand, so "&Help" shows
    // "Help". The status tip stays empty in that case.
    action->setToolTip(hint.isEmpty() ? QString(caption).remove(QLatin1Char('&')) : hint);
    action->setStatusTip(hint);
    // The lambda drops the checked flag that triggered carries, since the slots take no arguments.
    if (slot != nullptr)
        connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    return action;
}

void TfrmAIAccountingList::BuildGrid()
{
    dbgAccountingList = new QTableWidget(this);
    dbgAccountingList->setObjectName(QStringLiteral("dbgAccountingList"));
    dbgAccountingList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgAccountingList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be selected for Delete and Display; TransmitClick refuses more than one.
    dbgAccountingList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbgAccountingList->verticalHeader()->setVisible(false);
    // The count must be set before the labels, which Qt applies to existing columns only. The
    // number and order of the columns must match the cells that Reload builds.
    dbgAccountingList->setColumnCount(7);
    dbgAccountingList->setHorizontalHeaderLabels({m_list.FirstColumnTitle(), QStringLiteral("Reference"),
                                                  QStringLiteral("Accounting Date"), QStringLiteral("Debit Amount"),
                                                  QStringLiteral("Transaction Date"), QStringLiteral("Status"),
                                                  QStringLiteral("Error Message")});
    dbgAccountingList->horizontalHeader()->setStretchLastSection(true);
}

// Reads the rows again and rebuilds the grid, dropping the selection and returning the current row
// to the first.
void TfrmAIAccountingList::Reload()
{
    try {
        m_rows = m_list.Rows();
    } catch (const std::exception& e) {
        // After a failed read the list shows empty, so the clerk cannot act on rows from an
        // earlier read.
        m_rows.clear();
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    }
    dbgAccountingList->clearSelection();
    dbgAccountingList->setRowCount(static_cast<int>(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const TAIPostStatusRow& row = m_rows.at(r);
        const QStringList cells{row.SourceCo,        row.Reference, row.VoucherDate,
                                row.DebitAmount,     row.TransactionDate, row.Status,
                                row.ErrorMessage.left(kErrorMessageShown)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            // Column 3, counted from zero, is the debit amount.
            if (c == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dbgAccountingList->setItem(r, c, item);
        }
    }
    dbgAccountingList->resizeColumnsToContents();
    // NoUpdate makes the first row current without selecting it. SelectedIndexes is then empty
    // while CurrentIndex gives 0, so Transmit and Delete have a row to work on straight after a
    // reload.
    if (!m_rows.isEmpty())
        dbgAccountingList->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
}

// Falls back to the first row when the grid has no usable current row. The result is -1 only when
// there are no rows, so callers check for that before indexing m_rows.
int TfrmAIAccountingList::CurrentIndex() const
{
    const int r = dbgAccountingList->currentRow();
    return r >= 0 && r < m_rows.size() ? r : (m_rows.isEmpty() ? -1 : 0);
}

// In the order the clerk selected them.
QList<int> TfrmAIAccountingList::SelectedIndexes() const
{
    QList<int> rows;
    for (const QModelIndex& index : dbgAccountingList->selectionModel()->selectedRows())
        if (index.row() < m_rows.size())
            rows << index.row();
    return rows;
}

// Hands the day to the post link with the status and reference the clerk was asked about; the
// other fields of seen keep their defaults. The list is read again even when no link is set.
void TfrmAIAccountingList::Post(const QString& date, const QString& status, const QString& reference)
{
    if (m_links.post) {
        TAIPostStatusRow seen;
        seen.VoucherDate = date;
        seen.Reference = reference;
        seen.Status = status;
        m_links.post(date, TAIAccountingList::RepostConfirmed(status, reference), seen, this);
    }
    Reload();
}

void TfrmAIAccountingList::NewClick()
{
    dbgAccountingList->clearSelection();
    TransactionDate = AskDate ? AskDate(this) : QString();
    if (TransactionDate.isEmpty())
        return;
    // The chosen day may already be listed, so its status and reference are looked up by date.
    // They shape the question and its default button, and go on to Post as what the clerk saw.
    const QString status = m_list.StatusOf(TransactionDate);
    const QString reference = m_list.ReferenceOf(TransactionDate);
    if (MessageDlg(TAIAccountingList::NewQuestion(TransactionDate, m_list.PostingOption(), status, reference),
                   mtConfirmation, mbYesNo, 0, TAIAccountingList::QuestionDefault(status, reference)) == mrYes)
        Post(TransactionDate, status, reference);
}

void TfrmAIAccountingList::TransmitClick()
{
    if (m_rows.isEmpty())
        return;
    // The selection only serves to refuse two or more rows; the row sent is the current one, so
    // none needs to be selected.
    if (SelectedIndexes().size() >= 2) {
        MessageDlg(TAIAccountingList::MultipleTransmitError(), mtError, mbOK);
        return;
    }
    // A copy, because Post ends in Reload, which replaces m_rows.
    const TAIPostStatusRow row = m_rows.at(CurrentIndex());
    const int answer = MessageDlg(TAIAccountingList::TransmitQuestion(row, m_list.PostingOption()), mtConfirmation,
                                  mbYesNo, 0, TAIAccountingList::QuestionDefault(row.Status, row.Reference));
    dbgAccountingList->clearSelection();
    if (answer == mrYes)
        Post(row.VoucherDate, row.Status, row.Reference);
}

void TfrmAIAccountingList::DeleteClick()
{
    if (m_rows.isEmpty())
        return;
    QList<int> selected = SelectedIndexes();
    // With none or one selected, the current row is taken instead, so rows is never empty and
    // rows.first() below is valid.
    if (selected.size() < 2)
        selected = {CurrentIndex()};
    QList<TAIPostStatusRow> rows;
    QStringList keys;
    for (int r : selected) {
        rows << m_rows.at(r);
        // Rows are deleted by VoucherSeqDate, not by the VoucherDate that posting and display use.
        keys << m_rows.at(r).VoucherSeqDate;
    }
    const QString warning = TAIAccountingList::PostedDeleteWarning(rows);
    const QString question =
        warning + TAIAccountingList::DeleteQuestion(rows.first().Reference, static_cast<int>(rows.size()));
    // A non-empty warning about posted rows comes before the question and turns the confirmation
    // into a warning. Any answer but Yes leaves the rows alone.
    if (MessageDlg(question, warning.isEmpty() ? mtConfirmation : mtWarning, mbYesNo, 0,
                   TAIAccountingList::DeleteDefault(rows)) != mrYes)
        return;
    m_list.DeleteRows(keys);
    Reload();
}

void TfrmAIAccountingList::DisplayClick()
{
    QStringList selected;
    for (int r : SelectedIndexes())
        selected << m_rows.at(r).VoucherDate;
    // There is no early return for an empty list: the index is then -1 and an empty current date
    // is passed on.
    const int current = CurrentIndex();
    const QStringList dates =
        TAIAccountingList::VoucherDates(current >= 0 ? m_rows.at(current).VoucherDate : QString(), selected);
    // No dates, no display link, or a link that returns false all lead to the same message.
    const bool shown = !dates.isEmpty() && m_links.display && m_links.display(dates, m_data->Interface());
    if (!shown)
        MessageDlg(TAIAccountingList::NothingToDisplay(), mtInformation, mbOK);
}

// Runs the posting of one day as a job whose callback shows the run dialog modally.
void PostAccountingDay(TCustomKYXApplication* app, const TdmDataDictionary* dictionary, TWebServiceGateway* webServices,
                       const QString& date, bool repost, const TAIPostStatusRow& seen, QWidget* parent)
{
    RunProgramAIJob(app, dictionary, webServices, aiPost, false, false, date,
                    [parent, repost, seen](TAIAcctgTrans& run) {
                        // The agreement and the status and reference it rests on are set before
                        // the dialog is built on this run.
                        run.bRepostConfirmed = repost;
                        run.RepostSeen = std::make_pair(seen.Status, seen.Reference);
                        TdlgAIAcctgTrans dialog(run, parent);
                        ExecModal(dialog);
                    });
}
