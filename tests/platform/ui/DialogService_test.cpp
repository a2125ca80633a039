#include "support/DialogServiceFixture.h"
#include "platform/ui/DialogService.h"

#include <gtest/gtest.h>

namespace
{

using DialogServiceTest = kyxtest::DialogServiceFixture;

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

TEST_F(DialogServiceTest, WithoutAPresenterAnInteractiveBoxIsLoggedAndGetsTheSafeAnswer)
{
    // A program with no window to show it in must not report the clerk's consent.
    svc.SetPresenter(nullptr);
    svc.SetMode(TDialogService::Mode::Interactive);
    const int result = MessageDlg(QStringLiteral("Purge the logs?"), mtConfirmation, mbYesNo);
    svc.SetMode(TDialogService::Mode::Scripted);
    EXPECT_EQ(result, mrNo);
    ASSERT_EQ(svc.Shown().size(), 1);
    EXPECT_FALSE(svc.Shown()[0].answered);
}

TEST_F(DialogServiceTest, InteractiveBoxGoesToThePresenterWithItsCaption)
{
    class Presenter : public TDialogPresenter
    {
    public:
        QStringList* seen;
        explicit Presenter(QStringList* s) : seen(s) {}
        int ShowMessageBox(const TMessageBoxRequest& r) override
        {
            *seen << r.caption << r.text;
            return mrYes;
        }
        int ExecDialog(QDialog&) override { return mrNone; }
        QString DialogCaption(const QDialog&) const override { return {}; }
        QString DialogName(const QDialog&) const override { return {}; }
        void SetDialogResult(QDialog&, int) override {}
    };
    QStringList seen;
    svc.SetPresenter(std::make_unique<Presenter>(&seen));
    svc.SetMode(TDialogService::Mode::Interactive);
    const int result = MessageDlg(QStringLiteral("Save?"), mtConfirmation, mbYesNo);
    svc.SetMode(TDialogService::Mode::Scripted);
    svc.SetPresenter(nullptr);
    EXPECT_EQ(result, mrYes);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Confirm"), QStringLiteral("Save?")}));
    EXPECT_TRUE(svc.Shown().back().answered);
}
