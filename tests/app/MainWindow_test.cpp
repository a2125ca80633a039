// The main window: title band, message bar, log-on through the session service, the daily timer.
#include "MainWindow.h"
#include "framework/cServices.h"
#include "framework/gui/MessageBarPanel.h"
#include "platform/db/ServerWatch.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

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

} // namespace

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
