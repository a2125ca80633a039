// The main window's daily timer. At each turn it asks the state host whether a message waits for the company: a
// host slow to say so must cost the clerk nothing, every click and key the window gets meanwhile is taken, and the
// answer still reaches the message bar. And it starts the daily pass only once the program's clock has reached the
// daily time, as the start does.
#include "JourneyDeal.h"
#include "framework/cCustomKyxAppl.h"

#include <QKeyEvent>
#include <QStatusBar>

namespace
{

using namespace journey;

// Sends a click and a key to a widget every 20 ms, as a clerk's mouse and keyboard would (from a timer, so also
// while the window runs an event loop of its own), and counts those that reach it.
class InputCounter : public QObject
{
public:
    explicit InputCounter(QWidget* target) : m_target(target)
    {
        m_target->installEventFilter(this);
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Send(); });
        m_timer.start();
    }
    ~InputCounter() override
    {
        if (m_target != nullptr)
            m_target->removeEventFilter(this);
    }
    InputCounter(const InputCounter&) = delete;
    InputCounter& operator=(const InputCounter&) = delete;

    void Stop() { m_timer.stop(); }
    void Send()
    {
        PostClick(m_target);
        QCoreApplication::postEvent(m_target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        ++sent;
    }

    int sent = 0, clicks = 0, keys = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_target && event->type() == QEvent::MouseButtonRelease)
            ++clicks;
        if (watched == m_target && event->type() == QEvent::KeyPress)
            ++keys;
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_target;
    QTimer m_timer;
};

TEST(MessagePoll, EveryClickAndKeyIsTakenWhileTheHostIsSlowToSayThatAMessageWaits)
{
    Workstation ws;
    bool pendingShown = false;
    int sent = 0, clicks = 0, keys = 0;
    ws.Run([&](TfrmParent& main) {
        TCustomKYXApplication* app = main.KyxCore().Application();
        ASSERT_NE(app, nullptr);
        app->KyxMessage().SetMessagePending(false);
        ws.Host().addMessage(kyx::vantrel().messageCompany(), QStringLiteral("OFFICE CLOSED FRIDAY"));
        // The host takes its time over the next question about messages, well inside the poll's own limit.
        ws.Host().fault(QStringLiteral("late"), 1, QStringLiteral("MESSAGES"), 400);

        InputCounter counter(main.statusBar());
        main.DailyTimer().start(0); // the next turn of the window's timer asks the host
        // The clerk goes on clicking and typing until the bar says a message waits, and a little after.
        pendingShown = WaitFor([app] { return app->KyxMessage().GetMessagePending(); }, 20000);
        QTest::qWait(200);
        counter.Stop();
        // What was sent last is taken once the window turns again (a click or key thrown away never is).
        WaitFor([&counter] { return counter.clicks == counter.sent && counter.keys == counter.sent; }, 5000);
        sent = counter.sent;
        clicks = counter.clicks;
        keys = counter.keys;
    });
    EXPECT_TRUE(pendingShown) << "the host's answer never reached the message bar";
    EXPECT_GE(sent, 20) << "the host answered before the clerk could click much: the test proves nothing";
    EXPECT_EQ(clicks, sent) << "clicks were lost while the host was asked";
    EXPECT_EQ(keys, sent) << "keys were lost while the host was asked";
}

// The journeys' clock stands on a business day before the machine's; the daily time is the night after it.
TEST(DailyTimer, ATurnBeforeTheDailyTimeOfTheProgramsClockLeavesTheClerksWindowsOpen)
{
    Workstation ws;
    bool listShown = false, listStillShown = false;
    QDateTime now, dailyTime;
    ws.Run([&](TfrmParent& main) {
        now = kyx::Now();
        dailyTime = main.KyxCore().Application()->GetDPT();
        OpenFromNavigation(main, QStringLiteral("Registration List"));
        listShown = WaitFind(QStringLiteral("frmRegtList"), 15000) != nullptr;
        ASSERT_TRUE(listShown) << "the registration list did not open";
        ws.Modals().ClearShown();
        ASSERT_TRUE(kyxtest::Tick(main.DailyTimer()));
        RestThenQuiet(500);
        const QWidget* list = Find<QWidget>(QStringLiteral("frmRegtList"));
        listStillShown = list != nullptr && list->isVisible();
    });
    ASSERT_TRUE(listShown);
    ASSERT_LT(now, dailyTime) << "the daily time has come on the program's clock: the test proves nothing";
    EXPECT_TRUE(listStillShown) << "the turn closed the clerk's windows for a daily pass not yet due";
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("Daily Processing")), 0)
        << ws.Modals().Shown().join(u'\n').toStdString();
}

} // namespace
