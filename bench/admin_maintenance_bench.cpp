// links: admin
// Daily table work on a company of 100,000 registrations: archiving the finished ones, purging the archive,
// a verify with nothing to rebuild and a rebuild of the registration table.
#include "AdminBenchData.h"
#include "QtBenchmarkMain.h"
#include "admin/daily/uDataMaintenance.h"
#include "admin/repair/uRepairTable.h"
#include "platform/db/Session.h"

#include <QTemporaryDir>

using kyx::db::Session;

namespace
{

// Archiving empties its own input, so an iteration needs a fresh company, built while the clock is
// stopped. The locals are destroyed in reverse order: the session goes before its folder is
// removed.
void BM_ArchiveFinishedRegistrations(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        adminbench::MakeCompany(dir.path());
        Session session;
        session.OpenDatabase(Session::dbCompany, dir.path());
        TDataMaintenance maintenance(session, Session::dbCompany);
        state.ResumeTiming();
        // The count proves the work was done: with fewer rows moved, the time would look better
        // than it is.
        if (maintenance.UpdateRegT(stSingle, QDate::currentDate()) != adminbench::kRows)
            state.SkipWithError("not every row moved");
    }
}
BENCHMARK(BM_ArchiveFinishedRegistrations)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PurgeArchivedRegistrations(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        // Puts the rows straight into the archive table, so that no archiving run is needed first.
        adminbench::MakeCompany(dir.path(), "T", "RegtPg");
        Session session;
        session.OpenDatabase(Session::dbCompany, dir.path());
        TDataMaintenance maintenance(session, Session::dbCompany);
        state.ResumeTiming();
        // The limit of 30 is counted against the present moment; the generated rows must all lie
        // beyond it, or the count falls short and the run is marked as failed.
        if (maintenance.PurgeRegTPurge(stSingle, 30, QDateTime::currentDateTime()) != adminbench::kRows)
            state.SkipWithError("not every row purged");
    }
}
BENCHMARK(BM_PurgeArchivedRegistrations)->Unit(benchmark::kMillisecond)->Iterations(1);

// A filled company and an empty template of the same make, so a repair finds no difference until a
// benchmark changes one of them. `dir` has to stay the first member, as the two paths are
// initialized from it.
struct RepairFixture {
    QTemporaryDir dir;
    QString company = dir.filePath(QStringLiteral("Company 1"));
    QString templ = dir.filePath(QStringLiteral("COMPANY"));
    RepairFixture()
    {
        adminbench::MakeCompany(company);
        adminbench::MakeCompany(templ, "T", "Regt", 0);
    }
};

void BM_VerifyNothingToRebuild(benchmark::State& state)
{
    // One fixture serves all iterations, because a verify that rebuilds nothing leaves the next
    // one the same work.
    RepairFixture f;
    Session session;
    session.OpenDatabase(Session::dbCompany, f.company);
    for (auto _ : state) {
        TTableRepair repair(session, f.company, f.templ, f.company + QStringLiteral("/Repair"));
        const TTableRepairResult result = repair.FixAll();
        if (!result.Ok || result.Rebuilt != 0)
            state.SkipWithError("the verify rebuilt or failed");
    }
}
BENCHMARK(BM_VerifyNothingToRebuild)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RebuildRegistrationTable(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Made anew each time: once rebuilt, the table would match the template and a second run
        // would measure a mere verify.
        RepairFixture f;
        Session session;
        session.OpenDatabase(Session::dbCompany, f.company);
        // The template gained a column: the registration table must be rebuilt.
        session.OpenDatabase(QStringLiteral("template"), f.templ);
        session.ExecSQL(QStringLiteral("ALTER TABLE Regt ADD COLUMN Added VARCHAR(10)"), {}, QStringLiteral("template"));
        state.ResumeTiming();
        TTableRepair repair(session, f.company, f.templ, f.company + QStringLiteral("/Repair"));
        const TTableRepairResult result = repair.FixAll();
        // Exactly one, since a single table differs. Zero would mean that the added column went
        // unnoticed, more that unchanged tables were rebuilt too.
        if (!result.Ok || result.Rebuilt != 1)
            state.SkipWithError("the rebuild did not happen");
    }
}
BENCHMARK(BM_RebuildRegistrationTable)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return kyxbench::RunWithQtApplication(argc, argv);
}
