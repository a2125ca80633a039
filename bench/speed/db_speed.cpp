// links: platform_db Lib
// The database layer beside plain SQLite on the same file, at each table size, over the registration table of the
// shipped dictionary (every column filled to its width): scrolling a whole-table query to its end, a Locate on the
// indexed Control (on the table, on a query ordered by it and on one in the table's own order), and a durable
// single post (an edit of one field, an insert of one row), each committed on its own. The plain twin of each
// figure runs the SQL the layer runs for it, from a statement prepared once, with the same journal and sync
// settings, in turns with the layer. peak_mb is the growth of the process's peak memory during the work.
#include "../WideTableFixture.h"
#include "Lib/dictionary/DDCsv.h"
#include "Lib/dictionary/DDDictionary.h"
#include "SpeedMain.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "support/FieldCsvDictionary.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace kyx::db;
using kyxbench::ControlOf;

namespace
{

// Two columns a clerk's screen reads of every row: the deal's control number and its first fee.
const QString kControl = QStringLiteral("Control");
const QString kFee = QStringLiteral("TitleFee");
// The column the edit changes.
const QString kEdited = QStringLiteral("Own1LastName");

std::map<qint64, std::unique_ptr<kyxbench::WideTable>>& Tables()
{
    static std::map<qint64, std::unique_ptr<kyxbench::WideTable>> tables;
    return tables;
}

// The tables of each size, built on first use; they go while the application still stands (their sessions hold
// Qt database connections).
kyxbench::WideTable& Regt(qint64 rows)
{
    if (Tables().empty())
        qAddPostRoutine([] { Tables().clear(); });
    auto& table = Tables()[rows];
    if (!table) {
        const TDDCsvFile csv =
            DDReadCsvFile(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/ddFields.csv"));
        const TDDTableLayout layout = kyxtest::dictionaryFromFieldCsv(csv).Layout(QStringLiteral("Regt"), QString());
        if (layout.Fields.isEmpty())
            throw std::runtime_error("no registration table in bin/ddFields.csv (build the target kyx_data)");
        table = std::make_unique<kyxbench::WideTable>(QStringLiteral("Regt.db"), layout.Fields, layout.Indexes, rows);
    }
    return *table;
}

// The rows visited in turn: spread over the table, the same sequence on both sides.
qint64 NextRow(qint64 row, qint64 rows)
{
    return (row * 7919) % rows + 1;
}

void Peak(benchmark::State& state, qint64 before)
{
    state.counters["peak_mb"] = double(kyxbench::PeakKb() - before) / 1024.0;
}

// Every figure is taken in turns with its plain twin: each round times one sample of the layer's work and one of
// the twin's on the same rows, the twin going first on every other round. Measured one after the other, minutes
// apart, the two would see different states of the machine: at a million rows much of the table has left the page
// cache between figures, and the side measured second found the rows the first had read back from disk. A sample
// is the seconds of one unit of work (a Locate, a post, a scroll), -1 when the work failed. The figure's time is
// the layer's; the counters give both sides' medians in the figure's unit (ms or µs) and their quotient, "ratio".
using Sample = std::function<double(int round)>;

void InTurns(benchmark::State& state, benchmark::TimeUnit unit, const Sample& layer, const Sample& plain)
{
    std::vector<double> ours;
    std::vector<double> theirs;
    for (auto _ : state) {
        const int round = int(ours.size());
        const bool plainFirst = round % 2 == 1;
        const double before = plainFirst ? plain(round) : 0.0;
        const double mine = layer(round);
        const double twin = plainFirst ? before : plain(round);
        if (mine < 0 || twin < 0) {
            state.SkipWithError("the work failed");
            return;
        }
        state.SetIterationTime(mine);
        ours.push_back(mine);
        theirs.push_back(twin);
    }
    const bool ms = unit == benchmark::kMillisecond;
    const double scale = ms ? 1e3 : 1e6;
    state.counters[ms ? "median_ms" : "median_us"] = kyxspeed::Median(ours) * scale;
    state.counters[ms ? "plain_ms" : "plain_us"] = kyxspeed::Median(theirs) * scale;
    state.counters["ratio"] = kyxspeed::Median(ours) / kyxspeed::Median(theirs);
}

// Seconds per unit of work over `units` of it done by `work` (false: failed), -1 when it failed.
template <typename Work> double PerUnit(int units, const Work& work)
{
    const auto start = std::chrono::steady_clock::now();
    if (!work())
        return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / units;
}

// --- scrolling a whole-table query to its end ---

void BM_DbScroll(benchmark::State& state)
{
    kyxbench::WideTable& t = Regt(state.range(0));
    const int controlColumn = t.Column(kControl);
    const int feeColumn = t.Column(kFee);
    sqlite3_stmt* select = t.PlainPrepare("select * from Regt");
    kyxbench::ResetPeak();
    const qint64 before = kyxbench::PeakKb();
    const Sample layer = [&](int) {
        return PerUnit(1, [&] {
            Query q(&t.session, Session::dbCompany, QStringLiteral("select * from Regt"));
            q.Open();
            Field* control = q.FieldByName(kControl);
            Field* fee = q.FieldByName(kFee);
            qint64 total = 0;
            for (; !q.Eof(); q.Next())
                total += fee->StoredValue().toLongLong() + control->AsString().size();
            benchmark::DoNotOptimize(total);
            return true;
        });
    };
    const Sample plain = [&](int) {
        return PerUnit(1, [&] {
            qint64 total = 0;
            while (sqlite3_step(select) == SQLITE_ROW)
                total += sqlite3_column_int64(select, feeColumn) +
                         QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, controlColumn)))
                             .size();
            sqlite3_reset(select);
            benchmark::DoNotOptimize(total);
            return true;
        });
    };
    InTurns(state, benchmark::kMillisecond, layer, plain);
    sqlite3_finalize(select);
    Peak(state, before);
}

// --- Locate on the indexed Control ---

constexpr int kLocatesPerRound = 500;

// The first row a round visits when each round does `perRound` units of work; from there both sides follow NextRow.
qint64 FirstRowOf(int round, int perRound, qint64 rows)
{
    return qint64(round) * perRound % rows + 1;
}

// Reads a found row's Control and Fee, as a screen shows them.
void ReadFound(Field* control, Field* fee)
{
    benchmark::DoNotOptimize(control->AsString().size() + fee->StoredValue().toLongLong());
}

// Locates row after row of an open dataset by its Control, reading the found row's Control and Fee each time, in
// turns with the plain statement reading the same.
void LocateInTurns(benchmark::State& state, Dataset& regt, kyxbench::WideTable& t, qint64 rows)
{
    Field* control = regt.FieldByName(kControl);
    Field* fee = regt.FieldByName(kFee);
    ReadFound(control, fee);
    sqlite3_stmt* select = t.PlainPrepare("select rowid, Control, TitleFee from Regt where Control = ?1");
    const Sample layer = [&](int round) {
        return PerUnit(kLocatesPerRound, [&] {
            qint64 row = FirstRowOf(round, kLocatesPerRound, rows);
            for (int i = 0; i < kLocatesPerRound; ++i, row = NextRow(row, rows)) {
                if (!regt.Locate(kControl, ControlOf(row)))
                    return false;
                ReadFound(control, fee);
            }
            return true;
        });
    };
    const Sample plain = [&](int round) {
        return PerUnit(kLocatesPerRound, [&] {
            qint64 row = FirstRowOf(round, kLocatesPerRound, rows);
            for (int i = 0; i < kLocatesPerRound; ++i, row = NextRow(row, rows)) {
                const QByteArray wanted = ControlOf(row).toUtf8();
                sqlite3_bind_text(select, 1, wanted.constData(), int(wanted.size()), SQLITE_STATIC);
                const bool found = sqlite3_step(select) == SQLITE_ROW;
                if (found)
                    benchmark::DoNotOptimize(
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 1))).size() +
                        sqlite3_column_int64(select, 2));
                sqlite3_reset(select);
                if (!found)
                    return false;
            }
            return true;
        });
    };
    InTurns(state, benchmark::kMicrosecond, layer, plain);
    sqlite3_finalize(select);
}

void BM_DbLocate(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    kyxbench::WideTable& t = Regt(rows);
    Table regt(&t.session, Session::dbCompany, QStringLiteral("Regt.db"));
    regt.Open();
    LocateInTurns(state, regt, t, rows);
}

// The same Locate on a query of the whole table ordered by Control, as a list sorted by a column title: the row is
// found in the order by one statement.
void BM_DbQueryLocate(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    kyxbench::WideTable& t = Regt(rows);
    Query regt(&t.session, Session::dbCompany, QStringLiteral("select * from Regt"));
    regt.SetOrderBy(kControl, false);
    regt.Open();
    LocateInTurns(state, regt, t, rows);
}

// The same Locate on a query of the whole table in its own order, as an inquiry opens it: the row is found by one
// statement, the rows before it not read.
void BM_DbQueryLocateUnordered(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    kyxbench::WideTable& t = Regt(rows);
    Query regt(&t.session, Session::dbCompany, QStringLiteral("select * from Regt"));
    regt.Open();
    LocateInTurns(state, regt, t, rows);
}

// --- a durable single post ---

constexpr int kPostsPerRound = 25;

// The plain twin of a durable post: a prepared statement run in a transaction of its own, committed to disk.
class PlainDurableWrite
{
public:
    explicit PlainDurableWrite(const kyxbench::WideTable& t)
        : m_db(t.plain), m_begin(t.PlainPrepare("BEGIN IMMEDIATE")), m_commit(t.PlainPrepare("COMMIT"))
    {
    }
    ~PlainDurableWrite()
    {
        sqlite3_finalize(m_begin);
        sqlite3_finalize(m_commit);
    }
    PlainDurableWrite(const PlainDurableWrite&) = delete;
    PlainDurableWrite& operator=(const PlainDurableWrite&) = delete;

    // Runs `write`, its values bound; false when it did not change exactly one row or was not committed.
    bool Run(sqlite3_stmt* write)
    {
        sqlite3_step(m_begin);
        sqlite3_reset(m_begin);
        const bool written = sqlite3_step(write) == SQLITE_DONE && sqlite3_changes(m_db) == 1;
        sqlite3_reset(write);
        const bool committed = sqlite3_step(m_commit) == SQLITE_DONE;
        sqlite3_reset(m_commit);
        return written && committed;
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_begin;
    sqlite3_stmt* m_commit;
};

// An edit of one field of a row found by Locate (not timed), each post committed to disk on its own; the plain
// twin updates the same rows.
void BM_DbPostEdit(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    kyxbench::WideTable& t = Regt(rows);
    Table regt(&t.session, Session::dbCompany, QStringLiteral("Regt.db"));
    regt.Open();
    Field* edited = regt.FieldByName(kEdited);
    PlainDurableWrite durable(t);
    sqlite3_stmt* update = t.PlainPrepare("UPDATE Regt SET Own1LastName = ?1 WHERE rowid = ?2");
    qint64 n = 0;
    const Sample layer = [&](int round) {
        double seconds = 0;
        qint64 row = FirstRowOf(round, kPostsPerRound, rows);
        for (int i = 0; i < kPostsPerRound; ++i, row = NextRow(row, rows)) {
            if (!regt.Locate(kControl, ControlOf(row)))
                return -1.0;
            seconds += PerUnit(1, [&] {
                regt.Edit();
                edited->SetAsString(QStringLiteral("EDITED %1").arg(++n));
                regt.Post();
                return true;
            });
        }
        return seconds / kPostsPerRound;
    };
    const Sample plain = [&](int round) {
        qint64 row = FirstRowOf(round, kPostsPerRound, rows);
        return PerUnit(kPostsPerRound, [&] {
            for (int i = 0; i < kPostsPerRound; ++i, row = NextRow(row, rows)) {
                const QByteArray text = QStringLiteral("PLAIN %1").arg(++n).toUtf8();
                sqlite3_bind_text(update, 1, text.constData(), int(text.size()), SQLITE_STATIC);
                sqlite3_bind_int64(update, 2, row);
                if (!durable.Run(update))
                    return false;
            }
            return true;
        });
    };
    InTurns(state, benchmark::kMicrosecond, layer, plain);
    sqlite3_finalize(update);
}

// A new row of a few fields (the others empty) appended and committed on its own, through the layer and as a
// plain insert of every column; the rows added go again after.
void BM_DbPostInsert(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    kyxbench::WideTable& t = Regt(rows);
    auto regt = std::make_unique<Table>(&t.session, Session::dbCompany, QStringLiteral("Regt.db"));
    regt->Open();
    Field* id = regt->FieldByName(QStringLiteral("Id"));
    Field* control = regt->FieldByName(kControl);
    Field* edited = regt->FieldByName(kEdited);
    QStringList marks;
    for (int i = 1; i <= t.fields.size(); ++i)
        marks << QStringLiteral("?%1").arg(i);
    PlainDurableWrite durable(t);
    sqlite3_stmt* insert =
        t.PlainPrepare(QStringLiteral("INSERT INTO Regt VALUES (%1)").arg(marks.join(QLatin1Char(','))).toUtf8());
    const int idColumn = t.Column(QStringLiteral("Id"));
    const int controlColumn = t.Column(kControl);
    const int editedColumn = t.Column(kEdited);
    qint64 next = rows;
    const Sample layer = [&](int) {
        return PerUnit(kPostsPerRound, [&] {
            for (int i = 0; i < kPostsPerRound; ++i) {
                ++next;
                regt->Append();
                id->SetAsInteger(next);
                control->SetAsString(ControlOf(next));
                edited->SetAsString(QStringLiteral("NEW"));
                regt->Post();
            }
            return true;
        });
    };
    const Sample plain = [&](int) {
        return PerUnit(kPostsPerRound, [&] {
            for (int i = 0; i < kPostsPerRound; ++i) {
                ++next;
                const QByteArray controlText = ControlOf(next).toUtf8();
                sqlite3_clear_bindings(insert);
                sqlite3_bind_int64(insert, idColumn + 1, next);
                sqlite3_bind_text(insert, controlColumn + 1, controlText.constData(), int(controlText.size()),
                                  SQLITE_STATIC);
                sqlite3_bind_text(insert, editedColumn + 1, "NEW", 3, SQLITE_STATIC);
                if (!durable.Run(insert))
                    return false;
            }
            return true;
        });
    };
    InTurns(state, benchmark::kMicrosecond, layer, plain);
    sqlite3_finalize(insert);
    regt.reset();
    t.session.ExecSQL(QStringLiteral("delete from Regt where Id > ?1"), {rows}, Session::dbCompany);
}

// Rounds per figure, as many with either side first. A round's time is per unit of work, so the benchmark library
// cannot choose the count itself from the time taken.
BENCHMARK(BM_DbScroll)->Apply(kyxspeed::AtRowCounts)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbLocate)->Apply(kyxspeed::AtRowCounts)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbQueryLocate)->Apply(kyxspeed::AtRowCounts)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbQueryLocateUnordered)
    ->Apply(kyxspeed::AtRowCounts)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbPostEdit)->Apply(kyxspeed::AtRowCounts)->UseManualTime()->Iterations(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbPostInsert)->Apply(kyxspeed::AtRowCounts)->UseManualTime()->Iterations(24)->Unit(benchmark::kMicrosecond);

} // namespace
