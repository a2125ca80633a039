// The action hub: opening screens by action name, one instance each, filing and forgetting forms, and the
// actions whose screens are not built yet.
#include "screens/udmdHub.h"

#include "framework/gui/uCustomChildForm.h"
#include "platform/ui/DialogService.h"
#include "support/CompanyFixture.h"
#include "support/GuiTestSupport.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

class HubTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TDialogService::Instance().Reset();
        frame.exists = [] { return true; };
        frame.mdiArea = [this] { return &area; };
        frame.bindMakeCall = [this](std::function<void(const QString&)> h, const void* id) {
            if (h && id != boundTo)
                ++startViews;
            boundTo = h ? id : nullptr;
        };
        frame.showActionPage = [this](const QString& name) { pages.append(name); };
        frame.navPage = [this] { return &navPage; };
        hub = std::make_unique<TdmdHub>(frame);
        hub->SetScreen(QStringLiteral("actShowReports"), [this] {
            ++created;
            auto* w = new QWidget;
            auto* nav = new QWidget(w);
            nav->setObjectName(QStringLiteral("pnlNav"));
            return w;
        });
    }
    void TearDown() override
    {
        hub.reset();
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    }

    QMdiArea area;
    QWidget navPage;
    THubFrame frame;
    std::unique_ptr<TdmdHub> hub;
    int created = 0;
    int startViews = 0;
    const void* boundTo = nullptr;
    QStringList pages;
};

TEST_F(HubTest, SameActionTwiceOpensOneScreenAndOneEntry)
{
    area.show();
    hub->makeCall(QStringLiteral("actShowReports"));
    QWidget* first = hub->Form(QStringLiteral("actShowReports"));
    ASSERT_NE(first, nullptr);
    first->parentWidget()->showMinimized();
    hub->makeCall(QStringLiteral("actShowReports"));
    EXPECT_EQ(created, 1);
    EXPECT_EQ(hub->Form(QStringLiteral("actShowReports")), first);
    EXPECT_FALSE(first->parentWidget()->isMinimized()); // brought forward, restored
    ASSERT_EQ(hub->CallList().size(), 1);
    EXPECT_EQ(hub->CallList().first().action, QStringLiteral("actShowReports"));
    EXPECT_EQ(hub->ActionComponent(), QStringLiteral("actShowReports"));
}

TEST_F(HubTest, ClosedScreenIsForgottenAndReopenedAnew)
{
    hub->makeCall(QStringLiteral("actShowReports"));
    QWidget* first = hub->Form(QStringLiteral("actShowReports"));
    ASSERT_NE(first, nullptr);
    first->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(hub->CallList().isEmpty());
    EXPECT_EQ(hub->Form(QStringLiteral("actShowReports")), nullptr);
    hub->makeCall(QStringLiteral("actShowReports"));
    EXPECT_EQ(created, 2);
    EXPECT_EQ(hub->CallList().size(), 1);
}

TEST_F(HubTest, ActivatedChildShowsItsPageAndTakesItsFilterPanelAlong)
{
    hub->makeCall(QStringLiteral("actShowReports"));
    QWidget* form = hub->Form(QStringLiteral("actShowReports"));
    auto* nav = navPage.findChild<QWidget*>(QStringLiteral("pnlNav"));
    ASSERT_NE(nav, nullptr); // moved into the navigation pane at opening
    hub->callback(form);
    EXPECT_EQ(pages.last(), QStringLiteral("actShowReports"));
    area.setActiveSubWindow(nullptr);
    hub->callback(nav); // the area lost the focus, the screen is still its current one: the panel stays
    EXPECT_EQ(nav->parentWidget(), &navPage);
    hub->callback(nullptr); // a closing child: nothing
}

// Screens made by the hub: their own activation moves their filter panels in and out of the pane.
TEST_F(HubTest, TheCurrentScreensFilterPanelSitsInThePaneUntilAnotherScreenIsCurrent)
{
    auto* pageLayout = new QVBoxLayout(&navPage);
    pageLayout->addWidget(new QToolButton(&navPage));
    pageLayout->addStretch(1);
    for (const char* action : {"actShowRegList", "actShowInqList"})
        hub->SetScreen(QLatin1String(action), [] { return new TCustomChildForm; });
    area.resize(800, 600);
    guitest::ShowActive(area);
    hub->makeCall(QStringLiteral("actShowRegList"));
    auto* regs = static_cast<TCustomChildForm*>(hub->Form(QStringLiteral("actShowRegList")));
    ASSERT_NE(regs, nullptr);
    EXPECT_EQ(regs->SubWindow(), regs->parentWidget()); // its activation hook follows the hub's window
    EXPECT_EQ(regs->pnlNav()->parentWidget(), &navPage);
    EXPECT_EQ(pageLayout->indexOf(regs->pnlNav()), 1); // below the page's buttons, above its stretch

    hub->makeCall(QStringLiteral("actShowInqList"));
    auto* inqs = static_cast<TCustomChildForm*>(hub->Form(QStringLiteral("actShowInqList")));
    EXPECT_TRUE(regs->isAncestorOf(regs->pnlNav())); // given back when the other became current
    EXPECT_EQ(inqs->pnlNav()->parentWidget(), &navPage);

    area.setActiveSubWindow(regs->SubWindow());
    EXPECT_EQ(pages.last(), QStringLiteral("actShowRegList"));
    EXPECT_EQ(regs->pnlNav()->parentWidget(), &navPage);
    EXPECT_TRUE(inqs->isAncestorOf(inqs->pnlNav()));
    hub->callback(regs->pnlNav()); // a dialog took the focus: the screen is still current, the panel stays
    EXPECT_EQ(regs->pnlNav()->parentWidget(), &navPage);

    // Closed while current: the panel goes with the screen instead of staying behind in the pane.
    QPointer<QWidget> panel = regs->pnlNav();
    regs->SubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(hub->CallList().size(), 1);
}

TEST_F(HubTest, AGreyedOutActionDoesNothingAndTheMainWindowIsTold)
{
    QList<QPair<QString, bool>> told;
    frame.enableAction = [&](const QString& name, bool enabled) { told.append({name, enabled}); };
    hub = std::make_unique<TdmdHub>(frame);
    hub->SetScreen(QStringLiteral("actShowReports"), [this] {
        ++created;
        return new QWidget;
    });
    hub->SetActionEnabled(QStringLiteral("actShowReports"), false);
    hub->SetActionEnabled(QStringLiteral("actShowReports"), false); // no change: not told again
    hub->SetActionEnabled(QStringLiteral("actNoSuchThing"), false);
    hub->makeCall(QStringLiteral("actShowReports"));
    EXPECT_EQ(created, 0);
    EXPECT_FALSE(hub->ActionEnabled(QStringLiteral("actShowReports")));
    EXPECT_TRUE(hub->ActionEnabled(QStringLiteral("actShowRegList")));
    hub->SetActionEnabled(QStringLiteral("actShowReports"), true);
    hub->makeCall(QStringLiteral("actShowReports"));
    EXPECT_EQ(created, 1);
    EXPECT_EQ(told, (QList<QPair<QString, bool>>{{QStringLiteral("actShowReports"), false},
                                                 {QStringLiteral("actShowReports"), true}}));
}

// Every action the menus can name is held; those whose screens are not built say so plainly.
TEST_F(HubTest, ActionsWithoutScreensSayTheyAreNotThereYet)
{
    const struct {
        const char* action;
        const char* caption;
    } cases[] = {
        {"actShowRegList", "Title & Registration"},    {"actShowInqList", "Inquiry List"},
        {"actShowCompanyMaintenance", "Company Maintenance"}, {"actShowPIM", "Calendar"},
        {"actShowAccountingList", "Accounting List"}, {"actNMVTISInq", "NMVTIS Inquiry"},
        {"actShowRegEntry", "Registration Data entry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        ASSERT_TRUE(hub->HasAction(QString::fromLatin1(c.action)));
        TDialogService::Instance().QueueAnswer(mrOk, QString::fromLatin1(c.caption));
        hub->makeCall(QString::fromLatin1(c.action));
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
        EXPECT_TRUE(TDialogService::Instance().Shown().last().text.contains(QStringLiteral("not there yet")));
    }
    EXPECT_TRUE(hub->CallList().isEmpty());
}

TEST_F(HubTest, UnknownNameDoesNothingAndForgetsTheLastAction)
{
    hub->makeCall(QStringLiteral("actShowReports"));
    hub->makeCall(QStringLiteral("actNoSuchThing"));
    EXPECT_TRUE(hub->ActionComponent().isEmpty());
    hub->makeCall(QStringLiteral("actShowUpdateLog")); // held, does nothing
    EXPECT_TRUE(TDialogService::Instance().Shown().isEmpty());
}

TEST_F(HubTest, PluggedInCommandRunsAndSessionChangeBindsOnce)
{
    int runs = 0;
    ASSERT_TRUE(hub->SetCommand(QStringLiteral("actShowBackup"), [&] { ++runs; }));
    EXPECT_FALSE(hub->SetCommand(QStringLiteral("actShowReports"), [] {})); // a screen, not a command
    hub->makeCall(QStringLiteral("actShowBackup"));
    EXPECT_EQ(runs, 1);
    const int before = startViews;
    hub->onSessionChanged();
    hub->onSessionChanged();
    EXPECT_EQ(startViews, before); // bound at creation already: no second start view
    EXPECT_NE(boundTo, nullptr);
}

TEST_F(HubTest, EntryOpenedByCodeGetsTheControlNumbers)
{
    QStringList got;
    hub->SetScreen(QStringLiteral("actShowRegEntry"), [] { return new QWidget; });
    hub->SetEntryLoader(QStringLiteral("actShowRegEntry"),
                        [&](QWidget*, const QStringList& list) { got = list; });
    hub->OpenRegtEntry({QStringLiteral("10000001=TRUE")});
    EXPECT_EQ(got, QStringList{QStringLiteral("10000001=TRUE")});
    EXPECT_NE(hub->Form(QStringLiteral("actShowRegEntry")), nullptr);
}

// "New Inquiry" and "New Registration" name the entry screens' actions: opened from the navigation pane or a menu,
// the screen starts a new one as the list's New does, also when it is already open; the list's Open hands its
// choice only.
TEST_F(HubTest, AnEntryScreenNamedByItsActionStartsANewOne)
{
    const struct {
        const char* action;
        std::function<void(TdmdHub&, const QStringList&)> openFromList;
    } cases[] = {
        {"actShowInqEntry", [](TdmdHub& h, const QStringList& l) { h.OpenInqEntry(l); }},
        {"actShowRegEntry", [](TdmdHub& h, const QStringList& l) { h.OpenRegtEntry(l); }},
    };
    for (const auto& c : cases) {
        const QString action = QLatin1String(c.action);
        QList<QStringList> loads;
        QList<QWidget*> loadedInto;
        hub->SetScreen(action, [] { return new QWidget; });
        hub->SetEntryLoader(action, [&](QWidget* form, const QStringList& list) {
            loads << list;
            loadedInto << form;
        });
        hub->makeCall(action);
        QWidget* entry = hub->Form(action);
        ASSERT_NE(entry, nullptr) << c.action;
        EXPECT_EQ(loads, QList<QStringList>{QStringList{}}) << c.action << ": a new one, as from the list's New";
        hub->makeCall(action);
        EXPECT_EQ(loads, (QList<QStringList>{QStringList{}, QStringList{}})) << c.action;
        c.openFromList(*hub, {QStringLiteral("I0000001=TRUE")});
        EXPECT_EQ(loads, (QList<QStringList>{QStringList{}, QStringList{}, QStringList{QStringLiteral("I0000001=TRUE")}}))
            << c.action;
        EXPECT_EQ(loadedInto, (QList<QWidget*>{entry, entry, entry})) << c.action;
    }
}

// The entry screen opened from the list's Open command shows the list's navigation page; the hub still knows it
// as the entry screen, and a menu call of the entry action brings the same form forward.
TEST_F(HubTest, ScreenOpenedByCodeIsFiledUnderTheActionThatOpenedTheList)
{
    hub->SetScreen(QStringLiteral("actShowRegList"), [] { return new QWidget; });
    hub->SetScreen(QStringLiteral("actShowRegEntry"), [] { return new QWidget; });
    hub->makeCall(QStringLiteral("actShowRegList"));
    hub->OpenRegtEntry({QStringLiteral("10000001=TRUE")});
    QWidget* entry = hub->Form(QStringLiteral("actShowRegEntry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry, hub->Form(QStringLiteral("actShowRegList")));
    hub->callback(entry);
    EXPECT_EQ(pages.last(), QStringLiteral("actShowRegList"));
    hub->makeCall(QStringLiteral("actShowRegEntry"));
    EXPECT_EQ(hub->Form(QStringLiteral("actShowRegEntry")), entry);
    EXPECT_EQ(hub->CallList().size(), 2);
    hub->callback(entry);
    EXPECT_EQ(pages.last(), QStringLiteral("actShowRegList")) << "filed once, when it opened";
}

TEST_F(HubTest, NoActionRunsWhileAScreenIsBeingBuilt)
{
    QList<bool> suspensions;
    frame.suspendActions = [&](bool s) { suspensions.append(s); };
    hub = std::make_unique<TdmdHub>(frame);
    int backups = 0;
    hub->SetCommand(QStringLiteral("actShowBackup"), [&] { ++backups; });
    hub->SetScreen(QStringLiteral("actShowReports"), [&] {
        EXPECT_TRUE(hub->Suspended());
        hub->makeCall(QStringLiteral("actShowBackup")); // a shortcut let through by the construction
        return new QWidget;
    });
    hub->makeCall(QStringLiteral("actShowReports"));
    EXPECT_EQ(backups, 0);
    EXPECT_FALSE(hub->Suspended());
    EXPECT_EQ(suspensions, (QList<bool>{true, false}));
    hub->makeCall(QStringLiteral("actShowBackup"));
    EXPECT_EQ(backups, 1);
}

TEST_F(HubTest, InquiriesOpensItsScreenThenTheInquiryWindowOfTheStation)
{
    const struct {
        TStationType station;
        const char* command;
    } cases[] = {{stDLDV, "actDLDVInq"}, {stSupport, "actSupport"}, {stTitleClerk, "actSupport"}};
    for (const auto& c : cases) {
        QStringList ran;
        hub->SetStationType([&] { return c.station; });
        hub->SetScreen(QStringLiteral("actInquiries"), [&] {
            ran << QStringLiteral("screen");
            return new QWidget;
        });
        for (const char* name : {"actDLDVInq", "actSupport"})
            hub->SetCommand(QLatin1String(name), [&ran, name] { ran << QLatin1String(name); });
        hub->makeCall(QStringLiteral("actInquiries"));
        EXPECT_EQ(ran, (QStringList{QStringLiteral("screen"), QLatin1String(c.command)})) << int(c.station);
        EXPECT_EQ(hub->ActionComponent(), QStringLiteral("actInquiries"));
        delete hub->Form(QStringLiteral("actInquiries"));
    }
}

// Without the inquiries screen the clerk is told once; the station's inquiry window behind it is not opened.
TEST_F(HubTest, InquiriesWithoutItsScreenSaysSoOnceAndOpensNothingElse)
{
    QStringList ran;
    for (const char* name : {"actDLDVInq", "actSupport"})
        hub->SetCommand(QLatin1String(name), [&ran, name] { ran << QLatin1String(name); });
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Inquiries"));
    hub->makeCall(QStringLiteral("actInquiries"));
    EXPECT_TRUE(ran.isEmpty());
    ASSERT_EQ(TDialogService::Instance().Shown().size(), 1);
    EXPECT_TRUE(TDialogService::Instance().Shown().last().text.contains(QStringLiteral("not there yet")));
}

} // namespace

namespace
{

// Help opens the product's "HelpURL"; without one (or without the application object) nothing is opened.
class HubHelpTest : public kyxtest::ProgramFolderTest
{
protected:
    void Start(const QByteArray& project)
    {
        scratch.write(QStringLiteral("prog/XOQKYX.ini"), "[Project]\r\nStateCode=PA\r\nStateName=Pennsylvania\r\n" + project);
        app = std::make_unique<TCustomKYXApplication>();
    }
    void TearDown() override
    {
        app.reset();
        ProgramFolderTest::TearDown();
    }
    QStringList Help()
    {
        THubFrame frame;
        frame.application = [this] { return app.get(); };
        TdmdHub hub(frame);
        QStringList opened;
        hub.SetUrlOpener([&opened](const QString& url) { opened << url; });
        hub.LaunchHelp();
        return opened;
    }
    std::unique_ptr<TCustomKYXApplication> app;
};

TEST_F(HubHelpTest, HelpOpensTheProductHelpAddressOnly)
{
    EXPECT_EQ(Help(), QStringList()); // no application object
    Start("SupportURL=https://support.example/kyx\r\n");
    EXPECT_EQ(Help(), QStringList());
    app.reset();
    Start("SupportURL=https://support.example/kyx\r\nHelpURL=https://help.example/kyx/index.html\r\n");
    EXPECT_EQ(Help(), QStringList{QStringLiteral("https://help.example/kyx/index.html")});
}

} // namespace
