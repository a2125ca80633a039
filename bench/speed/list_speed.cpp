// links: screens processing screens_lists_rules Lib platform_db Qt6::Widgets
// The registration list over 10,000 to 1,000,000 deals in the shipped dictionary's registration table, every
// column filled to its width: opening the screen, a quick filter by owner name as the clerk types it, and a sort
// by a column title (the plate, and the name, whose order is computed from several columns), each until the grid
// shows its rows. Beside each, the plain SQLite statement that gives the
// same first screenful on the same file, as the floor the screen stands on.
#include "Lib/dictionary/DDCsv.h"
#include "Lib/dictionary/DDDictionary.h"
#include "SpeedMain.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/ini/IniFile.h"
#include "screens/lists/rules/uRegtListRules.h"
#include "processing/records/udmProcess.h"
#include "screens/lists/ufrmRegtList.h"

#include "RegtListLayout.h"
#include "support/FieldCsvDictionary.h"
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

using namespace kyx;

namespace
{

const char* const kNames[] = {"SMITH", "JONES", "BROWN", "MILLER", "DAVIS", "WILSON", "MOORE", "TAYLOR"};
constexpr int kScreenRows = 64; // what the grid reads for its first screenful

void Check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void Exec(sqlite3* db, const QString& sql)
{
    Check(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), db);
}

// A column's value in deal id: the columns the list shows and searches carry what a clerk's deals carry, every
// other column is filled to its width.
QByteArray Value(const db::FieldDef& field, long id, long rows)
{
    const QString name = field.Name;
    if (name == QLatin1String("Control"))
        return QByteArray::number(qlonglong(id)).rightJustified(8, '0');
    if (name == QLatin1String("Own1LastName"))
        return QByteArray(kNames[id % 8]) + QByteArray::number(qlonglong(id % 1000));
    if (name == QLatin1String("Plate"))
        return "P" + QByteArray::number(qlonglong((id * 7919) % rows));
    if (name == QLatin1String("TransactionStatus"))
        return "I";
    if (field.DataType == db::ftDate)
        return "2025-01-15";
    if (field.DataType == db::ftString || field.DataType == db::ftMemo)
        return QByteArray::number(qlonglong(id)).leftJustified(field.Size > 0 ? field.Size : 240, 'X', true);
    return QByteArray::number(qlonglong(id % 100000));
}

// The table made with the dictionary's statements (its indexes too: made after the rows, each would read the whole
// file again) and filled in one transaction through one prepared statement.
void BuildFile(const QString& file, const TDDTableLayout& layout, long rows)
{
    sqlite3* db = nullptr;
    Check(sqlite3_open(file.toUtf8().constData(), &db), db);
    Exec(db, QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-200000"));
    for (const char* table : {"Regt", "RegtPg"})
        for (const QString& sql : db::CreateTableStatements(QStringLiteral("main"), QString::fromLatin1(table),
                                                           layout.Fields, layout.Indexes))
            Exec(db, sql);
    QStringList names, marks;
    for (const db::FieldDef& field : layout.Fields) {
        names << db::QuoteIdent(field.Name);
        marks << QStringLiteral("?%1").arg(marks.size() + 1);
    }
    const QByteArray insert = QStringLiteral("INSERT INTO Regt (%1) VALUES (%2)")
                                  .arg(names.join(u','), marks.join(u','))
                                  .toUtf8();
    sqlite3_stmt* statement = nullptr;
    Exec(db, QStringLiteral("BEGIN"));
    Check(sqlite3_prepare_v2(db, insert.constData(), -1, &statement, nullptr), db);
    for (long id = 1; id <= rows; ++id) {
        for (int c = 0; c < layout.Fields.size(); ++c) {
            const db::FieldDef& field = layout.Fields[c];
            if (field.Name == QLatin1String("Id")) {
                sqlite3_bind_int64(statement, c + 1, id);
                continue;
            }
            const QByteArray value = Value(field, id, rows);
            sqlite3_bind_text(statement, c + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        }
        Check(sqlite3_step(statement), db);
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    Exec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
}

// One size at a time: the file of the size asked for is built once and kept while its figures run.
struct Fixture {
    long rows;
    QTemporaryDir dir;
    db::Session session;
    std::unique_ptr<TdmProcess> process;
    sqlite3* plain = nullptr;

    explicit Fixture(long count) : rows(count)
    {
        const TDDCsvFile csv =
            DDReadCsvFile(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/ddFields.csv"));
        const TDDTableLayout layout =
            kyxtest::dictionaryFromFieldCsv(csv).Layout(QStringLiteral("Regt"), QString());
        BuildFile(dir.filePath(db::Session::DatabaseFileName), layout, rows);
        session.OpenDatabase(db::Session::dbCompany, dir.path());
        kyxbench::WriteRegtListLayout(dir.filePath(QStringLiteral("userprefs.ini")), QStringLiteral("Plate"));
        IniFile(dir.filePath(QStringLiteral("userprefs.ini")))
            .writeString(QStringLiteral("frmRegtList"), QStringLiteral("NameDesc"), QStringLiteral("120;;Name;;F"));
        process = std::make_unique<TdmProcess>(&session);
        sqlite3_open_v2(dir.filePath(db::Session::DatabaseFileName).toUtf8().constData(), &plain,
                        SQLITE_OPEN_READONLY, nullptr);
    }
    ~Fixture()
    {
        sqlite3_close(plain);
        process.reset();
    }
};

std::unique_ptr<Fixture>& TheFixture()
{
    static std::unique_ptr<Fixture> fixture;
    return fixture;
}

Fixture& Data(long rows)
{
    std::unique_ptr<Fixture>& fixture = TheFixture();
    if (!fixture || fixture->rows != rows) {
        if (!fixture) // the screen's data module and the file go while the application still stands
            qAddPostRoutine([] { TheFixture().reset(); });
        fixture.reset();
        fixture = std::make_unique<Fixture>(rows);
    }
    return *fixture;
}

// A rare name (one deal in a thousand), a different one each time: nothing is reused from the run before.
QString RareName(int& text)
{
    return QStringLiteral("SMITH%1").arg((text++ % 50) * 8 + 200);
}

void ListOpen(benchmark::State& state)
{
    Fixture& f = Data(state.range(0));
    for (auto _ : state) {
        TfrmRegtList list(*f.process, nullptr, nullptr, f.dir.path());
        state.counters["rows"] = list.Grid()->GridModel()->rowCount();
        state.PauseTiming();
        f.process->qryRegtList->Close();
        state.ResumeTiming();
    }
}

void ListFilterByName(benchmark::State& state)
{
    Fixture& f = Data(state.range(0));
    TfrmRegtList list(*f.process, nullptr, nullptr, f.dir.path());
    list.cbSearchFields()->setCurrentIndex(2); // "Last Name"
    int text = 0;
    for (auto _ : state) {
        list.edtGenericFilterTerm()->setText(RareName(text));
        state.counters["rows"] = list.Grid()->GridModel()->rowCount();
    }
}

// The keys of a name as the clerk types it, one at a time; the figure is the slowest key's wait.
const QString kTypedName = QStringLiteral("SMITH");

void ListTypeName(benchmark::State& state)
{
    Fixture& f = Data(state.range(0));
    TfrmRegtList list(*f.process, nullptr, nullptr, f.dir.path());
    list.cbSearchFields()->setCurrentIndex(2); // "Last Name"
    std::vector<double> perKey(std::size_t(kTypedName.size()));
    for (auto _ : state) {
        double worst = 0;
        for (qsizetype keys = 1; keys <= kTypedName.size(); ++keys) {
            const auto start = std::chrono::steady_clock::now();
            list.edtGenericFilterTerm()->setText(kTypedName.left(keys));
            state.counters["rows"] = list.Grid()->GridModel()->rowCount();
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            worst = std::max(worst, took);
            perKey[std::size_t(keys - 1)] += took * 1000;
        }
        state.SetIterationTime(worst);
        list.edtGenericFilterTerm()->clear();
    }
    // Each key's mean wait, to tell which one the worst is.
    for (std::size_t key = 0; key < perKey.size(); ++key)
        state.counters["key" + std::to_string(key + 1) + "_ms"] =
            perKey[key] / double(std::max<long>(state.iterations(), 1));
}

void ListSortByTitle(benchmark::State& state)
{
    Fixture& f = Data(state.range(0));
    TfrmRegtList list(*f.process, nullptr, nullptr, f.dir.path());
    for (auto _ : state) {
        emit list.Grid()->horizontalHeader()->sectionClicked(5); // "Plate": ascending, then descending, ...
        state.counters["rows"] = list.Grid()->GridModel()->rowCount();
    }
}

// The grid's column titled title.
int Section(TfrmRegtList& list, const QString& title)
{
    const QAbstractItemModel* model = list.Grid()->GridModel();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == title)
            return c;
    throw std::runtime_error("no such column");
}

void ListSortByName(benchmark::State& state)
{
    Fixture& f = Data(state.range(0));
    TfrmRegtList list(*f.process, nullptr, nullptr, f.dir.path());
    const int name = Section(list, QStringLiteral("Name"));
    for (auto _ : state) {
        emit list.Grid()->horizontalHeader()->sectionClicked(name); // ascending, then descending, ...
        state.counters["rows"] = list.Grid()->GridModel()->rowCount();
    }
}

// The plain statement's first screenful of whole rows.
void Plain(benchmark::State& state, const char* sql, bool named)
{
    Fixture& f = Data(state.range(0));
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(f.plain, sql, -1, &statement, nullptr), f.plain);
    int text = 0;
    for (auto _ : state) {
        const QByteArray name = RareName(text).toUtf8();
        if (named)
            sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        int rows = 0;
        for (; sqlite3_step(statement) == SQLITE_ROW; ++rows)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
        sqlite3_reset(statement);
        state.counters["rows"] = rows;
    }
    sqlite3_finalize(statement);
}

void PlainOpen(benchmark::State& state)
{
    Plain(state, "SELECT * FROM Regt ORDER BY rowid LIMIT 64", false);
}

// The sparse search's floor: the search column's index read for the names, the rows found read by rowid.
void PlainFilterByName(benchmark::State& state)
{
    Plain(state,
          "SELECT * FROM Regt WHERE rowid IN (SELECT rowid FROM Regt WHERE instr(Own1LastName, ?1) > 0) "
          "ORDER BY rowid LIMIT 64",
          true);
}

// What plain SQLite does with the same "contains" test written as LIKE: every row read.
void PlainFilterLike(benchmark::State& state)
{
    Plain(state, "SELECT * FROM Regt WHERE Own1LastName LIKE '%' || ?1 || '%' ORDER BY rowid LIMIT 64", true);
}

// The same keys as a range of the name's own index: the names that start with the text typed so far.
void PlainTypeName(benchmark::State& state)
{
    Fixture& f = Data(state.range(0));
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(f.plain,
                             "SELECT * FROM Regt WHERE Own1LastName >= ?1 AND Own1LastName < ?1 || char(1114111) "
                             "ORDER BY Own1LastName LIMIT 64",
                             -1, &statement, nullptr),
          f.plain);
    for (auto _ : state) {
        double worst = 0;
        for (qsizetype keys = 1; keys <= kTypedName.size(); ++keys) {
            const auto start = std::chrono::steady_clock::now();
            const QByteArray text = kTypedName.left(keys).toUtf8();
            sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            int rows = 0;
            for (; sqlite3_step(statement) == SQLITE_ROW; ++rows)
                benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
            sqlite3_reset(statement);
            state.counters["rows"] = rows;
            worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        state.SetIterationTime(worst);
    }
    sqlite3_finalize(statement);
}

void PlainSortByTitle(benchmark::State& state)
{
    Plain(state, "SELECT * FROM Regt ORDER BY Plate, rowid LIMIT 64", false);
}

// The name's order as the list gives it, read through the table's index of it.
void PlainSortByName(benchmark::State& state)
{
    QStringList terms = RegtNameSortTerms().terms;
    terms << QStringLiteral("rowid");
    const QByteArray sql = "SELECT * FROM Regt ORDER BY " + terms.join(QStringLiteral(", ")).toUtf8() + " LIMIT 64";
    Plain(state, sql.constData(), false);
}

// Each size's figures together, so that its file is built once.
[[maybe_unused]] const bool kRegistered = [] {
    for (long rows : kyxspeed::RowCounts()) {
        const auto add = [rows](const char* name, void (*figure)(benchmark::State&)) {
            benchmark::RegisterBenchmark(name, figure)->Arg(rows)->Unit(benchmark::kMillisecond)->MinTime(0.5);
        };
        add("List/Open", ListOpen);
        add("List/Open/sqlite", PlainOpen);
        add("List/FilterByName", ListFilterByName);
        add("List/FilterByName/sqlite", PlainFilterByName);
        add("List/FilterByName/sqlite LIKE", PlainFilterLike);
        const auto addTyped = [rows](const char* name, void (*figure)(benchmark::State&)) {
            benchmark::RegisterBenchmark(name, figure)->Arg(rows)->Unit(benchmark::kMillisecond)->MinTime(0.5)
                ->UseManualTime();
        };
        addTyped("List/TypeName", ListTypeName);
        addTyped("List/TypeName/sqlite prefix", PlainTypeName);
        add("List/SortByTitle", ListSortByTitle);
        add("List/SortByTitle/sqlite", PlainSortByTitle);
        add("List/SortByName", ListSortByName);
        add("List/SortByName/sqlite", PlainSortByName);
    }
    return true;
}();

} // namespace
