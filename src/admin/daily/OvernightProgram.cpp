/*
 * Carries the daily pass's steps out on the live program, taking settings, database session, host,
 * report and dealer modules and calling the worker class or function behind a step. TOvernight
 * decides the order and what a failure means; here a failure comes back as false, nullopt or an
 * exception, or goes to the error log. Much of the work reads the application's current company,
 * so MakeCurrent must come before such a step. The date of the last finished pass is also kept in
 * a one-row table that workstations on a shared server read before they start.
 */
#include "admin/daily/OvernightProgram.h"

#include "admin/backup/uBackupRestore.h"
#include "admin/daily/AdminProgram.h"
#include "admin/daily/uDataMaintenance.h"
#include "admin/daily/uFilePurge.h"
#include "admin/repair/uRebuildAll.h"

#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cLogPurge.h"
#include "framework/cServices.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/db/Statement.h"
#include "processing/host/uDMHost.h"
#include "processing/records/udmProcess.h"
#include "processing/recovery/uRecover.h"
#include "reports/uBundleReports.h"
#include "reports/udmReports.h"

#include <QDir>
#include <stdexcept>

using kyx::db::Session;

// Deletes files whose name matches a pattern and whose stem, the part before the first dot, has a
// digit as its last character but one. "_Q12.db" has the stem "_Q12" with "1" in that place and
// goes; "Delta.db" has "t" there and stays, as does "~debit5". A file that cannot be removed is
// left without an error and not counted.
int DeleteOldTemporaryFiles(const QString& folder)
{
    QDir dir(folder);
    int deleted = 0;
    const QStringList names = dir.entryList({QStringLiteral("_Q*"), QStringLiteral("Del*"), QStringLiteral("~debit*")},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString stem = name.section(QLatin1Char('.'), 0, 0);
        if (stem.size() >= 2 && stem.at(stem.size() - 2).isDigit() && dir.remove(name))
            ++deleted;
    }
    return deleted;
}

// Tells a bundle run that had nothing to save, which passes with a log line giving the reason,
// from one that failed. A failed kind returns false before anything is logged, even when other
// kinds were saved; the caller then writes the error line.
bool BundleStepPassed(const TBundleRun& run, const QString& company, const std::function<void(const QString&)>& log)
{
    if (!run.Failed.isEmpty())
        return false;
    // Tested before the empty Saved list, so that a station that saves no bundles is not reported
    // as a company without activity.
    if (run.StationSkipped)
        log(QStringLiteral("Nothing to bundle for %1: this station saves no report bundles").arg(company));
    else if (run.Saved.isEmpty())
        log(QStringLiteral("Nothing to bundle for %1: no activity to report").arg(company));
    else
        for (const QString& kind : run.Empty)
            log(QStringLiteral("Nothing to bundle in %1 for %2: no activity to report").arg(kind, company));
    return true;
}

// A snapshot taken before the pass. TOvernight may replace LastDateProcessed in its own copy with
// the installation's date, and from NextRun it keeps just the time of day when it schedules the
// following run.
TOvernightSettings ProgramOvernightSettings(const TCustomKYXApplication& app, const QDateTime& now)
{
    TOvernightSettings settings;
    settings.Station = app.GetStationType();
    settings.StateName = app.StateName();
    settings.LastDateProcessed = app.GetLDP();
    settings.NextRun = app.GetDPT();
    settings.Now = now;
    return settings;
}

// Throws instead of returning null, so a step needs no check of its own. Inside a company's steps
// TOvernight catches the exception and marks that company failed.
TCustomKYXApplication& TProgramOvernightSteps::App() const
{
    if (m_app == nullptr)
        throw std::runtime_error("The application object is not available.");
    return *m_app;
}

Session& TProgramOvernightSteps::Database() const
{
    if (m_database == nullptr)
        throw std::runtime_error("No database session is open.");
    return *m_database;
}

// Turns both a lock held elsewhere and an error while taking it into false with a reason, so that
// the pass is postponed and not ended by an exception. `why` is left untouched on success.
bool ClaimDailyPass(kyx::db::WorkstationLock& lock, QString& why)
{
    try {
        if (lock.TryAcquire())
            return true;
        why = QStringLiteral("the daily processing is running at %1").arg(lock.Holder());
    } catch (const std::exception& e) {
        why = QStringLiteral("the daily processing lock could not be taken: %1").arg(QString::fromUtf8(e.what()));
    }
    return false;
}

// The lock object is kept in m_pass because the claim must outlast this call, until ReleasePass
// drops it at the end of the pass.
bool TProgramOvernightSteps::ClaimPass(QString& why)
{
    if (m_database == nullptr)
        return true; // no shared data to guard
    // The pass's first step, the backup, closes the data connection, and a claim on it would end there: the claim
    // lives on the workstation's claim connection, which nothing of the pass closes.
    kyx::db::ClaimSession* claims = m_app != nullptr ? m_app->Claims() : nullptr;
    m_pass = claims != nullptr ? std::make_unique<kyx::db::WorkstationLock>(*claims, kDailyPassLock)
                               : std::make_unique<kyx::db::WorkstationLock>(*m_database, kDailyPassLock);
    return ClaimDailyPass(*m_pass, why);
}

void TProgramOvernightSteps::ReleasePass()
{
    m_pass.reset();
}

std::optional<QDate> TProgramOvernightSteps::InstallationLastRun()
{
    return m_database == nullptr ? std::nullopt : ReadInstallationLastRun(*m_database);
}

void TProgramOvernightSteps::StoreInstallationLastRun(const QDate& day)
{
    // The leading "::" is needed: inside the class the plain name finds this member, which takes
    // no session, and hides the free function.
    if (m_database != nullptr)
        ::StoreInstallationLastRun(*m_database, day);
}

// Writes the same two settings that ProgramOvernightSettings reads at the start of a pass.
void TProgramOvernightSteps::StoreWorkstationRun(const QDateTime& nextRun, const QDateTime& lastDateProcessed)
{
    App().SetDPT(nextRun);
    App().SetLDP(lastDateProcessed);
}

namespace
{
const QString kPassTable = QStringLiteral("DailyPass.db");

// Only the server is shared between workstations; the embedded files belong to one.
bool Shared(Session& session)
{
    return session.GetEngine().HasNamedLocks();
}

// Creates the table on first use. An existing one is recognised with or without ".db" and in any
// letter case, so that it is not created twice when the engine lists it under another spelling.
void MakePassTable(Session& session)
{
    for (const QString& name : kyx::db::TableNames(session, Session::dbData)) {
        if (name.compare(kPassTable, Qt::CaseInsensitive) == 0 ||
            name.compare(QStringLiteral("DailyPass"), Qt::CaseInsensitive) == 0)
            return;
    }
    // Ten characters hold an ISO date exactly, as in "2024-03-09"; the read and the store both use
    // that format.
    kyx::db::CreateTable(session, Session::dbData, kPassTable,
                         {{QStringLiteral("Id"), kyx::db::ftInteger, 0, false},
                          {QStringLiteral("LastDateProcessed"), kyx::db::ftString, 10, false}},
                         {{QString(), QStringLiteral("Id"), kyx::db::ixPrimary | kyx::db::ixUnique}});
}
} // namespace

// Makes the table before reading, so the first pass on a server finds an empty table and not a
// missing one. Without a stored date the text does not parse, the date is invalid and the result
// is nullopt, which leaves the workstation's own setting in force.
std::optional<QDate> ReadInstallationLastRun(Session& session)
{
    if (!Shared(session))
        return std::nullopt;
    MakePassTable(session);
    const QDate day = QDate::fromString(
        session.SelectValue(QStringLiteral("SELECT LastDateProcessed FROM \"DailyPass.db\" WHERE Id = 1"), {},
                            Session::dbData)
            .toString(),
        Qt::ISODate);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

void StoreInstallationLastRun(Session& session, const QDate& day)
{
    if (!Shared(session))
        return;
    MakePassTable(session);
    // The delete and the insert belong together: the table keeps a single row with Id 1, and a
    // failure between the two must not lose the previous date.
    kyx::db::Transaction tx(session, QStringLiteral("Daily pass"));
    session.ExecSQL(QStringLiteral("DELETE FROM \"DailyPass.db\" WHERE Id = 1"), {}, Session::dbData);
    session.ExecSQL(QStringLiteral("INSERT INTO \"DailyPass.db\" (Id, LastDateProcessed) VALUES (1, ?)"),
                    {day.toString(Qt::ISODate)}, Session::dbData);
    tx.Commit();
}

// Without a session module there are no windows to close, which counts as success.
bool TProgramOvernightSteps::KillAll()
{
    return m_session == nullptr || m_session->killAll();
}

// The path is cleaned because the data path may end in a slash: "D:/Data/" and id 3 give
// "D:/Data//Company 3", which becomes "D:/Data/Company 3". ArchivePath appends "/Backup/" to it.
QList<TOvernightCompany> TProgramOvernightSteps::Companies()
{
    TCustomKYXApplication& app = App();
    QList<TOvernightCompany> list;
    for (const auto& [name, id] : app.Company()->GetCompanyNames())
        list << TOvernightCompany{id, name,
                                  QDir::cleanPath(app.DataPath() + QStringLiteral("/Company ") + QString::number(id))};
    return list;
}

int TProgramOvernightSteps::CurrentCompanyId()
{
    return App().HasCompany() ? App().Company()->Id() : 0;
}

// A refused change throws, because going on would run the next step on the previous company's
// tables. The session's company path is reset even when the company was current already.
void TProgramOvernightSteps::MakeCurrent(int companyId)
{
    if (App().Company()->Id() != companyId && !App().Company()->SetId(companyId))
        throw std::runtime_error("The company could not be made current.");
    if (m_session != nullptr)
        m_session->resetCompanyDbPath();
}

// Reads the flag by id without switching company, so loading the list leaves the current company
// alone. A value that is absent or not a number counts as not done.
bool TProgramOvernightSteps::IsDone(int companyId)
{
    return App().Company()->GetCompanyValue(companyId, QStringLiteral("OvernightDone")).toLongLong() != 0;
}

// SetOvernightDone takes no id and works on the current company, hence the switch first. A flag
// that cannot be stored is logged and does not change the pass's outcome.
void TProgramOvernightSteps::SetDone(int companyId, bool done)
{
    MakeCurrent(companyId);
    if (!App().Company()->SetOvernightDone(done))
        App().LogError(QStringLiteral("The daily processing flag could not be stored."), QStringLiteral("Overnight"));
}

void TProgramOvernightSteps::Cleanup()
{
    // Only the program's own temporary folder: the data folders hold the clerk's tables.
    DeleteOldTemporaryFiles(App().TempPath());
    RunLogsPurgeIfDue(m_app, m_now);
}

// The scope comes from the current company while the archive path was built from the company
// passed to TOvernight's step, so both must be the same one; EachCompany sees to that. The
// detailed message is logged here because the caller learns just true or false.
bool TProgramOvernightSteps::Backup(const TOvernightCompany&, const QString& zipPath)
{
    TBackupRestore work(m_admin, CurrentBackupScope(m_app), CurrentDatabaseServer(m_database));
    const TAdminResult result = work.DoBackup(zipPath);
    if (!result.Ok)
        App().LogError(result.Message, QStringLiteral("Overnight"));
    return result.Ok;
}

bool TProgramOvernightSteps::FixAll(const TOvernightCompany& company)
{
    return RebuildCompany(m_admin, Database(),
                          {company.Folder, App().BaseCompanyPath(), CurrentDatabaseServer(m_database)})
        .Ok;
}

void TProgramOvernightSteps::EnableHostMessages()
{
    if (m_host != nullptr && App().HasCompany())
        m_host->Library().VantrelEnableMessage(App().Company()->XOQCode());
}

// False without a host module as well as on a refused session; either way the caller fails the
// company at the host step.
bool TProgramOvernightSteps::OpenHostSession(const TOvernightCompany&)
{
    return m_host != nullptr &&
           m_host->InitCommSession(App().Company()->XOQCode(), kyx::smOriginateUnattended) == kyx::vtSuccess;
}

void TProgramOvernightSteps::CloseHostSession()
{
    if (m_host)
        m_host->CloseCommSession();
}

// Keeps "the host has nothing", an empty list, apart from "the host did not answer properly",
// nullopt. Merging them would let a company pass whose transactions were never looked for.
std::optional<QStringList> TProgramOvernightSteps::RecoverList(const QDate& from, const QDate& to, QChar kind)
{
    QStringList list;
    if (!SendRecoverList(m_host, from, to, QString(kind), list, false,
                         m_process != nullptr ? m_process->Windows.RecoveryLog : TRecoveryLog()))
        return std::nullopt;
    return list;
}

bool TProgramOvernightSteps::RegistrationComplete(const QString& control)
{
    return Database()
               .SelectValue(QStringLiteral("select count(*) from Regt where Control = ? and TransactionStatus = 'T'"),
                            {control}, Session::dbCompany)
               .toLongLong() > 0;
}

// The statement is prepared directly on the session, so the SQL is translated for the engine
// first. References are trimmed because DropKnown looks up the host's trimmed ones, and padding
// would make a known inquiry seem new.
QStringList TProgramOvernightSteps::KnownInquiryReferences()
{
    Session& session = Database();
    const QString sql = session
                            .Translate(QStringLiteral("select Reference from Inquiry union select Reference from "
                                                      "InquiryArch"),
                                       Session::dbCompany)
                            .Sql;
    kyx::db::Statement statement(session, sql, QStringLiteral("Inquiry"));
    QStringList references;
    while (statement.Step())
        references << statement.Column(0).toString().trimmed();
    return references;
}

// Queues the control numbers, processes them in one run and then reads each one's result. A record
// that fails is logged and does not fail the company; a missing transaction module throws, which
// does.
void TProgramOvernightSteps::Recover(const QStringList& controls, bool inquiries)
{
    if (m_process == nullptr)
        throw std::runtime_error("The transaction module is not available for the recovery.");
    TRecover queue(m_process, App().Company()->CompanyPath());
    queue.SetIsInquiry(inquiries);
    queue.SetInteractive(false);
    for (const QString& control : controls)
        queue.addControl(control.trimmed());
    queue.processRecords();
    // Unattended: what failed goes to the error log, not into a box.
    for (const QString& entry : queue.getControls()) {
        // Entries have the form "control=status". Section 1 onwards keeps later equals signs, so
        // "A=B=C" gives the status "B=C".
        const QString status = entry.section(QLatin1Char('='), 1);
        if (status.startsWith(kStatusFailed))
            App().LogError(entry.section(QLatin1Char('='), 0, 0) + QStringLiteral(": ") + status,
                           QStringLiteral("Recovery Process"));
    }
}

// Runs without the due check that the purge in Cleanup has; TOvernight calls it at most once in a
// pass.
void TProgramOvernightSteps::LogPurge()
{
    TCustomKYXApplication& app = App();
    // The lines are dated as the application's logs stamp them.
    const QString dateFormat = app.Logs() != nullptr ? app.Logs()->StampFormats().date : TLogStampFormats().date;
    TGeneralLogPurge(dateFormat).LogPurge(app.LogPath(), app.GetMaxLogSize(), app.GetLogsPurgeDays(), 90);
}

// A false result puts a red mark and an error line on the company but does not flag it, so its
// later steps still run.
bool TProgramOvernightSteps::BundleReports(const TOvernightCompany& company, const QDate&, bool firstCompany)
{
    TCustomKYXApplication& app = App();
    if (m_reports == nullptr) {
        app.LogError(QStringLiteral("Bundle reports cannot be saved: the report module is not available."),
                     QStringLiteral("Overnight"));
        return false;
    }
    // The bundle is named by the day of the run; its reports select the activity since the last processed date.
    TBundleReports bundles(*m_reports, company.Folder, app.GetStationType());
    const TBundleRun run = bundles.SaveBundle({rtpComplete, rtpDebitSummary}, firstCompany);
    return BundleStepPassed(run, company.Name,
                            [&app](const QString& line) { app.Log(ltDaily, mtInformation, line); });
}

// Dispatches on the names that CompanyMaintenance lists; the two must match, since an unknown name
// does nothing and raises no error.
void TProgramOvernightSteps::DataMaintenance(const QString& job)
{
    TCustomKYXApplication& app = App();
    TDataMaintenance maintenance(Database(), Session::dbCompany,
                                 [&app](TMsgDlgType kind, const QString& line) { app.Log(ltDaily, kind, line); });
    if (job == QStringLiteral("UpdateRegT"))
        maintenance.UpdateRegT(app.GetStationType(), m_now.date());
    else if (job == QStringLiteral("PurgeRegTPurge"))
        maintenance.PurgeRegTPurge(app.GetStationType(), app.GetRegPurgeDays(), m_now);
    else if (job == QStringLiteral("PurgeInquiry"))
        maintenance.PurgeInquiry(app.GetInquiryPurgeDays(), m_now, app.Company()->CompanyPath());
    else if (job == QStringLiteral("PurgeInventory"))
        maintenance.PurgeInventory();
    else if (job == QStringLiteral("PurgeAcct"))
    {
        // This is not a DbError, so it passes by CompanyMaintenance's handler and is caught in
        // FinalSteps, which still fails the company at the maintenance step. The final backup and
        // the posting are then not reached.
        if (m_dealer == nullptr)
            throw std::runtime_error("the accounting tables cannot be purged: the program has no dealer integration");
        m_dealer->purgeAccounting(app.GetAcctPurgeDays(), m_now,
                                  [&app](const QString& line) { app.Log(ltDaily, mtInformation, line); });
    }
}

bool TProgramOvernightSteps::FilePurge(const TOvernightCompany&)
{
    return RunFilePurge(m_app, m_now);
}

// The null test comes first, so a program without dealer integration skips posting quietly and
// Post is not called.
bool TProgramOvernightSteps::PostingWanted()
{
    return m_dealer != nullptr && m_dealer->accountingEnabled() && m_dealer->overnightPosting();
}

// Takes the date as "MM/dd/yyyy" text from PostingDate: a last processed day of 8 March 2024
// arrives as "03/08/2024".
bool TProgramOvernightSteps::Post(const QString& completeDate)
{
    if (m_dealer == nullptr)
        throw std::runtime_error("the accounting cannot be posted: the program has no dealer integration");
    return m_dealer->postOvernight(completeDate);
}
