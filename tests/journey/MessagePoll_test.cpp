// The main window asks the state host now and then whether a message waits for the company. A host slow to say
// so must cost the clerk nothing: every click and key the window gets meanwhile is taken, and the answer still
// reaches the message bar.
#include "JourneyDriver.h"
#include "framework/cCustomKyxAppl.h"

#include <QKeyEvent>
#include <QMouseEvent>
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
        const QPointF at = QRectF(m_target->rect()).center();
        const QPointF global = m_target->mapToGlobal(at);
        QCoreApplication::postEvent(m_target, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                              Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(m_target, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                              Qt::NoButton, Qt::NoModifier));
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
        // The next turn of the window's timer asks the host; it is the only turn, for a turn may also find the
        // daily pass due, whose own exchanges are not what this test watches.
        QObject::connect(&main.DailyTimer(), &QTimer::timeout, &counter, [&main] { main.DailyTimer().stop(); });
        main.DailyTimer().start(0);
        QElapsedTimer clock;
        clock.start();
        // The clerk goes on clicking and typing until the bar says a message waits, and a little after.
        while (clock.elapsed() < 20000 && !app->KyxMessage().GetMessagePending())
            QTest::qWait(20);
        pendingShown = app->KyxMessage().GetMessagePending();
        QTest::qWait(200);
        counter.Stop();
        // What was sent last is taken once the window turns again.
        QTest::qWait(200);
        sent = counter.sent;
        clicks = counter.clicks;
        keys = counter.keys;
    });
    EXPECT_TRUE(pendingShown) << "the host's answer never reached the message bar";
    EXPECT_GE(sent, 20) << "the host answered before the clerk could click much: the test proves nothing";
    EXPECT_EQ(clicks, sent) << "clicks were lost while the host was asked";
    EXPECT_EQ(keys, sent) << "keys were lost while the host was asked";
}

} // namespace
