// The registration list's print menu: every printout is previewed in the report window.
#include "framework/cCustomKyxAppl.h"
#include "framework/cServices.h"
#include "platform/db/Query.h"
#include "platform/text/Clock.h"
#include "platform/ui/DialogService.h"
#include "processing/records/udmProcess.h"
#include "screens/lists/ufrmRegtList.h"

#include <QAction>
#include <QDate>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace
{

const QString kNotComplete = QStringLiteral("The registration must be in COMPLETE status");
const QString kNotApplicable = QStringLiteral("The registration is not applicable for this report");

} // namespace

void TfrmRegtList::BuildPrintMenu()
{
    QAction* print = Action(QStringLiteral("actPrint"));
    print->setText(QStringLiteral("&Preview"));
    print->setToolTip(QStringLiteral("Preview selected transaction(s)"));
    m_printMenu = new QMenu(this);
    m_printMenu->setObjectName(QStringLiteral("pmPrint"));
    // The menu owns each action it adds. The form is the context of the connection, so no handler
    // runs once the form is gone.
    const auto item = [this](const char* name, const char* caption, auto handler) {
        QAction* a = m_printMenu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
    };
    item("rptCertificate", "Reg Card", [this] { PrintRegCard(); });
    item("rptCertificatePage2", "Reg Card ( Page - 2 Only)", [this] { PrintRegCardPage2(); });
    m_printMenu->addSeparator();
    item("rptFullReport", "Full Report", [this] { PrintSelected(rtpFullReport); });
    item("rptPullTicket", "Pull Ticket", [this] { PrintSelected(rtpPullTicket); });
    item("rptListReport", "List Report", [this] { PrintSelected(rtpListReport); });
    item("rptMV1005", "MV-1005", [this] { PrintMV1005(); });
    print->setMenu(m_printMenu);
    // InstantPopup makes a press open the menu instead of triggering the action. The cast gives
    // null when the toolbar has no tool button for the action, and the mode is then left alone.
    if (auto* button = qobject_cast<QToolButton*>(tlbTop()->widgetForAction(print)))
        button->setPopupMode(QToolButton::InstantPopup);
}

// The print items end here, so a missing report service is handled in one place. The defaults ask
// for one copy, page 1 of 1.
void TfrmRegtList::Report(TReportType type, const QStringList& keys, int copies, int pageIdx, int pageMax)
{
    IReportService* reports = m_process.Reports.Get();
    if (reports == nullptr) {
        MessageDlg(QStringLiteral("Reports are not available."), mtError, TMsgDlgButtons{mbOK});
        return;
    }
    reports->executeReport(type, keys, nullptr, rdsWindow, copies, pageIdx, pageMax, nullptr); // its own window
}

void TfrmRegtList::PrintRegCard()
{
    const QList<int> rows = Grid()->SelectedRowsInOrder();
    // Exactly one row is required because the certificate is chosen from a single deal's fields.
    if (rows.size() != 1) {
        MessageDlg(QStringLiteral("Registration cards can only be viewed/printed one at a time"), mtInformation,
                   TMsgDlgButtons{mbOK});
        return;
    }
    // The selected row need not be the current one. The status check and PrintCertificate both
    // read the current row, so the cursor has to move first.
    Grid()->GridModel()->MoveTo(rows.first());
    // In this mode the card is previewed whatever the deal's status.
    const bool testMode = App() != nullptr && App()->GetRandDMode();
    if (!testMode && !m_process.IsComplete(*ListQuery())) {
        MessageDlg(kNotComplete, mtInformation, TMsgDlgButtons{mbOK});
        return;
    }
    PrintCertificate();
}

void TfrmRegtList::PrintCertificate()
{
    const QStringList keys{CurrentText("Control")};
    const QString tag = CurrentText("PlateTagCode");
    // An "MA" deal gets the amended certificate unless Own1Sex is "Y"; an empty Own1Sex counts as
    // not "Y". An "MA" deal with "Y" falls through to the plain certificate, as do tags other than
    // "NR".
    if (tag == QLatin1String("MA") && CurrentText("Own1Sex") != QLatin1String("Y"))
        Report(rtpAmendedCertificate, keys);
    else if (tag == QLatin1String("NR"))
        Report(rtpITCertificate, keys);
    else
        Report(rtpCertificate, keys);
}

void TfrmRegtList::PrintRegCardPage2()
{
    // Works on the current row and ignores the selection, unlike PrintRegCard.
    if (!m_process.IsComplete(*ListQuery())) {
        MessageDlg(kNotComplete, mtInformation, TMsgDlgButtons{mbOK});
        return;
    }
    const QString tag = CurrentText("PlateTagCode");
    const QDate expires = ListQuery()->FieldByName(QStringLiteral("PlateExpDate"))->AsDate();
    // "L", "LR" and "LS" are refused whatever the date. "MA" is refused only when PlateExpDate is
    // before today: a plate expiring today still prints, and so does one without a valid date.
    if (tag == QLatin1String("L") || tag == QLatin1String("LR") || tag == QLatin1String("LS") ||
        (tag == QLatin1String("MA") && expires.isValid() && expires < kyx::Today())) {
        MessageDlg(kNotApplicable, mtWarning, TMsgDlgButtons{mbOK});
        return;
    }
    const QStringList keys{CurrentText("Control")};
    // The amended duplicate is asked for as page 1 of 1, the other two reports as page 2 of 2. An
    // "MA" deal with Own1Sex "Y" takes rtpDuplicate.
    if (tag == QLatin1String("MA") && CurrentText("Own1Sex") != QLatin1String("Y"))
        Report(rtpDuplicateAmendedCert, keys, 1, 1, 1);
    else
        Report(tag == QLatin1String("NR") ? rtpITDuplicate : rtpDuplicate, keys, 1, 2, 2);
}

void TfrmRegtList::PrintSelected(TReportType type)
{
    // No status check is made for these reports, and taking the keys clears the selection.
    Report(type, TakeSelection());
}

void TfrmRegtList::PrintMV1005()
{
    // Each selected deal is checked, not only the current one: the form is printed for those that qualify.
    QStringList keys;
    for (int row : Grid()->SelectedRowsInOrder()) {
        // The checks and CurrentText read the current row, so each selected row is made current in
        // turn. With A and C qualifying and B incomplete, keys becomes {A, C} and B is left out
        // without a message.
        Grid()->GridModel()->MoveTo(row);
        const QString control = CurrentText("Control");
        if (m_process.IsComplete(*ListQuery()) && m_process.IsMV1005Printable(*ListQuery()) && !keys.contains(control))
            keys << control;
    }
    // Cleared before the empty check, so the selection is gone even when no deal qualifies.
    Grid()->clearSelection();
    if (keys.isEmpty()) {
        MessageDlg(kNotApplicable, mtInformation, TMsgDlgButtons{mbOK});
        return;
    }
    Report(rptMV_1005, keys);
}
