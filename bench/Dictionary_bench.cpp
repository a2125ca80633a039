// links: Lib
// The data dictionary's work at start: the pass over every table of a data root with three companies when
// nothing differs, and the restructure of a 100,000-row registration table that gained a column (rows read and
// written one at a time: the peak memory it adds is reported and stays flat as the row count grows).
#include "Lib/dictionary/DDRebuild.h"
#include "Lib/dictionary/uDMDataDictionary.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <unistd.h>

using namespace kyx::db;

namespace
{

// Found from the program's own folder, not the working directory, so the application object must
// exist before this is called.
QString ShippedFolder()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath();
}

// The members are filled by position, so the order here must match TDDFolders. The benchmarks
// append company names straight to DataPath, which therefore has to end in a slash.
TDDFolders FoldersOf(const QString& root)
{
    return TDDFolders{root + "/",
                      root + "/TBLS/",
                      root + "/DATA/",
                      root + "/DATA/BASE/",
                      root + "/DATA/BASE/COMPANY",
                      root + "/DATA/BASE/DATA",
                      root + "/UPDATES/",
                      ShippedFolder()};
}

// The resident memory now, in kB.
long RssKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second number of statm is the resident page count: 25,600 pages of 4,096 bytes give
    // 25,600 * 4 = 102,400 kB.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Untimed, a first module sets up the empty data root and one more module runs for each company
// with that company active; the timed loop then repeats the pass over the same folders.
void BM_StartPassNothingDiffers(benchmark::State& state)
{
    QTemporaryDir dir;
    const TDDFolders folders = FoldersOf(dir.path());
    {
        Session session;
        session.OpenDatabase(Session::dbData, (QDir().mkpath(folders.DataPath), folders.DataPath));
        TdmDataDictionary first(&session, folders);
        first.DataModuleCreate();
        session.ExecSQL(QStringLiteral("insert into Company (Id, XOQCode) values (1, 'C1'), (2, 'C2'), (3, 'C3')"), {},
                        Session::dbData);
        for (int id : {1, 2, 3}) {
            TDDHost host;
            host.ActiveCompanyId = [id] { return id; };
            TdmDataDictionary module(&session, folders, host);
            module.DataModuleCreate();
        }
    }
    // Counts log lines summed over all iterations; the setup gives its modules no Log handler, so
    // their work is not in it.
    int rebuilt = 0;
    for (auto _ : state) {
        Session session; // a cold start: a new connection, the dictionary read anew
        session.OpenDatabase(Session::dbData, folders.DataPath);
        TDDHost host;
        host.Log = [&](const QString&) { ++rebuilt; };
        TdmDataDictionary module(&session, folders, host);
        benchmark::DoNotOptimize(module.DataModuleCreate());
        // the all-company pass as well, as after a dictionary update: every table of every folder audited
        module.CheckCompanyDBs(folders.DataPath + QStringLiteral("Company 2"));
        module.CheckCompanyDBs(folders.DataPath + QStringLiteral("Company 3"));
    }
    state.counters["log_lines"] = rebuilt;
}
BENCHMARK(BM_StartPassNothingDiffers)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RestructureRegistrations(benchmark::State& state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const TDDFolders folders = FoldersOf(dir.path());
    Session session;
    QDir().mkpath(folders.DataPath);
    session.OpenDatabase(Session::dbData, folders.DataPath);
    TdmDataDictionary module(&session, folders);
    module.DataModuleCreate();
    const QString company = folders.DataPath + QStringLiteral("Company 1");
    const QString db = session.ResolveDatabase(company);
    // Stays without the new column: the table is created from it, and only the request's copy
    // gains the column.
    TDDTableLayout layout = module.Dictionary().Layout(QStringLiteral("Regt"), QString());
    long grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CreateTable(session, db, QStringLiteral("Regt"), layout.Fields, layout.Indexes);
        // The recursive query counts from 1 to the row count inside SQLite: with 10,000 rows the
        // Control values run from C0000001 to C0010000. arg() fills only %1 and leaves %07d to
        // SQLite's printf.
        session.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                       "INSERT INTO Regt (Id, Control, Own1LastName, OwnAddress1, OwnCity, VehVIN, "
                                       "Fee1, DMVDate) SELECT i, printf('C%07d', i), 'OWNER NAME ' || i, "
                                       "'123 MAIN STREET', 'HARRISBURG', '1HGCM82633A' || i, i * 100, '2024-05-01' "
                                       "FROM n")
                            .arg(rows),
                        {}, db);
        TDDRebuildRequest request;
        request.Database = db;
        request.Table = QStringLiteral("Regt");
        request.Layout = layout;
        request.Layout.Fields << FieldDef{QStringLiteral("NewColumn"), ftString, 20, false};
        request.CopyOver = true;
        // Taken after the fill, so that memory the inserts used is not charged to the copy.
        const long before = RssKb();
        // sampled every 1000 rows while the copy runs
        request.Progress = [&](int, int) { grown = std::max(grown, RssKb() - before); };
        // Only the rebuild is timed; filling the table and checking the result stay outside.
        state.ResumeTiming();
        const TDDRebuildResult result = DDRebuildTable(session, request);
        state.PauseTiming();
        // A copy that lost rows could look fast, so the run is reported as an error instead of a
        // time.
        if (result.Copied != rows)
            state.SkipWithError("rows were lost");
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["rss_kb"] = double(RssKb());
    // The highest growth sampled during the copy, while rss_kb is the level at the end; it stays 0
    // if no sample rose above the start.
    state.counters["rss_growth_kb"] = double(grown);
}
// Two sizes ten times apart show whether the memory growth follows the row count.
BENCHMARK(BM_RestructureRegistrations)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// The application object comes first because ShippedFolder asks it for the program's path.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
