// links: screens_lists_rules platform_db
// The registration list over 100,000 deals: open the list, quick-filter it by owner name, sort it by a column
// title. Each measures what the clerk waits for: the statement run and the first screen of rows (40) read.
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "screens/lists/rules/uListSource.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kyx::db;

namespace
{

// Times the query layer behind the registration list, without a window. Data() fills one temporary
// table the first time a benchmark asks for it, and the later ones reuse it. Each benchmark gives
// a TListSource its main statement over a Query, has it open, filter or sort, and then ReadScreen
// fetches the first rows through that same Query. Reading them belongs to the measurement, because
// running a statement need not yet produce its rows.
constexpr int kRows = 100000;
constexpr int kScreenRows = 40;
const char* const kNames[] = {"SMITH", "JONES", "BROWN", "MILLER", "DAVIS", "WILSON", "MOORE", "TAYLOR"};

struct Fixture {
    QTemporaryDir dir;
    Session session;
    Fixture()
    {
        session.OpenDatabase(Session::dbCompany, dir.path());
        FieldDefList fields;
        for (const char* name : {"Control", "TransactionStatus", "Own1LastName", "Own1FirstName", "VehVIN", "Plate",
                                 "PlateTagCode", "VehMake", "VehYear", "Certificate"})
            fields << FieldDef{QString::fromLatin1(name), ftString, 30, false};
        fields << FieldDef{QStringLiteral("NotaryDate"), ftDate, 0, false}
               << FieldDef{QStringLiteral("EFTAmount"), ftCurrency, 0, false};
        CreateTable(session, Session::dbCompany, QStringLiteral("Regt"), fields,
                    {{QString(), QStringLiteral("Control"), ixPrimary | ixUnique}});
        Transaction tx(session);
        // The insert names no columns, so these values must stay in the order of the field
        // definitions above. 7919 has no factor in common with 100000, so every id gets its own
        // plate in scattered order: id 1 has P7919, id 13 has P2947. The product is an int and
        // would overflow beyond about 271,000 rows.
        for (int id = 1; id <= kRows; ++id) {
            const QList<QVariant> values{QStringLiteral("%1").arg(id, 8, 10, QLatin1Char('0')),
                                         QStringLiteral("I"),
                                         QString::fromLatin1(kNames[id % 8]) + QString::number(id % 1000),
                                         QStringLiteral("ANN"),
                                         QStringLiteral("1HGCM82633A%1").arg(id, 6, 10, QLatin1Char('0')),
                                         QStringLiteral("P%1").arg((id * 7919) % kRows),
                                         QStringLiteral("PC"),
                                         QStringLiteral("HONDA"),
                                         QStringLiteral("2024"),
                                         QString::number(900000 + id),
                                         QStringLiteral("2025-01-15"),
                                         qlonglong(id % 500) * 10000};
            session.ExecSQL(QStringLiteral("insert into Regt values (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)"), values,
                            Session::dbCompany);
        }
        tx.Commit();
    }
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

// Returns 40, or fewer if the result is shorter, and 0 if it is empty. The field is looked up once
// and read again on each row; DoNotOptimize keeps the compiler from dropping the unused text.
int ReadScreen(Query& query)
{
    int rows = 0;
    Field* name = query.FieldByName(QStringLiteral("Own1LastName"));
    for (query.First(); !query.Eof() && rows < kScreenRows; query.Next()) {
        benchmark::DoNotOptimize(name->DisplayText());
        ++rows;
    }
    return rows;
}

void BM_OpenList(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state) {
        // Created inside the loop, so every pass starts with a new query and its construction
        // counts in the time.
        Query query(&f.session, Session::dbCompany);
        TListSource source(query);
        source.Statement().SetMainQueryText(QStringLiteral("select * from regt.db"));
        source.ResetQuery();
        state.counters["rows"] = ReadScreen(query);
    }
}
BENCHMARK(BM_OpenList)->Unit(benchmark::kMillisecond);

void BM_QuickFilterByName(benchmark::State& state)
{
    Fixture& f = Data();
    Query query(&f.session, Session::dbCompany);
    TListSource source(query);
    source.Statement().SetMainQueryText(QStringLiteral("select * from regt.db"));
    source.ResetQuery();
    // Gives SMITH200, SMITH208 and so on up to SMITH592, then repeats after 50 passes. The steps
    // are of 8 because SMITH falls on ids divisible by 8, and so do the numbers after it. Each of
    // these names occurs 100 times, once per thousand ids, which is enough to fill the screen of
    // 40.
    int text = 0;
    for (auto _ : state) {
        // A different text each time: nothing is reused from the run before.
        source.SetQuickFilter(QStringLiteral("Own1LastName"), QStringLiteral("SMITH%1").arg((text++ % 50) * 8 + 200));
        state.counters["rows"] = ReadScreen(query);
    }
}
BENCHMARK(BM_QuickFilterByName)->Unit(benchmark::kMillisecond);

void BM_SortByColumn(benchmark::State& state)
{
    Fixture& f = Data();
    Query query(&f.session, Session::dbCompany);
    TListSource source(query);
    source.Statement().SetMainQueryText(QStringLiteral("select * from regt.db"));
    source.ResetQuery();
    for (auto _ : state) {
        // The table's one index is on Control, so no index supplies the Plate order.
        source.SortOn(QStringLiteral("Plate")); // ascending, then descending, ...
        state.counters["rows"] = ReadScreen(query);
    }
}
BENCHMARK(BM_SortByColumn)->Unit(benchmark::kMillisecond);

} // namespace

// The library's own main is enough, as the fields are declared by hand and nothing here needs a Qt
// application object.
BENCHMARK_MAIN();
