// The two recovery dialogs offscreen: which buttons are usable, what Delete and Transmit do to the list, the
// statuses and Recover.txt, and that a failed or broken Transmit leaves the buttons usable and the session closed.
#include "platform/ui/DialogService.h"
#include "processing/gui/udlgRecover.h"
#include "support/GuiTestSupport.h"
#include "support/TestClock.h"
#include "support/WidgetOutline.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateEdit>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace kyx;

namespace
{

// Gives every test a scratch directory for Recover.txt and replaces the host by callbacks: the
// session functions count their calls, and the sender answers by control number. The tests steer
// the session through opensGranted and openThrows.
class RecoverDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TDialogService::Instance().Reset();
        // A dialog that nobody queued an answer for fails the test with its description instead of
        // passing unnoticed.
        TDialogService::Instance().SetUnansweredHandler([](const QString& d) { ADD_FAILURE() << d.toStdString(); });
    }
    void TearDown() override
    {
        TDialogService::Instance().Reset();
        // The service is shared and outlives the test, so the handler that reports failures is
        // taken off again.
        TDialogService::Instance().SetUnansweredHandler({});
    }
    QByteArray file() const
    {
        QFile f(dir.path() + QStringLiteral("/Recover.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // The callbacks hold the fixture's this pointer, so the returned dialog must not outlive the
    // fixture; the tests keep it in a local variable. The session flags are read at each call and
    // may be changed while the dialog exists.
    std::unique_ptr<TdlgRecover> dialog()
    {
        auto d = std::make_unique<TdlgRecover>(nullptr, dir.path(), true, askNumber);
        d->Session.Open = [this] {
            // The attempt is counted before the throw and before the comparison. With one open
            // granted, the first gives 1 <= 1 and succeeds, and a second gives 2 <= 1 and is
            // refused.
            ++opens;
            if (openThrows)
                throw std::runtime_error("host library failed");
            return opens <= opensGranted;
        };
        d->Session.Close = [this] { ++closes; };
        // 10000002 is refused with a host message and any other number succeeds, so a list holding
        // both kinds shows both outcomes in one run.
        d->Recovery().SetSender([](const QString& control, bool, bool, QString& msgs) {
            if (control == u"10000002") {
                msgs = QStringLiteral("CONTROL 10000002 IS NOT ON FILE");
                return teHostError;
            }
            return teNone;
        });
        return d;
    }
    // Column 0 holds the control number and column 1 its status.
    QString status(TdlgRecover& d, int row) { return d.lvRecover->topLevelItem(row)->text(1); }

    kyxtest::ScratchDir dir;
    TRecoverNumberDialog askNumber; // the number dialog the program hands each recover dialog
    int opens = 0, opensGranted = 1, closes = 0;
    bool openThrows = false;
};

TEST_F(RecoverDialogTest, ButtonsFollowTheListAndTheSelection)
{
    auto d = dialog();
    EXPECT_FALSE(d->btnDelete->isEnabled());
    EXPECT_FALSE(d->btnSend->isEnabled());
    // Three entries make two rows: the blank one is dropped and the spaces around 10000001 are cut
    // off.
    d->SetRecoverList({QStringLiteral(" 10000001 "), QStringLiteral("  "), QStringLiteral("10000002")});
    EXPECT_EQ(d->lvRecover->topLevelItemCount(), 2);
    EXPECT_EQ(d->lvRecover->topLevelItem(0)->text(0), QStringLiteral("10000001"));
    EXPECT_EQ(status(*d, 0), QStringLiteral("Unsent"));
    EXPECT_TRUE(d->btnSend->isEnabled());
    EXPECT_FALSE(d->btnDelete->isEnabled());
    d->lvRecover->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(d->btnDelete->isEnabled());
    // The file already holds the list while the dialog is still open, one number to a line, each
    // ended by CR LF.
    EXPECT_EQ(file(), QByteArray("10000001\r\n10000002\r\n"));

    // Switching to inquiries has to reach three places together: the tool button, the title and
    // the recovery object behind the dialog.
    d->SetICVR(true);
    EXPECT_TRUE(d->btnInquiry->isChecked());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Recover Inquiry Record"));
    EXPECT_TRUE(d->Recovery().IsInquiry());
}

// One question covers the whole selection. No leaves the three rows, and Yes takes out the first
// and third from the list and the file together.
TEST_F(RecoverDialogTest, DeleteRemovesTheChosenNumbersFromListAndFile)
{
    auto d = dialog();
    d->SetRecoverList({QStringLiteral("10000001"), QStringLiteral("10000002"), QStringLiteral("10000003")});
    // The two chosen rows are not neighbours. Once row 0 is gone, the old row 2 stands at index 1,
    // so a removal that relied on the old indexes would miss it.
    d->lvRecover->topLevelItem(0)->setSelected(true);
    d->lvRecover->topLevelItem(2)->setSelected(true);
    // The answer is queued before the click, because the click runs the question and does not
    // return until it is answered.
    TDialogService::Instance().QueueAnswer(mrNo, QStringLiteral("Delete selected transaction?"));
    d->btnDelete->click();
    EXPECT_EQ(d->lvRecover->topLevelItemCount(), 3);
    // The selection survives the refusal, so the second click needs no new choice of rows.
    TDialogService::Instance().QueueAnswer(mrYes, QStringLiteral("Delete selected transaction?"));
    d->btnDelete->click();
    ASSERT_EQ(d->lvRecover->topLevelItemCount(), 1);
    EXPECT_EQ(d->lvRecover->topLevelItem(0)->text(0), QStringLiteral("10000002"));
    EXPECT_EQ(file(), QByteArray("10000002\r\n"));
    EXPECT_FALSE(d->btnDelete->isEnabled());
}

// Two numbers go out in one session, which is closed once, and a number refused by the host does
// not make the run itself fail: the buttons are usable afterwards.
TEST_F(RecoverDialogTest, TransmitWritesStatusesAndClosingKeepsOnlyUnsentNumbers)
{
    auto d = dialog();
    d->SetRecoverList({QStringLiteral("10000001"), QStringLiteral("10000002")});
    d->btnSend->click();
    EXPECT_EQ(status(*d, 0), QStringLiteral("Successful!"));
    // The host's message is put straight after "Failed!" with no space between.
    EXPECT_EQ(status(*d, 1), QStringLiteral("Failed!CONTROL 10000002 IS NOT ON FILE"));
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(d->btnNew->isEnabled());
    EXPECT_TRUE(d->btnSend->isEnabled());
    // This number is added after the run and stays unsent. On closing it is the one left in the
    // file: neither the successful 10000001 nor the failed 10000002 is kept.
    d->SetRecoverList({QStringLiteral("10000003")});
    d->reject();
    EXPECT_EQ(file(), QByteArray("10000003\r\n"));
}

TEST_F(RecoverDialogTest, FailedOrBrokenSessionLeavesTheToolBarUsable)
{
    // With none granted, the first attempt compares 1 <= 0 and the session is refused.
    opensGranted = 0;
    auto d = dialog();
    d->SetRecoverList({QStringLiteral("10000001")});
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Communication failed.  Please, try again later."));
    d->btnSendClick();
    EXPECT_EQ(status(*d, 0), QStringLiteral("Unsent"));
    // A session that was not opened must not be closed.
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(d->btnSend->isEnabled());

    openThrows = true;
    // Called directly, the handler lets the exception through to the caller, yet the button must
    // be enabled again on the way out.
    EXPECT_THROW(d->btnSendClick(), std::runtime_error);
    EXPECT_TRUE(d->btnSend->isEnabled());
    // Through a real click the same exception ends in a message box with its text, so this time an
    // answer is needed.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("host library failed"));
    d->btnSend->click();
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0) << "the error is told in a box";
    EXPECT_TRUE(d->btnSend->isEnabled());
    EXPECT_TRUE(d->btnExit->isEnabled());
    // After three attempts without a session the number is still on file and can be sent later.
    EXPECT_EQ(file(), QByteArray("10000001\r\n"));
}

TEST_F(RecoverDialogTest, ListDialogTypesAndButtons)
{
    // The clock is fixed before the dialogs are built, because their date fields start from the
    // current day. One second past midnight on 1 March makes the day before 29 February.
    const kyxtest::FixedClock clock(QDateTime(QDate(2028, 3, 1), QTime(0, 0, 1)));
    // The second argument decides whether the Inquiry type is offered, which makes the difference
    // between three and four buttons.
    TdlgRecoverList three(nullptr, false, {}), four(nullptr, true, {});
    EXPECT_EQ(three.rgType->buttons().size(), 3);
    EXPECT_EQ(four.rgType->buttons().size(), 4);
    EXPECT_EQ(four.TypeCode(), QStringLiteral("A"));
    // The button's id in the group selects the code, so the ids must keep this order.
    const std::pair<int, const char*> codes[] = {{0, "P"}, {1, "R"}, {2, "A"}, {3, "I"}};
    for (const auto& [id, code] : codes) {
        four.rgType->button(id)->setChecked(true);
        EXPECT_EQ(four.TypeCode(), QLatin1String(code));
    }
    EXPECT_EQ(four.dtFrom->date(), QDate(2028, 2, 29)); // yesterday, in a leap year
    EXPECT_EQ(four.dtTo->date(), QDate(2028, 3, 1));
    EXPECT_FALSE(four.btnRecover->isEnabled());
}

TEST_F(RecoverDialogTest, BothDialogsKeepTheirControlsCaptionsAndHints)
{
    const kyxtest::FixedClock clock(QDateTime(QDate(2028, 3, 1), QTime(0, 0, 1)));
    const auto recover = dialog();
    EXPECT_EQ(guitest::Outline(*recover), guitest::Lines({
        "QToolBar",
        "QToolButton '&New' tip 'Enter a new control number in the recovery list' [hidden]",
        "QToolButton '&Delete' tip 'Delete selected control numbers from recovery list' [disabled] [hidden]",
        "QToolButton '&Transmit' tip 'Recover all transactions in list by control number' [disabled] [hidden]",
        "QToolButton 'E&xit' tip 'Exit recovery function' [hidden]",
        "QToolButton 'Registration' tip 'Registration Recover' [on]",
        "QToolButton 'Inquiry' tip 'Inquiry Recover' [off]",
        "QTreeWidget 'Control/WID|Status'",
    }));
    // The two outlines differ in one line, the Inquiry radio button; the rest must be the same for
    // both kinds of list.
    const struct {
        bool inquiryType;
        QStringList outline;
    } lists[] = {{false, guitest::Lines({
                     "QGroupBox 'Type' tip 'Select type of transactions'",
                     "QRadioButton 'Initial' [off]",
                     "QRadioButton 'Transmitted' [off]",
                     "QRadioButton 'All Registration' [on]",
                     "QDateEdit tip 'Enter beginning date'",
                     "QDateEdit tip 'Enter final date'",
                     "QListWidget",
                     "QPushButton '&Transmit' tip 'Retrieve registration list from the host'",
                     "QPushButton '&Recover' tip 'Transfer to recovery window' [disabled]",
                     "QPushButton 'E&xit' tip 'Cancel request'",
                     "QLabel 'From:'",
                     "QLabel 'To:'",
                 })},
                 {true, guitest::Lines({
                     "QGroupBox 'Type' tip 'Select type of transactions'",
                     "QRadioButton 'Initial' [off]",
                     "QRadioButton 'Transmitted' [off]",
                     "QRadioButton 'All Registration' [on]",
                     "QRadioButton 'Inquiry' [off]",
                     "QDateEdit tip 'Enter beginning date'",
                     "QDateEdit tip 'Enter final date'",
                     "QListWidget",
                     "QPushButton '&Transmit' tip 'Retrieve registration list from the host'",
                     "QPushButton '&Recover' tip 'Transfer to recovery window' [disabled]",
                     "QPushButton 'E&xit' tip 'Cancel request'",
                     "QLabel 'From:'",
                     "QLabel 'To:'",
                 })}};
    for (const auto& c : lists) {
        TdlgRecoverList list(nullptr, c.inquiryType, {});
        EXPECT_EQ(guitest::Outline(list), c.outline) << c.inquiryType;
        EXPECT_EQ(guitest::LabelBuddies(list), guitest::Lines({"From:>", "To:>"})) << c.inquiryType;
    }
}

// Follows the list dialog from a Transmit that brings nothing to the numbers handed over.
// OpenRecover takes the place of the recovery window and keeps what it is given.
TEST_F(RecoverDialogTest, ListTransmitThenRecoverTheChosenNumbers)
{
    TdlgRecoverList d(nullptr, true, {});
    int listOpens = 0, listCloses = 0;
    // The first attempt compares 1 > 1 and is refused. Transmit is clicked once in this test, so
    // no session is opened and none may be closed.
    d.Session.Open = [&] { return ++listOpens > 1; };
    d.Session.Close = [&] { ++listCloses; };
    QStringList handed;
    bool handedInquiry = false;
    d.OpenRecover = [&](const QStringList& list, bool inquiry) {
        handed = list;
        handedInquiry = inquiry;
    };
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("No transaction found."));
    d.btnTransmit->click();
    EXPECT_EQ(listCloses, 0);
    // Recover becomes usable even though the list is empty; the next click shows that an empty
    // choice is told in a box and hands nothing over.
    EXPECT_TRUE(d.btnRecover->isEnabled());
    EXPECT_TRUE(d.btnTransmit->isEnabled());

    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("No items selected"));
    d.btnRecover->click();
    EXPECT_TRUE(handed.isEmpty());

    // The numbers are put straight into the list box, as no host supplies them here.
    d.RecoveryListBox->addItems({QStringLiteral("10000001"), QStringLiteral("10000002"), QStringLiteral("10000003")});
    d.RecoveryListBox->item(0)->setSelected(true);
    d.RecoveryListBox->item(2)->setSelected(true);
    // Id 3 is the Inquiry type, and this choice is what reaches OpenRecover as its second
    // argument.
    d.rgType->button(3)->setChecked(true);
    d.btnRecover->click();
    EXPECT_EQ(handed, (QStringList{QStringLiteral("10000001"), QStringLiteral("10000003")}));
    EXPECT_TRUE(handedInquiry);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

} // namespace

TEST_F(RecoverDialogTest, NewAsksThroughTheProgramsNumberDialog)
{
    // The first answer has spaces that must be cut off; the empty one stands for a cancelled
    // dialog.
    QStringList answers{QStringLiteral(" 10000009 "), QString()};
    // The function is set before dialog() is called, since it is handed over when the recover
    // dialog is constructed.
    askNumber = [&answers](QWidget* parent) {
        EXPECT_NE(parent, nullptr) << "the number dialog belongs to the recover dialog";
        return answers.takeFirst();
    };
    auto d = dialog();
    d->btnNew->click();
    d->btnNew->click(); // cancelled: nothing added
    ASSERT_EQ(d->lvRecover->topLevelItemCount(), 1);
    EXPECT_EQ(d->lvRecover->topLevelItem(0)->text(0), QStringLiteral("10000009"));
    EXPECT_EQ(status(*d, 0), QStringLiteral("Unsent"));
    EXPECT_TRUE(d->btnSend->isEnabled());
}
