#pragma once
// The daily pass's steps over the running program: its companies and settings, backup, table repair, host
// session, purges. Work the program cannot do yet fails visibly (an error-log line and a red mark), never as a
// pass.
#include "admin/AdminEnvironment.h"
#include "admin/daily/Overnight.h"
#include "framework/cServices.h"

#include "platform/db/WorkstationLocks.h"

#include <QDateTime>
#include <functional>
#include <memory>

struct TBundleRun;
class TCustomKYXApplication;
class TdmHost;
class TdmProcess;
class TdmReports;

// The program's modules the steps work through. A module the program has not got is nullptr: the steps that need
// it fail, except that without a session module no window is closed and the company database stays where it is,
// and without the databases the pass is not guarded against another workstation's and keeps no installation day.
struct TOvernightModules {
    IDealerIntegration* dealer = nullptr; // purges and posts the accounting
    ISessionAdmin* session = nullptr;     // closes the windows, points the company database at each company in turn
    TdmReports* reports = nullptr;        // saves each company's bundle reports
    TdmProcess* process = nullptr;        // recovers the registrations and inquiries the host holds
    TdmHost* host = nullptr;              // the unattended session with the state host and its recovery list
    const TAdminEnvironment* admin = nullptr; // closes windows and datasets for the backup and the table repair
    kyx::db::Session* database = nullptr;      // the program's databases: the pass's lock, repair, purges
};

class TProgramOvernightSteps : public IOvernightSteps
{
public:
    // app: the application object, whose companies, settings and logs the steps work on (it outlives the steps;
    // nullptr: a step that needs it throws).
    TProgramOvernightSteps(QDateTime now, TCustomKYXApplication* app, TOvernightModules modules = {})
        : m_now(std::move(now)), m_app(app), m_dealer(modules.dealer), m_session(modules.session),
          m_reports(modules.reports), m_process(modules.process), m_host(modules.host),
          m_admin(modules.admin != nullptr ? *modules.admin : TAdminEnvironment{}), m_database(modules.database)
    {
    }

    bool KillAll() override;
    QList<TOvernightCompany> Companies() override;
    int CurrentCompanyId() override;
    void MakeCurrent(int companyId) override;
    bool IsDone(int companyId) override;
    void SetDone(int companyId, bool done) override;
    void Cleanup() override;
    bool Backup(const TOvernightCompany& company, const QString& zipPath) override;
    bool FixAll(const TOvernightCompany& company) override;
    void EnableHostMessages() override;
    bool OpenHostSession(const TOvernightCompany& company) override;
    void CloseHostSession() override;
    std::optional<QStringList> RecoverList(const QDate& from, const QDate& to, QChar kind) override;
    bool RegistrationComplete(const QString& control) override;
    QStringList KnownInquiryReferences() override;
    void Recover(const QStringList& controls, bool inquiries) override;
    void LogPurge() override;
    bool BundleReports(const TOvernightCompany& company, const QDate& date, bool firstCompany) override;
    void DataMaintenance(const QString& job) override;
    bool FilePurge(const TOvernightCompany& company) override;
    bool PostingWanted() override;
    bool Post(const QString& completeDate) override;
    bool ClaimPass(QString& why) override;
    void ReleasePass() override;
    std::optional<QDate> InstallationLastRun() override;
    void StoreInstallationLastRun(const QDate& day) override;
    void StoreWorkstationRun(const QDateTime& nextRun, const QDateTime& lastDateProcessed) override;

private:
    // The application object; throws when the steps have none.
    TCustomKYXApplication& App() const;
    // The program's databases; throws when the steps have none.
    kyx::db::Session& Database() const;

    QDateTime m_now;
    TCustomKYXApplication* m_app;
    IDealerIntegration* m_dealer;
    ISessionAdmin* m_session;
    TdmReports* m_reports;
    TdmProcess* m_process;
    TdmHost* m_host;
    TAdminEnvironment m_admin;
    kyx::db::Session* m_database;
    std::unique_ptr<kyx::db::WorkstationLock> m_pass;
};

// The installation's lock of the daily pass (see platform/db/WorkstationLocks.h).
inline const QString kDailyPassLock = QStringLiteral("daily pass");
// Claims the daily pass on the session: false, with why naming the workstation that runs it, when another one does.
bool ClaimDailyPass(kyx::db::WorkstationLock& lock, QString& why);
// The day the installation's last daily pass ran, kept in the shared data (table "DailyPass.db" of DATA) when the
// workstations share it on the database server; none on the embedded files (one workstation: its own setting
// stands) or before the first pass. Read and stored while the pass is claimed.
std::optional<QDate> ReadInstallationLastRun(kyx::db::Session& session);
void StoreInstallationLastRun(kyx::db::Session& session, const QDate& day);

// The bundle step's outcome: false when a report of the bundle failed. A run that wrote no file (a station that
// saves no bundles, a day without activity) still passes, and says so on a line of its own.
bool BundleStepPassed(const TBundleRun& run, const QString& company, const std::function<void(const QString&)>& log);

// The settings the pass reads, from the application object.
TOvernightSettings ProgramOvernightSettings(const TCustomKYXApplication& app, const QDateTime& now);

// Deletes the program's leftover temporary files in folder: names beginning "_Q", "Del" or "~debit" whose stem
// (the name up to its first full stop) has a digit as its next-to-last character. Other files and sub-folders
// stay. The number deleted.
int DeleteOldTemporaryFiles(const QString& folder);
