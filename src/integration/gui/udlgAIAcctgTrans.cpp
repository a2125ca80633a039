/*
 * Runs one accounting job behind a modal window, on the GUI thread. The constructor attaches the
 * window to the job as its view, the first show event queues Run, and Run stays inside
 * DoAICommTransactions until the job returns and OK can be enabled. In between, title and status
 * reach the clerk only through the view methods. RunAccountingInterface wraps this for callers and
 * returns after the window has closed.
 */
#include "integration/gui/udlgAIAcctgTrans.h"

#include "integration/AIProgram.h"
#include "platform/ui/DialogService.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TdlgAIAcctgTrans::TdlgAIAcctgTrans(TAIAcctgTrans& run, QWidget* parent) : QDialog(parent), m_run(run)
{
    m_run.SetView(this);
    setObjectName(QStringLiteral("dlgAIAcctgTrans"));
    const int dms = run.Data().Interface();
    // Only the two known systems get a prefix: aiADP gives "ADP Accounting Interface", and another
    // value gives plain "Accounting Interface".
    setWindowTitle((dms == aiADP ? QStringLiteral("ADP ") : dms == aiRR ? QStringLiteral("R&R ") : QString()) +
                   QStringLiteral("Accounting Interface"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    lbldlgAIAcctgTransAction = new QLabel(this);
    lbldlgAIAcctgTransAction->setObjectName(QStringLiteral("lbldlgAIAcctgTransAction"));
    CommPanel = new QLabel(this);
    CommPanel->setObjectName(QStringLiteral("CommPanel"));
    CommPanel->setWordWrap(true);
    CommPanel->setMinimumWidth(360);
    CommPanel->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: olive; background: #ffffe0; "
                                            "padding: 6px; }"));
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setEnabled(false);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(lbldlgAIAcctgTransAction);
    layout->addWidget(CommPanel);
    layout->addWidget(btnOK, 0, Qt::AlignHCenter);
}

void TdlgAIAcctgTrans::SetTitle(const QString& title)
{
    lbldlgAIAcctgTransAction->setText(title);
}

void TdlgAIAcctgTrans::SetStatus(const QString& status)
{
    CommPanel->setText(status);
    CommPanel->repaint(); // painted now, while the exchange goes on; no input is taken
}

void TdlgAIAcctgTrans::SetOkEnabled(bool enabled)
{
    btnOK->setEnabled(enabled);
    // A disabled button cannot take the focus, so it is moved here only after enabling.
    if (enabled)
        btnOK->setFocus();
}

void TdlgAIAcctgTrans::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    // Set before the timer is queued, so that hiding and showing the window again cannot start the
    // job a second time.
    m_started = true;
    // Once the dialog is painted.
    QTimer::singleShot(0, this, [this] { Run(); });
}

void TdlgAIAcctgTrans::Run()
{
    m_run.DoAICommTransactions();
    SetOkEnabled(true);
}

void TdlgAIAcctgTrans::keyPressEvent(QKeyEvent* event)
{
    // The job runs once; Escape must not leave it half-done, and the clerk closes with OK.
    if (event->key() == Qt::Key_Escape && !btnOK->isEnabled())
        return;
    QDialog::keyPressEvent(event);
}

void RunAccountingInterface(TCustomKYXApplication* app, const TdmDataDictionary* dictionary,
                            TWebServiceGateway* webServices, TAcctInterfaceProcessType job, bool forceResync,
                            const QString& completeDate, QWidget* parent)
{
    RunProgramAIJob(app, dictionary, webServices, job, forceResync, false, completeDate, [parent](TAIAcctgTrans& run) {
        // The dialog lives inside the callback, so its destructor detaches the view while the run
        // still exists.
        TdlgAIAcctgTrans dialog(run, parent);
        ExecModal(dialog);
    });
}
