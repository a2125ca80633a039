#include "ProgramBlock.h"

#include "CompositionRoot.h"
#include "DemoSetup.h"
#include "Lib/ddv/uDMDDV.h"
#include "Lib/encryption/CDVSecretSealer.h"
#include "Lib/validation/CDVErrorLog.h"
#include "StartupTrace.h"
#include "admin/backup/BackupWorkFolder.h"
#include "admin/backup/RestoreArchive.h"
#include "admin/session/AccessCode.h"
#include "datamodules/StandardDataModules.h"
#include "framework/CPrevn32.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cIniFiles.h"
#include "framework/cKyxSettingsTable.h"
#include "framework/cSecretSettings.h"
#include "framework/cIniValueText.h"
#include "framework/cServices.h"
#include "framework/gui/ExceptionDlg.h"
#include "framework/gui/FatalReport.h"
#include "framework/gui/cFormMan.h"
#include "integration/AIProgram.h"
#include "integration/ImportPluginStage.h"
#include "platform/db/Engine.h"
#include "platform/db/ServerWatch.h"
#include "platform/db/Session.h"
#include "platform/text/Clock.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WindowMessage.h"
#include "processing/host/uDMHost.h"
#include "processing/records/udmProcess.h"
#include "processing/recovery/uRecover.h"
#include "processing/webservice/upmAuthenticationWS.h"

#include <QApplication>
#include <QDebug>
#include <exception>

namespace
{

const QString kLoc = QStringLiteral("Program start");

// app: the application object while there is one (nullptr: none, or not yet started).
void ReportStart(const QString& text, TCustomKYXApplication* app)
{
    qCritical().noquote() << text;
    if (app != nullptr && app->Started())
        app->LogError(text, kLoc);
}

// Registrations that were on their way to the host when the program last ended are recovered from the host now,
// before the clerk can send them again, and the clerk is told which they were.
void RecoverRecordsInFlight(TdmProcess* process, TCustomKYXApplication* app)
{
    if (process == nullptr || process->Host.Get() == nullptr || app == nullptr || !app->HasCompany() ||
        app->GetCompany() == nullptr)
        return;
    const TInFlightRecovery r =
        RecoverInFlight(process, app->GetCompany()->CompanyPath(), [process] { return process->OpenHostSession(); },
                        [process] { process->CloseHostSession(); });
    if (!r.message.isEmpty())
        MessageDlg(r.message, r.waiting.isEmpty() ? mtInformation : mtWarning, TMsgDlgButtons{mbOK});
}

} // namespace

TProgramOptions TProgramOptions::FromArguments(const QStringList& arguments)
{
    TProgramOptions options;
    options.arguments = arguments;
    options.demo = arguments.contains(kDemoSwitch);
    return options;
}

TProgramBlock::TProgramBlock(TProgramOptions options, TProgramHooks hooks)
    : m_options(std::move(options)), m_hooks(std::move(hooks))
{
    if (!m_hooks.createDataModule) {
        const bool demo = m_options.demo;
        m_hooks.createDataModule = [demo](const QString& name, TCustomKYXApplication* app, const TBuiltModule& built,
                                          const TMainWindowLink& mainWindow, TWebServiceGateway* webServices) {
            return CreateStandardDataModule(name, demo, app, built, mainWindow, webServices);
        };
        if (!m_hooks.beginDataModules)
            m_hooks.beginDataModules = BeginDataModulesAhead;
    }
    if (!m_hooks.makeWebServices)
        m_hooks.makeWebServices = MakeProgramWebServiceGateway;
    m_root = std::make_unique<TCompositionRoot>(m_hooks.createDataModule, &TraceStep, m_hooks.makeWebServices);
    if (!m_hooks.runEventLoop)
        m_hooks.runEventLoop = [] { return QApplication::exec(); };
    if (!m_hooks.now)
        m_hooks.now = [] { return kyx::Now(); };
}

TProgramBlock::~TProgramBlock()
{
    Shutdown();
}

int TProgramBlock::Run()
{
    StartupTrace().clear();
    m_exitCode = kExitOk;
    // Until the event loop runs, an end asked meanwhile closes the dialogs of the start and then stops it.
    m_end = std::make_unique<TProgramEnd>([this] { return m_loopRunning ? m_main.get() : nullptr; });
    try {
        if (InitializeUnits() && CreateDataModules() && CreateMainWindow() && !EndAskedAtStart()) {
            TraceStep(QStringLiteral("event loop"));
            m_loopRunning = true;
            m_exitCode = m_hooks.runEventLoop();
            m_loopRunning = false;
        }
    } catch (...) {
        // Whatever stops the start, of any type, is an unhandled exception like one from an event handler: shown
        // with its full report and appended to the enhanced error log; the error log notes that the program stopped.
        Report(QStringLiteral("The program stopped: ") + kyx::exreport::ExceptionMessage(std::current_exception()));
        TExceptionDialog::ExceptionHandler();
        m_exitCode = kExitStartFailed;
    }
    Shutdown();
    return m_exitCode;
}

// ---- units ------------------------------------------------------------------------------------------------
// The program's own initialisation steps, in the order they must run after the Qt application exists.
// Web-service interfaces need no registration here: the web-service layer builds its requests itself.

std::vector<TProgramBlock::TUnit> TProgramBlock::Units()
{
    return {
        {QStringLiteral("cIniFiles"),
         [] {
             ReleaseConfigINI();
             return true;
         },
         [] { ReleaseConfigINI(); }},
        // The program's version is read from the build where it is used: the unit has nothing left to fill.
        {QStringLiteral("cCustomKyxAppl"), [] { return true; }, [] {}},
        {QStringLiteral("uCustomParentForm"), [this] { return StartApplicationObject(); },
         [this] { FinalizeApplicationObject(); }},
    };
}

bool TProgramBlock::InitializeUnits()
{
    for (TUnit& unit : Units()) {
        TraceStep(QStringLiteral("init ") + unit.name);
        // A unit that stops the start is finalised too: it may have got half-way.
        m_initialized.push_back(unit);
        if (!unit.init())
            return false;
    }
    return true;
}

// Secrets typed into the workstation INI by hand are sealed by the start that finds them, not left in clear
// until the day each is first used. A secret that cannot be sealed is logged; the start goes on.
static void SealSecretsTypedInClear(TCustomKYXApplication& app)
{
    const QStringList unsealed = kyx::secrets::SealSecretsInClear(
        ConfigINI(), {{kyx::settings::AppRows::AdpProductServerPassword.key.toString(), QString()},
                      {kSupportKeySetting, QString()},
                      {QStringLiteral("Key"), QStringLiteral("Brenvo")}});
    for (const QString& why : unsealed)
        app.Log(ltError, mtWarning, QStringLiteral("A secret in the workstation INI stays in clear: ") + why);
}

// A restore that was cut off while it swapped files is undone before anything opens those files: the field key,
// the data database and the tables the start reads.
static void UndoInterruptedWork(TCustomKYXApplication& app)
{
    if (const int putBack = FinishInterruptedRestore(app.ExePath()); putBack > 0)
        app.Log(ltRestore, mtWarning,
                QStringLiteral("An interrupted restore was undone: %1 file(s) put back as they were.").arg(putBack));
    // A backup or restore that was killed left whole copies of the company's data behind, and perhaps a part of
    // an archive beside the clerk's target.
    if (const int swept = SweepBackupWorkFolders(BackupWorkParent(app.ExePath())); swept > 0)
        app.Log(ltBackup, mtWarning,
                QStringLiteral("What %1 interrupted backup(s) or restore(s) left behind was removed.").arg(swept));
    // A posting or template exchange that was killed left the dealer's DMS log-on in clear behind.
    RemoveLeftLogOnFiles(app.WSXMLPath());
}

// Whether the program goes on after the application object's start; the exit code is set when it does not.
bool TProgramBlock::GoesOnAfter(TCustomKYXApplication::TStartResult result)
{
    switch (result) {
    case TCustomKYXApplication::TStartResult::OtherInstance:
        TraceStep(QStringLiteral("other instance"));
        m_exitCode = kExitOk;
        return false;
    case TCustomKYXApplication::TStartResult::Failed:
        TraceStep(QStringLiteral("start failed"));
        m_exitCode = kExitStartFailed;
        return false;
    case TCustomKYXApplication::TStartResult::Started:
        break;
    }
    return true;
}

// The application object, the single-instance check (before anything is written), the stored user id
// written back, and the splash screen.
bool TProgramBlock::StartApplicationObject()
{
    m_app = std::make_unique<TCustomKYXApplication>();
    TCustomKYXApplication* app = m_app.get();
    app->SetFieldKeyLoader(RegisterInstallationSealer);
    TCustomKYXApplication::TStartOptions start;
    start.otherInstanceRunning = m_hooks.otherInstanceRunning;
    app->SetBeforeDataOpened([app] { UndoInterruptedWork(*app); });
    if (!GoesOnAfter(app->Start(start)))
        return false;
    TraceStep(QStringLiteral("application object"));
    // Every connection of the workstation to its server reports to the one watch: an end asked from outside reaches
    // each of their waits through it, the window's own too.
    if (kyx::db::Session* session = DatabaseSessionOf(app); session != nullptr)
        if (kyx::db::ServerWatch* watch = session->GetEngine().Watch())
            watch->FollowEnd(&m_end->Ending());
    SealSecretsTypedInClear(*app);
    // Rule errors go to the data root's log folder, beside the program's other logs.
    CDVErrorLog::Instance().SetFolder(app->LogPath());
    // A crash is reported there too, as every other exception.
    kyx::exreport::SetFatalLogFile(TExceptionDialog::LogFileName(app->LogPath()));
    app->SetUserId(app->GetUserId());
    if (SplashWanted(m_options.arguments, app->GetLoadWithWindows())) {
        // The data dictionary looks at the tables on a worker while the splash is built and shown.
        if (m_hooks.beginDataModules)
            m_hooks.beginDataModules(app);
        // The splash shows at once; its picture is drawn on the font worker and shows when it is drawn, while
        // the start goes on.
        m_splash = std::make_unique<TSplashDialog>(TAboutInfo::FromApplication(app), true);
        m_splash->show();
        m_splash->DrawPicture(m_hooks.runAfterFontList);
        m_splashShown = true;
        TraceStep(QStringLiteral("splash"));
    }
    return true;
}

void TProgramBlock::FinalizeApplicationObject()
{
    m_splash.reset();
    DropDataModulesAhead(); // a look begun ahead ends before the session it uses
    m_app.reset(); // merges the logs
    ReleaseInstanceChannel();
}

// ---- data modules and the main window ----------------------------------------------------------------------

ISessionAdmin* TProgramBlock::SessionAdmin() const
{
    return dynamic_cast<ISessionAdmin*>(m_root->DataModule(QStringLiteral("dmdParent")));
}

bool TProgramBlock::CreateDataModules()
{
    m_title = QStringLiteral("XOQ ") + m_app->StateName() + QStringLiteral(" KYX");
    QGuiApplication::setApplicationDisplayName(m_title);
    // A deal-import call that the end of the last run cut short is finished or dropped before any import runs.
    TakeUpInterruptedPluginCalls(m_app->ExePath());
    const QString missing = m_root->CreateDataModules(m_app.get());
    if (missing.isEmpty())
        return true;
    Report(QStringLiteral("The data module %1 could not be created.").arg(missing));
    m_exitCode = kExitStartFailed;
    return false;
}

bool TProgramBlock::CreateMainWindow()
{
    TraceStep(QStringLiteral("create frmParent"));
    m_main = std::make_unique<TfrmParent>(
        m_title, SessionAdmin(), dynamic_cast<IDealerIntegration*>(m_root->DataModule(QStringLiteral("dmdAI"))),
        dynamic_cast<const TdmDDV*>(m_root->DataModule(QStringLiteral("dmDDV"))), m_root->WebServices());
    // Every window opened in or over the main window swallows the characters the product INI names and reaches
    // the application object through it.
    m_main->KyxCore().SetTabooSets(m_app->TabooChars());
    m_main->KyxCore().SetApplication(m_app.get());
    m_root->AttachMainWindow(*m_main);
    // The clerk logs on while the main window is being created, before it is made (its menus, navigation pane,
    // customisation and tray): the log-on box does not wait for them, and they are made for the company the
    // clerk logged on to.
    if (!LogIn()) {
        Report(QStringLiteral("The log-on at start was refused or cancelled; the program ends."));
        // The report module goes first, as the log-on screen left it.
        m_root->ReleaseDataModule(QStringLiteral("dmReports"));
        m_exitCode = kExitLoginRefused;
        return false;
    }
    m_main->AfterConstruction();
    TraceStep(QStringLiteral("main window made"));
    TraceStep(QStringLiteral("records in flight"));
    RecoverRecordsInFlight(dynamic_cast<TdmProcess*>(m_root->DataModule(QStringLiteral("dmProcess"))), m_app.get());
    if (!DailyRunIfDue()) {
        m_exitCode = kExitDailyRunFailed;
        return false;
    }
    if (SerialFromDateTime(m_app->GetLDP()) < 100)
        m_app->SetLDP(QDateTime(m_hooks.now().date(), QTime(0, 0)));
    m_main->StartDailyTimer();
    m_main->showMaximized();
    if (m_splash)
        m_splash->CloseWhenShowing(m_main.get(), [this] {
            // Freed once the main window shows; the event loop deletes it after this tick.
            m_splash.release()->deleteLater();
        });
    return true;
}

bool TProgramBlock::LogIn()
{
    const bool ok = m_main->DoLogin(false);
    TraceStep(ok ? QStringLiteral("login") : QStringLiteral("login refused"));
    if (SessionAdmin() == nullptr)
        Report(QStringLiteral("The program has no log-on service."));
    return ok;
}

// A daily pass that came due while the program was not running runs before the first view; the main window
// then waits for the session message to bind the action hub again.
bool TProgramBlock::DailyRunIfDue()
{
    if (!(m_app->GetDPT() < m_hooks.now()))
        return true;
    TraceStep(QStringLiteral("daily run"));
    ISessionAdmin* admin = SessionAdmin();
    if (admin != nullptr && !admin->overnight()) {
        Report(QStringLiteral("Failure in overnight processing"));
        return false;
    }
    m_main->SetOnMakeCall({}, nullptr);
    PostWindowMessage(m_main.get(), WM_SESSIONCHANGED);
    return true;
}

bool TProgramBlock::EndAskedAtStart()
{
    if (!m_end->Asked())
        return false;
    Report(QStringLiteral("The program was asked to end while it started; it ends."));
    return true;
}

void TProgramBlock::Report(const QString& text) const
{
    ReportStart(text, m_app.get());
}

// ---- teardown ----------------------------------------------------------------------------------------------

void TProgramBlock::Shutdown()
{
    if (m_main) {
        TraceStep(QStringLiteral("close frmParent"));
        m_main->close();
        m_main.reset();
    }
    m_root->DetachMainWindow();
    m_root->ReleaseDataModules();
    while (!m_initialized.empty()) {
        TraceStep(QStringLiteral("final ") + m_initialized.back().name);
        m_initialized.back().final();
        m_initialized.pop_back();
    }
    m_loopRunning = false;
    m_end.reset();
}
