// links: platform_db
// The dataset layer at scale: a 250-column registration table of 10,000 and 100,000 rows (and 1,000,000 when
// KYX_BENCH_1M=1). Each figure has a plain SQLite twin measured in the same run on its own connection to the same
// file: open a table, walk it reading two columns, Locate by the indexed Control, open "select * from Regt" as a
// query and reach its first row, walk that query (every column is read; two are looked at). Counters: peak_mb is the growth of the process's peak memory during the work.
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include "WideTableFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>

using namespace kyx::db;

namespace
{

constexpr int kColumns = 250;

FieldDefList Layout()
{
    FieldDefList fields{{QStringLiteral("Id"), ftInteger, 0, false},
                        {QStringLiteral("Control"), ftString, 8, false},
                        {QStringLiteral("Fee1"), ftCurrency, 0, false}};
    // Starts at 3, after the named columns, for 250 in all. Every third column is an integer, Col3
    // and Col6 for instance, and those between are text of 20.
    for (int i = int(fields.size()); i < kColumns; ++i) {
        const FieldType type = (i % 3 == 0) ? ftInteger : ftString;
        fields << FieldDef{QStringLiteral("Col%1").arg(i), type, type == ftString ? 20 : 0, false};
    }
    return fields;
}

IndexDefList Indexes()
{
    // The index on Control is there for both sides of the lookup comparison: Locate and the plain
    // where clause.
    return {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique},
            {QStringLiteral("ByControl"), QStringLiteral("Control"), ixUnique}};
}

using Fixture = kyxbench::WideTable;
using kyxbench::ControlOf;
using kyxbench::PeakKb;
using kyxbench::ResetPeak;

// Keyed by row count. It sits in a function so that Data and the clean-up routine reach the same
// map.
std::map<int, std::unique_ptr<Fixture>>& Fixtures()
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    return fixtures;
}

// Built on first use; they go while the application still stands (their sessions hold Qt database connections).
Fixture& Data(int rows)
{
    // An empty map means the first call, so the routine is registered once. Qt runs it while the
    // application object is being destroyed.
    if (Fixtures().empty())
        qAddPostRoutine([] { Fixtures().clear(); });
    // Looking up a new row count inserts an empty pointer, which the test below takes as not built
    // yet. Later calls with that count find the fixture and return it.
    auto& f = Fixtures()[rows];
    if (!f)
        f = std::make_unique<Fixture>(QStringLiteral("Regt.db"), Layout(), Indexes(), rows);
    return *f;
}

// Runs sql on the plain connection up to its first row (or through every row when walk), summing column values.
qint64 PlainRun(sqlite3* db, const char* sql, bool walk, const QByteArray& bind = {})
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    // An empty bind means the statement has no parameter. SQLITE_STATIC makes SQLite use the
    // caller's bytes without copying them, so they must live until the statement is finalized; a
    // temporary passed as the argument does.
    if (!bind.isEmpty())
        sqlite3_bind_text(stmt, 1, bind.constData(), int(bind.size()), SQLITE_STATIC);
    qint64 total = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Fetches the first two columns only, by position: Fee1 and Control in the statements that
        // name them, Id and Control in select *. A statement passed in therefore needs a number
        // first and a text second.
        total += sqlite3_column_int64(stmt, 0) + sqlite3_column_bytes(stmt, 1);
        if (!walk)
            break;
    }
    sqlite3_finalize(stmt);
    return total;
}

// before has to be taken after ResetPeak and ahead of the loop. The readings are in kilobytes: a
// growth of 2,048 is reported as 2.
void Peak(benchmark::State& state, qint64 before)
{
    state.counters["peak_mb"] = double(PeakKb() - before) / 1024.0;
}

void BM_OpenTable(benchmark::State& state)
{
    Fixture& f = Data(int(state.range(0)));
    // Comes after Data, so memory used while building the table is left out of the peak.
    ResetPeak();
    const qint64 before = PeakKb();
    for (auto _ : state) {
        Table regt(&f.session, Session::dbCompany, QStringLiteral("Regt.db"));
        regt.Open();
        benchmark::DoNotOptimize(regt.FieldByName(QStringLiteral("Control"))->AsString());
    }
    Peak(state, before);
}

// Sorted by Id to match the table's key order, and stopped after one row, as the twin above reads
// one. It reports no memory counter.
void BM_PlainOpenTable(benchmark::State& state)
{
    Fixture& f = Data(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainRun(f.plain, "select Fee1, Control from Regt order by Id", false));
}

void BM_WalkTable(benchmark::State& state)
{
    Fixture& f = Data(int(state.range(0)));
    ResetPeak();
    const qint64 before = PeakKb();
    for (auto _ : state) {
        Table regt(&f.session, Session::dbCompany, QStringLiteral("Regt.db"));
        regt.Open();
        Field* control = regt.FieldByName(QStringLiteral("Control"));
        Field* fee = regt.FieldByName(QStringLiteral("Fee1"));
        qint64 total = 0;
        // StoredValue gives the number as it is kept, with no conversion to currency, which is
        // closest to what the plain twin reads with sqlite3_column_int64.
        for (regt.First(); !regt.Eof(); regt.Next())
            total += fee->StoredValue().toLongLong() + control->AsString().size();
        benchmark::DoNotOptimize(total);
    }
    Peak(state, before);
}

// The statement is prepared and finalized in each round, just as the table above is opened anew
// each time.
void BM_PlainWalkTable(benchmark::State& state)
{
    Fixture& f = Data(int(state.range(0)));
    ResetPeak();
    const qint64 before = PeakKb();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainRun(f.plain, "select Fee1, Control from Regt order by Id", true));
    Peak(state, before);
}

void BM_LocateControl(benchmark::State& state)
{
    const int rows = int(state.range(0));
    Fixture& f = Data(rows);
    // Opened once outside the loop, so only the lookups are timed.
    Table regt(&f.session, Session::dbCompany, QStringLiteral("Regt.db"));
    regt.Open();
    int id = 1;
    for (auto _ : state) {
        // The product is taken in 64 bits because with 1,000,000 rows it can reach 7,919,000,000,
        // too large for an int. With 10,000 rows the ids go from 1 to 7920 and then 8481.
        id = int((qint64(id) * 7919) % rows) + 1;
        if (!regt.Locate(QStringLiteral("Control"), ControlOf(id)))
            state.SkipWithError("not found");
    }
}

void BM_PlainLocateControl(benchmark::State& state)
{
    const int rows = int(state.range(0));
    Fixture& f = Data(rows);
    int id = 1;
    for (auto _ : state) {
        // The same sequence as in BM_LocateControl, so both look up the same controls in the same
        // order. Here each lookup also includes preparing its statement.
        id = int((qint64(id) * 7919) % rows) + 1;
        benchmark::DoNotOptimize(
            PlainRun(f.plain, "select Fee1, Control from Regt where Control = ?1", false, ControlOf(id).toLatin1()));
    }
}

// Opening the query includes reaching its first row.
void BM_OpenWholeTableQuery(benchmark::State& state)
{
    Fixture& f = Data(int(state.range(0)));
    ResetPeak();
    const qint64 before = PeakKb();
    for (auto _ : state) {
        Query q(&f.session, Session::dbCompany, QStringLiteral("select * from Regt"));
        q.Open();
        benchmark::DoNotOptimize(q.FieldByName(QStringLiteral("Control"))->AsString());
    }
    Peak(state, before);
}

void BM_WalkWholeTableQuery(benchmark::State& state)
{
    Fixture& f = Data(int(state.range(0)));
    ResetPeak();
    const qint64 before = PeakKb();
    for (auto _ : state) {
        Query q(&f.session, Session::dbCompany, QStringLiteral("select * from Regt"));
        q.Open();
        Field* control = q.FieldByName(QStringLiteral("Control"));
        Field* fee = q.FieldByName(QStringLiteral("Fee1"));
        qint64 total = 0;
        // The loop needs no First: an opened query already stands on its first row.
        for (; !q.Eof(); q.Next())
            total += fee->StoredValue().toLongLong() + control->AsString().size();
        benchmark::DoNotOptimize(total);
    }
    Peak(state, before);
}

void BM_PlainWalkWholeTableQuery(benchmark::State& state)
{
    Fixture& f = Data(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainRun(f.plain, "select * from Regt", true));
}

void BM_PlainOpenWholeTableQuery(benchmark::State& state)
{
    Fixture& f = Data(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainRun(f.plain, "select * from Regt", false));
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000);
    // An unset variable counts as 0. The registrations below run before main, so it must be in the
    // environment when the program starts.
    if (qEnvironmentVariableIntValue("KYX_BENCH_1M") == 1)
        b->Arg(1000000);
}

BENCHMARK(BM_OpenTable)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainOpenTable)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkTable)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWalkTable)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateControl)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLocateControl)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenWholeTableQuery)->Apply(Sizes)->Unit(benchmark::kMillisecond);
// Reported in microseconds while the query it is compared with is in milliseconds; mind the units
// when setting the two side by side.
BENCHMARK(BM_PlainOpenWholeTableQuery)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkWholeTableQuery)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWalkWholeTableQuery)->Apply(Sizes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // No table is built ahead of this; each size is made when a benchmark first asks for it, so a
    // filtered run does not pay for sizes it leaves out.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
