// A clerk's workstation of its own for the suite of two workstations at once: the program's own classes (the
// engine its workstation INI names, the data dictionary, the company, the transaction data module, the deal
// lock, the server backup, the daily pass) over a data root of its own, worked by commands read line by line
// from the standard input, so that the suite holds both workstations at the same step. Every command ends with a
// line "ok" or "failed <why>".
//
// Usage: kyx_clerk_station <data root> <program folder> <now>
//   <now> is the moment (ISO 8601, local time) the workstation's clock stands at, so that the day the pass
//   stores and the backups it names are the same on every day the suite runs.
//   open                keys nothing: opens the databases on the engine the INI names (its password opened
//                       with the data root's field key) and runs the dictionary's start as the program does
//   key <count> <tag>   keys count deals as the new-transaction dialog and the entry screen do (the proposed
//                       number accepted, reserved, the deal initialised and posted), the tag in the first owner's
//                       last name; a line "deal <id> <control>" for each, "retake <control>" when the proposal
//                       went to another workstation, "located <control>" when the number was found taken
//   lock <control>      the deal's lock: "held", or "refused <the message the clerk is shown>"
//   release             gives the deal lock up
//   transmit <port>     sends every deal keyed since the last transmit to the state host on that loopback port
//                       through the registration run the entry screen's Transmit uses, each filled in as a
//                       one-step deal the clerk validated; a line "sent <control> <status> <WID>" for each, "told
//                       <line>" for each message the clerk would be shown
//   recover <port>      what the program's start does with the registrations it had on their way to the host
//                       (their notes in the company folder): recovers them from the state host on that port; a line
//                       "recovered <control>" or "waiting <control>" for each
//   backup <zip>        the server backup of company 1 into zip
//   daily               the daily pass: "log <line>" for each line of its log; once it has started it says
//                       "pass running" and waits for the line "go on"
//   signon              the program's application object over the workstation's session, started as the program
//                       starts (the data root must be a folder named XOQKYX), then company 1 opened as the log-on
//                       opens the company the clerk chose: "signed on", or "not signed on" after what the clerk
//                       was told
//   import              as the signed-on program's list screen: the XML road over the DMS export <root>/DMS/*.CSV
//                       with the map <root>/deals.map and the style sheet <root>/deals.xsl; at the clerk's pick
//                       list it says "picking <count>" and waits for the line "go on", then picks every deal; at
//                       its end "imported <count>"
//   restore <zip> [pause]  the restore command's work on the signed-on program's environment: "restored
//                       <message>" or "refused <message>", a line "warning <text>" for each warning; with pause it
//                       says "restoring" once the data is closed and waits for the line "go on"
//   maintain            the daily pass's maintenance of company 1 on this workstation (a single station): the
//                       finished deals dated before the clock's day move to the archive; "log <line>" for each line
//                       of its log, then "archived <count>"
//   quit
// Each message box shown says "told <text>" first, its line breaks written \n.
// Ends with 0; 2 on wrong arguments; 3 when a message box was shown.
#include "Lib/dictionary/uDMDataDictionary.h"
#include "Lib/encryption/CDVSecretSealer.h"
#include "admin/backup/PgBackup.h"
#include "admin/backup/uBackupRestore.h"
#include "admin/daily/AdminProgram.h"
#include "admin/daily/Overnight.h"
#include "admin/daily/OvernightProgram.h"
#include "admin/daily/uDataMaintenance.h"
#include "framework/cAppFolders.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cDatabaseSettings.h"
#include "framework/cIniFiles.h"
#include "integration/StagedImport.h"
#include "integration/udmdImport.h"
#include "platform/db/Session.h"
#include "platform/text/Clock.h"
#include "platform/ui/DialogService.h"
#include "platform/vantrel/Vantrel.h"
#include "processing/host/uDMHost.h"
#include "processing/records/DealLock.h"
#include "processing/records/udmProcess.h"
#include "processing/records/udmProcessRegt.h"
#include "processing/recovery/uRecover.h"
#include "screens/newtrans/rules/NewTransactionSteps.h"
#include "support/CountingReports.h"
#include "support/FakeCompanyHost.h"
#include "support/QuietOvernightSteps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace
{

using kyx::db::Session;

void Say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString ReadLine()
{
    std::string line;
    if (!std::getline(std::cin, line))
        return QStringLiteral("quit");
    return QString::fromStdString(line).trimmed();
}

class Station
{
public:
    Station(QString root, QString programFolder)
        : m_root(std::move(root)), m_program(std::move(programFolder)),
          m_ini(icConfig, m_root + QStringLiteral("/XOCONFIG.INI"))
    {
        m_host.dataPath = m_root + QStringLiteral("/DATA/");
        m_host.active = 1;
    }

    // One command; false when it asks to stop.
    bool Run(const QStringList& words)
    {
        const QString command = words.value(0);
        if (command == u"quit")
            return false;
        if (command == u"open" && words.size() == 1)
            Open();
        else if (command == u"key" && words.size() == 3)
            Key(words.at(1).toInt(), words.at(2));
        else if (command == u"lock" && words.size() == 2)
            Lock(words.at(1));
        else if (command == u"transmit" && words.size() == 2)
            Transmit(static_cast<quint16>(words.at(1).toUInt()));
        else if (command == u"recover" && words.size() == 2)
            Recover(static_cast<quint16>(words.at(1).toUInt()));
        else if (command == u"release" && words.size() == 1)
            m_deal.reset();
        else if (command == u"backup" && words.size() == 2)
            Backup(words.at(1));
        else if (command == u"daily" && words.size() == 1)
            Daily();
        else if (command == u"signon" && words.size() == 1)
            SignOn();
        else if (command == u"import" && words.size() == 1)
            Import();
        else if (command == u"maintain" && words.size() == 1)
            Maintain();
        else if (command == u"restore" && (words.size() == 2 || (words.size() == 3 && words.at(2) == u"pause")))
            Restore(words.at(1), words.size() == 3);
        else
            throw std::invalid_argument("unknown command");
        return true;
    }

    Session& Db() { return *m_session; }
    QString CompanyFolder() const { return m_root + QStringLiteral("/DATA/Company 1"); }

    void Backup(const QString& zip)
    {
        QDir().mkpath(QFileInfo(zip).path());
        WritePgBackupArchive(Server(), TBackupScope{m_root, CompanyFolder(), 1}, zip);
    }

private:
    void Open()
    {
        // As the program's start: the installation's field key opens the sealed password of the server.
        RegisterInstallationSealer(m_root);
        m_session = NewWorkstationSession(m_ini);
        m_session->SetBusyTimeout(60000);
        const QString root = m_root + QLatin1Char('/');
        const TDDFolders folders{root,
                                 root + QStringLiteral("TBLS/"),
                                 root + QStringLiteral("DATA/"),
                                 root + QStringLiteral("DATA/BASE/"),
                                 root + QStringLiteral("DATA/BASE/COMPANY"),
                                 root + QStringLiteral("DATA/BASE/DATA"),
                                 root + QStringLiteral("UPDATES/"),
                                 m_program + QLatin1Char('/')};
        for (const QString& folder : {folders.TblsPath, folders.DataPath, CompanyFolder(), folders.UpdatePath})
            QDir().mkpath(folder);
        m_session->OpenDatabase(Session::dbTbls, folders.TblsPath);
        m_session->OpenDatabase(Session::dbData, folders.DataPath);
        m_session->OpenDatabase(Session::dbCompany, CompanyFolder());
        QStringList errors;
        TDDHost host;
        host.LogError = [&errors](const QString& line) { errors << line; };
        host.ActiveCompanyId = [] { return 1; };
        TdmDataDictionary dictionary(m_session.get(), folders, host);
        dictionary.SetLockWait(120000); // the other workstation's whole start
        if (!dictionary.DataModuleCreate() || !errors.isEmpty())
            throw std::runtime_error(("the dictionary's start failed: " + errors.join(u"; ")).toStdString());
    }

    TCompany& Company()
    {
        if (!m_company) {
            m_company = std::make_unique<TCompany>(m_host, m_session.get());
            if (!m_company->SetId(1))
                throw std::runtime_error("company 1 is not there");
        }
        return *m_company;
    }

    TdmProcess& Process()
    {
        if (!m_process) {
            m_process = std::make_unique<TdmProcess>(m_session.get());
            // As the program's: a registration on its way to the host is noted in the company's folder.
            m_process->CompanyFolder = [this] { return CompanyFolder(); };
            m_process->tblRegT->Open();
        }
        return *m_process;
    }

    // A deal whose save failed is dropped, as the clerk's Cancel drops it: left open, the next deal's Append would
    // post it as it stands.
    bool KeyOne(const QString& tag, int n)
    {
        kyx::db::Dataset& row = *Process().tblRegT;
        row.Append();
        try {
            return KeyInto(row, tag, n);
        } catch (...) {
            if (row.State() == kyx::db::dsInsert || row.State() == kyx::db::dsEdit)
                row.Cancel();
            throw;
        }
    }

    // The new-transaction dialog's Done with the proposed number, then the entry screen's post. False when the
    // number was not the deal's (told, and the clerk starts again).
    bool KeyInto(kyx::db::Dataset& row, const QString& tag, int n)
    {
        TdmProcess& process = Process();
        row.FieldByName(QStringLiteral("VehColor"))->SetAsString(QStringLiteral("TR2"));
        const QString proposal = Company().GetNextCntrl();
        const auto exists = [&process](const QString& number) { return process.ControlExists(number); };
        const newtrans::TReservation reservation =
            exists(proposal) ? newtrans::TReservation{newtrans::TReserveResult::Taken, proposal}
                             : newtrans::ReserveControlNumber(Db(), &Company(), proposal, proposal, exists);
        if (reservation.Result != newtrans::TReserveResult::Reserved) {
            row.Cancel();
            Say((reservation.Result == newtrans::TReserveResult::Retake ? QStringLiteral("retake ")
                                                                         : QStringLiteral("located ")) +
                proposal);
            return false;
        }
        process.InitRegRecord(row, proposal);
        row.FieldByName(QStringLiteral("Own1LastName"))->SetAsString(tag);
        // A VIN of 17 characters, as the host takes it.
        row.FieldByName(QStringLiteral("VehVIN"))
            ->SetAsString(QStringLiteral("%1%2").arg(tag).arg(n, 17 - tag.size(), 10, QLatin1Char('0')));
        process.PostNewReg();
        m_unsent << proposal;
        Say(QStringLiteral("deal %1 %2").arg(row.FieldByName(QStringLiteral("Id"))->AsString(), proposal));
        return true;
    }

    void Key(int count, const QString& tag)
    {
        for (int n = 0; n < count;)
            if (KeyOne(tag, n))
                ++n;
    }

    void Lock(const QString& control)
    {
        m_deal = std::make_unique<TDealLock>(Db(), Session::dbCompany, control);
        if (m_deal->TryAcquire()) {
            Say(QStringLiteral("held"));
            return;
        }
        Say(QStringLiteral("refused ") + m_deal->Refusal());
        m_deal.reset();
    }

    // What the clerk fills in before validating a one-step deal for the demo company of the host; no plate type, so
    // that the host's few demo plates do not run out.
    void FillForHost(kyx::db::Dataset& row)
    {
        row.Edit();
        const std::pair<const char*, const char*> values[] = {
            {"StateCode", "PA01"},          {"CompanyCode", "DEMO01"}, {"Own1FirstName", "JOHN"}, {"Own1Type", "I"},
            {"PlateExpDate", "2026-05-31"}, {"Warranty", "1000"},      {"PlateTagCode", "MA"},    {"Own1Sex", "Y"},
            {"TransactionStatus", "O"}};
        for (const auto& [name, value] : values)
            row.FieldByName(QString::fromLatin1(name))->SetAsString(QString::fromLatin1(value));
        row.Post();
    }

    kyx::db::Dataset& DealRow(const QString& control)
    {
        kyx::db::Dataset& row = *Process().tblRegT;
        if (row.FieldByName(QStringLiteral("Control"))->AsString() != control &&
            !row.Locate(QStringLiteral("Control"), control))
            throw std::runtime_error(("deal " + control + " is not there").toStdString());
        return row;
    }

    // The host link of the transaction module, made at the first exchange.
    void ConnectHost(quint16 port)
    {
        if (m_hostModule)
            return;
        kyx::VantrelConfig config;
        config.port = port;
        m_library = std::make_unique<kyx::Vantrel>(config);
        m_hostModule = std::make_unique<TdmHost>(m_library.get());
        m_hostModule->SetErrorLog([](const QString& line, const QString&) { Say(QStringLiteral("log ") + line); });
        m_hostModule->SetClerkMessage([](const QString& line) { Say(QStringLiteral("told ") + line); });
        // The company is named to the host once, as at the clerk's log-on; the run opens its own session.
        if (m_hostModule->InitCommSession(QStringLiteral("DEMO01"), kyx::smOriginateAttended) != kyx::vtSuccess)
            throw std::runtime_error("the host does not answer");
        m_hostModule->CloseCommSession();
        Process().Host = m_hostModule.get();
    }

    void Recover(quint16 port)
    {
        ConnectHost(port);
        TdmProcess* process = &Process();
        const TInFlightRecovery r = RecoverInFlight(
            process, CompanyFolder(), [process] { return process->OpenHostSession(); },
            [process] { process->CloseHostSession(); });
        for (const QString& control : r.recovered)
            Say(QStringLiteral("recovered ") + control);
        for (const QString& control : r.waiting)
            Say(QStringLiteral("waiting ") + control);
    }

    void Transmit(quint16 port)
    {
        ConnectHost(port);
        for (const QString& control : m_unsent)
            FillForHost(DealRow(control));
        kyxtest::CountingReports reports;
        TRegtRunHooks hooks;
        hooks.Reports = &reports;
        hooks.Certificates = TCertificateSettings{false, 1, false, 1};
        QStringList controls = m_unsent, told;
        processRegt(Process(), controls, hooks, &told);
        for (const QString& line : told)
            Say(QStringLiteral("told ") + line);
        for (const QString& control : m_unsent) {
            kyx::db::Dataset& row = DealRow(control);
            Say(QStringLiteral("sent %1 %2 %3")
                    .arg(control, row.FieldByName(QStringLiteral("TransactionStatus"))->AsString(),
                         row.FieldByName(QStringLiteral("Certificate"))->AsString()));
        }
        m_unsent.clear();
    }

    TPgServer Server()
    {
        const std::optional<kyx::db::PgConnectionOptions> options = ReadDatabaseServer(m_ini);
        if (!options)
            throw std::runtime_error("the workstation INI names no database server");
        TPgServer server;
        static_cast<kyx::db::PgConnectionOptions&>(server) = *options;
        return server;
    }

    void Daily();
    void Maintain();
    void SignOn();
    void Import();
    void Restore(const QString& zip, bool pause);

    QString m_root, m_program;
    TXOQIniFile m_ini;
    kyxtest::FakeCompanyHost m_host;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<TCustomKYXApplication> m_app; // after the session it was handed, before it in the ending
    std::unique_ptr<TCompany> m_company;
    std::unique_ptr<TdmProcess> m_process;
    std::unique_ptr<TDealLock> m_deal;
    std::unique_ptr<kyx::Vantrel> m_library;
    std::unique_ptr<TdmHost> m_hostModule;
    QStringList m_unsent; // keyed and not yet transmitted
};

// The daily pass of the workstation: the installation's pass lock and last-run date as the program keeps them,
// the backup on the server; the steps that need a host or a window have nothing to do here.
class StationPass : public kyxtest::QuietOvernightSteps
{
public:
    explicit StationPass(Station& station) : m_station(station), m_lock(station.Db(), kDailyPassLock) {}

    bool ClaimPass(QString& why) override { return ClaimDailyPass(m_lock, why); }
    void ReleasePass() override { m_lock.Release(); }
    std::optional<QDate> InstallationLastRun() override { return ReadInstallationLastRun(m_station.Db()); }
    void StoreInstallationLastRun(const QDate& day) override { ::StoreInstallationLastRun(m_station.Db(), day); }
    // The pass has begun: the suite lets it go on when the other workstation has tried its own.
    bool KillAll() override
    {
        Say(QStringLiteral("pass running"));
        while (ReadLine() != u"go on") {
        }
        return true;
    }
    QList<TOvernightCompany> Companies() override
    {
        return {TOvernightCompany{1, QStringLiteral("Company 1"), m_station.CompanyFolder()}};
    }
    bool Backup(const TOvernightCompany&, const QString& zipPath) override
    {
        m_station.Backup(zipPath);
        return true;
    }
    int CurrentCompanyId() override { return 1; }

private:
    Station& m_station;
    kyx::db::WorkstationLock m_lock;
};

void Station::Daily()
{
    StationPass steps(*this);
    TOvernightSettings settings;
    settings.Station = stSingle;
    settings.StateName = QStringLiteral("PA");
    settings.Now = kyx::Now();
    settings.NextRun = settings.Now;
    settings.LastDateProcessed = settings.Now.addDays(-1);
    TOvernight pass(steps, nullptr, settings,
                    [](TLogType, TMsgDlgType, const QString& line) { Say(QStringLiteral("log ") + line); });
    const TOvernightOutcome outcome = pass.Run();
    if (outcome.Started && !outcome.Ok)
        throw std::runtime_error("the daily pass failed");
}

void Station::Maintain()
{
    TDataMaintenance maintenance(Db(), Session::dbCompany,
                                 [](TMsgDlgType, const QString& line) { Say(QStringLiteral("log ") + line); });
    Say(QStringLiteral("archived %1").arg(maintenance.UpdateRegT(stSingle, kyx::Now().date())));
}

void Station::SignOn()
{
    if (!m_app) {
        // The program's folders: the data root is this workstation's under the common application-data folder,
        // the product files are the program folder's.
        qputenv("KYX_COMMON_APPDATA", QFileInfo(m_root).absolutePath().toLocal8Bit());
        SetProgramFilePath(m_program + QStringLiteral("/XOQKYX"));
        m_app = std::make_unique<TCustomKYXApplication>(m_session.get());
        if (m_app->Start({[](const QString&) { return false; }}) != TCustomKYXApplication::TStartResult::Started)
            throw std::runtime_error(("the program did not start: " + m_app->StartError()).toStdString());
    }
    // As the log-on makes the chosen company current.
    if (!m_app->Company()->SetId(1)) {
        Say(QStringLiteral("not signed on"));
        return;
    }
    m_app->SetActiveCompanyId(1);
    Say(QStringLiteral("signed on"));
}

// The clerk's pick list of the staged deals: the suite decides when the clerk picks, and the clerk picks all.
class PausingPick : public IStagedImportUi
{
public:
    QStringList PickStaged(const QList<TStagedDeal>& deals) override
    {
        Say(QStringLiteral("picking %1").arg(deals.size()));
        while (ReadLine() != u"go on") {
        }
        QStringList controls;
        for (const TStagedDeal& deal : deals)
            controls << deal.control;
        return controls;
    }
    bool RunDirectRequest(TDirectImportRequest&, const std::function<bool(std::function<void(int, int)>)>&) override
    {
        return false;
    }
    void CopyShow(int) override {}
    void CopyStep(int, int, const QString&) override {}
    void CopyHide() override {}
};

void Station::Import()
{
    if (!m_app)
        throw std::runtime_error("the workstation is not signed on");
    TdmdImport import(&Process(), m_session.get());
    TImportSettings settings;
    settings.ImportExtension = QStringLiteral("CSV");
    settings.ImportDir = m_root + QStringLiteral("/DMS/");
    settings.CompanyPath = CompanyFolder() + QLatin1Char('/');
    settings.TblsPath = m_root + QStringLiteral("/TBLS/");
    settings.ImportXMLFile = m_root + QStringLiteral("/deals.map");
    settings.ImportXSLTFile = m_root + QStringLiteral("/deals.xsl");
    settings.ImportDialogSetting = true;
    settings.ActiveCompanyId = 1;
    settings.StateCode = QStringLiteral("PA");
    settings.UserId = QStringLiteral("CLERK1");
    settings.ShowImportedRecords = false;
    import.SettingsSource = [settings] { return settings; };
    import.LogLine = [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    import.SetStagedUi(std::make_shared<PausingPick>());
    Say(QStringLiteral("imported %1").arg(import.ImportXML()));
}

// The progress window of the restore: the suite decides when the restore goes on from its start.
class PausingProgress : public IBackupProgress
{
public:
    void Begin(bool, const QString&) override
    {
        Say(QStringLiteral("restoring"));
        while (ReadLine() != u"go on") {
        }
    }
    void Member(const QString&, int, int) override {}
    void Written(double) override {}
    void End() override {}
};

void Station::Restore(const QString& zip, bool pause)
{
    if (!m_app)
        throw std::runtime_error("the workstation is not signed on");
    // The program's environment of administrative work, but for the windows: this workstation has none to close.
    TAdminEnvironment environment = ProgramAdminEnvironment(m_app.get(), nullptr, nullptr);
    environment.KillAll = [] { return true; };
    TBackupRestore work(environment, CurrentBackupScope(m_app.get()), CurrentDatabaseServer(m_session.get()));
    PausingProgress progress;
    if (pause)
        work.SetProgress(&progress);
    const TAdminResult result = work.DoRestore(zip);
    Say((result.Ok ? QStringLiteral("restored ") : QStringLiteral("refused ")) + result.Message);
    for (const QString& warning : result.Warnings)
        Say(QStringLiteral("warning ") + warning);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const kyx::SetClock clock(QDateTime::fromString(args.at(3), Qt::ISODate));
    if (!clock.Now().isValid())
        return 2;
    const kyx::ClockOverride setClock(clock);
    bool boxShown = false;
    TDialogService::Instance().SetUnansweredHandler([&boxShown](const QString& description) {
        boxShown = true;
        std::fprintf(stderr, "box: %s\n", qPrintable(description));
        // What the clerk reads: the text in the description's quotes, on one line (its line breaks written \n),
        // as the suite reads what the workstation says line by line.
        const qsizetype from = description.indexOf(u'"');
        Say(QStringLiteral("told ") +
            description.mid(from + 1, description.lastIndexOf(u'"') - from - 1).replace(u'\n', QStringLiteral("\\n")));
    });
    Station station(args.at(1), args.at(2));
    for (;;) {
        const QString line = ReadLine();
        try {
            if (!station.Run(line.split(u' ', Qt::SkipEmptyParts)))
                break;
            Say(QStringLiteral("ok"));
        } catch (const std::exception& e) {
            Say(QStringLiteral("failed ") + QString::fromUtf8(e.what()).simplified());
        }
    }
    return boxShown ? 3 : 0;
}
