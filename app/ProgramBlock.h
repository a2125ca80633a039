#pragma once
// The program's start-up and shutdown, in one explicit order.
//
// Run() first initialises the program's units in their fixed order (the INI singletons, the copy maps, the
// application object with the single-instance check and the splash, the report-source names), then has the
// composition root create the ten data modules in their fixed order and wire the main window, logs on, runs a pending daily pass, and
// runs the event loop. Every way out, the normal end as well as a refused log-on, a second instance or a
// failed start, goes through the same teardown: the main window, the data modules in reverse order, then the
// units in reverse order (the application object last but for the INI singletons, merging the logs).
//
// The parts that reach outside (the instance check, the data modules, the event loop, the clock) are hooks,
// so that tests run the whole sequence headless with fakes and read the recorded order in StartupTrace().
#include "CompositionRoot.h"
#include "MainWindow.h"
#include "ProgramEnd.h"
#include "Splash.h"
#include "framework/cCustomKyxAppl.h"

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class ISessionAdmin;

struct TProgramOptions {
    QStringList arguments; // as QCoreApplication::arguments(): the program first
    bool demo = false;     // --demo: set up a demo company when there is none

    static TProgramOptions FromArguments(const QStringList& arguments);
};

struct TProgramHooks {
    // Another instance runs under this title (it has been asked to come forward). Default: DoIExist.
    std::function<bool(const QString& title)> otherInstanceRunning;
    // Creates the data module of that name. Default: the program's own modules.
    TDataModuleFactory createDataModule;
    // Makes the web-service gateway the composition root hands the modules. Default: the program's
    // (MakeProgramWebServiceGateway).
    TWebServicesMaker makeWebServices;
    // Begins the data modules' work that may run on a worker thread while the splash is built, over the application
    // object just started. Default, with the program's own modules: BeginDataModulesAhead (none with modules of a
    // test's own).
    std::function<void(TCustomKYXApplication* app)> beginDataModules;
    // Hands a job to the worker that reads the system's fonts, to run after them; false when it does not take it.
    // The splash picture is drawn there. Default: none (the splash draws its picture itself).
    TWorkerRunner runAfterFontList;
    // Runs the event loop until the main window closes. Default: QApplication::exec().
    std::function<int()> runEventLoop;
    // The clock of the daily-run check. Default: the system clock.
    std::function<QDateTime()> now;
};

class TProgramBlock
{
public:
    enum ExitCode {
        kExitOk = 0,            // normal end, and a second start that handed over to the running one
        kExitLoginRefused = 2,  // the log-on at start failed or was cancelled
        kExitStartFailed = 3,   // the data root cannot be used, or start-up failed
        kExitDailyRunFailed = 4 // the daily pass at start failed; the next start repeats it
    };

    explicit TProgramBlock(TProgramOptions options, TProgramHooks hooks = {});
    ~TProgramBlock();
    TProgramBlock(const TProgramBlock&) = delete;
    TProgramBlock& operator=(const TProgramBlock&) = delete;

    int Run();

    // The application title: "XOQ " + state name + " KYX".
    QString Title() const { return m_title; }
    bool SplashShown() const { return m_splashShown; }
    TfrmParent* MainWindow() const { return m_main.get(); }

private:
    struct TUnit {
        QString name;
        std::function<bool()> init;
        std::function<void()> final;
    };

    std::vector<TUnit> Units();
    bool InitializeUnits();
    bool StartApplicationObject();
    bool GoesOnAfter(TCustomKYXApplication::TStartResult result);
    void FinalizeApplicationObject();
    bool CreateDataModules();
    bool CreateMainWindow();
    // The session module the root built (nullptr when none of the modules is one).
    ISessionAdmin* SessionAdmin() const;
    bool LogIn();
    bool DailyRunIfDue();
    // An end asked while the program started (told to the log): the event loop does not run.
    bool EndAskedAtStart();
    // Tells the log (and the application's error log once it started) why the start went no further.
    void Report(const QString& text) const;
    void Shutdown();

    TProgramOptions m_options;
    TProgramHooks m_hooks;
    std::vector<TUnit> m_initialized;
    // The program's application object: made by its unit at start, destroyed by it at the end (which merges the
    // logs), after the data modules and the main window it is handed to.
    std::unique_ptr<TCustomKYXApplication> m_app;
    std::unique_ptr<TCompositionRoot> m_root;
    std::unique_ptr<TSplashDialog> m_splash;
    std::unique_ptr<TfrmParent> m_main;
    // An end asked from outside (SIGTERM, SIGINT, SIGHUP), from the start until the teardown is over.
    std::unique_ptr<TProgramEnd> m_end;
    bool m_loopRunning = false;
    QString m_title;
    bool m_splashShown = false;
    int m_exitCode = kExitOk;
};
