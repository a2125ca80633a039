#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

class DialogServiceTest : public ::testing::Test
{
protected:
    TDialogService& svc = TDialogService::Instance();
    QStringList unanswered;
    void SetUp() override
    {
        svc.Reset();
        svc.SetMode(TDialogService::Mode::Scripted);
        svc.SetUnansweredHandler([this](const QString& what) { unanswered.append(what); });
    }
    void TearDown() override
    {
        svc.SetUnansweredHandler({});
        svc.Reset();
    }
};

} // namespace

TEST_F(DialogServiceTest, QueuedAnswersAreTakenInOrderAndRecorded)
{
    svc.QueueAnswer(mrYes);
    svc.QueueAnswer(mrCancel, QStringLiteral("delete"));
    EXPECT_EQ(MessageDlg(QStringLiteral("Continue?"), mtConfirmation, mbYesNo), mrYes);
    EXPECT_EQ(MessageDlg(QStringLiteral("Really delete it?"), mtWarning, mbOKCancel), mrCancel);
    EXPECT_EQ(svc.PendingAnswers(), 0);
    ASSERT_EQ(svc.Shown().size(), 2);
    EXPECT_EQ(svc.Shown()[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(svc.Shown()[1].caption, QStringLiteral("Warning"));
    EXPECT_EQ(svc.Shown()[1].type, mtWarning);
    EXPECT_EQ(svc.Shown()[1].buttons, mbOKCancel);
    EXPECT_TRUE(unanswered.isEmpty());
}

TEST_F(DialogServiceTest, UnansweredBoxIsReportedAndGetsTheSafeAnswer)
{
    struct {
        TMsgDlgButtons buttons;
        int expected;
    } const cases[] = {
        {mbYesNoCancel, mrCancel}, {mbYesNo, mrNo}, {mbAbortRetryIgnore, mrAbort}, {TMsgDlgButtons(mbOK), mrOk}};
    for (const auto& c : cases)
        EXPECT_EQ(MessageDlg(QStringLiteral("Unplanned"), mtError, c.buttons), c.expected);
    ASSERT_EQ(unanswered.size(), 4);
    EXPECT_TRUE(unanswered[0].contains(QStringLiteral("Unplanned")));
    EXPECT_FALSE(svc.Shown()[0].answered);
}

TEST_F(DialogServiceTest, UnansweredBoxThrowsWhenNoHandlerIsSet)
{
    svc.SetUnansweredHandler({});
    EXPECT_THROW(ShowMessage(QStringLiteral("Nobody expected this")), TUnansweredDialog);
}

TEST_F(DialogServiceTest, AnswerForAnotherBoxIsReported)
{
    svc.QueueAnswer(mrOk, QStringLiteral("Unable to create directory"));
    EXPECT_EQ(MessageDlg(QStringLiteral("Something else"), mtInformation, mbOKCancel), mrCancel);
    EXPECT_EQ(unanswered.size(), 1);
}

TEST_F(DialogServiceTest, ModalDialogRunsTheQueuedActionWithoutShowing)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("dlgRecover"));
    auto* edit = new QLineEdit(&dialog);
    svc.QueueDialog(
        [edit](QDialog& d) {
            EXPECT_FALSE(d.isVisible());
            edit->setText(QStringLiteral("CTL123"));
            return mrOk;
        },
        QStringLiteral("dlgRecover"));
    EXPECT_EQ(ExecModal(dialog), mrOk);
    EXPECT_EQ(edit->text(), QStringLiteral("CTL123"));
    EXPECT_EQ(dialog.result(), mrOk);
    EXPECT_EQ(svc.Shown().back().kind, TDialogRecord::ModalDialog);
}

TEST_F(DialogServiceTest, UnansweredModalDialogIsCancelled)
{
    QDialog dialog;
    EXPECT_EQ(ExecModal(dialog), mrCancel);
    EXPECT_EQ(unanswered.size(), 1);
}

TEST_F(DialogServiceTest, InteractiveBoxReturnsTheClickedButton)
{
    svc.SetMode(TDialogService::Mode::Interactive);
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("&No"))
                b->click();
    });
    const int result = MessageDlg(QStringLiteral("Save?"), mtConfirmation, mbYesNoCancel);
    svc.SetMode(TDialogService::Mode::Scripted);
    EXPECT_EQ(result, mrNo);
}
