#include "datamodules/StandardDataModules.h"
#include "StartHeap.h"

#include "Lib/ddv/uDMDDV.h"
#include "Lib/ddv/uDMDDVHost.h"
#include "Lib/dictionary/uDMDataDictionary.h"
#include "Lib/gui/DDVMultiValueDialog.h"
#include "datamodules/HubRegistration.h"
#include "datamodules/TdmdAI.h"
#include "datamodules/TdmdPIM.h"
#include "datamodules/TdmdParent.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "integration/udmdImport.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "processing/gui/ProcessingGui.h"
#include "processing/host/uDMHost.h"
#include "processing/inquiries/udmProcessDLDVPrint.h"
#include "processing/records/RecoveryListFile.h"
#include "processing/records/udmProcess.h"
#include "reports/udmReports.h"

#include <QFileInfo>
#include <exception>
#include <functional>
#include <vector>
#include <utility>

namespace
{

// The reference tables and the current company's tables, which the shared data module opens right after the
// dictionary, are opened under their own names before it. On the embedded files each attach reads the file's
// whole schema, and the dictionary's check would otherwise attach the same two files for itself and let them go
// again. A folder the first start has yet to make, or a file that cannot be opened, is left to the shared data
// module, which makes it or says why.
using TSharedDatabases = std::vector<std::pair<QString, QString>>; // name, folder

// Asks the application object which (none without one); on the thread that owns it.
TSharedDatabases SharedDatabasesBeforeTheDictionary(TCustomKYXApplication* app)
{
    using kyx::db::Session;
    Session* session = DatabaseSessionOf(app);
    if (session == nullptr || session->GetEngine().EngineKind() != kyx::db::Engine::Kind::Sqlite)
        return {};
    const std::unique_ptr<IDDVHost> host = MakeApplicationDDVHost(app);
    return {{Session::dbTbls, host->TblsPath()}, {Session::dbCompany, TdmDDV::CompanyFolderOf(*host)}};
}

// Uses the session alone: it may run on the dictionary's worker.
void OpenSharedDatabases(kyx::db::Session& session, const TSharedDatabases& databases)
{
    for (const auto& [name, folder] : databases) {
        if (session.IsOpen(name) || !QFileInfo(folder).isDir())
            continue;
        try {
            SetPdxDatabasePath(&session, name, folder);
        } catch (const std::exception&) {
            // the shared data module opens it again and reports what stands in the way
        }
    }
}

void OpenSharedDatabasesBeforeTheDictionary(TCustomKYXApplication* app)
{
    if (kyx::db::Session* session = DatabaseSessionOf(app))
        OpenSharedDatabases(*session, SharedDatabasesBeforeTheDictionary(app));
}

// The dictionary's module while its look runs ahead (BeginDataModulesAhead), until its creation takes it.
std::unique_ptr<TdmDataDictionary>& DictionaryAhead()
{
    static std::unique_ptr<TdmDataDictionary> module;
    return module;
}

} // namespace

void BeginDataModulesAhead(TCustomKYXApplication* app)
{
    kyx::db::Session* session = DatabaseSessionOf(app); // the module's
    if (DictionaryAhead() || session == nullptr)
        return;
    TSharedDatabases shared = SharedDatabasesBeforeTheDictionary(app);
    std::unique_ptr<TdmDataDictionary> module = NewDataDictionaryModule(app);
    module->BeginLookAhead([session, shared = std::move(shared)] {
        (void)kyx::startheap::PrepareThisThreadsArena();
        OpenSharedDatabases(*session, shared);
    });
    DictionaryAhead() = std::move(module);
}

void DropDataModulesAhead()
{
    DictionaryAhead().reset(); // waits for the look
}

namespace
{

// The service a module built earlier implements; nullptr when it is not there.
template <class Service> Service* Built(const TBuiltModule& built, const char* module)
{
    return built ? dynamic_cast<Service*>(built(QLatin1String(module))) : nullptr;
}

// The service of a module that may be built later, or go earlier, than the one that holds the link.
template <class Service> TServiceLink<Service> Link(const TBuiltModule& built, const char* module)
{
    if (!built)
        return {};
    return TServiceLink<Service>([built, name = QLatin1String(module)] { return dynamic_cast<Service*>(built(name)); });
}

// ---- one maker per service, in the order the program makes them ----------------------------------------------

std::unique_ptr<TDataModule> CreateDataDictionary(TCustomKYXApplication* app)
{
    if (std::unique_ptr<TdmDataDictionary> ahead = std::move(DictionaryAhead()))
        return CreateDataDictionaryModule(app, std::move(ahead));
    OpenSharedDatabasesBeforeTheDictionary(app);
    return CreateDataDictionaryModule(app);
}

std::unique_ptr<TDataModule> CreateProcessing(TCustomKYXApplication* app, const TBuiltModule& built,
                                              TWebServiceGateway* webServices)
{
    kyx::db::Session* session = DatabaseSessionOf(app);
    auto process = std::make_unique<TdmProcess>(session, Built<TdmDataDictionary>(built, "dmDataDictionary"),
                                                Built<TdmDDV>(built, "dmDDV"), app);
    // The screens over the module send their web requests through the gateway.
    process->WebServices = webServices;
    process->Reports = Link<IReportService>(built, "dmReports");
    process->Host = Link<TdmHost>(built, "dmHost");
    process->TerminalId = [session = Link<ISessionAdmin>(built, "dmdParent")] {
        ISessionAdmin* admin = session.Get();
        return admin != nullptr ? admin->terminalId().value_or(QString()) : QString();
    };
    // A transmit whose outcome the host left unknown queues its control in the current company's recovery list.
    process->CompanyFolder = [app] {
        return app != nullptr && app->HasCompany() && app->GetCompany() != nullptr ? app->GetCompany()->CompanyPath()
                                                                                   : QString();
    };
    // The new-transaction screen tells the application object whether its preload is for a new registration.
    process->RegistrationPreload = [app] { return app != nullptr && app->RegistrationPreload; };
    // What a recovery nobody watches runs into goes to the application's error log.
    process->Windows.RecoveryLog = [app](const QString& message, const QString& caption) {
        if (app != nullptr)
            app->LogError(message, caption);
        else
            qWarning("%s: %s", qPrintable(caption), qPrintable(message));
    };
    // A refused driver's-licence verification is offered for printing from the inquiry archive.
    process->OfferRefusedPrint = [module = process.get()](kyx::db::Dataset& row, const QString& text) {
        OfferRefusedDLDVPrint(*module, row, text);
    };
    return process;
}

// The hub opens the windows; each is handed the modules it works on.
std::unique_ptr<TDataModule> CreateHub(TCustomKYXApplication* app, const TBuiltModule& built,
                                       const TMainWindowLink& mainWindow, TWebServiceGateway* webServices)
{
    return CreateActionHub({Built<IAgreementLists>(built, "dmdParent"), Link<ISessionAdmin>(built, "dmdParent"),
                            Link<TdmProcess>(built, "dmProcess"), Link<TdmdImport>(built, "dmdImport"),
                            Link<TdmReports>(built, "dmReports"), Built<TdmdPIM>(built, "dmdPIM"), mainWindow,
                            app != nullptr ? app->CopyLists() : TFieldCopyLists(),
                            Built<TdmDataDictionary>(built, "dmDataDictionary"), Built<TdmDDV>(built, "dmDDV"), app,
                            webServices});
}

// The deal import draws its deals' numbers from the transaction module made before it; its direct road calls the
// web-service gateway.
std::unique_ptr<TDataModule> CreateDealImport(TCustomKYXApplication* app, const TBuiltModule& built,
                                              TWebServiceGateway* webServices)
{
    auto import = std::make_unique<TdmdImport>(Built<TdmProcess>(built, "dmProcess"), DatabaseSessionOf(app),
                                               Built<TdmDataDictionary>(built, "dmDataDictionary"),
                                               Built<TdmDDV>(built, "dmDDV"));
    import->WebServices = webServices;
    return import;
}

std::unique_ptr<TDataModule> CreateHostLink(TCustomKYXApplication* app)
{
    // A record the host accepted but whose answer could not be stored goes to the recovery list.
    auto host = std::make_unique<TdmHost>(nullptr, app);
    host->SetRecoveryQueue([app](const QString& folder, const QString& control, QString& error) {
        return QueueForRecovery(DatabaseSessionOf(app), folder, control, error);
    });
    return host;
}

// The reports print by the printer INI of the data root, which the Options screen writes through them.
std::unique_ptr<TDataModule> CreateReports(TCustomKYXApplication* app, const TBuiltModule& built)
{
    std::unique_ptr<IReportContext> context = MakeApplicationReportContext(app);
    const QString printerIni = PrinterIniFileName(context->DataRoot(), context->ProgramPrefix());
    return std::make_unique<TdmReports>(DatabaseSessionOf(app), std::move(context),
                                        Built<TdmDataDictionary>(built, "dmDataDictionary"), printerIni);
}

// The calendar keeps its appointments in the application object's databases and follows its signed-on clerk.
std::unique_ptr<TDataModule> CreateCalendar(TCustomKYXApplication* app)
{
    return std::make_unique<TdmdPIM>(DatabaseSessionOf(app),
                                     [app] { return app != nullptr ? app->GetUserId() : QString(); });
}

} // namespace

std::unique_ptr<TDataModule> CreateStandardDataModule(const QString& name, bool demo, TCustomKYXApplication* app,
                                                      const TBuiltModule& built, const TMainWindowLink& mainWindow,
                                                      TWebServiceGateway* webServices)
{
    using TMaker = std::function<std::unique_ptr<TDataModule>()>;
    const std::pair<QLatin1String, TMaker> makers[] = {
        {QLatin1String("dmDataDictionary"), [app] { return CreateDataDictionary(app); }},
        {QLatin1String("dmDDV"),
         [app, &built] {
             return std::make_unique<TdmDDV>(app, Built<TdmDataDictionary>(built, "dmDataDictionary"));
         }},
        {QLatin1String("dmdParent"),
         [demo, app, &built, &mainWindow, webServices] {
             return std::make_unique<TdmdParent>(demo, app, built, mainWindow, webServices);
         }},
        {QLatin1String("dmdPIM"), [app] { return CreateCalendar(app); }},
        {QLatin1String("dmProcess"), [app, &built, webServices] { return CreateProcessing(app, built, webServices); }},
        {QLatin1String("dmHost"), [app] { return CreateHostLink(app); }},
        {QLatin1String("dmdHub"),
         [app, &built, &mainWindow, webServices] { return CreateHub(app, built, mainWindow, webServices); }},
        {QLatin1String("dmReports"), [app, &built] { return CreateReports(app, built); }},
        {QLatin1String("dmdImport"),
         [app, &built, webServices] { return CreateDealImport(app, built, webServices); }},
        {QLatin1String("dmdAI"),
         [app, &built, webServices] {
             return std::make_unique<TdmdAIModule>(Built<TdmDataDictionary>(built, "dmDataDictionary"), app,
                                                   webServices);
         }},
    };
    for (const auto& [module, make] : makers)
        if (name == module)
            return make();
    return nullptr;
}
