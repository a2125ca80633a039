// links: admin integration
// The daily pass over three companies of 20,000 finished registrations each, nothing to recover: each step's
// time per company as counters ("c<n>_<step>_ms") and the whole pass per company ("per_company_s").
// Measured for real: both backups, the table check, the archiving and purges and the accounting purge. The host
// step does not run (a single station: nothing to recover); bundles, the file purge and posting are outside this
// measure (the report module and the DMS need the running program) and count as done without time.
#include "AdminBenchData.h"
#include "QtBenchmarkMain.h"
#include "admin/backup/BackupArchive.h"
#include "admin/daily/Overnight.h"
#include "admin/daily/uDataMaintenance.h"
#include "admin/repair/uRepairTable.h"
#include "integration/AccountingTables.h"
#include "platform/db/Session.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <map>
#include <memory>

using kyx::db::Session;

namespace
{
// Times the daily pass over generated company folders and reports each step, and the average per
// company, as benchmark counters. A fixture writes the data into a temporary directory; the step
// object handed to TOvernight does the database work there and answers the remaining calls with
// fixed values. The steps share the current company id: MakeCurrent must set it before a step
// opens a session or records a time, since both are filed under it. Sessions open on first use and
// are dropped before each backup. The benchmark reads the times from the same object once Run has
// returned.
constexpr int kCompanies = 3;
constexpr int kRegistrations = 20000;

struct PassFixture {
    QTemporaryDir dir;
    // dir must stay declared above templ: members are initialised in declaration order, and this
    // initialiser already asks dir for a path.
    QString templ = dir.filePath(QStringLiteral("DATA/BASE/COMPANY"));
    PassFixture()
    {
        adminbench::MakeCompany(dir.filePath(QStringLiteral("DATA")), "T", "RegtPg", 100);
        adminbench::MakeCompany(templ, "T", "Regt", 0);
        for (int i = 1; i <= kCompanies; ++i) {
            const QString folder = Folder(i);
            adminbench::MakeCompany(folder, "T", "Regt", kRegistrations);
            sqlite3* db = nullptr;
            sqlite3_open(QFile::encodeName(folder + QStringLiteral("/Tables.sqlite")).constData(), &db);
            adminbench::Exec(db, "CREATE TABLE InquiryArch (ID INTEGER PRIMARY KEY, Reference VARCHAR(20), DMVDate DATE)");
            adminbench::Exec(db, "CREATE TABLE AIPostStatus (VoucherSeqDate VARCHAR(10) PRIMARY KEY, "
                                 "TransactionDate VARCHAR(10))");
            // One date lies far in the past and one far ahead, so a limit of 30 days before today
            // falls between them.
            adminbench::Exec(db, "INSERT INTO AIPostStatus VALUES ('20200101', '01/01/2020'), ('20990101', "
                                 "'01/01/2099')");
            sqlite3_close(db);
        }
    }
    QString Folder(int id) const { return dir.filePath(QStringLiteral("DATA/Company %1").arg(id)); }
};

struct TimedSteps : IOvernightSteps {
    // Only a reference: the fixture must outlive this object, which the order of the two locals in
    // the benchmark ensures.
    PassFixture& f;
    int current = 0;
    std::map<int, std::unique_ptr<Session>> sessions;
    std::map<QString, double> ms; // "c<n>_<step>" -> milliseconds
    // Read once, so the settings and the maintenance jobs reckon from the same instant even if the
    // pass crosses midnight.
    QDateTime now = QDateTime::currentDateTime();

    explicit TimedSteps(PassFixture& fixture) : f(fixture) {}

    // Hands back the same session for the current company until Backup erases it. FixAll and
    // DataMaintenance call this inside their timed lambdas, so reopening after a backup counts
    // towards that step.
    Session& S()
    {
        auto& s = sessions[current];
        if (!s) {
            s = std::make_unique<Session>(QStringLiteral("bench%1").arg(current));
            s->OpenDatabase(Session::dbCompany, f.Folder(current));
        }
        return *s;
    }
    // Adds rather than assigns, so calls under one name sum up: jobs of 2.5 ms and 4 ms for
    // company 1 leave c1_maintenance at 6.5. The result is held while the clock is read, so fn
    // must return a value; the lambdas with nothing to report return true for that reason.
    template <class Fn> auto Timed(const char* step, Fn fn)
    {
        QElapsedTimer clock;
        clock.start();
        auto result = fn();
        ms[QStringLiteral("c%1_%2").arg(current).arg(QLatin1String(step))] += double(clock.nsecsElapsed()) / 1e6;
        return result;
    }

    bool KillAll() override { return true; }
    QList<TOvernightCompany> Companies() override
    {
        QList<TOvernightCompany> list;
        for (int i = 1; i <= kCompanies; ++i)
            list << TOvernightCompany{i, QStringLiteral("Company %1").arg(i), f.Folder(i)};
        return list;
    }
    int CurrentCompanyId() override { return current; }
    void MakeCurrent(int id) override { current = id; }
    bool IsDone(int) override { return false; }
    void SetDone(int, bool) override {}
    void Cleanup() override {}
    bool Backup(const TOvernightCompany& company, const QString& zip) override
    {
        // The file name alone tells the two backups apart: a path ending in post.zip is timed as
        // backup_post, any other as backup_pre.
        const bool final = zip.endsWith(QStringLiteral("post.zip"));
        sessions.erase(current); // the archive copies the files: nothing may hold them open
        return Timed(final ? "backup_post" : "backup_pre", [&] {
            TBackupScope scope;
            scope.DataRoot = f.dir.path();
            scope.CompanyFolder = company.Folder;
            scope.CompanyId = company.Id;
            WriteBackupArchive(scope, zip);
            return true;
        });
    }
    bool FixAll(const TOvernightCompany& company) override
    {
        return Timed("repair", [&] {
            TTableRepair repair(S(), company.Folder, f.templ, company.Folder + QStringLiteral("/Repair"));
            return repair.FixAll().Ok;
        });
    }
    bool OpenHostSession(const TOvernightCompany&) override { return false; }
    void CloseHostSession() override {}
    std::optional<QStringList> RecoverList(const QDate&, const QDate&, QChar) override { return std::nullopt; }
    bool RegistrationComplete(const QString&) override { return false; }
    QStringList KnownInquiryReferences() override { return {}; }
    void Recover(const QStringList&, bool) override {}
    void LogPurge() override {}
    bool BundleReports(const TOvernightCompany&, const QDate&, bool) override { return true; }
    void DataMaintenance(const QString& job) override
    {
        // All jobs of a company share one counter. A name that matches no branch does no work and
        // still returns true.
        Timed("maintenance", [&] {
            TDataMaintenance maintenance(S(), Session::dbCompany);
            if (job == QLatin1String("UpdateRegT"))
                maintenance.UpdateRegT(stSingle, now.date());
            else if (job == QLatin1String("PurgeRegTPurge"))
                maintenance.PurgeRegTPurge(stSingle, 30, now);
            else if (job == QLatin1String("PurgeInquiry"))
                maintenance.PurgeInquiry(30, now, f.Folder(current));
            else if (job == QLatin1String("PurgeAcct"))
                PurgeAcct(S(), Session::dbCompany, 30, now, f.Folder(current), [](const QString&) {});
            return true;
        });
    }
    bool FilePurge(const TOvernightCompany&) override { return true; }
    bool PostingWanted() override { return false; }
    bool Post(const QString&) override { return false; }
};

void BM_DailyPassThreeCompanies(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        PassFixture fixture;
        TimedSteps steps(fixture);
        TOvernightSettings settings;
        settings.Station = stSingle;
        settings.StateName = QStringLiteral("Pennsylvania");
        settings.Now = steps.now;
        // For a run on 5 May the last processed date is 4 May at 00:00 and the next run 5 May at
        // 01:30.
        settings.LastDateProcessed = QDateTime(steps.now.date().addDays(-1), QTime(0, 0));
        settings.NextRun = QDateTime(steps.now.date(), QTime(1, 30));
        TOvernight pass(steps, nullptr, settings, {});
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const TOvernightOutcome outcome = pass.Run();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        if (!outcome.Ok)
            state.SkipWithError("a company failed");
        for (const auto& [name, value] : steps.ms)
            state.counters[name.toStdString() + "_ms"] = value;
        state.counters["per_company_s"] = seconds / kCompanies;
        // Closes the database files outside the measured time and before the fixture removes their
        // directory.
        steps.sessions.clear();
        state.ResumeTiming();
    }
}
// One iteration is one whole pass. The counters are assigned, not summed, so with more iterations
// only the last pass would show.
BENCHMARK(BM_DailyPassThreeCompanies)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return kyxbench::RunWithQtApplication(argc, argv);
}
