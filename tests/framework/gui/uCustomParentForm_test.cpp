// The frame window: menu and navigation pane built from the product INI, actions run by name.
#include "framework/gui/uCustomParentForm.h"
#include "framework/cCustomKyxAppl.h"
#include "support/CompanyFixture.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DialogService.h"
#include "support/GuiTestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

const QByteArray kIni = "[MainMenu]\nItems=&File,&Transactions,&Reports,&Maintenance,H&elp\n"
                        "[FILE]\nItems=&Messages,-\n[FILE.MESSAGES]\nAction=actShowMessage\nKYXMessage=1\n"
                        "[TRANSACTIONS]\nItems=&List,&Plain\n[TRANSACTIONS.LIST]\nAction=actShowRegList\n"
                        "[TRANSACTIONS.PLAIN]\nHint=No action here\n"
                        "[REPORTS]\nItems=&Reports\n[REPORTS.REPORTS]\nAction=actShowReports\nEnabled=0\n"
                        "[HELP]\nItems=-\n"
                        "[ShortcutBar]\nSheets=&Registration,Inquiry\n"
                        "[REGISTRATION]\nAction=actShowRegList\nItems=New Registration,Accounting,Log 1,Log 2\n"
                        "[REGISTRATION.NEW REGISTRATION]\nAction=actShowRegEntry\n"
                        "[REGISTRATION.ACCOUNTING]\nAction=actShowAccountingList\n"
                        "[INQUIRY]\nAction=actShowInqList\n";

class ParentForm : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::unique_ptr<kyx::IniFile> ini;
    TCustomParentForm form;
    QStringList calls;

    void SetUp() override
    {
        const QString path = dir.filePath("product.ini");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kIni);
        file.close();
        ini = std::make_unique<kyx::IniFile>(path);
        form.Configure(*ini);
    }
    void Bind() { form.SetOnMakeCall([this](const QString& name) { calls.append(name); }, this); }
    QAction* TopLevel(const QString& plainCaption) const
    {
        for (QAction* a : form.menuBar()->actions())
            if (QString(a->text()).remove('&') == plainCaption)
                return a;
        return nullptr;
    }
    QAction* Entry(const QString& top, const QString& plainCaption) const
    {
        for (QAction* a : TopLevel(top)->menu()->actions())
            if (QString(a->text()).remove('&') == plainCaption)
                return a;
        return nullptr;
    }
    int Count(const QString& plainCaption) const
    {
        int n = 0;
        for (QAction* a : form.menuBar()->actions())
            n += QString(a->text()).remove('&') == plainCaption;
        return n;
    }
};

} // namespace

TEST_F(ParentForm, BuildsTheMenuAroundTheDesignedOne)
{
    // The designed File and Help menus are updated in place; the new ones go where the list puts them.
    EXPECT_EQ(Count("File"), 1);
    EXPECT_EQ(Count("Help"), 1);
    const QList<QAction*> top = form.menuBar()->actions();
    ASSERT_GE(top.size(), 6);
    EXPECT_EQ(top.at(1)->text(), "&Transactions");
    EXPECT_EQ(top.at(3)->text(), "&Maintenance");
    ASSERT_NE(Entry("File", "Messages"), nullptr);
    EXPECT_EQ(form.MessageMenuItem(), Entry("File", "Messages"));
    EXPECT_FALSE(Entry("Reports", "Reports")->isEnabled());
    // A "-" entry always adds a separator, even where one exists.
    const QList<QAction*> help = TopLevel("Help")->menu()->actions();
    EXPECT_TRUE(help.at(0)->isSeparator());
    EXPECT_EQ(TopLevel("Help")->menu()->actions().size(), 8);
}

TEST_F(ParentForm, ASecondConfigureUpdatesWithoutAddingAndKeepsTheFirstName)
{
    const int topCount = form.menuBar()->actions().size();
    const int pages = form.NavPane()->count();
    const int buttons = form.NavButtons().size();
    form.Configure(*ini);
    EXPECT_EQ(form.menuBar()->actions().size(), topCount);
    EXPECT_EQ(form.NavPane()->count(), pages);
    EXPECT_EQ(form.NavButtons().size(), buttons);
    Bind();
    calls.clear();
    Entry("Transactions", "List")->trigger();
    EXPECT_EQ(calls, QStringList{"actShowRegList"}); // once, though registered twice
}

TEST_F(ParentForm, RunsActionsByNameOnlyOnceADispatcherIsBound)
{
    Entry("Transactions", "List")->trigger();
    EXPECT_TRUE(calls.isEmpty());
    Bind(); // binding opens the start view: the first page's action
    EXPECT_EQ(calls, QStringList{"actShowRegList"});
    EXPECT_EQ(form.NavPane()->currentIndex(), 0);
    calls.clear();
    Entry("Transactions", "Plain")->trigger();
    EXPECT_TRUE(calls.isEmpty());
    form.findChild<QToolButton*>("Menu_New_Registration")->click();
    EXPECT_EQ(calls, QStringList{"actShowRegEntry"});
    EXPECT_TRUE(form.NavPane()->widget(0)->isEnabled()); // enabled again after the call
    calls.clear();
    form.NavPane()->setCurrentIndex(1); // the clerk opens the Inquiry page
    EXPECT_EQ(calls, QStringList{"actShowInqList"});
    calls.clear();
    Bind(); // the same dispatcher again: no second start view
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(ParentForm, PagesAndButtons)
{
    // Two built pages in front of the designed default page.
    ASSERT_EQ(form.NavPane()->count(), 3);
    EXPECT_EQ(form.NavPane()->itemText(0), "&Registration");
    EXPECT_EQ(form.NavPane()->widget(2), form.DefaultPage());
    EXPECT_NE(form.findChild<QToolButton*>("Menu_Log_1"), nullptr);
    EXPECT_NE(form.findChild<QToolButton*>("Menu_Log_2"), nullptr);
    auto* accounting = form.findChild<QToolButton*>("Menu_Accounting");
    ASSERT_NE(accounting, nullptr);
    form.EnableNavButton("ACCOUNTING", false);
    EXPECT_TRUE(accounting->isHidden());
    form.EnableNavButton("", true); // nothing for an empty caption
    EXPECT_TRUE(accounting->isHidden());
    form.EnableNavButton("Accounting", true);
    EXPECT_FALSE(accounting->isHidden());
}

// A screen's filter panel (130 pixels wide) lent to any page of the navigation pane, the default page included,
// fits the pane: the pane does not scroll sideways and cut the panel's right edge.
TEST_F(ParentForm, AFilterPanelFitsEveryPageWithoutScrollingSideways)
{
    form.resize(1024, 700);
    form.show();
    for (int i = 0; i < form.NavPane()->count(); ++i) {
        QWidget* page = form.NavPane()->widget(i);
        auto* panel = new QFrame(page);
        panel->setFixedWidth(130);
        panel->setMinimumHeight(50);
        qobject_cast<QBoxLayout*>(page->layout())->insertWidget(0, panel);
        form.NavPane()->setCurrentIndex(i);
        guitest::DeliverPosted(); // the layouts the panel asked for, the pane's included
        QWidget* w = page;
        while (w != nullptr && qobject_cast<QScrollArea*>(w) == nullptr)
            w = w->parentWidget();
        auto* pane = qobject_cast<QScrollArea*>(w);
        ASSERT_NE(pane, nullptr) << i;
        EXPECT_EQ(pane->horizontalScrollBar()->maximum(), 0) << page->objectName().toStdString();
        delete panel;
    }
}

TEST_F(ParentForm, CallbackShowsTheMatchingPage)
{
    Bind();
    form.NavPane()->setCurrentIndex(0);
    form.Callback("actShowInqList");
    EXPECT_EQ(form.NavPane()->currentIndex(), 1);
    form.NavPane()->setItemText(2, "old");
    form.Callback("actUnknown");
    EXPECT_EQ(form.NavPane()->currentWidget(), form.DefaultPage());
    EXPECT_EQ(form.NavPane()->itemText(2), "");
}

TEST_F(ParentForm, GreyingOutAnActionGreysEveryItemThatNamesIt)
{
    const QList<QObject*> callers = form.Calls().ObjectsFor("actShowRegList");
    ASSERT_EQ(callers.size(), 2); // the menu item and the page
    const auto enabled = [](QObject* o) {
        auto* a = qobject_cast<QAction*>(o);
        return a != nullptr ? a->isEnabled() : qobject_cast<QWidget*>(o)->isEnabled();
    };
    form.EnableCalls("actShowRegList", false);
    for (QObject* caller : callers)
        EXPECT_FALSE(enabled(caller));
    EXPECT_TRUE(enabled(form.Calls().ObjectFor("actShowRegEntry"))); // another action's button
    form.EnableCalls("actShowRegList", true);
    for (QObject* caller : callers)
        EXPECT_TRUE(enabled(caller));
}

TEST_F(ParentForm, ChildCommandsFollowTheActiveChild)
{
    EXPECT_FALSE(form.FindAction("actClose")->isEnabled());
    form.show();
    QWidget* child = new QWidget;
    child->setWindowTitle("Child");
    form.MdiArea()->addSubWindow(child)->show();
    form.MdiArea()->setActiveSubWindow(form.MdiArea()->subWindowList().first());
    EXPECT_TRUE(form.FindAction("actClose")->isEnabled());
    EXPECT_EQ(form.ActiveMDIChild(), child);
    form.FindAction("actCloseAll")->trigger();
    EXPECT_TRUE(form.MdiArea()->subWindowList().isEmpty());
}

// Close All closes one screen after the other without handling anything queued in between: a screen's own
// queued close or a posted message waits for the event loop, and every screen is gone when it returns.
TEST_F(ParentForm, CloseAllRunsNothingQueuedInBetween)
{
    form.show();
    for (const char* title : {"One", "Two", "Three"}) {
        QWidget* child = new QWidget;
        child->setWindowTitle(QString::fromLatin1(title));
        form.MdiArea()->addSubWindow(child)->show();
    }
    bool ran = false;
    QMetaObject::invokeMethod(&form, [&ran] { ran = true; }, Qt::QueuedConnection);
    form.FindAction("actCloseAll")->trigger();
    EXPECT_TRUE(form.MdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(ran);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(ran);
}

// A screen's caption holding "&" shows it as written in the Window menu, on the navigation pane's default page
// and in the frame's title, which names the program once, last, while the screen is maximized.
TEST_F(ParentForm, AScreenCaptionWithAnAmpersandShowsAsWritten)
{
    const QString program = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName("XOQ Pennsylvania KYX");
    form.setWindowTitle("XOQ Pennsylvania KYX");
    form.show();
    form.SetOnMakeCall([this](const QString&) {}, this);
    auto* child = new QWidget;
    child->setWindowTitle("Title & Registration");
    form.MdiArea()->addSubWindow(child)->showMaximized();
    form.MdiArea()->setActiveSubWindow(form.MdiArea()->subWindowList().first());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_EQ(form.ActiveMDIChild(), child);
    form.Callback("actShowRegEntry"); // a button's action: the default page takes the screen's caption

    EXPECT_EQ(form.NavPane()->itemText(form.NavPane()->indexOf(form.DefaultPage())), "Title && Registration");
    QMenu* window = form.menuBar()->findChild<QMenu*>("mniWindow");
    ASSERT_NE(window, nullptr);
    Q_EMIT window->aboutToShow();
    QStringList entries;
    for (QAction* a : window->actions())
        if (a->property("windowEntry").toBool() && !a->isSeparator())
            entries << a->text();
    EXPECT_EQ(entries, QStringList{"Title && Registration"});
    EXPECT_EQ(form.windowTitle(), "Title & Registration - XOQ Pennsylvania KYX");
    form.MdiArea()->subWindowList().first()->showNormal();
    EXPECT_EQ(form.windowTitle(), "XOQ Pennsylvania KYX");
    QGuiApplication::setApplicationDisplayName(program);

    const struct {
        const char* title;
        const char* shown;
    } cases[] = {{"XOQ PA KYX", "XOQ PA KYX"},
                 {"XOQ PA KYX - [Reports]", "Reports - XOQ PA KYX"},
                 {"XOQ PA KYX - [A - [B]]", "A - [B] - XOQ PA KYX"},
                 {"Other - [Reports]", "Other - [Reports]"}};
    for (const auto& c : cases)
        EXPECT_EQ(TCustomParentForm::FrameTitle(QString::fromLatin1(c.title), "XOQ PA KYX"), QString::fromLatin1(c.shown)) << c.title;
    EXPECT_EQ(TCustomParentForm::FrameTitle("XOQ PA KYX - [Reports]", ""), "XOQ PA KYX - [Reports]");
}

namespace
{

TEST_F(ParentForm, AMenuCallTakesTheNewScreensControlsToTheDefaultPage)
{
    form.show();
    QWidget* page = form.NavPane()->widget(0);
    auto* stranger = new QWidget(page); // not the screen's: it stays
    QPointer<QWidget> panel;
    QPointer<QWidget> screen;
    form.SetOnMakeCall(
        [&](const QString&) {
            // What the hub does when it opens a screen: the screen's panel goes onto the pane's page.
            screen = new QWidget;
            screen->setWindowTitle("Registration List");
            panel = new QWidget(page);
            panel->setProperty(TCustomParentForm::kOwnerProperty, QVariant::fromValue<QObject*>(screen.data()));
            form.MdiArea()->addSubWindow(screen)->show();
            form.MdiArea()->setActiveSubWindow(form.MdiArea()->subWindowList().last());
        },
        this);
    form.NavPane()->setCurrentIndex(0);
    Entry("Transactions", "List")->trigger();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->parentWidget(), form.DefaultPage());
    EXPECT_EQ(stranger->parentWidget(), page);
    EXPECT_EQ(form.NavPane()->currentWidget(), form.DefaultPage());
    EXPECT_EQ(form.NavPane()->itemText(form.NavPane()->indexOf(form.DefaultPage())), "Registration List");
    // The panel goes with its screen.
    form.MdiArea()->closeAllSubWindows();
    delete screen.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(panel);
}

class PrintingForm : public TCustomParentForm
{
public:
    using TCustomParentForm::PrintScreen;
    int printed = 0;
    void PrintScreen() override { ++printed; }
};

TEST(ParentFormPrint, ThePrintKeyPrintsTheWindowFittedToThePage)
{
    PrintingForm form;
    QKeyEvent other(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &other);
    EXPECT_EQ(form.printed, 0);
    QKeyEvent print(QEvent::KeyRelease, Qt::Key_Print, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &print);
    EXPECT_EQ(form.printed, 1);

    struct Case {
        QSize image;
        QRect page;
        bool portrait;
        QRect target;
    };
    const Case cases[] = {
        {{1000, 800}, {0, 0, 500, 700}, true, {0, 0, 500, 400}},   // portrait: the page's width
        {{1000, 800}, {0, 0, 700, 400}, false, {0, 0, 500, 400}},  // landscape: the page's height
        {{100, 100}, {10, 10, 300, 300}, true, {10, 10, 300, 300}}, // from the top-left corner
        {{0, 0}, {0, 0, 300, 300}, true, {}},                       // no picture, nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCustomParentForm::PrintTarget(c.image, c.page, c.portrait), c.target);

    QTemporaryDir dir;
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(dir.filePath("screen.pdf"));
    form.resize(400, 300);
    EXPECT_TRUE(form.PrintScreen(pdf));
    EXPECT_GT(QFileInfo(dir.filePath("screen.pdf")).size(), 1000);
}

} // namespace

namespace
{

class PicturedForm : public TCustomParentForm
{
public:
    QList<QIcon> GetLargeImages() const override
    {
        QPixmap red(16, 16), blue(16, 16);
        red.fill(Qt::red);
        blue.fill(Qt::blue);
        return {QIcon(red), QIcon(blue)};
    }
};

TEST(ParentFormPictures, NavigationButtonsTakeTheirLargeImageByIndex)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("product.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[ShortcutBar]\nSheets=Registration\n[REGISTRATION]\nItems=One,Two\n"
               "[REGISTRATION.ONE]\nImageIndex=1\n[REGISTRATION.TWO]\nImageIndex=7\n");
    file.close();
    PicturedForm form;
    form.Configure(kyx::IniFile(dir.filePath("product.ini")));
    QToolButton* one = form.findChild<QToolButton*>("Menu_One");
    QToolButton* two = form.findChild<QToolButton*>("Menu_Two");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_TRUE(two->icon().isNull()); // no such picture
}

} // namespace

namespace
{

// The frame with its web-command road open to the test.
class WebCommandForm : public TCustomParentForm
{
public:
    using TCustomParentForm::OpenAddress;
};

} // namespace

// The main window is handed its application object after it is made: from then on its help is named after the
// product and opens the product's address.
class ParentFormApplication : public kyxtest::ProgramFolderTest
{
};

TEST_F(ParentFormApplication, TheHelpTakesTheProductNameAndAddressOfTheObjectTheWindowIsHanded)
{
    WebCommandForm form;
    QList<QUrl> handed;
    form.SetUrlOpener([&](const QUrl& url) {
        handed << url;
        return true;
    });
    scratch.write(QStringLiteral("prog/XOQKYX.ini"),
                  "[Project]\r\nStateCode=PA\r\nStateName=Pennsylvania\r\nHelpURL=https://help.example/PA/\r\n");
    TCustomKYXApplication app;
    QAction* contents = form.findChild<QAction*>(QStringLiteral("actContents"));
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->text(), QStringLiteral("KYX Help"));
    form.KyxCore().SetApplication(&app);
    form.DoConfigure();
    EXPECT_EQ(contents->text(), QStringLiteral("Pennsylvania KYX Help"));
    contents->trigger();
    EXPECT_EQ(handed, QList<QUrl>{QUrl(QStringLiteral("https://help.example/PA/"))});
}

// A web command that cannot show its page says why in one box: the setting to fill, or the page's address.
TEST(ParentFormWebCommands, AMissingAddressOrBrowserIsNamedToTheClerk)
{
    TDialogService& dialogs = TDialogService::Instance();
    dialogs.Reset();
    WebCommandForm form;
    QList<QUrl> handed;
    bool browser = false;
    form.SetUrlOpener([&](const QUrl& url) {
        handed << url;
        return browser;
    });
    const kyx::parentmenu::TWebCommand help{QStringLiteral("the XOQ help"), QStringLiteral("HelpURL")};

    // No application settings here: the help's address is unset.
    dialogs.QueueAnswer(mrOk, QStringLiteral("No web address is set for the XOQ help: fill HelpURL in section [Project] of "));
    form.findChild<QAction*>(QStringLiteral("actContents"))->trigger();
    EXPECT_TRUE(handed.isEmpty());

    dialogs.QueueAnswer(mrOk, QStringLiteral("No web browser could be started to show the XOQ help; its address is "
                                             "https://help.example/PA/"));
    form.OpenAddress(QStringLiteral(" https://help.example/PA/ "), help);
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.first(), QUrl(QStringLiteral("https://help.example/PA/")));

    browser = true;
    form.OpenAddress(QStringLiteral("https://help.example/PA/"), help);
    EXPECT_EQ(handed.size(), 2);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(dialogs.Shown().size(), 2);
    dialogs.Reset();
}
