// links: admin
// Backup and restore of a company of 100,000 registrations: snapshots, zip, proof, staging and swap.
#include "AdminBenchData.h"
#include "QtBenchmarkMain.h"
#include "admin/backup/RestoreArchive.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace
{

// One data root for both benchmarks: a small company of 1,000 archived rows in DATA itself and the
// full one in the folder below it, which the scope names as the company to save.
struct Fixture {
    QTemporaryDir dir;
    TBackupScope scope;
    Fixture()
    {
        scope.DataRoot = dir.path();
        scope.CompanyFolder = dir.filePath(QStringLiteral("DATA/Company 1"));
        scope.CompanyId = 1;
        adminbench::MakeCompany(dir.filePath(QStringLiteral("DATA")), "T", "RegtPg", 1000);
        adminbench::MakeCompany(scope.CompanyFolder);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_Backup(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString zipName = f.dir.filePath(QStringLiteral("backup.zip"));
    for (auto _ : state)
        WriteBackupArchive(f.scope, zipName);
    // Size of the full company's database file alone, in millions of bytes, to set beside the
    // archive's.
    state.counters["database_MB"] =
        double(QFileInfo(f.scope.CompanyFolder + QStringLiteral("/Tables.sqlite")).size()) / 1e6;
    state.counters["archive_MB"] = double(QFileInfo(zipName).size()) / 1e6;
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Restore(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString zipName = f.dir.filePath(QStringLiteral("backup.zip"));
    // Makes the archive outside the timed loop when BM_Backup was filtered out and left none.
    if (!QFileInfo::exists(zipName))
        WriteBackupArchive(f.scope, zipName);
    for (auto _ : state) {
        const TRestoreOutcome outcome = RestoreBackupArchive(f.scope, zipName);
        state.PauseTiming();
        // The restore hands back the folder it replaced. Removing it off the clock keeps full
        // copies of the company from piling up, while the restored one serves the next iteration.
        QDir(outcome.ReplacedFolder).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return kyxbench::RunWithQtApplication(argc, argv);
}
