/*
 * Holds the windows of the staged import: a list to choose deals from, a request form for typed
 * deal numbers and a small copy progress window. TStagedImportGui opens them for the import. The
 * list only collects control numbers, which PickStaged returns for a later copy, whereas the
 * request form runs its import itself through the function it was given and shows progress
 * meanwhile. The progress displays are repainted directly because the work keeps the GUI thread
 * busy between steps.
 */
#include "integration/gui/udlgImportXML.h"

#include "framework/gui/XOQListView.h"
#include "framework/gui/cXOQToolBtn.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// ---- "Import Registration" ----

TdlgImportXML::TdlgImportXML(const QList<TStagedDeal>& deals, QWidget* parent) : TCustomDialogForm(parent)
{
    setObjectName(QStringLiteral("dlgImportXML"));
    setWindowTitle(QStringLiteral("Import Registration"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new TXOQToolBar(this);
    // Only builds the button; the three connections follow below, once all buttons exist.
    const auto button = [&](const QString& name, const QString& caption, const QString& hint) {
        auto* b = new QToolButton(bar);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        return b;
    };
    btnImport = button(QStringLiteral("btnImport"), QStringLiteral("&Import"), QStringLiteral("Import Selected"));
    btnDelete = button(QStringLiteral("btnDelete"), QStringLiteral("&Delete"), QStringLiteral("Delete Selected"));
    btnExit = button(QStringLiteral("btnExit"), QStringLiteral("&E&xit"), QStringLiteral("Close Window"));
    connect(btnImport, &QToolButton::clicked, this, [this] { ImportClick(); });
    connect(btnDelete, &QToolButton::clicked, this, [this] { DeleteClick(); });
    // Exit accepts rather than rejects, but the result carries no choice: PickStaged returns
    // SelectedControls however the window was closed.
    connect(btnExit, &QToolButton::clicked, this, [this] { accept(); });
    lvImport = new TXOQListView(this);
    lvImport->setObjectName(QStringLiteral("lvImport"));
    lvImport->setColumnCount(4);
    lvImport->setHeaderLabels(
        {QStringLiteral("Control"), QStringLiteral("Name"), QStringLiteral("VIN"), QStringLiteral("Status")});
    lvImport->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvImport->setRootIsDecorated(false);
    for (const TStagedDeal& d : deals)
        new QTreeWidgetItem(lvImport, {d.control, d.name, d.vin, d.status});
    layout->addWidget(bar);
    layout->addWidget(lvImport);
    resize(560, 360);
}

void TdlgImportXML::ImportClick()
{
    // The choice is recorded here; the copy into the registrations follows when the dialog closes.
    for (QTreeWidgetItem* item : lvImport->selectedItems()) {
        item->setText(3, QStringLiteral("Pending"));
        // Import may be clicked several times, and each control is kept once, in the order first
        // taken. Picking A and B, then B and C, gives A, B, C.
        if (!SelectedControls.contains(item->text(0)))
            SelectedControls << item->text(0);
        item->setText(3, QStringLiteral("Successful"));
    }
}

// The items have no children, so deleting one cannot free another that is still in the list being
// walked. Deleting a row does not touch SelectedControls: a control already recorded by Import
// remains chosen.
void TdlgImportXML::DeleteClick()
{
    // Only the list forgets them: the staged rows stay for a later run.
    for (QTreeWidgetItem* item : lvImport->selectedItems())
        delete item;
}

// ---- "Direct Import Request" ----

TfrmDUQDirectImport::TfrmDUQDirectImport(TDirectImportRequest& request, Run run, QWidget* parent)
    : TCustomDialogForm(parent), m_request(request), m_run(std::move(run))
{
    setObjectName(QStringLiteral("frmDUQDirectImport"));
    setWindowTitle(QStringLiteral("Direct Import Request"));
    auto* layout = new QVBoxLayout(this);
    lblDealNum = new QLabel(m_request.LabelText(), this);
    lblDealNum->setObjectName(QStringLiteral("lblDealNum"));
    memStockNum = new QPlainTextEdit(this);
    memStockNum->setObjectName(QStringLiteral("memStockNum"));
    // As the label's buddy, the edit field receives the focus when a shortcut in the label text is
    // pressed.
    lblDealNum->setBuddy(memStockNum);
    lblErrInfo = new QLabel(this);
    lblErrInfo->setObjectName(QStringLiteral("lblErrInfo"));
    lblErrInfo->setStyleSheet(QStringLiteral("color: red"));
    lblErrInfo->setWordWrap(true); // the refusal names the line and the character
    lblErrInfo->hide();
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->hide();
    pbImportBar = new QProgressBar(this);
    pbImportBar->setObjectName(QStringLiteral("pbImportBar"));
    pbImportBar->hide();
    btnImport = new QPushButton(QStringLiteral("&Import"), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnImport->setDefault(false);
    // With auto-default off on both buttons, the Enter key does not trigger Import or Cancel while
    // the clerk is entering lines.
    btnImport->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnImport);
    buttons->addWidget(btnCancel);
    // The error and progress widgets are laid out from the start but hidden, so they take no room
    // until they are shown.
    for (QWidget* w : std::initializer_list<QWidget*>{lblDealNum, memStockNum, lblErrInfo, lblProgress, pbImportBar})
        layout->addWidget(w);
    layout->addLayout(buttons);
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    resize(380, 300);
}

void TfrmDUQDirectImport::btnImportClick()
{
    // An empty answer means the text was accepted. Otherwise the window stays open with the typed
    // text, so the clerk can correct it and click again.
    const QString error = m_request.Check(memStockNum->toPlainText());
    if (!error.isEmpty()) {
        lblErrInfo->setText(error);
        lblErrInfo->show();
        return;
    }
    // Clears the refusal of an earlier attempt before the import starts.
    lblErrInfo->hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Both start as failure, so three outcomes can be told apart: true is success, false without a
    // reason gives the short message, and an exception adds its text. An exception with an empty
    // text still ends in the short message, because ok was never set.
    bool ok = false;
    QString reason;
    try {
        // The import runs to its end inside this call, and the function passed in brings its
        // progress back to this window.
        ok = m_run([this](int n, int total) { UpdateImportProgress(n, total); });
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    }
    // Restored before a message box can open, so the clerk does not answer it under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!reason.isEmpty())
        MessageDlg(QStringLiteral("Direct import Failed!\r\n") + reason, mtError, mbOK);
    else if (!ok)
        MessageDlg(QStringLiteral("Direct import Failed!"), mtError, mbOK);
    // The window closes as accepted after a failed run too. Acceptance therefore means that the
    // import was attempted, not that it succeeded.
    accept();
}

void TfrmDUQDirectImport::UpdateImportProgress(int n, int total)
{
    lblProgress->setText(QStringLiteral("Importing %1 of %2 Deal(s)").arg(n).arg(total));
    lblProgress->show();
    // The maximum comes before the value because QProgressBar ignores a value outside its range.
    // For n 3 of total 8 the bar runs to 8 and stands at 3, under "Importing 3 of 8 Deal(s)".
    pbImportBar->setMaximum(total);
    pbImportBar->setValue(n);
    pbImportBar->show();
    lblProgress->repaint();
    pbImportBar->repaint();
}

// ---- "Copying Imported Record ......" ----

TfrmImpProgress::TfrmImpProgress(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmImpProgress"));
    setWindowTitle(QStringLiteral("Copying Imported Record ......"));
    auto* layout = new QFormLayout(this);
    lblprogressCap = new QLabel(this);
    lblprogressCap->setObjectName(QStringLiteral("lblprogressCap"));
    edtDealNum = new QLineEdit(this);
    edtDealNum->setObjectName(QStringLiteral("edtDealNum"));
    // The field only displays the current deal; the clerk cannot change it.
    edtDealNum->setReadOnly(true);
    pbImportProgress = new QProgressBar(this);
    pbImportProgress->setObjectName(QStringLiteral("pbImportProgress"));
    layout->addRow(lblprogressCap);
    layout->addRow(QStringLiteral("Deal # :"), edtDealNum);
    layout->addRow(pbImportProgress);
}

// ---- the program's implementation ----

TStagedImportGui::TStagedImportGui() = default;
TStagedImportGui::~TStagedImportGui() = default;

QStringList TStagedImportGui::PickStaged(const QList<TStagedDeal>& deals)
{
    TdlgImportXML dialog(deals, QApplication::activeWindow());
    ExecModal(dialog);
    // The list is read while the dialog still exists. It is empty when Import was never clicked on
    // a selected row.
    return dialog.SelectedControls;
}

bool TStagedImportGui::RunDirectRequest(TDirectImportRequest& request,
                                        const std::function<bool(std::function<void(int, int)>)>& run)
{
    TfrmDUQDirectImport window(request, run, QApplication::activeWindow());
    // True tells the caller that the request passed its check and was run; Cancel gives false.
    // Whether the import itself succeeded has already been told to the clerk in the window.
    return ExecModal(window) == QDialog::Accepted;
}

void TStagedImportGui::CopyShow(int maximum)
{
    // Replaces and destroys a progress window left from an earlier copy.
    m_progress = std::make_unique<TfrmImpProgress>(QApplication::activeWindow());
    // The bar's range is fixed here. CopyStep uses its own total only for the caption, so the two
    // should agree for bar and text to match.
    m_progress->pbImportProgress->setMaximum(maximum);
    m_progress->show();
    m_progress->repaint();
}

void TStagedImportGui::CopyStep(int n, int total, const QString& control)
{
    // A step reported before CopyShow or after CopyHide is ignored.
    if (!m_progress)
        return;
    m_progress->lblprogressCap->setText(QStringLiteral("Importing %1 of %2 Deal(s)").arg(n).arg(total));
    m_progress->edtDealNum->setText(control.toUpper());
    m_progress->pbImportProgress->setValue(n);
    m_progress->repaint();
}

void TStagedImportGui::CopyHide()
{
    // Destroys the window; the pointer is then null, which is what CopyStep tests.
    m_progress.reset();
}
