#include "../hostsim/HostSimProcess.h"
#include "../processing/webservice/WebFakes.h"
#include "DemoSetup.h"
#include "Lib/ddv/uDMDDV.h"
#include "Lib/dictionary/uDMDataDictionary.h"
#include "Lib/gui/CDVWidgetLayer.h"
#include "Lib/validation/CDVContainers.h"
#include "Lib/validation/CDVErrorLog.h"
#include "ProgramBlock.h"
#include "StartupTrace.h"
#include "datamodules/StandardDataModules.h"
#include "datamodules/TdmdPIM.h"
#include "datamodules/HubRegistration.h"
#include "screens/udmdHub.h"
#include "../hostsim/HostSimProcess.h"
#include "support/TestClock.h"
#include "admin/gui/udlgLogin.h"
#include "datamodules/HubRegistration.h"
#include "datamodules/StandardDataModules.h"
#include "platform/vantrel/Vantrel.h"
#include "framework/cKyxSettings.h"
#include "screens/udmdHub.h"

#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <stdexcept>
#include <thread>
#include "framework/cAppFolders.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cIniFiles.h"
#include "framework/cServices.h"
#include "framework/gui/EveryForm.h"
#include "framework/gui/cFormMan.h"
#include "framework/gui/uCustomChildForm.h"
#include "framework/gui/uCustomDialog.h"
#include "platform/db/ServerWatch.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WindowMessage.h"
#include "processing/webservice/upmAuthenticationWS.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <QPlainTextEdit>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{

// A data module that records its own construction and destruction.
class RecordingModule : public TDataModule
{
public:
    explicit RecordingModule(const QString& name) : TDataModule(name) { TraceStep(QStringLiteral("ctor ") + name); }
    ~RecordingModule() override { TraceStep(QStringLiteral("dtor ") + Name()); }
};

// The action hub as the program has it, recording its lifetime.
class RecordingHub : public TdmdHub
{
public:
    explicit RecordingHub(const TMainWindowLink& mainWindow) : TdmdHub(MainWindowHubFrame(mainWindow))
    {
        TraceStep(QStringLiteral("ctor dmdHub"));
    }
    ~RecordingHub() override { TraceStep(QStringLiteral("dtor dmdHub")); }
};

// The demo clerk logs on at the simulated host: the program is pointed at it and the log-on dialog answered.
void LogOnAsDemoClerk(const kyxtest::HostSimProcess& host, int times = 1)
{
    // The host module configures the library from the settings at start; an unset port comes from here.
    qputenv("KYX_HOST_PORT", QByteArray::number(host.port()));
    for (int i = 0; i < times; ++i)
        TDialogService::Instance().QueueDialog(
            [](QDialog& d) {
                auto& login = static_cast<TdlgLogin&>(d);
                login.edtPassword()->setText(QStringLiteral("demo"));
                return login.btnLogon()->isEnabled() ? mrYes : mrNo;
            },
            QStringLiteral("dlgLogin"));
}

// The log-on and daily-pass module with scripted answers.
class FakeSessionAdmin : public TDataModule, public ISessionAdmin
{
public:
    FakeSessionAdmin(bool loginOk, bool overnightOk, TCustomKYXApplication* app)
        : TDataModule(QStringLiteral("dmdParent")), m_app(app), m_loginOk(loginOk), m_overnightOk(overnightOk)
    {
        TraceStep(QStringLiteral("ctor dmdParent"));
    }
    ~FakeSessionAdmin() override { TraceStep(QStringLiteral("dtor dmdParent")); }
    bool login(bool allowCancel) override
    {
        EXPECT_FALSE(allowCancel);
        m_app->LogError(QStringLiteral("log-on line"), QStringLiteral("FakeSessionAdmin"));
        if (m_loginOk)
            PostToEveryForm(WM_SESSIONCHANGED);
        return m_loginOk;
    }
    void resetCompanyDbPath() override {}
    bool overnight() override
    {
        TraceStep(QStringLiteral("overnight"));
        return m_overnightOk;
    }
    bool isDoingOvernight() const override { return false; }
    bool killAll(QWidget*) override { return true; }
    bool showOptions() override { return false; }
    std::optional<QString> terminalId() override { return std::nullopt; }
    void displayTextFile(TLogType, bool) override {}

private:
    TCustomKYXApplication* m_app;
    bool m_loginOk, m_overnightOk;
};

class ProgramBlockTest : public ::testing::Test
{
protected:
    kyxtest::ScratchDir scratch;
    QString common;
    QStringList unanswered;
    bool loginOk = true;
    bool overnightOk = true;
    kyxtest::FixedClock clock; // what the program reads as the date; a host started in a test stands on its day
    QDateTime now = clock.now(); // what the start-up hook gives
    QStringList args = {QStringLiteral("XOQKYX")};
    std::function<int()> loop;

    void SetUp() override
    {
        common = scratch.file(QStringLiteral("common"));
        QDir().mkpath(common);
        qputenv("KYX_COMMON_APPDATA", common.toLocal8Bit());
        SetProgramFilePath(scratch.file(QStringLiteral("prog/XOQKYX")));
        scratch.write(QStringLiteral("prog/XOQKYX.ini"),
                      "[Project]\r\nStateCode=PA\r\nStateName=Pennsylvania\r\nProductName=ABC\r\n");
        scratch.write(QStringLiteral("prog/PAABCSR.ini"), "[Strings]\r\n19002=ABC 1.0a\r\n19007=0001\r\n");
        // The dictionary sources ship beside the program: without them the tables cannot be checked.
        for (const QString& name : {QStringLiteral("ddFields.csv"), QStringLiteral("ddTables.csv")})
            QFile::copy(kyxtest::programDir() + QLatin1Char('/') + name, scratch.file(QStringLiteral("prog/") + name));
        TDialogService::Instance().Reset();
        TDialogService::Instance().SetMode(TDialogService::Mode::Scripted);
        TDialogService::Instance().SetUnansweredHandler([this](const QString& s) { unanswered.append(s); });
        loop = [] {
            // What the event loop does first: deliver what was posted while the window was made.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            return 0;
        };
    }
    void TearDown() override
    {
        SetProgramFilePath(QString());
        qunsetenv("KYX_COMMON_APPDATA");
        TDialogService::Instance().SetUnansweredHandler({});
        TDialogService::Instance().Reset();
    }

    TProgramHooks Hooks(bool otherInstance = false)
    {
        TProgramHooks hooks;
        hooks.otherInstanceRunning = [otherInstance](const QString&) { return otherInstance; };
        hooks.createDataModule = [this](const QString& name, TCustomKYXApplication* app, const TBuiltModule&,
                                        const TMainWindowLink& mainWindow,
                                        TWebServiceGateway*) -> std::unique_ptr<TDataModule> {
            if (name == QLatin1String("dmdParent"))
                return std::make_unique<FakeSessionAdmin>(loginOk, overnightOk, app);
            if (name == QLatin1String("dmdHub"))
                return std::make_unique<RecordingHub>(mainWindow);
            return std::make_unique<RecordingModule>(name);
        };
        hooks.runEventLoop = [this] { return loop(); };
        hooks.now = [this] { return now; };
        return hooks;
    }

    int RunBlock(bool otherInstance = false)
    {
        TProgramBlock block(TProgramOptions::FromArguments(args), Hooks(otherInstance));
        return block.Run();
    }

    // Answers the report of an exception that stopped the start, keeping the message it showed.
    static void QueueReport(QString& shown)
    {
        TDialogService::Instance().QueueDialog(
            [&shown](QDialog& d) {
                shown = d.findChild<QPlainTextEdit*>(QStringLiteral("TextLabel"))->toPlainText();
                return mrOk;
            },
            QStringLiteral("ExceptionDialog"));
    }
    static QStringList Only(const QString& prefix)
    {
        QStringList steps;
        for (const QString& step : StartupTrace())
            if (step.startsWith(prefix))
                steps.append(step.mid(prefix.size()));
        return steps;
    }
    static qsizetype At(const QString& step) { return StartupTrace().indexOf(step); }
    QByteArray Log(const char* name) const { return scratch.read(QStringLiteral("common/XOQKYX/LOGS/") + QString::fromLatin1(name)); }
};

// The dealer integration of the running program: the last module it made.
// The live data module of that name, or nullptr.
TDataModule* LiveModule(const QString& name)
{
    const QList<TDataModule*> live = TDataModule::All();
    const auto it = std::find_if(live.begin(), live.end(), [&name](TDataModule* m) { return m->Name() == name; });
    return it != live.end() ? *it : nullptr;
}

// The service a module of the running program implements; nullptr when no such module is running.
template <class Service> Service* Running(const char* module)
{
    return dynamic_cast<Service*>(LiveModule(QLatin1String(module)));
}

// The main window of the running program; nullptr when there is none.
TfrmParent* RunningMainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* main = dynamic_cast<TfrmParent*>(window))
            return main;
    return nullptr;
}

// The database session of the running program's application object; nullptr when no main window runs.
kyx::db::Session* RunningSession()
{
    TfrmParent* main = RunningMainWindow();
    TCustomKYXApplication* app = main != nullptr ? main->KyxCore().Application() : nullptr;
    return DatabaseSessionOf(app);
}

IDealerIntegration& RunningDealerIntegration()
{
    auto* dealer = dynamic_cast<IDealerIntegration*>(LiveModule(QStringLiteral("dmdAI")));
    if (dealer == nullptr)
        throw std::logic_error("the running program has no dealer integration");
    return *dealer;
}

QStringList Reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

} // namespace

TEST_F(ProgramBlockTest, StartAndEndInTheFixedOrder)
{
    ASSERT_EQ(RunBlock(), TProgramBlock::kExitOk);
    const QStringList units = {"cIniFiles", "cCustomKyxAppl", "uCustomParentForm"};
    EXPECT_EQ(Only("init "), units);
    EXPECT_EQ(Only("final "), Reversed(units));
    EXPECT_EQ(Only("ctor "), DataModuleOrder());
    EXPECT_EQ(Only("dtor "), Reversed(DataModuleOrder()));
    // Units, then the modules, then the main window; the window goes first at the end, the units last.
    EXPECT_LT(At("init uCustomParentForm"), At("ctor dmDataDictionary"));
    EXPECT_LT(At("ctor dmdAI"), At("create frmParent"));
    EXPECT_LT(At("create frmParent"), At("login"));
    // The log-on box does not wait for the main window's menus, navigation pane and tray: they are made after it.
    EXPECT_LT(At("login"), At("main window made"));
    EXPECT_LT(At("main window made"), At("event loop"));
    EXPECT_LT(At("event loop"), At("first view")); // bound only once the loop delivers the session message
    EXPECT_LT(At("first view"), At("close frmParent"));
    EXPECT_LT(At("close frmParent"), At("dtor dmdAI"));
    EXPECT_LT(At("dtor dmDataDictionary"), At("final uCustomParentForm"));
    EXPECT_EQ(StartupTrace().count("first view"), 1); // the session message reached several forms: one view
    EXPECT_EQ(At("daily run"), -1);
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'\n').toStdString();
}

// With the splash, the data dictionary looks at the tables on a worker thread while the splash is built; its module
// then stands as after a start without that look: published, its dictionary loaded, the reference and company files
// opened under their own names.
TEST_F(ProgramBlockTest, TheDictionaryLooksAheadWhileTheSplashIsBuilt)
{
    TProgramHooks hooks = Hooks();
    const auto fake = hooks.createDataModule;
    hooks.createDataModule = [fake](const QString& name, TCustomKYXApplication* app, const TBuiltModule& built,
                                    const TMainWindowLink& main, TWebServiceGateway* web) {
        return name == QLatin1String("dmDataDictionary") ? CreateStandardDataModule(name, false, app, built, main, web)
                                                         : fake(name, app, built, main, web);
    };
    qsizetype tables = 0;
    bool tblsOpen = false;
    loop = [&] {
        const auto* dictionary = Running<TdmDataDictionary>("dmDataDictionary");
        tables = dictionary != nullptr ? dictionary->Dictionary().Tables().size() : -1;
        kyx::db::Session* session = RunningSession();
        tblsOpen = session != nullptr && session->IsOpen(kyx::db::Session::dbTbls);
        return 0;
    };
    for (const bool ahead : {false, true, true}) { // the first start makes the tables
        hooks.beginDataModules = ahead ? std::function<void(TCustomKYXApplication*)>(BeginDataModulesAhead)
                                       : std::function<void(TCustomKYXApplication*)>();
        tables = 0;
        TProgramBlock block(TProgramOptions::FromArguments(args), hooks);
        ASSERT_EQ(block.Run(), TProgramBlock::kExitOk) << ahead;
        EXPECT_TRUE(block.SplashShown());
        EXPECT_GT(tables, 0) << ahead;
        EXPECT_TRUE(tblsOpen) << ahead;
        EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'\n').toStdString();
    }
}

// The splash's picture is drawn on the worker the program hands it (its font worker), and shows once the event loop
// runs: the start does not wait for it.
TEST_F(ProgramBlockTest, TheSplashPictureIsDrawnOnTheWorkerAndShowsInTheEventLoop)
{
    TProgramHooks hooks = Hooks();
    int handed = 0;
    std::thread worker;
    hooks.runAfterFontList = [&](std::function<void()> job) {
        ++handed;
        worker = std::thread(std::move(job));
        return true;
    };
    bool shown = false;
    loop = [&] {
        if (worker.joinable())
            worker.join();
        QCoreApplication::processEvents();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("frmSplash"))
                if (const auto* picture = window->findChild<QLabel*>(QStringLiteral("imgMain"))) {
                    const QImage image = picture->pixmap().toImage();
                    for (int x = 0; x < image.width() && !shown; ++x)
                        shown = image.pixelColor(x, image.height() / 2 - 30).red() > 200;
                }
        return 0;
    };
    TProgramBlock block(TProgramOptions::FromArguments(args), hooks);
    ASSERT_EQ(block.Run(), TProgramBlock::kExitOk);
    if (worker.joinable())
        worker.join();
    EXPECT_EQ(handed, 1);
    EXPECT_TRUE(shown);
}

// A start that ends before its data modules leaves no look running on the session it ends with.
TEST_F(ProgramBlockTest, ALookAheadNobodyTookEndsWithTheStart)
{
    TProgramHooks hooks = Hooks();
    hooks.beginDataModules = BeginDataModulesAhead;
    hooks.createDataModule = [](const QString&, TCustomKYXApplication*, const TBuiltModule&, const TMainWindowLink&,
                                TWebServiceGateway*) { return std::unique_ptr<TDataModule>(); };
    TProgramBlock failed(TProgramOptions::FromArguments(args), hooks);
    EXPECT_EQ(failed.Run(), TProgramBlock::kExitStartFailed);
    EXPECT_EQ(LiveModule(QStringLiteral("dmDataDictionary")), nullptr);
}

TEST_F(ProgramBlockTest, SplashRule)
{
    struct {
        QStringList arguments;
        bool loadWithWindows;
        bool splash;
    } const cases[] = {
        {{"XOQKYX"}, false, true},
        {{"XOQKYX", "AUTO"}, false, false},
        {{"XOQKYX", "AUTO"}, true, true},
        {{"XOQKYX", "auto"}, false, true},
        {{"XOQKYX", "--demo"}, false, true},
        {{"XOQKYX", "AUTO", "--demo"}, false, false},
        {{"XOQKYX", "--demo", "AUTO"}, false, true},
        {{"XOQKYX", " AUTO"}, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplashWanted(c.arguments, c.loadWithWindows), c.splash) << c.arguments.join(' ').toStdString();
}

TEST_F(ProgramBlockTest, NoSplashWhenStartedWithAutoAndNotLoadingWithTheSession)
{
    args = {"XOQKYX", "AUTO"};
    bool splash = true;
    loop = [&] {
        splash = StartupTrace().contains("splash");
        return 0;
    };
    ASSERT_EQ(RunBlock(), TProgramBlock::kExitOk);
    EXPECT_FALSE(splash);

    args = {"XOQKYX"};
    ASSERT_EQ(RunBlock(), TProgramBlock::kExitOk);
    EXPECT_TRUE(splash);
    EXPECT_LT(At("init uCustomParentForm"), At("splash"));
    EXPECT_LT(At("splash"), At("ctor dmDataDictionary"));
}

TEST_F(ProgramBlockTest, TitleNamesTheStateAndKyx)
{
    QString windowTitle, displayName, applTitle;
    loop = [&] {
        windowTitle = RunningMainWindow()->windowTitle();
        displayName = QGuiApplication::applicationDisplayName();
        applTitle = RunningMainWindow()->KyxCore().Application()->Title();
        return 0;
    };
    ASSERT_EQ(RunBlock(), TProgramBlock::kExitOk);
    EXPECT_EQ(windowTitle, "XOQ Pennsylvania KYX");
    EXPECT_EQ(displayName, "XOQ Pennsylvania KYX");
    EXPECT_EQ(applTitle, "XOQ Pennsylvania ABC"); // the product INI's own title, overridden by the block
}

TEST_F(ProgramBlockTest, RefusedLoginEndsInOrderWithTheLogsMerged)
{
    loginOk = false;
    ASSERT_EQ(RunBlock(), TProgramBlock::kExitLoginRefused);
    EXPECT_EQ(At("event loop"), -1);
    EXPECT_EQ(At("first view"), -1);
    EXPECT_LT(At("login refused"), At("dtor dmReports"));
    EXPECT_LT(At("dtor dmReports"), At("close frmParent")); // the report module goes first
    QStringList rest = Reversed(DataModuleOrder());
    rest.removeAll("dmReports");
    EXPECT_EQ(Only("dtor ").mid(1), rest);
    EXPECT_EQ(Only("final ").last(), "cIniFiles");
    EXPECT_TRUE(Log("Error.log").contains("\"log-on line\" in FakeSessionAdmin"));
    EXPECT_FALSE(QFileInfo::exists(common + "/XOQKYX/LOGS/Error.log~"));
}

TEST_F(ProgramBlockTest, DueDailyRunComesBeforeTheFirstView)
{
    now = QDateTime(QDate(2099, 6, 1), QTime(9, 0)); // long after any stored next run
    ASSERT_EQ(RunBlock(), TProgramBlock::kExitOk);
    EXPECT_LT(At("login"), At("daily run"));
    EXPECT_LT(At("daily run"), At("overnight"));
    EXPECT_LT(At("overnight"), At("event loop"));
    EXPECT_LT(At("event loop"), At("first view"));
    // A never-set last processing date becomes today's.
    EXPECT_TRUE(scratch.read("common/XOQKYX/XOCONFIG.INI").contains("LastDateProcessed=06/01/2099"));
}

TEST_F(ProgramBlockTest, FailedDailyRunEndsInOrder)
{
    now = QDateTime(QDate(2099, 6, 1), QTime(9, 0));
    overnightOk = false;
    ASSERT_EQ(RunBlock(), TProgramBlock::kExitDailyRunFailed);
    EXPECT_EQ(At("event loop"), -1);
    EXPECT_EQ(Only("dtor "), Reversed(DataModuleOrder()));
    EXPECT_TRUE(Log("Error.log").contains("Failure in overnight processing"));
}

TEST_F(ProgramBlockTest, SecondStartEndsBeforeAnyModuleAndWritesNothing)
{
    ASSERT_EQ(RunBlock(true), TProgramBlock::kExitOk);
    EXPECT_TRUE(StartupTrace().contains("other instance"));
    EXPECT_TRUE(Only("ctor ").isEmpty());
    EXPECT_EQ(At("splash"), -1);
    EXPECT_EQ(Only("final "), (QStringList{"uCustomParentForm", "cCustomKyxAppl", "cIniFiles"}));
    EXPECT_TRUE(QDir(common).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// An exception that stops the start, of a standard type or not, gets the full report: shown, and appended to
// the enhanced error log in the log folder; the error log says the program stopped, and the start ends through
// the orderly teardown with exit 3.
TEST_F(ProgramBlockTest, AnExceptionThatStopsTheStartIsReportedInFull)
{
    const struct {
        const char* what;
        std::function<void()> raise;
        const char* className;
        const char* message;
    } cases[] = {
        {"standard", [] { throw std::out_of_range("The report list has no entry 9"); }, "std::out_of_range",
         "The report list has no entry 9."},
        {"any other type", [] { throw 7; }, "int", "An unknown error occurred."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(scratch.file("common/XOQKYX/LOGS/Verbose_error.log"));
        TProgramHooks hooks = Hooks();
        const auto create = hooks.createDataModule;
        hooks.createDataModule = [&c, create](const QString& name, TCustomKYXApplication* app,
                                              const TBuiltModule& built, const TMainWindowLink& main,
                                              TWebServiceGateway* web) {
            if (name == QLatin1String("dmReports"))
                c.raise();
            return create(name, app, built, main, web);
        };
        QString shown;
        QueueReport(shown);
        TProgramBlock block(TProgramOptions::FromArguments(args), hooks);
        EXPECT_EQ(block.Run(), TProgramBlock::kExitStartFailed);
        EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'\n').toStdString();
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
        EXPECT_EQ(shown, QString::fromLatin1(c.message));
        const QByteArray verbose = Log("Verbose_error.log");
        EXPECT_TRUE(verbose.startsWith(QByteArray(100, '=') + "\r\n")) << verbose.left(300).data();
        EXPECT_TRUE(verbose.contains(QByteArray(c.message) + "\r\n\r\nException class: " + c.className + "\r\n"))
            << verbose.left(600).data();
        // The stack from where the start caught it outward.
        EXPECT_TRUE(verbose.contains("AnExceptionThatStopsTheStartIsReportedInFull")) << verbose.left(2000).data();
        EXPECT_TRUE(verbose.contains("List of loaded modules:"));
        EXPECT_TRUE(Log("Error.log").contains("The program stopped: " + QByteArray(c.message).chopped(1)));
        EXPECT_EQ(Only("final ").last(), QStringLiteral("cIniFiles")); // the orderly end
        EXPECT_FALSE(StartupTrace().contains(QStringLiteral("create frmParent")));
    }
}

TEST_F(ProgramBlockTest, UnusableDataFolderStopsTheStartWithAMessage)
{
    scratch.write("common/XOQKYX", "a file where the data root belongs");
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Unable to create directory"));
    ASSERT_EQ(RunBlock(), TProgramBlock::kExitStartFailed);
    EXPECT_TRUE(StartupTrace().contains("start failed"));
    EXPECT_TRUE(Only("ctor ").isEmpty());
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'\n').toStdString();
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
}

TEST_F(ProgramBlockTest, UnwritableSettingsStopTheStartWithAMessage)
{
    // A folder where the workstation INI belongs: no write can replace it, whatever the user's rights.
    QDir().mkpath(common + "/XOQKYX/XOCONFIG.INI");
    QString shown;
    QueueReport(shown);
    ASSERT_EQ(RunBlock(), TProgramBlock::kExitStartFailed);
    EXPECT_TRUE(Only("ctor ").isEmpty());
    EXPECT_EQ(Only("final "), (QStringList{"uCustomParentForm", "cCustomKyxAppl", "cIniFiles"}));
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'\n').toStdString();
    EXPECT_TRUE(shown.startsWith("Unable to write to")) << shown.toStdString();
    EXPECT_TRUE(Log("Error.log").contains("Unable to write to"));
}

// A restore cut off while it swapped files left the archive's data database in place and the live one aside: the
// start puts the live one back before it opens the data database, so the program works on it, not on a file
// that was replaced under it.
TEST_F(ProgramBlockTest, AnInterruptedRestoreIsUndoneBeforeTheDataDatabaseIsOpened)
{
    const QString root = common + QStringLiteral("/XOQKYX");
    const QString kept = root + QStringLiteral("/RESTORE/Replaced 20260101-090000-000");
    auto marked = [](const QString& folder, const QString& mark) {
        QDir().mkpath(folder);
        kyx::db::Session session;
        session.OpenDatabase(QStringLiteral("marked"), folder);
        session.ExecSQL(QStringLiteral("create table Marker (Mark varchar(10))"), {}, QStringLiteral("marked"));
        session.ExecSQL(QStringLiteral("insert into Marker values (?)"), {mark}, QStringLiteral("marked"));
    };
    marked(root + QStringLiteral("/DATA"), QStringLiteral("archive"));
    marked(kept + QStringLiteral("/DATA"), QStringLiteral("live"));
    scratch.write(QStringLiteral("common/XOQKYX/RESTORE/swap.pending"),
                  (kept + QStringLiteral("\nDATA/") + kyx::db::Session::DatabaseFileName).toUtf8());
    QString seen;
    loop = [&] {
        kyx::db::Session* session = RunningSession();
        if (session == nullptr)
            return 1;
        seen = session->SelectValue(QStringLiteral("select Mark from Marker"), {}, kyx::db::Session::dbData)
                   .toString();
        return 0;
    };
    ASSERT_EQ(RunBlock(), TProgramBlock::kExitOk);
    EXPECT_EQ(seen, QStringLiteral("live"));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/RESTORE/swap.pending")));
    EXPECT_TRUE(Log("Restore.log").contains("An interrupted restore was undone"));
}

// A posting or a template exchange that was killed left the dealer's DMS log-on in clear behind (the posting's
// requests, the interface rows sent to the host or recovered from it): the next start removes them before anything
// else, and leaves the exchange folder's other files alone.
TEST_F(ProgramBlockTest, RequestsAKilledPostingLeftAreRemovedAtTheNextStart)
{
    const struct {
        const char* file;
        bool stays;
    } files[] = {{"AI_VALID_USER_Request.xml", false}, {"AI_PST_START_Request.xml", false},
                 {"AI_PST_DETAIL_Request.xml", false}, {"AI_PST_XOQDOC_Request.txt", false},
                 {"AI_ADP_Send.txt", false},           {"AI_RR_Send.txt", false},
                 {"AI_ADP_Recover.txt", false},        {"AI_RR_Recover.txt", false},
                 {"AI_DEF_Send.txt", true},            {"AI_DEF_Recover.txt", true},
                 {"AI_PST_START_Reply.xml", true},     {"XML_Last_Request.xml", true}};
    for (const auto& f : files)
        scratch.write(QStringLiteral("common/XOQKYX/VANTREL32/") + QLatin1String(f.file),
                      "<UserID>CLERK</UserID><Password>pa55word</Password>");
    ASSERT_EQ(RunBlock(), TProgramBlock::kExitOk);
    for (const auto& f : files)
        EXPECT_EQ(QFileInfo::exists(common + QStringLiteral("/XOQKYX/VANTREL32/") + QLatin1String(f.file)), f.stays)
            << f.file;
}

// A connection the database server refuses while the program runs goes to the error log, as the one that stops the
// start does; a connection tried again and again with the same refusal is logged once until one is made.
TEST_F(ProgramBlockTest, AConnectionTheServerRefusesWhileTheProgramRunsIsLogged)
{
    const QString refusal = QStringLiteral("The database server db1 refused the connection: too many clients");
    kyx::db::ServerWatch watch;
    loop = [&] {
        TfrmParent* main = RunningMainWindow();
        if (main == nullptr)
            return 1;
        main->WatchServer(&watch);
        // Found by the worker of a screen, off the window's thread.
        std::thread([&] {
            watch.Refused(refusal);
            watch.Refused(refusal);
            watch.Connected();
            watch.Refused(refusal);
        }).join();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return 0;
    };
    ASSERT_EQ(RunBlock(), TProgramBlock::kExitOk);
    EXPECT_EQ(QString::fromLocal8Bit(Log("Error.log")).count(refusal), 2) << Log("Error.log").toStdString();
}

TEST_F(ProgramBlockTest, StandInsRunTheDemoEndToEnd)
{
    args = {"XOQKYX", "--demo"};
    kyxtest::HostSimProcess host;
    LogOnAsDemoClerk(host);
    TProgramHooks hooks = Hooks();
    hooks.createDataModule = [](const QString& name, TCustomKYXApplication* app, const TBuiltModule& built,
                                const TMainWindowLink& main, TWebServiceGateway* web) {
        return CreateStandardDataModule(name, true, app, built, main, web);
    };
    bool viewShown = false;
    QString user, companyFolder;
    hooks.runEventLoop = [&] {
        QCoreApplication::sendPostedEvents();
        TfrmParent* main = RunningMainWindow();
        EXPECT_NE(main, nullptr);
        viewShown = main != nullptr && main->StartViewShown();
        user = main != nullptr ? main->StatusPanel(2) : QString();
        ISessionAdmin* admin = Running<ISessionAdmin>("dmdParent");
        IReportService* reports = Running<IReportService>("dmReports");
        EXPECT_NE(admin, nullptr);
        EXPECT_NE(Running<IActionHub>("dmdHub"), nullptr);
        EXPECT_NE(reports, nullptr);
        EXPECT_NE(Running<TdmdPIM>("dmdPIM"), nullptr);
        EXPECT_FALSE(RunningDealerIntegration().accountingEnabled()); // no dealer peers were started for this demo
        if (reports != nullptr) { // a kind without a report
            EXPECT_EQ(reports->executeReport(rtpSummary, {"C1"}, nullptr, rdsWindow), rsNone);
        }
        // The company database follows the current company when asked to.
        kyx::db::Session* running = RunningSession();
        if (running == nullptr) {
            ADD_FAILURE() << "the running program has no database session";
            return 1;
        }
        kyx::db::Session& session = *running;
        session.OpenDatabase(kyx::db::Session::dbCompany, common);
        if (admin != nullptr)
            admin->resetCompanyDbPath();
        companyFolder = session.Folder(kyx::db::Session::dbCompany);
        EXPECT_EQ(RegistrationReportSourceName[rscArchive], "regtpg.db");
        EXPECT_EQ(RegistrationReportSourceName[rscComm], "regt.db");
        EXPECT_EQ(RegistrationReportSourceName[rscTest], "RegtTest.db");
        EXPECT_EQ(InquiryReportSourceName[rscComm], "inquiryArch.db");
        return 0;
    };
    TProgramBlock block(TProgramOptions::FromArguments(args), hooks);
    ASSERT_EQ(block.Run(), TProgramBlock::kExitOk);
    EXPECT_TRUE(viewShown);
    EXPECT_EQ(user, kDemoUserId);
    EXPECT_EQ(Running<IActionHub>("dmdHub"), nullptr); // every module went
    EXPECT_EQ(Running<ISessionAdmin>("dmdParent"), nullptr);
    EXPECT_TRUE(QFileInfo(common + "/XOQKYX/DATA/Company 1").isDir());
    EXPECT_EQ(QDir(companyFolder).canonicalPath(), QDir(common + "/XOQKYX/DATA/Company 1").canonicalPath());
    EXPECT_TRUE(Log("Others.log").contains("Demo company"));
}

// The web-service gateway the program block makes is the one the modules are handed: the log-on gives its cache the
// clerk, and the session's VIN decoder facade decodes through its web services first.
TEST_F(ProgramBlockTest, TheLogOnDecodesVinsThroughTheGatewayHandedToTheModules)
{
    args = {"XOQKYX", "--demo"};
    kyxtest::HostSimProcess host;
    LogOnAsDemoClerk(host);
    wstest::FakeCredentials credentials;
    wstest::ScriptedWeb web;
    web.vin = {[](kyx::TVinParams& p) {
        p.FResult = true;
        p.FTicketStatus = QStringLiteral("VALID");
        p.FMake = QStringLiteral("HONDA");
        p.FModelYear = QStringLiteral("2003");
        return wstest::Ok();
    }};
    TWebServiceGateway* made = nullptr;
    TProgramHooks hooks = Hooks();
    hooks.makeWebServices = [&] {
        auto gateway = std::make_unique<TWebServiceGateway>(web, credentials);
        made = gateway.get();
        return gateway;
    };
    hooks.createDataModule = [](const QString& name, TCustomKYXApplication* app, const TBuiltModule& built,
                                const TMainWindowLink& main, TWebServiceGateway* webServices) {
        return CreateStandardDataModule(name, true, app, built, main, webServices);
    };
    QString clerk, poweredBy;
    hooks.runEventLoop = [&] {
        clerk = made != nullptr ? made->Cache().UserId() : QString();
        if (TdmDDV* ddv = Running<TdmDDV>("dmDDV")) {
            poweredBy = ddv->getVinExplosionPoweredBy();
            ddv->SilentVinExp = true;
            ddv->CheckVIN(QStringLiteral("1HGCM82633A004352"));
        }
        return 0;
    };
    TProgramBlock block(TProgramOptions::FromArguments(args), hooks);
    ASSERT_EQ(block.Run(), TProgramBlock::kExitOk);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(clerk, kDemoUserId);
    EXPECT_EQ(poweredBy, QStringLiteral("VIN Explosion powered by Vevorizovezod"));
    EXPECT_EQ(web.ticketsSent.size(), 1) << "the VIN was not decoded through the gateway's web services";
    EXPECT_TRUE(web.vin.empty());
}

// The demo's script starts the dealer's peers and says so: the demo company then posts its books to the simulated
// ADP peer and imports directly from the simulated dealer service.
TEST_F(ProgramBlockTest, ADemoWhoseDealerPeersRunGetsTheirSettings)
{
    args = {"XOQKYX", "--demo"};
    qputenv("KYX_DEMO_DEALER_PEERS", "1");
    kyxtest::HostSimProcess host;
    LogOnAsDemoClerk(host);
    TProgramHooks hooks = Hooks();
    hooks.createDataModule = [](const QString& name, TCustomKYXApplication* app, const TBuiltModule& built,
                                const TMainWindowLink& main, TWebServiceGateway* web) {
        return CreateStandardDataModule(name, true, app, built, main, web);
    };
    bool accounting = false;
    QString dms;
    hooks.runEventLoop = [&] {
        QCoreApplication::sendPostedEvents();
        accounting = RunningDealerIntegration().accountingEnabled();
        dms = TKyxSettings().GetDUQDMS(kDemoCompanyCode);
        return 0;
    };
    TProgramBlock block(TProgramOptions::FromArguments(args), hooks);
    const int exitCode = block.Run();
    qunsetenv("KYX_DEMO_DEALER_PEERS");
    ASSERT_EQ(exitCode, TProgramBlock::kExitOk);
    EXPECT_TRUE(accounting);
    EXPECT_EQ(dms, QStringLiteral("SIM"));
}

// A due pass runs in the "Daily Maintenance" window at start and moves both dates on; the bundles it cannot save
// yet show as a failure in the error log without failing the company.
TEST_F(ProgramBlockTest, TheDailyPassRunsAtStartAndMovesTheDatesOn)
{
    args = {"XOQKYX", "--demo"};
    const QString ini = QStringLiteral("common/XOQKYX/XOCONFIG.INI");
    kyxtest::HostSimProcess host;
    LogOnAsDemoClerk(host);
    now = QDateTime(QDate(2099, 6, 1), QTime(9, 0)); // long after any next run time
    TProgramHooks hooks = Hooks();
    hooks.createDataModule = [](const QString& name, TCustomKYXApplication* app, const TBuiltModule& built,
                                const TMainWindowLink& main, TWebServiceGateway* web) {
        return CreateStandardDataModule(name, true, app, built, main, web);
    };
    QString title;
    TDialogService::Instance().QueueDialog(
        [&title](QDialog& dialog) {
            dialog.show();
            auto* close = dialog.findChild<QPushButton*>(QStringLiteral("CloseBtn"));
            while (close != nullptr && !close->isEnabled())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            title = dialog.findChild<QLabel*>(QStringLiteral("TitleLabel"))->text();
            close->click();
            return dialog.result();
        },
        QStringLiteral("dlgOvernight"));
    TProgramBlock block(TProgramOptions::FromArguments(args), hooks);
    const int code = block.Run();
    EXPECT_TRUE(StartupTrace().contains("daily run"));
    EXPECT_EQ(title, QStringLiteral("Daily Processing Complete"));
    EXPECT_TRUE(Log("Overnight.log").contains("Start daily processing"));
    EXPECT_EQ(code, TProgramBlock::kExitOk);
    // The bundle step runs the report module's bundles (a day without registrations saves none).
    EXPECT_TRUE(Log("Overnight.log").contains("Running Bundle Reports for DEMO MOTORS"));
    EXPECT_FALSE(Log("Error.log").contains("Bundle reports failed")) << Log("Error.log").toStdString();
    const QString today = clock.today().toString(QStringLiteral("MM/dd/yyyy")); // the pass's own day
    EXPECT_TRUE(scratch.read(ini).contains(("LastDateProcessed=" + today).toUtf8())) << scratch.read(ini).toStdString();
    EXPECT_TRUE(scratch.read(ini).contains("NextDailyProcessingTime="));
}

TEST_F(ProgramBlockTest, WithoutACompanyTheStandInLoginRefusesAndSaysWhy)
{
    TProgramHooks hooks = Hooks();
    hooks.createDataModule = [](const QString& name, TCustomKYXApplication* app, const TBuiltModule& built,
                                const TMainWindowLink& main, TWebServiceGateway* web) {
        return CreateStandardDataModule(name, false, app, built, main, web);
    };
    // The scratch program folder ships no dictionary and no company is set up: the welcome wizard opens; cancelled,
    // it leaves no company, the log-on is refused and the log says why.
    QString shown;
    TDialogService::Instance().QueueDialog([&shown](QDialog& d) {
        shown = d.windowTitle();
        return int(QDialog::Rejected);
    });
    TProgramBlock block(TProgramOptions::FromArguments(args), hooks);
    EXPECT_EQ(block.Run(), TProgramBlock::kExitLoginRefused);
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'\n').toStdString();
    EXPECT_EQ(shown, QStringLiteral("Welcome"));
    EXPECT_TRUE(Log("Error.log").contains("No company is set up"));
}

TEST_F(ProgramBlockTest, TheRunningProgramHasTheValidationLayerWired)
{
    QString logFolder;
    QMdiArea* area = nullptr;
    QMdiArea* registered = nullptr;
    bool widgetOps = false;
    loop = [&] {
        logFolder = CDVErrorLog::Instance().Folder();
        area = RunningMainWindow() != nullptr ? RunningMainWindow()->MdiArea() : nullptr;
        registered = KyxMdiArea();
        widgetOps = dynamic_cast<TCDVQtWidgetOps*>(&CDVWidgetOps()) != nullptr;
        return 0;
    };
    ASSERT_EQ(RunBlock(), TProgramBlock::kExitOk);
    // Rule errors are logged in the data root's log folder, beside the program's other logs.
    EXPECT_EQ(QFileInfo(logFolder).canonicalFilePath(),
              QFileInfo(scratch.file("common/XOQKYX/LOGS")).canonicalFilePath());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(registered, area); // child screens open in the main window
    EXPECT_TRUE(widgetOps);      // tab pages are reached through the widget toolkit
}

// The taboo characters the product INI names reach the screens and dialogs the running program opens.
TEST_F(ProgramBlockTest, TheProductIniTabooCharactersReachTheProgramsWindows)
{
    scratch.write(QStringLiteral("prog/XOQKYX.ini"), "[Project]\r\nStateCode=PA\r\nStateName=Pennsylvania\r\n"
                                                     "ProductName=ABC\r\nConditionalTabooChars=#\r\n"
                                                     "UnconditionalTabooChars=&\r\n");
    TCharset screenTaboo, dialogTaboo;
    bool inMain = false;
    loop = [&] {
        QPointer<TCustomChildForm> screen;
        OpenForm(screen);
        inMain = screen->SubWindow() != nullptr;
        screenTaboo = screen->TabooChars();
        TCustomDialogForm dialog; // opened over no window
        dialogTaboo = dialog.TabooChars();
        delete screen.data();
        return 0;
    };
    ASSERT_EQ(RunBlock(), TProgramBlock::kExitOk);
    EXPECT_TRUE(inMain);
    EXPECT_EQ(screenTaboo, StringToCharset(QStringLiteral("#&")));
    EXPECT_EQ(dialogTaboo, StringToCharset(QStringLiteral("&")));
}

namespace
{

// The program with its own data modules; the event loop ends at once.
int RunStandard(const QStringList& args, bool demo)
{
    TProgramHooks hooks;
    hooks.otherInstanceRunning = [](const QString&) { return false; };
    hooks.createDataModule = [demo](const QString& name, TCustomKYXApplication* app, const TBuiltModule& built,
                                    const TMainWindowLink& main, TWebServiceGateway* web) {
        return CreateStandardDataModule(name, demo, app, built, main, web);
    };
    hooks.runEventLoop = [] {
        QCoreApplication::sendPostedEvents();
        return 0;
    };
    TProgramBlock block(TProgramOptions::FromArguments(args), hooks);
    return block.Run();
}

} // namespace

// A dictionary source that cannot be read leaves no way to check the tables: the start ends through the
// orderly shutdown with exit 3 and says which file and line, instead of opening the main window.
TEST_F(ProgramBlockTest, ADictionaryThatCannotBeReadStopsTheStart)
{
    scratch.write(QStringLiteral("prog/ddFields.csv"), QByteArray("TableName,\"Field Idea\"\nOwner,") + '\0' + "Id\n");
    // The clerk hears which file cannot be used, that no table could be checked, and that the program stops.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("ddFields.csv line 2: control character 0x00"));
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("The data dictionary is empty"));
    // What stopped the start is reported in full, like any unhandled exception.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("ExceptionDialog"));
    EXPECT_EQ(RunStandard({QStringLiteral("XOQKYX")}, false), TProgramBlock::kExitStartFailed);
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'\n').toStdString();
    EXPECT_TRUE(Log("Verbose_error.log").contains("Exception class: ")) << Log("Verbose_error.log").data();
    EXPECT_FALSE(StartupTrace().contains(QStringLiteral("create frmParent")));
    EXPECT_TRUE(StartupTrace().contains(QStringLiteral("final uCustomParentForm"))); // the orderly end
    EXPECT_TRUE(Log("Error.log").contains("ddFields.csv line 2: control character 0x00")) << Log("Error.log").data();
}

// Garbled settings are not a new workstation: the file is set aside untouched and the start stops; a later
// --demo start sets the workstation up again without a second company of the demo code.
TEST_F(ProgramBlockTest, GarbledSettingsAreSetAsideAndTheDemoNeverAddsASecondCompany)
{
    const QStringList demo = {QStringLiteral("XOQKYX"), kDemoSwitch};
    kyxtest::HostSimProcess host;
    LogOnAsDemoClerk(host);
    ASSERT_EQ(RunStandard(demo, true), TProgramBlock::kExitOk) << unanswered.join(u'\n').toStdString();
    const QString ini = common + QStringLiteral("/XOQKYX/XOCONFIG.INI");
    QByteArray garbled = scratch.read(QStringLiteral("common/XOQKYX/XOCONFIG.INI"));
    ASSERT_TRUE(garbled.contains("UserID=" + kDemoUserId.toLatin1()));
    garbled.replace('\n', QByteArray("\n\x01\x02", 3));
    garbled[5] = '\0';
    scratch.write(QStringLiteral("common/XOQKYX/XOCONFIG.INI"), garbled);

    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("is damaged"));
    EXPECT_EQ(RunStandard(demo, true), TProgramBlock::kExitStartFailed);
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'\n').toStdString();
    const QStringList aside =
        QDir(common + QStringLiteral("/XOQKYX")).entryList({QStringLiteral("XOCONFIG.INI.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(scratch.read(QStringLiteral("common/XOQKYX/") + aside.first()), garbled);
    EXPECT_FALSE(QFile::exists(ini));
    EXPECT_TRUE(Log("Error.log").contains("is damaged"));

    LogOnAsDemoClerk(host);
    ASSERT_EQ(RunStandard(demo, true), TProgramBlock::kExitOk) << unanswered.join(u'\n').toStdString();
    kyx::db::Session session;
    session.OpenDatabase(kyx::db::Session::dbData, common + QStringLiteral("/XOQKYX/DATA/"));
    EXPECT_EQ(session
                  .SelectValue(QStringLiteral("select count(*) from \"Company.db\" where \"XOQCode\" = ?"),
                               {kDemoCompanyCode}, kyx::db::Session::dbData)
                  .toInt(),
              1);
}
