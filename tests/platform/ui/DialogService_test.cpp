/*
 * Exercises the dialog service through the free functions a program calls, such as MessageDlg,
 * InputQuery and AskSaveFileName. In scripted mode a box takes the next queued answer, and one
 * that finds no fitting answer goes to the unanswered handler and gets a cautious result. In
 * interactive mode the request goes to the presenter instead. Either way the box is added to
 * Shown(), which the tests read along with the fixture's `unanswered` list. Tests that switch to
 * interactive mode switch back before they check anything.
 */
#include "platform/ui/DialogService.h"
#include "support/DialogServiceFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace
{

using DialogServiceTest = kyxtest::DialogServiceFixture;

} // namespace

TEST_F(DialogServiceTest, QueuedAnswersAreTakenInOrderAndRecorded)
{
    svc.QueueAnswer(mrYes);
    // The second argument is text the box has to contain for this answer to fit; "Really delete
    // it?" contains "delete", so the second box takes it.
    svc.QueueAnswer(mrCancel, QStringLiteral("delete"));
    EXPECT_EQ(MessageDlg(QStringLiteral("Continue?"), mtConfirmation, mbYesNo), mrYes);
    EXPECT_EQ(MessageDlg(QStringLiteral("Really delete it?"), mtWarning, mbOKCancel), mrCancel);
    EXPECT_EQ(svc.PendingAnswers(), 0);
    ASSERT_EQ(svc.Shown().size(), 2);
    // No caption was passed: "Confirm" and "Warning" are derived from the message type.
    EXPECT_EQ(svc.Shown()[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(svc.Shown()[1].caption, QStringLiteral("Warning"));
    EXPECT_EQ(svc.Shown()[1].type, mtWarning);
    EXPECT_EQ(svc.Shown()[1].buttons, mbOKCancel);
    EXPECT_TRUE(unanswered.isEmpty());
}

TEST_F(DialogServiceTest, UnansweredBoxIsReportedAndGetsTheSafeAnswer)
{
    // The fallback depends on the buttons offered: Cancel if there is one, No for Yes/No, Abort
    // for Abort/Retry/Ignore, and OK where it is the sole button.
    struct {
        TMsgDlgButtons buttons;
        int expected;
    } const cases[] = {
        {mbYesNoCancel, mrCancel}, {mbYesNo, mrNo}, {mbAbortRetryIgnore, mrAbort}, {TMsgDlgButtons(mbOK), mrOk}};
    for (const auto& c : cases)
        EXPECT_EQ(MessageDlg(QStringLiteral("Unplanned"), mtError, c.buttons), c.expected);
    ASSERT_EQ(unanswered.size(), 4);
    EXPECT_TRUE(unanswered[0].contains(QStringLiteral("Unplanned")));
    // A box nobody answered is still recorded, and `answered` tells it from one that took a queued
    // answer.
    EXPECT_FALSE(svc.Shown()[0].answered);
}

TEST_F(DialogServiceTest, UnansweredBoxThrowsWhenNoHandlerIsSet)
{
    // With an empty handler there is nobody to report to, so the call throws instead of returning
    // the fallback.
    svc.SetUnansweredHandler({});
    EXPECT_THROW(ShowMessage(QStringLiteral("Nobody expected this")), TUnansweredDialog);
}

TEST_F(DialogServiceTest, AnswerForAnotherBoxIsReported)
{
    svc.QueueAnswer(mrOk, QStringLiteral("Unable to create directory"));
    // The queued OK is not handed to a box with other text. The caller gets Cancel, the fallback
    // for OK/Cancel, and the mismatch counts as one unanswered box.
    EXPECT_EQ(MessageDlg(QStringLiteral("Something else"), mtInformation, mbOKCancel), mrCancel);
    EXPECT_EQ(unanswered.size(), 1);
}

TEST_F(DialogServiceTest, WithoutAPresenterAnInteractiveBoxIsLoggedAndGetsTheSafeAnswer)
{
    // A program with no window to show it in must not report the clerk's consent.
    svc.SetPresenter(nullptr);
    svc.SetMode(TDialogService::Mode::Interactive);
    const int result = MessageDlg(QStringLiteral("Purge the logs?"), mtConfirmation, mbYesNo);
    const std::optional<QString> text =
        InputQuery(QStringLiteral("Change"), QStringLiteral("Number:"), QStringLiteral("A1"));
    // A box that says how to answer when nobody is there gets that answer.
    TMessageBoxRequest retain;
    retain.text = QStringLiteral("Retain the transaction?");
    retain.type = mtConfirmation;
    retain.buttons = mbYesNo;
    retain.unattendedAnswer = mbYes;
    const int retained = svc.MessageBox(retain);
    // Results are held in locals and the mode is restored before the first check, because a
    // failing ASSERT_EQ returns from the test at once and would leave the service interactive.
    svc.SetMode(TDialogService::Mode::Scripted);
    EXPECT_EQ(result, mrNo);
    EXPECT_EQ(text, std::nullopt);
    EXPECT_EQ(retained, mrYes);
    ASSERT_EQ(svc.Shown().size(), 3);
    EXPECT_FALSE(svc.Shown()[0].answered);
    EXPECT_FALSE(svc.Shown()[1].answered);
    // The third box returned Yes, yet counts as unanswered: `answered` says whether somebody
    // replied, not whether the caller got a usable result.
    EXPECT_FALSE(svc.Shown()[2].answered);
}

// Text questions and file boxes take their own kind of answer; a plain Cancel answers either, a plain OK keeps a
// question's default; any other answer, or none, is the test's fault and cancels.
TEST_F(DialogServiceTest, TextQuestionsAndFileBoxesTakeTheirOwnAnswers)
{
    const auto ask = [] {
        return InputQuery(QStringLiteral("Change"), QStringLiteral("Number:"), QStringLiteral("A1"));
    };
    const auto save = [] {
        return AskSaveFileName(nullptr, QStringLiteral("Save"), QString(), QStringLiteral("Text (*.txt)"));
    };
    // Each row queues its answers, then one text question and one file box are asked in that
    // order. A cancelled question gives nullopt and a cancelled file box an empty name, so
    // `unanswered` is what separates a deliberate cancel (0) from a missing or unfit answer (2).
    const struct {
        const char* name;
        std::function<void(TDialogService&)> queue;
        std::optional<QString> text;
        QString file;
        int unanswered;
    } cases[] = {
        {"typed and chosen",
         [](TDialogService& s) {
             s.QueueText(QStringLiteral("B2"), QStringLiteral("Number:"));
             s.QueueFileName(QStringLiteral("/tmp/x.txt"), QStringLiteral("Text (*.txt)"));
         },
         QStringLiteral("B2"), QStringLiteral("/tmp/x.txt"), 0},
        {"cancelled",
         [](TDialogService& s) {
             s.QueueText(std::nullopt);
             // An empty name is a real answer meaning the user cancelled, so it is not reported.
             s.QueueFileName({});
         },
         std::nullopt, QString(), 0},
        {"plain OK and Cancel",
         [](TDialogService& s) {
             s.QueueAnswer(mrOk);
             s.QueueAnswer(mrCancel);
         },
         QStringLiteral("A1"), QString(), 0},
        {"unanswered", [](TDialogService&) {}, std::nullopt, QString(), 2},
        {"answers swapped",
         [](TDialogService& s) {
             // An answer of the wrong kind is used up by the box that met it. If the file name
             // stayed queued after the text question refused it, the file box would take it and
             // the count would be 1, not 2.
             s.QueueFileName(QStringLiteral("/tmp/x.txt"));
             s.QueueText(QStringLiteral("B2"));
         },
         std::nullopt, QString(), 2},
        {"another box expected",
         [](TDialogService& s) {
             s.QueueText(QStringLiteral("B2"), QStringLiteral("Template"));
             s.QueueFileName(QStringLiteral("/tmp/x.txt"), QStringLiteral("Load"));
         },
         std::nullopt, QString(), 2},
    };
    for (const auto& c : cases) {
        // Reset empties the service's records, which is why every row can expect exactly two
        // boxes. The `unanswered` list belongs to the fixture and has to be cleared separately.
        svc.Reset();
        unanswered.clear();
        c.queue(svc);
        EXPECT_EQ(ask(), c.text) << c.name;
        EXPECT_EQ(save(), c.file) << c.name;
        EXPECT_EQ(unanswered.size(), c.unanswered) << c.name;
        ASSERT_EQ(svc.Shown().size(), 2) << c.name;
        EXPECT_EQ(svc.Shown()[0].kind, TDialogRecord::TextQuestion);
        EXPECT_EQ(svc.Shown()[1].kind, TDialogRecord::FileName);
        EXPECT_EQ(svc.Shown()[1].caption, QStringLiteral("Save"));
    }
    // A message box does not take a text answer meant for a question.
    svc.QueueText(QStringLiteral("B2"));
    // The last row left two reports here; without clearing them the count below would be 3.
    unanswered.clear();
    EXPECT_EQ(MessageDlg(QStringLiteral("Continue?"), mtConfirmation, mbYesNo), mrNo);
    EXPECT_EQ(unanswered.size(), 1);
}

TEST_F(DialogServiceTest, AnUnansweredQuestionThrowsWhenNoHandlerIsSet)
{
    svc.SetUnansweredHandler({});
    EXPECT_THROW(InputQuery(QStringLiteral("New Default"), QStringLiteral("Template Name:"), QString()),
                 TUnansweredDialog);
    EXPECT_THROW(AskOpenFileName(nullptr, QStringLiteral("Load"), QString(), QString()), TUnansweredDialog);
}

TEST_F(DialogServiceTest, InteractiveBoxGoesToThePresenterWithItsCaption)
{
    // Gives each kind of request its own fixed reply and notes the texts it received, so the test
    // can tell that both request and reply passed through unchanged. The QDialog members return
    // neutral values, as no dialog is run here.
    class Presenter : public TDialogPresenter
    {
    public:
        // Points at a list owned by the test, since the service owns the presenter and destroys it
        // when it is replaced; the list must outlive it to be read afterwards.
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
        std::optional<QString> AskText(const TTextRequest& r) override
        {
            *seen << r.caption << r.prompt << r.defaultText;
            return QStringLiteral("typed");
        }
        QString AskFileName(const TFileNameRequest& r) override
        {
            *seen << r.caption << r.filter;
            return QStringLiteral("/tmp/chosen.qrp");
        }
    };
    QStringList seen;
    svc.SetPresenter(std::make_unique<Presenter>(&seen));
    svc.SetMode(TDialogService::Mode::Interactive);
    const int result = MessageDlg(QStringLiteral("Save?"), mtConfirmation, mbYesNo);
    const std::optional<QString> text =
        InputQuery(QStringLiteral("New Default"), QStringLiteral("Template Name:"), QStringLiteral("fleet"));
    const QString file = AskSaveFileName(nullptr, QStringLiteral("Save"), QString(), QStringLiteral("T (*.qrp)"));
    svc.SetMode(TDialogService::Mode::Scripted);
    svc.SetPresenter(nullptr);
    EXPECT_EQ(result, mrYes);
    EXPECT_EQ(text, QStringLiteral("typed"));
    EXPECT_EQ(file, QStringLiteral("/tmp/chosen.qrp"));
    // Seven strings in call order: two from the message box, three from the text question, two
    // from the file box.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Confirm"), QStringLiteral("Save?"), QStringLiteral("New Default"),
                                 QStringLiteral("Template Name:"), QStringLiteral("fleet"), QStringLiteral("Save"),
                                 QStringLiteral("T (*.qrp)")}));
    EXPECT_TRUE(svc.Shown().back().answered);
}
