// The main window: title band, message bar, log-on through the session service, the daily timer.
#include "MainWindow.h"
#include "framework/cServices.h"
#include "framework/gui/MessageBarPanel.h"
#include "platform/db/ServerWatch.h"
#include "platform/vantrel/Vantrel.h"
#include "support/QStringPrinter.h"
#include "support/TestClock.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QScopeGuard>
#include <arpa/inet.h>
#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{

class FakeAdmin : public ISessionAdmin
{
public:
    QList<bool> logins;
    bool answer = true;
    bool login(bool allowCancel) override { return logins.append(allowCancel), answer; }
    void resetCompanyDbPath() override {}
    bool overnight() override { return true; }
    bool isDoingOvernight() const override { return false; }
    bool killAll(QWidget*) override { return true; }
    bool showOptions() override { return false; }
    std::optional<QString> terminalId() override { return std::nullopt; }
    void displayTextFile(TLogType, bool) override {}
};

// A host on loopback that takes one question and holds its answer until Answer(): then it drops the connection,
// which the library reads as "no message".
class HeldHost
{
public:
    HeldHost()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            const int taken = ::accept(m_listener, nullptr, nullptr);
            m_asked.set_value();
            m_answer.get_future().wait();
            // Gone with its answer: a later question is refused at once.
            ::shutdown(m_listener, SHUT_RDWR);
            if (taken >= 0)
                ::close(taken);
        });
    }
    ~HeldHost()
    {
        Answer();
        if (m_listener >= 0)
            ::shutdown(m_listener, SHUT_RDWR); // an accept still waiting returns
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    HeldHost(const HeldHost&) = delete;
    HeldHost& operator=(const HeldHost&) = delete;

    quint16 Port() const { return m_port; }
    // Whether the question came within a generous deadline.
    bool Asked() { return m_askedFuture.wait_for(std::chrono::seconds(20)) == std::future_status::ready; }
    void Answer()
    {
        if (!m_answered) {
            m_answered = true;
            m_answer.set_value();
        }
    }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    std::promise<void> m_asked, m_answer;
    std::future<void> m_askedFuture = m_asked.get_future();
    bool m_answered = false;
    std::thread m_thread;
};

} // namespace

// The window may go while its question to the host whether a message waits is still out (the program ends): the
// answer that comes after reaches nothing of the window's, and the program goes on.
TEST(MainWindow, TheHostsAnswerThatComesAfterTheWindowIsGoneIsDropped)
{
    HeldHost host;
    ASSERT_NE(host.Port(), 0);
    const kyx::VantrelConfig before = kyx::vantrel().config();
    kyx::VantrelConfig held;
    held.port = host.Port();
    held.pollTimeoutMs = 60000;
    kyx::vantrel().configure(held);
    const auto restore = qScopeGuard([before] { kyx::vantrel().configure(before); });
    auto* window = new TfrmParent("T");
    window->DailyTimer().start(TDailyPassTimer::kIdleIntervalMs);
    ASSERT_TRUE(kyxtest::Tick(window->DailyTimer()));
    ASSERT_TRUE(host.Asked()) << "the window never asked the host: the test proves nothing";
    delete window;
    host.Answer();
    // The library asks one question after the other: once a later one is answered, the window's was.
    QFuture<bool> later = kyx::vantrel().AskMessagePending();
    later.waitForFinished();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(later.resultCount(), 1);
    EXPECT_FALSE(later.result());
}

TEST(MainWindow, BandShowsAmpersandsLiterally)
{
    struct Case
    {
        QString active, title, expected;
    } cases[] = {
        {"Title & Registration", "XOQ Pennsylvania KYX", "Title && Registration"},
        {"", "XOQ Pennsylvania KYX", "XOQ Pennsylvania KYX"},
        {"A&&B", "T", "A&&&&B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfrmParent::BandCaption(c.active, c.title), c.expected) << c.active.toStdString();
}

TEST(MainWindow, MessageBarRunsTheMessageAction)
{
    TfrmParent window("XOQ Pennsylvania KYX");
    window.AfterConstruction();
    QStringList calls;
    window.SetOnMakeCall([&](const QString& name) { calls.append(name); }, &calls);
    auto* bar = static_cast<TMessageBarPanel*>(window.MessageBar());
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->Label()->text(), "CLICK HERE TO VIEW MESSAGES...");
    window.show();
    bar->SetBarVisible(true);
    QTest::mouseClick(bar, Qt::LeftButton);
    EXPECT_EQ(calls, QStringList{"actShowMessage"});
}

// A second start brings the running window forward: it keeps the state the clerk left it in.
TEST(MainWindow, ASecondStartBringsTheWindowForwardAsItWas)
{
    struct Case {
        const char* name;
        Qt::WindowStates before;
        bool maximized;
    } cases[] = {
        {"maximized", Qt::WindowMaximized, true},
        {"maximized, then minimized", Qt::WindowMaximized | Qt::WindowMinimized, true},
        {"normal, then minimized", Qt::WindowMinimized, false},
        {"normal", Qt::WindowNoState, false},
    };
    for (const Case& c : cases) {
        TfrmParent window("XOQ Pennsylvania KYX");
        window.AfterConstruction();
        window.show();
        window.setWindowState(c.before);
        window.BringForward();
        EXPECT_EQ(window.isMaximized(), c.maximized) << c.name;
        EXPECT_FALSE(window.isMinimized()) << c.name;
        EXPECT_TRUE(window.isVisible()) << c.name;
    }
}

// A 1280 x 720 display less the desktop's bars and the window frame leaves about 1270 x 640: the window fits it,
// and a screen that needs more room than the work area gives scrolls there.
TEST(MainWindow, FitsASmallDisplayAndScrollsALargeScreen)
{
    TfrmParent window("XOQ Pennsylvania KYX");
    window.AfterConstruction();
    window.resize(1270, 640);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_LE(window.minimumSizeHint().width(), 1270);
    EXPECT_LE(window.minimumSizeHint().height(), 640);
    EXPECT_LE(window.minimumWidth(), 1270);
    EXPECT_LE(window.minimumHeight(), 640);
    EXPECT_EQ(window.size(), QSize(1270, 640));

    auto* screen = new QWidget;
    screen->setMinimumSize(1400, 900);
    QMdiSubWindow* sub = window.MdiArea()->addSubWindow(screen);
    sub->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.MdiArea()->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(window.MdiArea()->verticalScrollBar()->isVisible());
    EXPECT_EQ(window.size(), QSize(1270, 640));
}

TEST(MainWindow, LogsOnThroughTheSessionServiceAndArmsTheDailyTimer)
{
    FakeAdmin admin;
    TfrmParent window("T", &admin);
    EXPECT_TRUE(window.DoLogin(false));
    admin.answer = false;
    EXPECT_FALSE(window.DoLogin(true));
    EXPECT_EQ(admin.logins, (QList<bool>{false, true}));
    EXPECT_FALSE(window.DailyTimer().isActive());
    window.StartDailyTimer();
    EXPECT_TRUE(window.DailyTimer().isActive());
    EXPECT_EQ(window.DailyTimer().interval(), TDailyPassTimer::kIdleIntervalMs);
    // Offscreen there is no tray: the deal count changes nothing and nothing breaks.
    window.UpdateRegtCount(3);
    EXPECT_FALSE(window.TrayEnabled());
    EXPECT_TRUE(window.LastBalloon().isEmpty());
}

// The clerk is told in the status bar, once per change, whichever thread found it: no box to answer.
TEST(MainWindow, SaysOnceThatTheDatabaseServerDoesNotAnswerAndAgainWhenItDoes)
{
    TfrmParent window("T");
    kyx::db::ServerWatch watch;
    window.WatchServer(&watch);
    EXPECT_TRUE(window.ServerNotice().isEmpty());
    std::thread([&] { watch.GiveUp(QStringLiteral("nothing came back")); }).join(); // a worker found it
    QCoreApplication::processEvents();
    EXPECT_EQ(window.ServerNotice(), TfrmParent::kServerGivenUpNotice);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    std::thread([&] { watch.Answered(); }).join(); // the probe found it again
    QCoreApplication::processEvents();
    EXPECT_EQ(window.ServerNotice(), TfrmParent::kServerAnswersNotice);
}

// A notice that comes late, or after a later one, never leaves the window saying what no longer holds: the status
// bar shows what the watch holds when the notice is taken.
TEST(MainWindow, TheServerNoticeShowsWhatTheWatchHoldsWhateverNoticeCameLast)
{
    TfrmParent window("T");
    kyx::db::ServerWatch watch;
    window.WatchServer(&watch);
    watch.GiveUp(QStringLiteral("nothing came back"));
    watch.Answered();
    QCoreApplication::processEvents();
    ASSERT_EQ(window.ServerNotice(), TfrmParent::kServerAnswersNotice);
    // The give-up said again after the server answered (as a notice said out of order would come).
    emit watch.Changed(false, QStringLiteral("nothing came back"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.ServerNotice(), TfrmParent::kServerAnswersNotice) << "the window is red while the server answers";
    // And the other way round: given up, with the word that it answers coming late.
    watch.GiveUp(QStringLiteral("nothing came back"));
    emit watch.Changed(true, QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(window.ServerNotice(), TfrmParent::kServerGivenUpNotice);
}

TEST(MainWindow, DealCountBalloon)
{
    struct Case
    {
        int count;
        QString text;
    } cases[] = {{0, ""}, {-1, ""}, {1, "1 records are added to list."}, {5, "5 records are added to list."}};
    for (const Case& c : cases)
        EXPECT_EQ(TfrmParent::BalloonText(c.count), c.text) << c.count;
}
