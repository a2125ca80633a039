#include "datamodules/TdmdParent.h"

#include "DemoBooks.h"
#include "DemoSetup.h"
#include "Lib/ddv/uDMDDV.h"
#include "Lib/dictionary/uDMDataDictionary.h"
#include "MainWindow.h"
#include "OptionsHost.h"
#include "admin/daily/AdminProgram.h"
#include "admin/daily/OvernightProgram.h"
#include "admin/gui/uAdminCommands.h"
#include "admin/gui/udlgConfidAgreement.h"
#include "admin/gui/udlgLogin.h"
#include "admin/gui/udlgOvernight.h"
#include "admin/gui/udlgVantrel.h"
#include "admin/repair/RecUtils.h"
#include "admin/session/uConfidAgreementCheck.h"
#include "admin/session/uStations.h"
#include "framework/CStrres.h"
#include "framework/cCompany.h"
#include "framework/cAppFolders.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cKyxMessage.h"
#include "framework/cWebServiceSettings.h"
#include "framework/gui/EveryForm.h"
#include "integration/AIProgram.h"
#include "integration/udmdAI.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WindowMessage.h"
#include "platform/vantrel/Vantrel.h"
#include "processing/host/uDMHost.h"
#include "processing/records/udmProcess.h"
#include "processing/webservice/uUserAgreement.h"
#include "reports/udmReports.h"
#include "processing/webservice/upmAuthenticationWS.h"
#include "screens/udmdHub.h"
#include "platform/text/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <exception>
#include <functional>

namespace
{

const QString kNoCompany = QStringLiteral(
    "No company is set up on this workstation yet: the welcome was cancelled, so nobody can log on.");

// The product version the host is told at log-on. A table without it is reported where the version is
// shown; the log-on sends what there is.
QString ProductVersion(const TCustomKYXApplication& app)
{
    QString text;
    XOQGetStringResQuiet(app.UserStrResHandle(), 19003, text, 256);
    return text;
}

bool CompanyOnFile(const TCustomKYXApplication& app)
{
    return app.GetActiveCompanyId() > 0 && !app.GetUserId().isEmpty();
}

QString DemoSupportKeyPath()
{
    return QDir(CommonAppDataFolder()).filePath(ProgramBaseName() + u'/' + kDemoSupportKeyFile);
}

QString UAWSIniPath()
{
    return QDir(ProgramFolder()).filePath(UAWS_INI_FILE);
}

std::unique_ptr<TUserAgreementService> NewAgreementService(TCustomKYXApplication* app)
{
    int timeoutMs = 30000;
    try {
        timeoutMs = GetWebServiceTimeOut() * 1000;
    } catch (const std::exception&) {
        // no workstation settings yet: the default time-out
    }
    return std::make_unique<TUserAgreementService>(
        [](QString* error) { return UserAgreementAddress(UAWSIniPath(), kyx::vantrel().VantrelGetRegion(), error); },
        timeoutMs, [](const QString& text) { MessageDlg(text, mtWarning, mbOK); },
        [app](const QString& text) {
            if (app != nullptr)
                app->LogError(text, QStringLiteral("User agreement service"));
        });
}

// The clerk's agreement status as the user-agreement service has it, and the workstation's reported to it.
TConfidAgreementService AgreementStatusCalls(const TUserAgreementService& service, const TAgreementParty& party)
{
    TConfidAgreementService calls;
    calls.getStatus = [&service, party](const TConfidAgreementQuery&) {
        return service.Status(party, CONFID_AGREEMENT_WARNING);
    };
    calls.setStatus = [&service, party](const TConfidAgreementQuery& query, const QString& lastAcceptDate) {
        // Reporting what the workstation holds under the name given when it was accepted. A service out of reach
        // was told to the clerk by the status call; a refusal is the clerk's to see, for the agreement is then
        // not on record with the state.
        TAgreementParty named = party;
        named.userName = query.userName;
        const QDate accepted = QDate::fromString(lastAcceptDate, QStringLiteral("MM/dd/yyyy"));
        if (QString refusal; !service.Record(named, accepted, {}, &refusal) && !refusal.isEmpty())
            MessageDlg(QStringLiteral("The confidentiality agreement you accepted on %1 was not recorded with the "
                                      "user agreement service: %2")
                           .arg(lastAcceptDate, refusal),
                       mtWarning, mbOK);
    };
    return calls;
}

// The agreement printout for the name being accepted, previewed in the form's panel.
void ShowAgreementTerms(IReportService* reports, const QString& userName, QWidget* host)
{
    if (reports != nullptr)
        reports->executeReport(rtpConfidentailAgreement,
                               {QStringLiteral("UserName=") + userName,
                                QStringLiteral("AcceptDte=") + TUserAgreementService::ShortDate(kyx::Today())},
                               nullptr, rdsWindow, 1, 1, 1, host);
}

// The printer settings the report module prints by, which the Options screen and the welcome show and write.
const TKYXPrinters* ReportModulePrinters(const TdmReports* reports)
{
    return reports != nullptr ? &reports->Printers() : nullptr;
}

} // namespace

TdmdParent::TdmdParent(bool demo, TCustomKYXApplication* app, TBuiltModule built, TMainWindowLink mainWindow,
                       TWebServiceGateway* webServices, QObject* parent)
    : TDataModule(QStringLiteral("dmdParent"), parent), m_demo(demo), m_app(app), m_built(std::move(built)),
      m_mainWindow(std::move(mainWindow)), m_webServices(webServices), m_agreements(NewAgreementService(app))
{
    m_adminEnvironment = ProgramAdminEnvironment(app, this, Built<TdmDataDictionary>("dmDataDictionary"));
}

TdmdParent::~TdmdParent()
{
    // Leaving the program logs the clerk off: a token handed out (to the inventory program) ends with it.
    if (m_session && m_session->LogonSuccessful() && QCoreApplication::instance() != nullptr)
        kyx::vantrel().VantrelClearToken();
}

namespace
{
// What the log-on reads of the workstation's companies and clerk, and how it makes its choice current.
void SetWorkstationValues(TLogonWorkstation& w, TCustomKYXApplication* app)
{
    w.companyCount = [app] { return app->Company() != nullptr ? app->Company()->GetRecordCount() : 0; };
    w.companyHostCode = [app](int id) {
        return app->Company()->GetCompanyValue(id, QStringLiteral("XOQCode")).toString();
    };
    w.currentCompanyId = [app] { return app->GetActiveCompanyId(); };
    w.storedUserId = [app] { return app->GetUserId(); };
    w.productVersion = [app] { return ProductVersion(*app); };
    // Per-company settings are read by the company's key each time, so making it current re-reads them.
    // A company whose data is being restored elsewhere is not opened (SetId tells the clerk why).
    w.makeCurrent = [app](int id, const QString& user) {
        if (!app->Company()->SetId(id))
            return false;
        app->SetActiveCompanyId(id);
        app->SetUserId(user);
        return true;
    };
    w.setStationType = [app](TStationType t) { app->SetStationType(t); };
}
} // namespace

TLogonWorkstation TdmdParent::Workstation()
{
    TLogonWorkstation w;
    TCustomKYXApplication* app = m_app;
    SetWorkstationValues(w, app);
    w.killAll = [this] { return killAll(nullptr); };
    w.resetCompanyDatabases = [this] {
        if (TdmDDV* ddv = Built<TdmDDV>("dmDDV"))
            ddv->SetCompanyTypeData();
        TGenTblInterface(Built<TdmDataDictionary>("dmDataDictionary")).CheckCompanyDBs();
        resetCompanyDbPath();
    };
    w.fixDataModules = [this] {
        if (IActionHub* hub = Built<IActionHub>("dmdHub"))
            hub->fixDataModules();
    };
    w.cacheCredentials = [this, app](const QString& code, const QString& user, const QString& password) {
        if (m_webServices != nullptr) {
            TCacheValues& cache = m_webServices->Cache();
            cache.ResetValues(ProductVersion(*app), user, app->StateCode(), code, {}, 0, {}, password, {});
            cache.ResetVantrelTicket(true);
        }
        // Each log-on makes a new VIN decoder facade: web decoding first, through the gateway handed to this
        // module.
        if (TdmDDV* ddv = Built<TdmDDV>("dmDDV"))
            ddv->InitializeVinExplosion(m_webServices != nullptr ? &m_webServices->VinService() : nullptr);
    };
    w.checkAgreement = [this](TStationType station) { CheckAgreement(station); };
    w.notifyForms = [] { PostToEveryForm(WM_SESSIONCHANGED); };
    return w;
}

namespace
{
// A step of the demo's set-up at log-on; its failure goes to the error log after what.
void DemoStep(TCustomKYXApplication& app, const QString& what, const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        app.LogError(what + QString::fromLocal8Bit(e.what()), QStringLiteral("TdmdParent.Login"));
    }
}

// The demo's web-suite peer listens where the system put it at each start of the demo, and its ADP peer where
// the script found a free port: the company's recovery and accounting interface follow them there.
void FollowDemoPeers(TCustomKYXApplication& app, const TdmDataDictionary* dictionary)
{
    DemoStep(app, QStringLiteral("The demo company's web-suite recovery could not be set up: "), [&] {
        TdmdAWS data(ProgramWebSuiteEnvironment(&app, dictionary));
        SetUpDemoWebSuite(data, DemoWebSuitePort());
    });
    DemoStep(app, QStringLiteral("The demo company's accounting interface could not follow its peer: "), [&] {
        TdmdAI books(ProgramAIEnvironment(&app, dictionary));
        FollowDemoAdpPeer(books, DemoAdpPort());
    });
}
} // namespace

// The demo company, its dealer peers' books and imports, and its support key, made at the first log-on of a demo.
void TdmdParent::PrepareDemo(TCustomKYXApplication& app)
{
    if (!CompanyOnFile(app)) {
        SetUpDemoCompany(app);
        resetCompanyDbPath();
        const bool peers = app.HasCompany() && DemoDealerPeersRun();
        if (peers && !SetUpDemoBooks(app, Built<TdmDataDictionary>("dmDataDictionary")))
            app.LogError(QStringLiteral("The demo company's accounting interface could not be set up."),
                         QStringLiteral("TdmdParent.Login"));
        if (peers) {
            SetUpDemoDirectImport(app.GetCompany()->XOQCode());
            SetUpDemoWebSuiteImport(app.ImportPath(), app.StateCode());
        }
    }
    if (app.HasCompany() && DemoDealerPeersRun())
        FollowDemoPeers(app, Built<TdmDataDictionary>("dmDataDictionary"));
    if (QString why; !SetUpDemoSupportKey(DemoSupportKeyPath(), &why))
        app.LogError(QStringLiteral("The demo installation's support key could not be stored: ") + why,
                     QStringLiteral("TdmdParent.Login"));
}

// The log-on box, the first-run wizard and the verification question, over the main window.
TLogonUi TdmdParent::LogonUi(TCustomKYXApplication* app)
{
    TLoginLinks links;
    links.setup = [] { kyx::vantrel().VantrelConfiguration(); };
    links.resetPassword = [app](const QString& kind, const QString& companyText, const QString& userId) {
        TCompany* company = app->Company();
        const QString code = company->GetRecordCount() > 0 ? company->XOQCode() : companyText;
        const TPasswordReset reset = RequestPasswordReset(kyx::vantrel(), kind, code, userId, ProductVersion(*app));
        if (!reset.message.isEmpty())
            MessageDlg(reset.message, mtInformation, mbOK);
    };
    TLogonUi ui;
    ui.askLogon = [this, app, links](bool showSetup) {
        TCompany* company = app->Company();
        return AskLogon(company->GetCompanyNames(), company->Name(), app->GetUserId(), showSetup, m_mainWindow.Get(),
                        links);
    };
    ui.runWelcome = [this, app] {
        if (RunProgramWelcome(app, m_mainWindow, Built<TdmDataDictionary>("dmDataDictionary"), Built<TdmDDV>("dmDDV"),
                              ReportModulePrinters(Built<TdmReports>("dmReports")), m_webServices))
            resetCompanyDbPath();
        else
            app->LogError(kNoCompany, QStringLiteral("TdmdParent.Login"));
    };
    ui.askVerificationMethod = [](const QString& text) { return MessageDlg(text, mtInformation, mbOKCancel) == mrOk; };
    return ui;
}

bool TdmdParent::login(bool allowCancel)
{
    TCustomKYXApplication* app = m_app;
    if (app == nullptr)
        return false;
    if (m_demo)
        PrepareDemo(*app);
    if (!m_session)
        m_session = std::make_unique<TLogonSession>(kyx::vantrel(), LogonUi(app), Workstation());
    const bool ok = m_session->Login(allowCancel);
    if (!ok && !m_session->LastFailure().isEmpty())
        app->LogError(m_session->LastFailure(), QStringLiteral("TdmdParent.Login"));
    return ok;
}

void TdmdParent::resetCompanyDbPath()
{
    if (TdmDDV* ddv = Built<TdmDDV>("dmDDV"))
        ddv->ResetCompanyDBPath();
}

bool TdmdParent::showOptions()
{
    return ShowProgramOptions(m_app, Built<IReportService>("dmReports"), m_mainWindow,
                              Built<TdmDataDictionary>("dmDataDictionary"), Built<TdmDDV>("dmDDV"),
                              ReportModulePrinters(Built<TdmReports>("dmReports")), m_webServices);
}

bool TdmdParent::overnight()
{
    TCustomKYXApplication* app = m_app;
    if (m_doingOvernight || app == nullptr || !app->HasCompany())
        return true;
    if (auto* hub = Built<TdmdXOQHub>("dmdHub"))
        hub->CheckReminders();
    m_doingOvernight = true;
    const QDateTime now = kyx::Now();
    const TOvernight::LogLine log = [app](TLogType type, TMsgDlgType kind, const QString& line) {
        app->Log(type, kind, line);
    };
    TOvernightOutcome outcome;
    try {
        TProgramOvernightSteps steps(now, app,
                                     {Built<IDealerIntegration>("dmdAI"), this, Built<TdmReports>("dmReports"),
                                      Built<TdmProcess>("dmProcess"), Built<TdmHost>("dmHost"), &m_adminEnvironment,
                                      app->DatabaseSession()});
        const TOvernightSettings settings = ProgramOvernightSettings(*app, now);
        TOvernight pass(steps, nullptr, settings, log);
        QStringList names;
        for (const auto& [name, id] : app->Company()->GetCompanyNames())
            names << name;
        // The pass stores its outcome as it ends; the dialog then waits for the clerk.
        outcome = RunOvernightDialog(pass, names, TOvernight::HostStepEnabled(settings.Station), log,
                                     m_mainWindow.Get());
    } catch (const std::exception& e) {
        app->LogError(QString::fromUtf8(e.what()), QStringLiteral("Overnight"));
        outcome = {};
        outcome.Started = true;
    }
    resetCompanyDbPath();
    m_doingOvernight = false;
    // A pass that could not start (a window stayed open) is still due; the next tick tries again.
    return !outcome.Started || outcome.Ok;
}

bool TdmdParent::killAll(QWidget* except)
{
    return KillAllForms(m_mainWindow.Get(), except, m_taboo);
}

std::optional<QString> TdmdParent::terminalId()
{
    TCustomKYXApplication* app = m_app;
    if (app == nullptr || !app->HasCompany() || app->DatabaseSession() == nullptr)
        return std::nullopt;
    TStationTable stations(app->DatabaseSession(), [] { return StationTerminalId(kyx::vantrel().VantrelPCID()); });
    const QString id = stations.GetTerminalID();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// The yearly agreement check. A workstation without "UAWS.ini" has no agreement service installed: that is
// noted in the error log and the local state decides alone, with nothing shown; with the file, every call that
// fails shows the service's warning and the log-on goes on.
void TdmdParent::CheckAgreement(TStationType station)
{
    TCustomKYXApplication* app = m_app;
    if (app == nullptr || app->Company() == nullptr)
        return;
    TCompany* company = app->Company();
    TConfidAgreement& local = app->GetConfidAgree();
    local.InitializeConfidAgreeData(kyx::Today());
    const TConfidAgreementQuery query{app->StateCode(), app->GetUserId(), {}, company->XOQCode(),
                                      kyx::vantrel().VantrelPCID(), company->DMVCode(), app->ConfidContractName(),
                                      app->ConfidContractVersion()};
    const TAgreementParty party{query.stateCode, query.userId,       query.cmf, query.hardwareId,
                                query.contractName, query.contractVersion, {}, query.din};
    if (!QFileInfo::exists(UAWSIniPath())) {
        app->LogError(QStringLiteral("No user agreement service is configured (%1 is missing).").arg(UAWSIniPath()),
                      QStringLiteral("TdmdParent.Login"));
        CheckConfidAgreement(query, station, company->CompanyType(), local, {}, [app] {
            app->LogError(QStringLiteral("The confidentiality agreement is due; without the agreement service it "
                                         "cannot be recorded."),
                          QStringLiteral("TdmdParent.Login"));
        });
        return;
    }
    const TUserAgreementService& service = *m_agreements;
    CheckConfidAgreement(query, station, company->CompanyType(), local, AgreementStatusCalls(service, party),
                         [this, &service, party] { AcceptAgreement(service, party); });
}

// The agreement form; an acceptance the service recorded is kept in the company's agreement state too, with the
// name typed, so that the next log-on knows it and can report it under that name.
void TdmdParent::AcceptAgreement(const TUserAgreementService& service, const TAgreementParty& party)
{
    const auto showTerms = [this](const QString& userName, QWidget* host) {
        ShowAgreementTerms(Built<IReportService>("dmReports"), userName, host);
    };
    std::optional<QString> typed;
    if (ProcessUserConfidAgreement(service, party, kyx::Today(), [this, showTerms, &typed] {
            typed = AskConfidAgreement(showTerms, m_mainWindow.Get());
            return typed;
        }))
        m_app->GetConfidAgree().RecordAcceptance(kyx::Now(), party.userId, typed.value_or(QString()));
    else
        m_app->LogError(QStringLiteral("The confidentiality agreement was not accepted at this log-on."),
                        QStringLiteral("TdmdParent.Login"));
}

std::optional<QList<TAgreementAcceptance>> TdmdParent::confidAgreementList(const TAgreementListQuery& query,
                                                                          QString* message)
{
    return m_agreements->confidAgreementList(query, message);
}

std::optional<QList<TAgreementAcceptance>> TdmdParent::nmvtisAgreementList(const TAgreementListQuery& query,
                                                                          QString* message)
{
    return m_agreements->nmvtisAgreementList(query, message);
}

void TdmdParent::displayTextFile(TLogType logType, bool allowClear)
{
    DisplayTextFileCommand(m_app, logType, allowClear, m_mainWindow.Get());
}

void TdmdParent::DisplayBackupFile()
{
    DisplayBackupFileCommand(m_app, m_mainWindow.Get());
}

bool TdmdParent::RebuildTableID(const QString& table, qint64 nextId)
{
    return RebuildTableIDCommand(m_app, m_adminEnvironment, table, nextId);
}
