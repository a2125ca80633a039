#include "CompositionRoot.h"

#include "Lib/gui/CDVWidgetLayer.h"
#include "Lib/gui/DDVMultiValueDialog.h"
#include "Lib/ddv/uDMDDV.h"
#include "Lib/dictionary/uDMDataDictionary.h"
#include "MainWindow.h"
#include "admin/gui/udlgLogin.h"
#include "admin/gui/udlgVantrel.h"
#include "datamodules/StandardDataModules.h"
#include "framework/CPrevn32.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cServices.h"
#include "framework/gui/ExceptionDlg.h"
#include "framework/gui/ExchangeBusyIndicator.h"
#include "framework/gui/WidgetDialogPresenter.h"
#include "integration/gui/udlgImport.h"
#include "integration/gui/udlgImportXML.h"
#include "integration/udmdImport.h"
#include "platform/wait/WorkerWait.h"
#include "platform/ui/DialogService.h"
#include "platform/vantrel/Vantrel.h"
#include "processing/gui/ProcessingGui.h"
#include "processing/records/udmProcess.h"
#include "processing/webservice/upmAuthenticationWS.h"
#include "reports/gui/XOQ_prev.h"
#include "reports/gui/udlgPrintFormat.h"
#include "reports/udmReports.h"


// ---- the process ---------------------------------------------------------------------------------------------

TProgramWideServices::TProgramWideServices() : m_busyIndicator(std::make_unique<TExchangeBusyIndicator>())
{
    // Exceptions a web-service worker lets go are reported on the main thread, under the worker's name.
    kyx::setWorkerFailureHandler(&TExceptionDialog::ReportThreadException);
    RegisterWidgetDialogs();
    TDialogService::Instance().SetMode(TDialogService::Mode::Interactive);
    // Host exchanges wait behind a modal busy indicator while the windows keep painting.
    m_busyIndicator->Register();
}

TProgramWideServices::~TProgramWideServices() = default;

// ---- one run's graph -----------------------------------------------------------------------------------------

namespace
{

void BindMultiValueDialog()
{
    TdmDDV::SetMultiValueDialog(RunMultiValueDialog);
}

// One step of the start: the data module that implements a service and what its engine is handed before the
// module is made (it may ask while it starts).
struct TServiceStep {
    QLatin1String module;
    void (*before)() = nullptr;
};

// The program's services, in the order they are made; each module finds the services of those above it. Before
// them all the root builds the web-service gateway (CreateWebServices), which every module is handed.
const TServiceStep kServiceSteps[] = {
    {QLatin1String("dmDataDictionary")}, // the data dictionary over the shared databases
    {QLatin1String("dmDDV"), &BindMultiValueDialog}, // the validation engine
    // The log-on makes each session a new VIN decoder facade, which decodes through the web gateway first.
    {QLatin1String("dmdParent")}, // session administration
    {QLatin1String("dmdPIM")}, // the calendar
    {QLatin1String("dmProcess")}, // transaction processing
    {QLatin1String("dmHost")}, // the state host link
    {QLatin1String("dmdHub")}, // the action hub (CreateActionHub)
    {QLatin1String("dmReports")}, // the report dispatcher
    {QLatin1String("dmdImport")}, // the deal import
    {QLatin1String("dmdAI")}, // the dealer integration
};

// The interactive debit summary asks the clerk for its format in a box over the main window; reports sent to
// the window open in the preview.
void BindReportDialogs(TDataModule& module, const TMainWindowLink& mainWindow)
{
    if (auto* reports = dynamic_cast<TdmReports*>(&module)) {
        reports->SetFormatChooser([mainWindow] { return AskPrintFormatIndex(mainWindow.Get()); });
        reports->SetPreviewHost(PreviewWindows());
    }
}

// The deal import shows the clerk its pick lists, requests and progress in these windows.
void BindImportDialogs(TDataModule& module)
{
    if (auto* import = dynamic_cast<TdmdImport*>(&module)) {
        import->SetUi(std::make_shared<TImportGui>());
        import->SetStagedUi(std::make_shared<TStagedImportGui>());
        import->ValidationProgress = ImportValidationProgress();
    }
}

// Transaction processing shows the clerk its dialogs and progress windows through these.
void BindProcessingWindows(TDataModule& module)
{
    if (auto* process = dynamic_cast<TdmProcess*>(&module))
        FillProcessingWindows(process->Windows);
}

// The engine reaches tab pages, every new window's customizing profile and the grid's Shift-click through
// these; the windows' engine lives in the shared data module (absent when a test stands in for it).
void WireValidationLayer(TDataModule* sharedData)
{
    CDVInstallWidgetOps();
    CDVInstallGridResumer();
    auto* ddv = dynamic_cast<TdmDDV*>(sharedData);
    CDVInstallFormCustomizer(ddv != nullptr ? &ddv->exGeneralGUI : nullptr);
}

// The host library asks the clerk through these, over the main window; a setup it accepted is kept in the
// workstation's settings, through the main window's application object: the library keeps these for the life of
// the process, and once the main window went (before its application object) a setup is no longer stored.
void BindHostDialogs(const TMainWindowLink& main)
{
    kyx::Vantrel& library = kyx::vantrel();
    library.setNewPasswordPrompt([main](const QString& reason) { return AskNewPassword(reason, main.Get()); });
    library.setAuthPrefPrompt([main] { return AskVerificationMethod(main.Get()); });
    library.setConfigurationWindow([main](const kyx::VantrelConfig& c) { return AskCommunicationSetup(c, main.Get()); });
    library.setConfigurationStore([main](const kyx::VantrelConfig& c) {
        TfrmParent* window = main.Get();
        if (TCustomKYXApplication* app = window != nullptr ? window->KyxCore().Application() : nullptr) {
            app->SetHostAddress(c.host);
            app->SetHostPort(c.port);
        }
    });
    library.setTextWindow(
        [main](const QString& caption, const QString& text) { ShowLibraryText(caption, text, main.Get()); });
}

} // namespace

TCompositionRoot::TCompositionRoot(TDataModuleFactory create, TBuildStep step, TWebServicesMaker makeWebServices)
    : m_create(std::move(create)), m_step(std::move(step)), m_makeWebServices(std::move(makeWebServices))
{
}

TCompositionRoot::~TCompositionRoot()
{
    ReleaseDataModules();
}

const QStringList& DataModuleOrder()
{
    static const QStringList order = [] {
        QStringList names;
        for (const TServiceStep& step : kServiceSteps)
            names << step.module;
        return names;
    }();
    return order;
}

// The web-service gateway: the web services library, the host library's credentials and the credential cache,
// which the session administration, transaction processing, the hub's screens, the deal import and the dealer
// integration call.
void TCompositionRoot::CreateWebServices()
{
    if (m_webServices || !m_makeWebServices)
        return;
    Step(QStringLiteral("create webServices"));
    m_webServices = m_makeWebServices();
}

QString TCompositionRoot::CreateDataModules(TCustomKYXApplication* app)
{
    CreateWebServices();
    for (const TServiceStep& step : kServiceSteps) {
        const QString name = step.module;
        Step(QStringLiteral("create ") + name);
        if (step.before)
            step.before();
        std::unique_ptr<TDataModule> module =
            m_create ? m_create(
                           name, app, [this](const QString& built) { return DataModule(built); }, MainWindow(),
                           m_webServices.get())
                     : nullptr;
        if (!module)
            return name;
        BindProcessingWindows(*module);
        BindReportDialogs(*module, MainWindow());
        BindImportDialogs(*module);
        m_modules.push_back(std::move(module));
    }
    WireValidationLayer(DataModule(QStringLiteral("dmDDV")));
    return {};
}

void TCompositionRoot::AttachMainWindow(TfrmParent& main)
{
    *m_mainWindow = &main;
    BindHostDialogs(MainWindow());
    if (TInstanceChannel* channel = TInstanceChannel::Current()) {
        QObject::connect(channel, &TInstanceChannel::activationRequested, &main, [&main] { main.BringForward(); });
    }
}

void TCompositionRoot::DetachMainWindow()
{
    *m_mainWindow = nullptr;
    CDVInstallFormCustomizer(nullptr);
}

TMainWindowLink TCompositionRoot::MainWindow() const
{
    return TMainWindowLink([window = m_mainWindow]() -> TfrmParent* { return *window; });
}

void TCompositionRoot::ReleaseDataModule(const QString& name)
{
    for (auto it = m_modules.begin(); it != m_modules.end(); ++it)
        if ((*it)->Name() == name) {
            Release(it);
            return;
        }
}

void TCompositionRoot::ReleaseDataModules()
{
    while (!m_modules.empty())
        Release(std::prev(m_modules.end()));
}

TDataModule* TCompositionRoot::DataModule(const QString& name) const
{
    for (const auto& module : m_modules)
        if (module->Name() == name)
            return module.get();
    return nullptr;
}

QStringList TCompositionRoot::DataModuleNames() const
{
    QStringList names;
    for (const auto& module : m_modules)
        names << module->Name();
    return names;
}

void TCompositionRoot::Release(std::vector<std::unique_ptr<TDataModule>>::iterator it)
{
    Step(QStringLiteral("release ") + (*it)->Name());
    std::unique_ptr<TDataModule> module = std::move(*it);
    m_modules.erase(it);
    module.reset();
}

void TCompositionRoot::Step(const QString& step) const
{
    if (m_step)
        m_step(step);
}
