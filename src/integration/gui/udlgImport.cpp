/*
 * Shows the buffered registrations for import or deletion, and supplies the file picker and
 * progress window around that. TdlgImport keeps no deals of its own: it copies the texts of
 * TImportSelection into a list, passes the picked line identities back to it, and then refreshes
 * the list from it. TImportGui opens these windows for the import. Its progress calls belong in
 * the order show, position, hide, and a position without a window does nothing.
 */
#include "integration/gui/udlgImport.h"

#include "framework/gui/XOQListView.h"
#include "framework/gui/cXOQToolBtn.h"
#include "integration/ImportSelection.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QProgressDialog>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// The line identity is stored under this role in column 0, beside the visible text, so sorting
// moves it together with its item.
constexpr int kLineRole = Qt::UserRole + 1;
}

TdlgImport::TdlgImport(TImportSelection& selection, QWidget* parent) : TCustomDialogForm(parent), m_selection(selection)
{
    setObjectName(QStringLiteral("dlgImport"));
    setWindowTitle(QStringLiteral("Import Registration"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new TXOQToolBar(this);
    // Each button is tied to a member function through a pointer, so the bar's buttons are built
    // and connected the same way.
    auto button = [&](const QString& name, const QString& caption, const QString& hint, void (TdlgImport::*slot)()) {
        auto* b = new QToolButton(bar);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, slot] { (this->*slot)(); });
        return b;
    };
    btnImport = button(QStringLiteral("btnImport"), QStringLiteral("&Import"), QStringLiteral("Import Registration(s)"),
                       &TdlgImport::ImportClick);
    btnDelete = button(QStringLiteral("btnDelete"), QStringLiteral("&Delete"), QStringLiteral("Delete Registration(s)"),
                       &TdlgImport::DeleteClick);
    btnExit = button(QStringLiteral("btnExit"), QStringLiteral("&E&xit"), QStringLiteral("Close Window"),
                     &TdlgImport::ExitClick);
    lvImport = new TXOQListView(this);
    lvImport->setObjectName(QStringLiteral("lvImport"));
    lvImport->setColumnCount(4);
    lvImport->setHeaderLabels(
        {QStringLiteral("Control"), QStringLiteral("Name"), QStringLiteral("VIN"), QStringLiteral("Status")});
    lvImport->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvImport->setRootIsDecorated(false);
    // Buffer order first; the clerk may sort by a column header afterwards.
    lvImport->header()->setSortIndicator(-1, Qt::AscendingOrder);
    layout->addWidget(bar);
    layout->addWidget(lvImport);
    resize(560, 360);
    AddEntries();
}

void TdlgImport::AddEntries()
{
    for (const TImportItem& entry : m_selection.Items()) {
        auto* item = new QTreeWidgetItem(lvImport, {entry.Control, entry.Name, entry.VIN, entry.Status});
        item->setData(0, kLineRole, entry.LineId);
    }
    // Sorting is turned on only after all items are in, so they are inserted in the order of
    // Items(). The constructor has set the sort indicator to no column, which keeps that order
    // until a header is clicked.
    lvImport->setSortingEnabled(true);
}

QList<int> TdlgImport::PickedLines() const
{
    QList<int> ids;
    for (QTreeWidgetItem* item : lvImport->selectedItems())
        ids << item->data(0, kLineRole).toInt();
    return ids;
}

void TdlgImport::ShowStatuses()
{
    for (int i = 0; i < lvImport->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvImport->topLevelItem(i);
        const int at = m_selection.IndexOfLine(item->data(0, kLineRole).toInt());
        if (at >= 0) {
            item->setText(3, m_selection.Items()[at].Status);
            item->setToolTip(3, m_selection.Items()[at].Notes.join(u'\n'));
        }
    }
}

void TdlgImport::ImportClick()
{
    // The identities are taken first, before any text in the list changes.
    const QList<int> picked = PickedLines();
    for (QTreeWidgetItem* item : lvImport->selectedItems())
        item->setText(3, TImportSelection::kPending);
    // With nothing picked the import is skipped, but the window still closes below.
    if (!picked.isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_selection.Import(picked);
        QApplication::restoreOverrideCursor();
    }
    // Replaces the pending mark with the real outcome before the notes appear, so the clerk can
    // compare the message with the list behind it.
    ShowStatuses();
    // The clerk learns here, deal by deal, what the import could not take as it came.
    if (const QString notes = m_selection.NotesMessage(); !notes.isEmpty())
        MessageDlg(notes, mtWarning, mbOK);
    accept();
}

void TdlgImport::DeleteClick()
{
    const QList<int> picked = PickedLines();
    // The selection deletes first and the list then follows it: only items whose line is really
    // gone are removed, so a line it kept stays visible.
    m_selection.Delete(picked);
    // Runs from the end because taking an item moves the later ones up. With four items, removing
    // index 1 turns index 2 into 1, and that one has already been checked.
    for (int i = lvImport->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = lvImport->topLevelItem(i);
        if (m_selection.IndexOfLine(item->data(0, kLineRole).toInt()) < 0)
            delete lvImport->takeTopLevelItem(i);
    }
}

void TdlgImport::ExitClick()
{
    reject();
}

// ---- the program's import user interface ----

TImportGui::TImportGui() = default;
// Defined here, where QProgressDialog is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
TImportGui::~TImportGui() = default;

QStringList TImportGui::PickFiles(const QString& startDir, const QString& defaultSuffix)
{
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Select a file to import"), startDir);
    dialog.setObjectName(QStringLiteral("dlgImportSel"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDefaultSuffix(defaultSuffix);
    // A suffix such as "csv" offers "*.csv" first and "*" second. Without a suffix the dialog
    // keeps its own filter.
    if (!defaultSuffix.isEmpty())
        dialog.setNameFilters({QStringLiteral("*.") + defaultSuffix, QStringLiteral("*")});
    // Cancelling gives an empty list, so callers must take that as "nothing chosen".
    if (ExecModal(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

void TImportGui::RunSelection(TImportSelection& selection)
{
    TdlgImport dialog(selection, QApplication::activeWindow());
    ExecModal(dialog);
}

void TImportGui::ProgressShow(int maximum)
{
    // A second call without ProgressHide replaces the earlier window, since the pointer owns it.
    m_progress = std::make_unique<QProgressDialog>(QStringLiteral("Importing..."), QString(), 0, maximum,
                                                   QApplication::activeWindow());
    m_progress->setWindowTitle(QStringLiteral("Importing..."));
    m_progress->setCancelButton(nullptr);
    // By default Qt waits to see whether the work takes long before showing the window; zero turns
    // that wait off.
    m_progress->setMinimumDuration(0);
    // Not modal: a modal progress window lets pending events run at every step, and the import holds the
    // database's write lock between steps. It is painted directly instead.
    m_progress->setWindowModality(Qt::NonModal);
    m_progress->show();
    m_progress->repaint();
}

void TImportGui::ProgressPosition(int position)
{
    if (m_progress) {
        // At the maximum, QProgressDialog resets and hides itself by default, so the window may be
        // gone before ProgressHide is called.
        m_progress->setValue(position);
        m_progress->repaint();
    }
}

void TImportGui::ProgressHide()
{
    m_progress.reset();
}
