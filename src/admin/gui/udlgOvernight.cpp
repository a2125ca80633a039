/*
 * Runs a long pass on the window's own thread and shows how it gets on. The first show event
 * queues RunOnce, which calls the supplied function with this form as its view; the pass then
 * reports back through ShowCompany, StepRunning and ShowMark. Until it returns, Close is disabled
 * and reject does nothing. Afterwards either one ends the dialog, with 1 for a good outcome and 2
 * otherwise. RunOvernightDialog connects all this to a TOvernight and returns the outcome.
 */
#include "admin/gui/udlgOvernight.h"

#include "platform/ui/DialogService.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
// The position in this list is the step number the pass reports and the row in the grid, and
// osHost must point at the host entry. Reordering the list means changing those numbers too.
const QStringList kSteps = {QStringLiteral("Initial Backup"),       QStringLiteral("Database Integrity Check"),
                            QStringLiteral("Host Communications"),  QStringLiteral("Bundle Reports"),
                            QStringLiteral("Data Maintenance"),     QStringLiteral("Database Table Purge"),
                            QStringLiteral("Final Backup"),         QStringLiteral("Accounting Interface")};
// Object names for the captions, in the same order as kSteps. BuildMarkGrid reads both lists with
// one index, so they must stay equally long.
const QStringList kStepNames = {QStringLiteral("InitialBackupLabel"),     QStringLiteral("DatabaseIntegrityLabel"),
                                QStringLiteral("HostCommunicationsLabel"), QStringLiteral("BundleReportsLabel"),
                                QStringLiteral("DataMaintenanceLabel"),    QStringLiteral("DatabaseTablePurgeLabel"),
                                QStringLiteral("FinalBackupLabel"),        QStringLiteral("PostingLabel")};
} // namespace

// The pass is only stored here; showing the form is what starts it.
TdlgOvernight::TdlgOvernight(QStringList companyNames, bool hostStep, RunPass run, QWidget* parent)
    : TCustomDialogForm(parent), m_run(std::move(run))
{
    setWindowTitle(QStringLiteral("Daily Maintenance"));
    // Without a frame there is no title bar and so no close button on it.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Modal however it is shown: the pass closes every other window first, and this one runs the pass.
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(QStringLiteral("Daily Processing in Progress..."), this);
    m_title->setObjectName(QStringLiteral("TitleLabel"));
    SetBold(m_title, true);
    m_company = new QLabel(this);
    m_company->setObjectName(QStringLiteral("CompanyLabel"));
    layout->addWidget(m_title);
    layout->addWidget(m_company);

    BuildMarkGrid(companyNames, hostStep);
    layout->addWidget(m_marks);

    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("CloseBtn"));
    m_close->setDefault(true);
    m_close->setEnabled(false);
    // The outcome is read at the click, by which time RunOnce has filled it in; the button is
    // disabled until then.
    connect(m_close, &QPushButton::clicked, this,
            [this] { done(m_outcome.Ok ? 1 : 2); });
    layout->addWidget(m_close, 0, Qt::AlignRight);
    resize(720, 360);
}

void TdlgOvernight::BuildMarkGrid(const QStringList& companyNames, bool hostStep)
{
    // One row per step, one column per company: every company gets its marks, however many there are.
    m_marks = new QTableWidget(int(kSteps.size()), int(companyNames.size()) + 1, this);
    m_marks->setObjectName(QStringLiteral("MarkGrid"));
    m_marks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_marks->setSelectionMode(QAbstractItemView::NoSelection);
    m_marks->verticalHeader()->setVisible(false);
    // Column 0 belongs to the step captions and gets an empty heading. Two companies make three
    // columns, with company 0 in column 1.
    m_marks->setHorizontalHeaderLabels(QStringList{QString()} + companyNames);
    for (int step = 0; step < kSteps.size(); ++step) {
        auto* label = new QLabel(kSteps.at(step), m_marks);
        label->setObjectName(kStepNames.at(step));
        // Appended in step order, so a step number finds its label directly; the table owns the
        // labels.
        m_steps << label;
        m_marks->setCellWidget(step, 0, label);
    }
    // This only greys the caption; whether the host step runs is up to the pass.
    m_steps.at(osHost)->setEnabled(hostStep);
    // A caption turns bold while its step runs and once the pass is over: the column holds the widest one in bold.
    int width = 0;
    for (QLabel* label : std::as_const(m_steps)) {
        SetBold(label, true);
        width = std::max(width, label->sizeHint().width());
        SetBold(label, false);
    }
    m_marks->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    // Adds the style's margin on both sides and two pixels more: a caption 150 wide with a margin
    // of 2 gives 156.
    m_marks->setColumnWidth(0, width + 2 * m_marks->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 2);
}

void TdlgOvernight::showEvent(QShowEvent* event)
{
    // A window can get more than one show event, for instance after being hidden. The flag is set
    // before the timer is started, so the pass is queued once.
    TCustomDialogForm::showEvent(event);
    if (!m_started) {
        m_started = true;
        // Let the window paint before the pass takes the thread.
        QTimer::singleShot(0, this, [this] { RunOnce(); });
    }
}

// Escape and a close request both arrive here through QDialog. While the pass runs they are
// ignored; afterwards they give the same codes as Close rather than QDialog's 0.
void TdlgOvernight::reject()
{
    if (m_finished)
        done(m_outcome.Ok ? 1 : 2);
}

void TdlgOvernight::RunOnce()
{
    // Blocks until the pass is over. The function must not throw: m_finished would stay false and
    // Close disabled, leaving no way out of the window. RunOvernightDialog therefore catches
    // std::exception inside the function it passes.
    m_outcome = m_run(*this);
    m_finished = true;
    for (QLabel* label : std::as_const(m_steps))
        SetBold(label, true);
    m_title->setText(QStringLiteral("Daily Processing Complete"));
    m_close->setEnabled(true);
    // Focus comes after enabling, because a disabled button cannot take it.
    m_close->setFocus();
}

void TdlgOvernight::SetBold(QLabel* label, bool bold)
{
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}

void TdlgOvernight::ShowCompany(const QString& name)
{
    m_company->setText(name);
    m_company->repaint(); // painted now, while the pass goes on; no input is taken
}

void TdlgOvernight::StepRunning(int step, bool running)
{
    // A step number outside the list gives a null pointer and is ignored.
    if (QLabel* label = m_steps.value(step)) {
        SetBold(label, running);
        label->repaint();
    }
}

// Companies count from 0 and are shifted past the caption column. The table takes over the new
// item and deletes an earlier mark in that cell, so a step may be marked again.
void TdlgOvernight::ShowMark(int companyIndex, int step, bool failed)
{
    auto* item = new QTableWidgetItem(failed ? QStringLiteral("\u2718") : QStringLiteral("\u2714"));
    item->setForeground(failed ? QColor(Qt::red) : QColor(Qt::darkGreen));
    item->setTextAlignment(Qt::AlignCenter);
    // Keeps the result as plain data, so it can be read without comparing the symbol or colour.
    item->setData(Qt::UserRole, failed);
    m_marks->setItem(step, companyIndex + 1, item);
    // A mark means the step is over for this company, so its caption goes back to normal weight.
    StepRunning(step, false);
}

TOvernightOutcome RunOvernightDialog(TOvernight& pass, const QStringList& companyNames, bool hostStep,
                                     const TOvernight::LogLine& log, QWidget* parent)
{
    // The function captures pass and log by reference, which holds because it runs inside
    // ExecModal below, while both still exist.
    TdlgOvernight dialog(
        companyNames, hostStep,
        [&pass, &log](IOvernightView& view) {
            pass.SetView(&view);
            try {
                return pass.Run();
            } catch (const std::exception& e) {
                // The pass must end with a way to close the window; what escaped it makes it a failure.
                if (log)
                    log(ltError, mtError, QStringLiteral("Daily processing failed: ") + QString::fromUtf8(e.what()));
                // Started is set by hand since the exception took the pass's own outcome with it.
                TOvernightOutcome failed;
                failed.Started = true;
                return failed;
            }
        },
        parent);
    dialog.setObjectName(QStringLiteral("dlgOvernight"));
    // The dialog's result is not needed: the outcome says more, and it is copied out before the
    // dialog goes.
    ExecModal(dialog);
    return dialog.Outcome();
}
