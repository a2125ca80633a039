// links: platform_db
// The dataset layer on a registration-like table: 100,000 rows of 250 columns. Open and walk every row, filter
// by an expression, Locate by an indexed text column, post rows one at a time (each durable), edit and post.
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kyx::db;

namespace
{

constexpr int kRows = 100000;
constexpr int kColumns = 250;

// Pads the number to seven digits, so 42 becomes C0000042: eight characters, the full width of the
// Control column. The fixed width also makes text order equal to Id order.
QString ControlOf(int id)
{
    return QStringLiteral("C%1").arg(id, 7, 10, QLatin1Char('0'));
}

FieldDefList Layout()
{
    FieldDefList fields{{QStringLiteral("Id"), ftInteger, 0, false},
                        {QStringLiteral("Control"), ftString, 8, false},
                        {QStringLiteral("State"), ftString, 2, false},
                        {QStringLiteral("Fee1"), ftCurrency, 0, false},
                        {QStringLiteral("DMVDate"), ftDate, 0, false}};
    // Starts at 5, after the named columns, so the table ends up with exactly 250. The last digit
    // picks the type: Col10 is currency, Col11 a date, Col12 an integer, and Col13 to Col19 are
    // text.
    for (int i = int(fields.size()); i < kColumns; ++i) {
        const FieldType type = (i % 10 == 0)   ? ftCurrency
                               : (i % 10 == 1) ? ftDate
                               : (i % 10 == 2) ? ftInteger
                                               : ftString;
        fields << FieldDef{QStringLiteral("Col%1").arg(i), type, type == ftString ? 20 : 0, false};
    }
    return fields;
}

struct Fixture {
    QTemporaryDir dir;
    Session session;
    Fixture()
    {
        session.OpenDatabase(Session::dbCompany, dir.path());
        // Id is the key; the unique index on Control is the one the Locate benchmarks' column has.
        CreateTable(session, Session::dbCompany, QStringLiteral("Regt.db"), Layout(),
                    {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique},
                     {QStringLiteral("ByControl"), QStringLiteral("Control"), ixUnique}});
        // One numbered placeholder per column, ?1 to ?250. The insert names no columns, so the
        // values must stand in the order of Layout.
        QStringList marks;
        for (int i = 1; i <= kColumns; ++i)
            marks << QStringLiteral("?%1").arg(i);
        const QString insert = QStringLiteral("insert into Regt values (%1)").arg(marks.join(QLatin1Char(',')));
        Transaction tx(session);
        // One list serves every row; each of its elements is set again for each Id, so nothing
        // carries over from the row before.
        QList<QVariant> values(kColumns);
        for (int id = 1; id <= kRows; ++id) {
            values[0] = id;
            values[1] = ControlOf(id);
            // Every third row is PA, which makes 33,333 of the 100,000.
            values[2] = (id % 3 == 0) ? QStringLiteral("PA") : QStringLiteral("NJ");
            values[3] = qlonglong(id % 500) * 10000;
            values[4] = QStringLiteral("2024-01-15");
            // Follows the same last-digit rule as Layout; the two have to change together, or
            // values land in columns of another type.
            for (int c = 5; c < kColumns; ++c)
                values[c] = (c % 10 == 0)   ? QVariant(qlonglong(12345))
                            : (c % 10 == 1) ? QVariant(QStringLiteral("2023-06-30"))
                            : (c % 10 == 2) ? QVariant(qlonglong(c))
                                            : QVariant(QStringLiteral("text %1").arg(c));
            session.ExecSQL(insert, values, Session::dbCompany);
        }
        tx.Commit();
    }
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

void BM_OpenAndWalkEveryRow(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state) {
        Table regt(&f.session, Session::dbCompany, QStringLiteral("Regt.db"));
        regt.Open();
        // The fields are looked up once and then read whatever row the table stands on, so the
        // walk does not pay for a search by name on each row.
        Field* control = regt.FieldByName(QStringLiteral("Control"));
        Field* fee = regt.FieldByName(QStringLiteral("Fee1"));
        qint64 total = 0;
        int rows = 0;
        for (regt.First(); !regt.Eof(); regt.Next()) {
            total += fee->AsCurrency().raw() + control->AsString().size();
            ++rows;
        }
        benchmark::DoNotOptimize(total);
        state.counters["rows"] = rows;
    }
}
BENCHMARK(BM_OpenAndWalkEveryRow)->Unit(benchmark::kMillisecond);

void BM_OpenOnly(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state) {
        Table regt(&f.session, Session::dbCompany, QStringLiteral("Regt.db"));
        regt.Open();
        benchmark::DoNotOptimize(regt.RecordCount());
    }
}
BENCHMARK(BM_OpenOnly)->Unit(benchmark::kMillisecond);

void BM_FilterByExpression(benchmark::State& state)
{
    Fixture& f = Data();
    Table regt(&f.session, Session::dbCompany, QStringLiteral("Regt.db"));
    regt.Open();
    for (auto _ : state) {
        // The filter is still on from the previous round. Switching it off first makes each round
        // apply it afresh.
        regt.SetFiltered(false);
        // Fees are Id modulo 500, so of the rows the fixture writes, 16,600 are PA with a fee
        // above 250.
        regt.SetFilter(QStringLiteral("State = 'PA' and Fee1 > 250"));
        regt.SetFiltered(true);
        state.counters["rows"] = regt.RecordCount();
    }
}
BENCHMARK(BM_FilterByExpression)->Unit(benchmark::kMillisecond);

void BM_LocateIndexedText(benchmark::State& state)
{
    Fixture& f = Data();
    Table regt(&f.session, Session::dbCompany, QStringLiteral("Regt.db"));
    regt.Open();
    int id = 1;
    for (auto _ : state) {
        // Jumps about the table instead of walking it: 1 leads to 7920, then to 18481. The result
        // stays within 1 to kRows, so the control exists, and the product stays below 792 million,
        // which fits an int.
        id = (id * 7919) % kRows + 1;
        if (!regt.Locate(QStringLiteral("Control"), ControlOf(id)))
            state.SkipWithError("not found");
    }
}
BENCHMARK(BM_LocateIndexedText)->Unit(benchmark::kMicrosecond);

void BM_LocateCaseInsensitivePartial(benchmark::State& state)
{
    Fixture& f = Data();
    Table regt(&f.session, Session::dbCompany, QStringLiteral("Regt.db"));
    regt.Open();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            regt.Locate(QStringLiteral("Control"), QStringLiteral("c00999"), loCaseInsensitive | loPartialKey));
}
BENCHMARK(BM_LocateCaseInsensitivePartial)->Unit(benchmark::kMillisecond);

// One durable post per iteration on the open 100,000-row table (the row goes to its place in key order).
void BM_AppendAndPostDurable(benchmark::State& state)
{
    Fixture& f = Data();
    Table regt(&f.session, Session::dbCompany, QStringLiteral("Regt.db"));
    regt.Open();
    Field* id = regt.FieldByName(QStringLiteral("Id"));
    Field* control = regt.FieldByName(QStringLiteral("Control"));
    Field* fee = regt.FieldByName(QStringLiteral("Fee1"));
    // Static because the fixture outlives a single call: if the benchmark function runs again, the
    // numbers must go on, or Id and Control would break their unique indexes.
    static int next = kRows + 1;
    for (auto _ : state) {
        regt.Append();
        id->SetAsInteger(next);
        // The increment comes after the Id has been set, so both columns carry the same number.
        // The N keeps these controls apart from the fixture's, which begin with C.
        control->SetAsString(QStringLiteral("N%1").arg(next++));
        fee->SetAsString(QStringLiteral("12.34"));
        regt.Post();
    }
}
// A fixed count makes the table grow by the same 10,000 rows in each run, instead of by however
// many the library would choose.
BENCHMARK(BM_AppendAndPostDurable)->Unit(benchmark::kMillisecond)->Iterations(10000);

void BM_EditAndPostDurable(benchmark::State& state)
{
    Fixture& f = Data();
    Table regt(&f.session, Session::dbCompany, QStringLiteral("Regt.db"));
    regt.Open();
    Field* fee = regt.FieldByName(QStringLiteral("Fee1"));
    int n = 0;
    for (auto _ : state) {
        // Visits rows 1, 7920, 15839 and so on. 7919 shares no factor with 100,000, so the 1,000
        // rounds each edit a different row.
        regt.SetRecNo(1 + (n++ * 7919) % kRows);
        regt.Edit();
        fee->SetAsInteger(n);
        regt.Post();
    }
}
BENCHMARK(BM_EditAndPostDurable)->Unit(benchmark::kMillisecond)->Iterations(1000);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Fills the table before the first benchmark starts; later calls return the same fixture.
    Data();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
