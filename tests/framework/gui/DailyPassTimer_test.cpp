// The main window's daily timer: message poll, the pass when due, never while a window stays open.
#include "framework/cServices.h"
#include "framework/gui/DailyPassTimer.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>
#include <functional>

namespace
{

class FakeAdmin : public ISessionAdmin
{
public:
    bool running = false, killAllResult = true, overnightResult = true;
    int overnights = 0, killAlls = 0;
    bool login(bool) override { return true; }
    void resetCompanyDbPath() override {}
    bool overnight() override { return ++overnights, overnightResult; }
    bool isDoingOvernight() const override { return running; }
    std::function<void()> whileClosing; // what happens while a window's close question is open
    bool killAll(QWidget*) override
    {
        ++killAlls;
        if (whileClosing)
            whileClosing();
        return killAllResult;
    }
    bool showOptions() override { return false; }
    std::optional<QString> terminalId() override { return std::nullopt; }
    void displayTextFile(TLogType, bool) override {}
};

struct Rig
{
    FakeAdmin admin;
    bool exchange = false, pending = false, serverGivenUp = false;
    std::optional<bool> shownPending;
    QDateTime now{QDate(2026, 5, 4), QTime(10, 0)};
    QDateTime next{QDate(2026, 5, 5), QTime(2, 0)};
    int defaultCalls = 0;
    QStringList log;
    TDailyPassTimer timer{TDailyPassTimer::THooks{
        [this] { return exchange; }, [this] { shownPending = pending; },
        [this] { return now; }, [this] { return next; }, [this] { return static_cast<ISessionAdmin*>(&admin); },
        [this] { ++defaultCalls; }, [this](const QString& t) { log.append(t); }, [this] { return serverGivenUp; }}};
};

using Step = TDailyPassTimer::TStep;

} // namespace

TEST(DailyPassTimer, PollsMessagesAndWaitsForTheTime)
{
    Rig rig;
    rig.pending = true;
    EXPECT_EQ(rig.timer.Tick(), Step::Polled);
    EXPECT_EQ(rig.shownPending, true);
    EXPECT_EQ(rig.timer.Interval(), TDailyPassTimer::kIdleIntervalMs);
    EXPECT_EQ(rig.admin.killAlls, 0);
}

TEST(DailyPassTimer, ClosesTheWindowsThenRunsThePassAtTheShortTick)
{
    Rig rig;
    rig.now = rig.next.addSecs(1);
    EXPECT_EQ(rig.timer.Tick(), Step::Prepared);
    EXPECT_EQ(rig.timer.Interval(), TDailyPassTimer::kStartIntervalMs);
    EXPECT_EQ(rig.admin.overnights, 0);
    EXPECT_EQ(rig.timer.Tick(), Step::Ran);
    EXPECT_EQ(rig.admin.overnights, 1);
    EXPECT_EQ(rig.defaultCalls, 1);
    EXPECT_EQ(rig.timer.Interval(), TDailyPassTimer::kIdleIntervalMs);
}

TEST(DailyPassTimer, AWindowThatStaysOpenKeepsThePassFromStarting)
{
    Rig rig;
    rig.now = rig.next.addSecs(1);
    rig.admin.killAllResult = false;
    EXPECT_EQ(rig.timer.Tick(), Step::Refused);
    EXPECT_EQ(rig.timer.Tick(), Step::Refused);
    EXPECT_EQ(rig.admin.overnights, 0);
    EXPECT_EQ(rig.timer.Interval(), TDailyPassTimer::kIdleIntervalMs);
    EXPECT_EQ(rig.log.size(), 2);
    rig.admin.killAllResult = true; // the clerk closed it: the next turns go ahead
    EXPECT_EQ(rig.timer.Tick(), Step::Prepared);
    EXPECT_EQ(rig.timer.Tick(), Step::Ran);
}

TEST(DailyPassTimer, SkipsItsTurnWhileAnExchangeIsOpenOrThePassRuns)
{
    Rig rig;
    rig.now = rig.next.addSecs(1);
    rig.exchange = true;
    EXPECT_EQ(rig.timer.Tick(), Step::SkippedExchange);
    EXPECT_FALSE(rig.shownPending.has_value()); // not even the host poll
    EXPECT_EQ(rig.admin.killAlls, 0);
    rig.exchange = false;
    rig.admin.running = true;
    EXPECT_EQ(rig.timer.Tick(), Step::PassRunning);
    EXPECT_EQ(rig.admin.killAlls, 0);
}

TEST(DailyPassTimer, ThePassWaitsWhileTheDatabaseServerIsGivenUp)
{
    Rig rig;
    rig.now = rig.next.addSecs(1);
    rig.serverGivenUp = true;
    EXPECT_EQ(rig.timer.Tick(), Step::SkippedServer);
    EXPECT_EQ(rig.admin.killAlls, 0) << "the windows were closed for a pass that can only wait on the server";
    EXPECT_EQ(rig.timer.Interval(), TDailyPassTimer::kIdleIntervalMs);
    rig.serverGivenUp = false; // it answers again: the next turn goes ahead
    EXPECT_EQ(rig.timer.Tick(), Step::Prepared);
    rig.serverGivenUp = true; // given up between closing the windows and the start
    EXPECT_EQ(rig.timer.Tick(), Step::SkippedServer);
    EXPECT_EQ(rig.admin.overnights, 0);
    rig.serverGivenUp = false;
    EXPECT_EQ(rig.timer.Tick(), Step::Prepared);
    EXPECT_EQ(rig.timer.Tick(), Step::Ran);
}

TEST(DailyPassTimer, AFailedPassIsReported)
{
    Rig rig;
    rig.now = rig.next.addSecs(1);
    rig.admin.overnightResult = false;
    rig.timer.Tick();
    TDialogService& boxes = TDialogService::Instance();
    boxes.Reset();
    boxes.QueueAnswer(mrOk, QStringLiteral("Failure in overnight processing"));
    EXPECT_EQ(rig.timer.Tick(), Step::Failed);
    EXPECT_EQ(rig.defaultCalls, 0);
    EXPECT_EQ(boxes.PendingAnswers(), 0) << "the clerk is told before the program ends";
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown().first().type, mtError);
    EXPECT_TRUE(rig.log.contains(QStringLiteral("Failure in overnight processing")));
    boxes.Reset();
}

// A window's close question runs its own event loop, in which the timer keeps ticking: those ticks do nothing,
// and the pass starts only after the clerk answered and every window closed.
TEST(DailyPassTimer, NothingHappensWhileACloseQuestionIsOpen)
{
    Rig rig;
    rig.now = rig.next.addSecs(1);
    QList<Step> meanwhile;
    rig.admin.whileClosing = [&rig, &meanwhile] {
        meanwhile << rig.timer.Tick() << rig.timer.Tick();
    };
    EXPECT_EQ(rig.timer.Tick(), Step::Prepared);
    EXPECT_EQ(meanwhile, (QList<Step>{Step::Waiting, Step::Waiting}));
    EXPECT_EQ(rig.admin.killAlls, 1);
    EXPECT_EQ(rig.admin.overnights, 0);
    rig.admin.whileClosing = nullptr;
    EXPECT_EQ(rig.timer.Tick(), Step::Ran);
    EXPECT_EQ(rig.admin.overnights, 1);
}

// A question the clerk opened (closing a window himself) is still waiting at the tick: the windows are not
// asked to close under it, and the pass waits for the next tick after it was answered.
TEST(DailyPassTimer, AnOpenModalQuestionHoldsThePass)
{
    Rig rig;
    rig.now = rig.next.addSecs(1);
    QDialog question;
    question.setModal(true);
    question.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &question);
    EXPECT_EQ(rig.timer.Tick(), Step::Waiting);
    EXPECT_EQ(rig.admin.killAlls, 0);
    question.hide();
    EXPECT_EQ(rig.timer.Tick(), Step::Prepared);
    EXPECT_EQ(rig.timer.Tick(), Step::Ran);
}
