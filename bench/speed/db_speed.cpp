// links: platform_db Lib
// The database layer beside plain SQLite on the same file, at each table size, over the registration table of the
// shipped dictionary (every column filled to its width): scrolling a whole-table query to its end, a Locate on the
// indexed Control (on the table, on a query ordered by it and on one in the table's own order), and a durable
// single post (an edit of one field, an insert of one row), each committed on its own. The plain twin of each
// figure runs the SQL the layer runs for it, from a statement prepared once, with the same journal and sync
// settings. peak_mb is the growth of the process's peak memory during the work.
#include "../WideTableFixture.h"
#include "Lib/dictionary/DDCsv.h"
#include "Lib/dictionary/DDDictionary.h"
#include "SpeedMain.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "support/FieldCsvDictionary.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <stdexcept>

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

// --- scrolling a whole-table query to its end ---

void BM_DbScrollQuery(benchmark::State& state)
{
    kyxbench::WideTable& t = Regt(state.range(0));
    kyxbench::ResetPeak();
    const qint64 before = kyxbench::PeakKb();
    for (auto _ : state) {
        Query q(&t.session, Session::dbCompany, QStringLiteral("select * from Regt"));
        q.Open();
        Field* control = q.FieldByName(kControl);
        Field* fee = q.FieldByName(kFee);
        qint64 total = 0;
        for (; !q.Eof(); q.Next())
            total += fee->StoredValue().toLongLong() + control->AsString().size();
        benchmark::DoNotOptimize(total);
    }
    Peak(state, before);
}

void BM_DbScrollQueryPlain(benchmark::State& state)
{
    kyxbench::WideTable& t = Regt(state.range(0));
    const int control = t.Column(kControl);
    const int fee = t.Column(kFee);
    sqlite3_stmt* select = t.PlainPrepare("select * from Regt");
    for (auto _ : state) {
        qint64 total = 0;
        while (sqlite3_step(select) == SQLITE_ROW)
            total += sqlite3_column_int64(select, fee) +
                     QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, control))).size();
        sqlite3_reset(select);
        benchmark::DoNotOptimize(total);
    }
    sqlite3_finalize(select);
}

// Locates row after row of an open dataset by its Control, reading the found row's Control and Fee each time.
void LocateRowAfterRow(benchmark::State& state, Dataset& regt, qint64 rows)
{
    Field* control = regt.FieldByName(kControl);
    Field* fee = regt.FieldByName(kFee);
    benchmark::DoNotOptimize(control->AsString().size() + fee->StoredValue().toLongLong());
    qint64 row = 1;
    for (auto _ : state) {
        row = NextRow(row, rows);
        if (!regt.Locate(kControl, ControlOf(row)))
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(control->AsString().size() + fee->StoredValue().toLongLong());
    }
}

// --- Locate on the indexed Control ---

void BM_DbLocate(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    kyxbench::WideTable& t = Regt(rows);
    Table regt(&t.session, Session::dbCompany, QStringLiteral("Regt.db"));
    regt.Open();
    LocateRowAfterRow(state, regt, rows);
}

void BM_DbLocatePlain(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    kyxbench::WideTable& t = Regt(rows);
    sqlite3_stmt* select = t.PlainPrepare("select rowid, Control, TitleFee from Regt where Control = ?1");
    qint64 row = 1;
    for (auto _ : state) {
        row = NextRow(row, rows);
        const QByteArray wanted = ControlOf(row).toUtf8();
        sqlite3_bind_text(select, 1, wanted.constData(), int(wanted.size()), SQLITE_STATIC);
        if (sqlite3_step(select) != SQLITE_ROW)
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 1))).size() +
            sqlite3_column_int64(select, 2));
        sqlite3_reset(select);
    }
    sqlite3_finalize(select);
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
    LocateRowAfterRow(state, regt, rows);
}

// The same Locate on a query of the whole table in its own order, as an inquiry opens it: the row is found by one
// statement, the rows before it not read.
void BM_DbQueryLocateUnordered(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    kyxbench::WideTable& t = Regt(rows);
    Query regt(&t.session, Session::dbCompany, QStringLiteral("select * from Regt"));
    regt.Open();
    LocateRowAfterRow(state, regt, rows);
}

// --- a durable single post ---

// An edit of one field of a row found by Locate, each post committed to disk on its own.
void BM_DbPostEdit(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    kyxbench::WideTable& t = Regt(rows);
    Table regt(&t.session, Session::dbCompany, QStringLiteral("Regt.db"));
    regt.Open();
    Field* edited = regt.FieldByName(kEdited);
    qint64 row = 1;
    qint64 n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        row = NextRow(row, rows);
        regt.Locate(kControl, ControlOf(row));
        state.ResumeTiming();
        regt.Edit();
        edited->SetAsString(QStringLiteral("EDITED %1").arg(++n));
        regt.Post();
    }
}

void BM_DbPostEditPlain(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    kyxbench::WideTable& t = Regt(rows);
    sqlite3_stmt* begin = t.PlainPrepare("BEGIN IMMEDIATE");
    sqlite3_stmt* update = t.PlainPrepare("UPDATE Regt SET Own1LastName = ?1 WHERE rowid = ?2");
    sqlite3_stmt* commit = t.PlainPrepare("COMMIT");
    qint64 row = 1;
    qint64 n = 0;
    for (auto _ : state) {
        row = NextRow(row, rows);
        const QByteArray text = QStringLiteral("PLAIN %1").arg(++n).toUtf8();
        sqlite3_step(begin);
        sqlite3_reset(begin);
        sqlite3_bind_text(update, 1, text.constData(), int(text.size()), SQLITE_STATIC);
        sqlite3_bind_int64(update, 2, row);
        if (sqlite3_step(update) != SQLITE_DONE || sqlite3_changes(t.plain) != 1)
            state.SkipWithError("not written");
        sqlite3_reset(update);
        if (sqlite3_step(commit) != SQLITE_DONE)
            state.SkipWithError("not committed");
        sqlite3_reset(commit);
    }
    for (sqlite3_stmt* s : {begin, update, commit})
        sqlite3_finalize(s);
}

// A new row of a few fields (the others empty) appended and committed on its own; the rows added go again after.
void BM_DbPostInsert(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    kyxbench::WideTable& t = Regt(rows);
    Table regt(&t.session, Session::dbCompany, QStringLiteral("Regt.db"));
    regt.Open();
    Field* id = regt.FieldByName(QStringLiteral("Id"));
    Field* control = regt.FieldByName(kControl);
    Field* edited = regt.FieldByName(kEdited);
    qint64 next = rows;
    for (auto _ : state) {
        ++next;
        regt.Append();
        id->SetAsInteger(next);
        control->SetAsString(ControlOf(next));
        edited->SetAsString(QStringLiteral("NEW"));
        regt.Post();
    }
    regt.Close();
    t.session.ExecSQL(QStringLiteral("delete from Regt where Id > ?1"), {rows}, Session::dbCompany);
}

void BM_DbPostInsertPlain(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    kyxbench::WideTable& t = Regt(rows);
    QStringList marks;
    for (int i = 1; i <= t.fields.size(); ++i)
        marks << QStringLiteral("?%1").arg(i);
    sqlite3_stmt* begin = t.PlainPrepare("BEGIN IMMEDIATE");
    sqlite3_stmt* insert =
        t.PlainPrepare(QStringLiteral("INSERT INTO Regt VALUES (%1)").arg(marks.join(QLatin1Char(','))).toUtf8());
    sqlite3_stmt* commit = t.PlainPrepare("COMMIT");
    const int idColumn = t.Column(QStringLiteral("Id"));
    const int controlColumn = t.Column(kControl);
    const int editedColumn = t.Column(kEdited);
    qint64 next = rows;
    for (auto _ : state) {
        ++next;
        const QByteArray controlText = ControlOf(next).toUtf8();
        sqlite3_step(begin);
        sqlite3_reset(begin);
        sqlite3_clear_bindings(insert);
        sqlite3_bind_int64(insert, idColumn + 1, next);
        sqlite3_bind_text(insert, controlColumn + 1, controlText.constData(), int(controlText.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, editedColumn + 1, "NEW", 3, SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            state.SkipWithError("not written");
        sqlite3_reset(insert);
        if (sqlite3_step(commit) != SQLITE_DONE)
            state.SkipWithError("not committed");
        sqlite3_reset(commit);
    }
    for (sqlite3_stmt* s : {begin, insert, commit})
        sqlite3_finalize(s);
    kyxbench::PlainExec(t.plain, QStringLiteral("delete from Regt where Id > %1").arg(rows).toUtf8().constData());
}

BENCHMARK(BM_DbScrollQuery)->Apply(kyxspeed::AtRowCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbScrollQueryPlain)->Apply(kyxspeed::AtRowCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbLocate)->Apply(kyxspeed::AtRowCounts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbLocatePlain)->Apply(kyxspeed::AtRowCounts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbQueryLocate)->Apply(kyxspeed::AtRowCounts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbQueryLocateUnordered)->Apply(kyxspeed::AtRowCounts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbPostEdit)->Apply(kyxspeed::AtRowCounts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbPostEditPlain)->Apply(kyxspeed::AtRowCounts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbPostInsert)->Apply(kyxspeed::AtRowCounts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbPostInsertPlain)->Apply(kyxspeed::AtRowCounts)->Unit(benchmark::kMicrosecond);

} // namespace
