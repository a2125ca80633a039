// The support company's faces of the verification window: the applicant summary and the amendment.
#include "framework/cKyxTypes.h"
#include "framework/gui/CurrEdit.h"
#include "platform/ui/DialogService.h"
#include "processing/host/ProcessContext.h"
#include "processing/host/uDMHost.h"
#include "processing/records/udmProcess.h"
#include "processing/records/udmProcessCertificates.h"
#include "processing/recovery/udmProcessRecovery.h"
#include "processing/recovery/udmProcessSupport.h"
#include "screens/entry/ufrmDLDVInq.h"
#include "screens/rules/DldvInquiryRules.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// The button has no parent here; it becomes a child of the page when buttonRow's row or the field
// grid holding it is added to the page's layout.
QPushButton* buttonDLDVInqSupport(const QString& caption, const QString& name, const QString& hint = {})
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setToolTip(hint);
    // In a QDialog a push button is auto-default unless told otherwise, so without this Enter in
    // one of the line edits could press a button and start a host run.
    b->setAutoDefault(false);
    return b;
}

// The buttons of a page, at its right.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    // The row is created without a parent. The caller must add it to a page's layout, which then
    // takes over the row and reparents its buttons.
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

// Fields for values that come from a recovered deal: RecoverForAmend fills them, and RunAmend
// sends the control number and the VIN from them, so the clerk can copy but not type them.
QLineEdit* readOnly(const QString& name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

// Hourglass and disabled buttons for the length of a host run.
class TBusy
{
public:
    // Qt keeps override cursors on a stack, so this call needs exactly one matching restore, which
    // the destructor makes. Pass only buttons that are normally enabled: the destructor enables
    // each of them without looking at its earlier state.
    explicit TBusy(QList<QPushButton*> buttons) : m_buttons(std::move(buttons))
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        for (QPushButton* b : m_buttons)
            b->setEnabled(false);
    }
    // Runs on every way out of the caller's scope, early returns included. The callers declare the
    // object outside their try block, so the buttons are still disabled while a catch block shows
    // its message.
    ~TBusy()
    {
        for (QPushButton* b : m_buttons)
            b->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor and enable the buttons a second time, the first time while
    // the run is still going on.
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    QList<QPushButton*> m_buttons;
};

} // namespace

// Returns the page without a parent, so the caller must place it. The helpers create the member
// widgets as they lay them out, and RunReport uses those members without checking them, so the
// page must be built before a report can run.
QWidget* TDLDVInq::BuildAppSumPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsAppSum"));
    auto* layout = new QVBoxLayout(page);
    lblAppSum = new QLabel(
        QStringLiteral("Enter the CMF and the WID(s) separated by comma or a line feed and click Report or Cancel"));
    lblAppSum->setObjectName(QStringLiteral("lblAppSum"));
    lblAppSum->setWordWrap(true);
    layout->addWidget(lblAppSum);
    layout->addLayout(BuildAppSumFields());
    BuildAppSumProgress(layout);
    btnReport = buttonDLDVInqSupport(QStringLiteral("&Report"), QStringLiteral("btnReport"));
    btnAppSumCancel = buttonDLDVInqSupport(QStringLiteral("Cancel"), QStringLiteral("btnAppSumCancel"));
    layout->addLayout(buttonRow({btnReport, btnAppSumCancel}));
    connect(btnReport, &QPushButton::clicked, this, &TDLDVInq::RunReport);
    connect(btnAppSumCancel, &QPushButton::clicked, this, &QDialog::reject);
    return page;
}

QGridLayout* TDLDVInq::BuildAppSumFields()
{
    auto* grid = new QGridLayout;
    edtCMF = new QLineEdit;
    edtCMF->setObjectName(QStringLiteral("edtCMF"));
    memWIDs = new QPlainTextEdit;
    memWIDs->setObjectName(QStringLiteral("memWIDs"));
    // Tab moves on to the next control instead of putting a tab character among the WIDs.
    memWIDs->setTabChangesFocus(true);
    grid->addWidget(new QLabel(QStringLiteral("CMF:")), 0, 0);
    grid->addWidget(edtCMF, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("WID(s):")), 1, 0, Qt::AlignTop);
    grid->addWidget(memWIDs, 1, 1);
    return grid;
}

void TDLDVInq::BuildAppSumProgress(QVBoxLayout* layout)
{
    lblMessages = new QLabel(QStringLiteral("Messages:"));
    lblMessages->setObjectName(QStringLiteral("lblMessages"));
    layout->addWidget(lblMessages);
    lbErrors = new QListWidget;
    lbErrors->setObjectName(QStringLiteral("lbErrors"));
    layout->addWidget(lbErrors);
    lblProgress = new QLabel(QStringLiteral("Processing %s of %s transaction(s)"));
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    // Label and bar stay hidden until RecoverAndPrint shows them, so a page on which no recovery
    // has started has no empty bar.
    lblProgress->hide();
    pbProgress = new QProgressBar;
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->hide();
    layout->addWidget(lblProgress);
    layout->addWidget(pbProgress);
}

// Clears the traces of the last run, turns the typed text into a WID list, opens the host session
// and leaves the recovery and the printing to RecoverAndPrint. Bad input is reported in
// lblMessages, a failed session or an exception in a message box.
void TDLDVInq::RunReport()
{
    pbProgress->setValue(0);
    lblMessages->setText(QStringLiteral("Messages:"));
    lbErrors->clear();
    TBusy busy({btnReport, btnAppSumCancel});
    // The list is kept in the member because RecoverAndPrint reads it twice: split for the
    // recovery and whole for the printing.
    WIDs = dldv::BuildWIDsList(memWIDs->toPlainText());
    if (WIDs.isEmpty()) {
        lblMessages->setText(QStringLiteral("WID(s) not entered"));
        return;
    }
    // BuildWIDsList answers "-1" for an entry it rejects. The test has to stand before the
    // recovery, which would otherwise split the marker and ask the host for a WID called -1.
    if (WIDs == u"-1") {
        lblMessages->setText(QStringLiteral("WID(s) entered not valid"));
        return;
    }
    try {
        // The null test comes first, so OpenHostSession is called only on a real process. Past
        // this point RecoverAndPrint can rely on a process and an open session, and it is
        // RecoverAndPrint that closes the session.
        if (m_process == nullptr || !m_process->OpenHostSession()) {
            MessageDlg(QStringLiteral("Recoveries Failed!"), mtError, TMsgDlgButtons{mbOK});
            return;
        }
        RecoverAndPrint();
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("Recoveries Failed!\r\n") + QString::fromUtf8(e.what()), mtError,
                   TMsgDlgButtons{mbOK});
    }
}

// The listed WIDs recovered in the open session with the progress shown, then their certificates printed.
void TDLDVInq::RecoverAndPrint()
{
    // Empty parts are dropped so that the bar's maximum counts real entries: "A,,B" gives two WIDs
    // and a maximum of 2.
    const QStringList list = WIDs.split(QLatin1Char(','), Qt::SkipEmptyParts);
    pbProgress->setMaximum(int(list.size()));
    lblProgress->show();
    pbProgress->show();
    // The callback moves the display on as the recovery reports back: with done 2 and total 3 the
    // label reads "Processing 2 of 3 transaction(s)" and the bar stands at 2 of 3.
    const TWidRun run = RecoverWIDs(*m_process, list, edtCMF->text().trimmed(), [this](int done, int total) {
        lblProgress->setText(QStringLiteral("Processing %1 of %2 transaction(s)").arg(done).arg(total));
        pbProgress->setValue(done);
        // The recovery runs inside this call, so a normal update would wait until control is back
        // in the event loop. repaint draws the new state at once.
        lblProgress->repaint();
        pbProgress->repaint();
    });
    // The session is needed for the recovery only and is closed here, so it is not held open while
    // the certificates print.
    m_process->CloseHostSession();
    lbErrors->addItems(run.messages);
    // Without a report service the printing is skipped silently. The whole WIDs list is handed
    // over whatever run.failed says; the failure box comes after the printing.
    if (IReportService* reports = m_process->Reports.Get())
        DoPrintReports(*reports, *m_process, nullptr, WIDs, true,
                       TCertificateSettings::FromWorkstation(m_process->Application()));
    if (run.failed)
        MessageDlg(QStringLiteral("Recoveries Failed!"), mtError, TMsgDlgButtons{mbOK});
}

QWidget* TDLDVInq::BuildAmendPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsAmend"));
    auto* layout = new QVBoxLayout(page);
    auto* caption = new QLabel(QStringLiteral("Enter all the required fields and click Amend or Cancel"));
    layout->addWidget(caption);
    // Must run before LayAmendFields, which puts the created widgets into the grid, and before the
    // connections below, since btnWID is created there too.
    BuildAmendFields();
    layout->addLayout(LayAmendFields());
    lblAmendMessage = new QLabel(QStringLiteral("Messages:"));
    lblAmendMessage->setObjectName(QStringLiteral("lblAmendMessage"));
    layout->addWidget(lblAmendMessage);
    lbAmendErrors = new QListWidget;
    lbAmendErrors->setObjectName(QStringLiteral("lbAmendErrors"));
    layout->addWidget(lbAmendErrors);
    btnAmend = buttonDLDVInqSupport(QStringLiteral("&Amend"), QStringLiteral("btnAmend"));
    btnAmendCancel = buttonDLDVInqSupport(QStringLiteral("Cancel"), QStringLiteral("btnAmendCancel"));
    layout->addLayout(buttonRow({btnAmend, btnAmendCancel}));
    connect(btnWID, &QPushButton::clicked, this, &TDLDVInq::RecoverForAmend);
    connect(btnAmend, &QPushButton::clicked, this, &TDLDVInq::RunAmend);
    connect(btnAmendCancel, &QPushButton::clicked, this, &QDialog::reject);
    return page;
}

void TDLDVInq::BuildAmendFields()
{
    edtWIDAmend = new QLineEdit;
    edtWIDAmend->setObjectName(QStringLiteral("edtWIDAmend"));
    edtWIDAmend->setMaxLength(21);
    btnWID = buttonDLDVInqSupport(QStringLiteral("WID"), QStringLiteral("btnWID"),
                                  QStringLiteral("Recover the deal with the WID"));
    edtControlAmend = readOnly(QStringLiteral("edtControlAmend"));
    edtVINAmend = readOnly(QStringLiteral("edtVINAmend"));
    edtCMFAmend = new QLineEdit;
    edtCMFAmend->setObjectName(QStringLiteral("edtCMFAmend"));
    edtOldEFT = readOnly(QStringLiteral("edtOldEFT"));
    edtNewEFT = new TCurrencyEdit;
    edtNewEFT->setObjectName(QStringLiteral("edtNewEFT"));
    edtNewEFT->SetDisplayFormat(QStringLiteral("$,0.00;($,0.00)"));
    edtLastAmend = readOnly(QStringLiteral("edtLastAmend"));
    edtFirstAmend = readOnly(QStringLiteral("edtFirstAmend"));
    edtMiddleAmend = readOnly(QStringLiteral("edtMiddleAmend"));
    edtDINAmend = readOnly(QStringLiteral("edtDINAmend"));
    edtPlateAmend = readOnly(QStringLiteral("edtPlateAmend"));
    edtTransTypeAmend = readOnly(QStringLiteral("edtTransTypeAmend"));
    memCommentAmend = new QPlainTextEdit;
    memCommentAmend->setObjectName(QStringLiteral("memCommentAmend"));
    memCommentAmend->setTabChangesFocus(true);
}

QGridLayout* TDLDVInq::LayAmendFields()
{
    auto* grid = new QGridLayout;
    // The order of this table is the order of the rows on the page, counted from 0.
    const std::pair<const char*, QWidget*> rows[] = {
        {"Control:", edtControlAmend},      {"WID:", edtWIDAmend},         {"VIN:", edtVINAmend},
        {"CMF:", edtCMFAmend},              {"Old EFT Amount:", edtOldEFT}, {"New EFT Amount:", edtNewEFT},
        {"Last Name:", edtLastAmend},       {"First Name:", edtFirstAmend}, {"Middle Name:", edtMiddleAmend},
        {"DIN:", edtDINAmend},              {"Plate:", edtPlateAmend},      {"Transaction Type:", edtTransTypeAmend},
        {"Comment/\nReason:", memCommentAmend}};
    int r = 0;
    for (const auto& [label, field] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(label)), r, 0);
        grid->addWidget(field, r, 1);
        ++r;
    }
    // Row 1 is the "WID:" row, the second entry of the table (Control is 0). If a row is added
    // ahead of it, this number must change too, or the button lands beside another field.
    grid->addWidget(btnWID, 1, 2);
    return grid;
}

// Recovers the WID or WIDs typed and copies the resulting deal into the amendment fields, from
// which RunAmend later builds its request.
void TDLDVInq::RecoverForAmend()
{
    lbAmendErrors->clear();
    lblAmendMessage->setText(QStringLiteral("Messages:"));
    const QStringList wids = edtWIDAmend->text().split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (wids.isEmpty()) {
        lblAmendMessage->setText(QStringLiteral("WID(s) not entered"));
        return;
    }
    TBusy busy({btnWID, btnAmend, btnAmendCancel});
    try {
        if (m_process == nullptr || !m_process->OpenHostSession()) {
            MessageDlg(QStringLiteral("Recoveries Failed!"), mtError, TMsgDlgButtons{mbOK});
            return;
        }
        // The deal on file is replaced only by a recovery that succeeds.
        const TWidRun run = RecoverWIDs(*m_process, wids, edtCMFAmend->text().trimmed());
        m_process->CloseHostSession();
        lbAmendErrors->addItems(run.messages);
        // The deal shown is that of the last WID in the entry: for "A,B" both are recovered and B
        // fills the fields. If there is no such deal, the fields keep what they held.
        const std::optional<TAmendDeal> deal = AmendDealOf(*m_process, wids.last().trimmed());
        if (!deal) {
            MessageDlg(QStringLiteral("Recoveries Failed!"), mtError, TMsgDlgButtons{mbOK});
        } else {
            edtControlAmend->setText(deal->control);
            edtVINAmend->setText(deal->vin);
            edtDINAmend->setText(deal->din);
            edtPlateAmend->setText(deal->plate);
            edtOldEFT->setText(deal->eftAmount);
            // The new amount starts out as the old one for the clerk to change. Text that is no
            // amount gives 0.00, which RunAmend refuses, so an amount must then be typed.
            edtNewEFT->SetAsCurrency(kyx::Currency::fromString(deal->eftAmount).value_or(kyx::Currency::fromCents(0)));
            edtTransTypeAmend->setText(deal->transactionType);
            edtLastAmend->setText(deal->lastName);
            edtFirstAmend->setText(deal->firstName);
            edtMiddleAmend->setText(deal->middleName);
        }
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("Recoveries Failed!\r\n") + QString::fromUtf8(e.what()), mtError,
                   TMsgDlgButtons{mbOK});
    }
    // Reached after success and failure alike, so the clerk can go straight on to another WID.
    edtWIDAmend->setFocus();
}

// Checks the WID and the amount before any host session is opened, then submits the amendment and
// reports the outcome in a single box.
void TDLDVInq::RunAmend()
{
    lbAmendErrors->clear();
    if (edtWIDAmend->text().trimmed().isEmpty()) {
        lblAmendMessage->setText(QStringLiteral("WID not entered"));
        return;
    }
    // Takes the display formatting off the field before AsCents and AsString read the amount from
    // it.
    edtNewEFT->UnFormatText();
    // The test is made in whole cents, so 0.01 passes as 1, while 0.00 and negative amounts are
    // refused.
    if (edtNewEFT->AsCents() <= 0) {
        lblAmendMessage->setText(QStringLiteral("EFT Amount not entered"));
        return;
    }
    TBusy busy({btnWID, btnAmend, btnAmendCancel});
    try {
        // Stays false when there is no process or the session does not open, so those cases end in
        // the same failure box as a refused amendment, only without lines in the error list.
        bool ok = false;
        if (m_process != nullptr && m_process->OpenHostSession()) {
            QString messages;
            // Only teNone counts as success. processAmend also fills messages, whose lines become
            // separate entries of the error list when the amendment fails.
            ok = processAmend(*m_process, edtCMFAmend->text().trimmed(), edtControlAmend->text(),
                              edtWIDAmend->text().trimmed(), edtVINAmend->text(), edtNewEFT->AsString(),
                              memCommentAmend->toPlainText(), false, messages) == teNone;
            m_process->CloseHostSession();
            if (!ok)
                lbAmendErrors->addItems(messages.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        }
        if (ok)
            MessageDlg(QStringLiteral("Amend transaction successfuly submitted"), mtInformation, TMsgDlgButtons{mbOK});
        else
            MessageDlg(QStringLiteral("Amend transaction Failed!"), mtError, TMsgDlgButtons{mbOK});
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("Amend transaction Failed!\r\n") + QString::fromUtf8(e.what()), mtError,
                   TMsgDlgButtons{mbOK});
    }
}
