// links: screens processing screens_lists_rules Lib platform_db kyx_test_support Qt6::Widgets
// The registration list on the database server, through the real list screen and its grid: the shipped
// dictionary's registration table with every column filled to its width, on a private server on loopback that
// writes its commits to disk as an installation's does. Opening the screen, a quick filter by a rare owner name and
// a name typed one key at a time, each until the grid shows its rows. The embedded engine's figures of the same
// screen stand beside them in the same run ("List/..." of list_speed); the server is filled at 10,000 and 100,000
// deals (a million would take the run an hour to write).
// A deal found by its control number stands beside the embedded engine's Locate ("BM_DbLocate" of db_speed).
// A durable post through the same full-width table (an edit of one field of a deal found by Locate, a new deal of a
// few fields) stands beside the embedded engine's figures of it ("BM_DbPostEdit", "BM_DbPostInsert" of db_speed),
// and a control number drawn from the company's row on the server beside the same draw on the embedded files, both
// committed to disk as an installation's are.
#include "Lib/dictionary/DDCsv.h"
#include "Lib/dictionary/DDDictionary.h"
#include "DurableServer.h"
#include "RegtListLayout.h"
#include "SpeedMain.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/ini/IniFile.h"
#include "framework/cCompany.h"
#include "platform/db/Table.h"
#include "processing/records/udmProcess.h"
#include "screens/lists/ufrmRegtList.h"
#include "support/CompanyFixture.h"
#include "support/FakeCompanyHost.h"
#include "support/FieldCsvDictionary.h"
#include "support/PgTestCluster.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

using namespace kyx;

namespace
{

const char* const kNamesServerList[] = {"SMITH", "JONES", "BROWN", "MILLER", "DAVIS", "WILSON", "MOORE", "TAYLOR"};
constexpr long kLargestServerTable = 100000;

QString ControlOf(long id)
{
    return QStringLiteral("%1").arg(id, 8, 10, QLatin1Char('0'));
}

// A column's value in deal id, as the embedded figures' file holds it.
QVariant ValueServerList(const db::FieldDef& field, long id, long rows)
{
    const QString name = field.Name;
    if (name == QLatin1String("Id"))
        return QVariant(qlonglong(id));
    if (name == QLatin1String("Control"))
        return ControlOf(id);
    if (name == QLatin1String("Own1LastName"))
        return QString::fromLatin1(kNamesServerList[id % 8]) + QString::number(id % 1000);
    if (name == QLatin1String("Plate"))
        return QStringLiteral("P%1").arg((id * 7919) % rows);
    if (name == QLatin1String("TransactionStatus"))
        return QStringLiteral("I");
    if (field.DataType == db::ftDate)
        return QStringLiteral("2025-01-15");
    if (field.DataType == db::ftString || field.DataType == db::ftMemo)
        return QString::number(id).leftJustified(field.Size > 0 ? field.Size : 240, QLatin1Char('X'), true);
    if (db::StorageOf(field.DataType) == db::StorageClass::Boolean)
        return QVariant(id % 2 == 0);
    return QVariant(qlonglong(id % 100000));
}

// The control number a deal takes, drawn from the company's row in a transaction of its own: the company table in
// the data folder of the session given, with one company.
struct ControlDraw {
    QTemporaryDir dir;
    kyxtest::FakeCompanyHost host;
    std::unique_ptr<TCompany> company;

    explicit ControlDraw(db::Session& session)
    {
        const QString data = dir.filePath(QStringLiteral("DATA"));
        QDir().mkpath(data);
        session.OpenDatabase(db::Session::dbData, data);
        kyxtest::CreateCompanyTable(session);
        session.ExecSQL(
            QStringLiteral("insert into Company.db (Id, Name1, CompM1, UseAutoControl) values (1, 'Acme', 'A00', 1)"),
            {}, db::Session::dbData);
        host.dataPath = data + QLatin1Char('/');
        company = std::make_unique<TCompany>(host, &session);
        company->SetId(1);
    }
};

struct ServerFixture {
    long rows;
    QTemporaryDir dir;
    std::unique_ptr<db::Session> session;
    std::unique_ptr<TdmProcess> process;
    std::unique_ptr<ControlDraw> draw;

    explicit ServerFixture(long count) : rows(count)
    {
        QString reason;
        kyxtest::PgTestCluster* cluster = kyxtest::PgTestCluster::Shared(&reason);
        const QString database = QStringLiteral("list_speed_%1").arg(count);
        if (!cluster || !cluster->CreateDatabase(database, &reason))
            throw std::runtime_error("no private server: " + reason.toStdString());
        kyxbench::MakeDurable(*cluster);
        session = std::make_unique<db::Session>(std::make_unique<db::PgEngine>(cluster->Options(database)));
        session->OpenDatabase(db::Session::dbCompany, dir.path());
        const TDDTableLayout layout =
            kyxtest::dictionaryFromFieldCsv(DDReadCsvFile(QCoreApplication::applicationDirPath() +
                                                          QStringLiteral("/../bin/ddFields.csv")))
                .Layout(QStringLiteral("Regt"), QString());
        for (const char* table : {"Regt.db", "RegtPg.db"})
            db::CreateTable(*session, db::Session::dbCompany, QString::fromLatin1(table), layout.Fields,
                            layout.Indexes);
        Fill(layout.Fields);
        kyxbench::WriteRegtListLayout(dir.filePath(QStringLiteral("userprefs.ini")), QStringLiteral("Plate"));
        process = std::make_unique<TdmProcess>(session.get());
    }
    ~ServerFixture()
    {
        draw.reset();
        process.reset();
    }

    void Fill(const db::FieldDefList& fields)
    {
        QStringList names, marks;
        for (const db::FieldDef& field : fields) {
            names << field.Name;
            marks << QStringLiteral("?");
        }
        const QString insert = QStringLiteral("insert into Regt.db (%1) values (%2)")
                                   .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        db::Transaction tx(*session, QStringLiteral("Regt"));
        for (long id = 1; id <= rows; ++id) {
            QList<QVariant> values;
            for (const db::FieldDef& field : fields)
                values << ValueServerList(field, id, rows);
            session->ExecSQL(insert, values, db::Session::dbCompany);
        }
        tx.Commit();
        // As a large load would be analysed by the server's background analysis within a minute.
        const QString schema = db::QuoteIdent(session->Schema(db::Session::dbCompany));
        session->ExecSQL(QStringLiteral("ANALYZE %1.regt").arg(schema));
    }
};

std::unique_ptr<ServerFixture>& TheFixtureServerList()
{
    static std::unique_ptr<ServerFixture> fixture;
    return fixture;
}

// The fixture of the size asked for, or nullptr with the figure skipped (no server binaries, a server that
// would not start).
ServerFixture* DataServerList(benchmark::State& state)
{
    if (kyxtest::PgTestCluster::FindBinDir().isEmpty()) {
        state.SkipWithError("no PostgreSQL server binaries on this machine");
        return nullptr;
    }
    std::unique_ptr<ServerFixture>& fixture = TheFixtureServerList();
    try {
        if (!fixture || fixture->rows != state.range(0)) {
            if (!fixture) // the data module and the session go while the application still stands
                qAddPostRoutine([] { TheFixtureServerList().reset(); });
            fixture.reset();
            fixture = std::make_unique<ServerFixture>(state.range(0));
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
    return fixture.get();
}

void ServerListOpen(benchmark::State& state)
{
    ServerFixture* f = DataServerList(state);
    if (!f)
        return;
    for (auto _ : state) {
        TfrmRegtList list(*f->process, nullptr, nullptr, f->dir.path());
        state.counters["rows"] = list.Grid()->GridModel()->rowCount();
        state.PauseTiming();
        f->process->qryRegtList->Close();
        state.ResumeTiming();
    }
}

void ServerListFilterByName(benchmark::State& state)
{
    ServerFixture* f = DataServerList(state);
    if (!f)
        return;
    TfrmRegtList list(*f->process, nullptr, nullptr, f->dir.path());
    list.cbSearchFields()->setCurrentIndex(2); // "Last Name"
    int text = 0;
    for (auto _ : state) {
        // A rare name (one deal in a thousand), a different one each time, as the embedded figure types it.
        list.edtGenericFilterTerm()->setText(QStringLiteral("SMITH%1").arg((text++ % 50) * 8 + 200));
        state.counters["rows"] = list.Grid()->GridModel()->rowCount();
    }
}

void ServerListTypeName(benchmark::State& state)
{
    ServerFixture* f = DataServerList(state);
    if (!f)
        return;
    TfrmRegtList list(*f->process, nullptr, nullptr, f->dir.path());
    list.cbSearchFields()->setCurrentIndex(2); // "Last Name"
    const QString name = QStringLiteral("SMITH");
    for (auto _ : state) {
        double worst = 0;
        for (qsizetype keys = 1; keys <= name.size(); ++keys) {
            const auto start = std::chrono::steady_clock::now();
            list.edtGenericFilterTerm()->setText(name.left(keys));
            state.counters["rows"] = list.Grid()->GridModel()->rowCount();
            worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        state.SetIterationTime(worst);
        list.edtGenericFilterTerm()->clear();
    }
}

// Seconds that work took.
template <typename Work> double Timed(const Work& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A deal found by its control number through the table's index, its Control and first fee read as a screen shows
// them; the deals visited spread over the table as the embedded figure ("BM_DbLocate" of db_speed) visits them.
void ServerLocate(benchmark::State& state)
{
    ServerFixture* f = DataServerList(state);
    if (!f)
        return;
    db::Table regt(f->session.get(), db::Session::dbCompany, QStringLiteral("Regt.db"));
    regt.Open();
    db::Field* control = regt.FieldByName(QStringLiteral("Control"));
    db::Field* fee = regt.FieldByName(QStringLiteral("TitleFee"));
    long id = 1;
    for (auto _ : state) {
        id = (id * 7919) % f->rows + 1;
        if (!regt.Locate(QStringLiteral("Control"), ControlOf(id))) {
            state.SkipWithError("a deal was not found");
            return;
        }
        benchmark::DoNotOptimize(control->AsString().size() + fee->StoredValue().toLongLong());
    }
}

// An edit of one field of a deal found by Locate (not timed), each post committed on its own; the deals visited
// spread over the table as the embedded figure visits them.
void ServerPostEdit(benchmark::State& state)
{
    ServerFixture* f = DataServerList(state);
    if (!f)
        return;
    db::Table regt(f->session.get(), db::Session::dbCompany, QStringLiteral("Regt.db"));
    regt.Open();
    db::Field* edited = regt.FieldByName(QStringLiteral("Own1LastName"));
    long id = 1;
    int n = 0;
    for (auto _ : state) {
        id = (id * 7919) % f->rows + 1;
        if (!regt.Locate(QStringLiteral("Control"), ControlOf(id))) {
            state.SkipWithError("a deal was not found");
            return;
        }
        state.SetIterationTime(Timed([&] {
            regt.Edit();
            edited->SetAsString(QStringLiteral("EDITED %1").arg(++n));
            regt.Post();
        }));
    }
}

// A new deal of a few fields (the others empty) appended and committed on its own; the deals added go again after.
void ServerPostInsert(benchmark::State& state)
{
    ServerFixture* f = DataServerList(state);
    if (!f)
        return;
    {
        db::Table regt(f->session.get(), db::Session::dbCompany, QStringLiteral("Regt.db"));
        regt.Open();
        long next = f->rows;
        for (auto _ : state) {
            ++next;
            state.SetIterationTime(Timed([&] {
                regt.Append();
                regt.FieldByName(QStringLiteral("Id"))->SetAsInteger(next);
                regt.FieldByName(QStringLiteral("Control"))->SetAsString(ControlOf(next));
                regt.FieldByName(QStringLiteral("Own1LastName"))->SetAsString(QStringLiteral("NEW"));
                regt.Post();
            }));
        }
    }
    f->session->ExecSQL(QStringLiteral("delete from Regt.db where Id > ?"), {qlonglong(f->rows)},
                        db::Session::dbCompany);
}

// The embedded files' company, durable as the session makes its files.
struct EmbeddedCompany {
    QTemporaryDir dir;
    db::Session session;
    std::unique_ptr<ControlDraw> draw;

    EmbeddedCompany()
    {
        session.OpenDatabase(db::Session::dbCompany, dir.path());
        draw = std::make_unique<ControlDraw>(session);
    }
    ~EmbeddedCompany() { draw.reset(); }
};

void DrawControlNumbers(benchmark::State& state, TCompany& company)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(company.IncControlNumber());
}

void ServerDrawControlNumber(benchmark::State& state)
{
    ServerFixture* f = DataServerList(state);
    if (!f)
        return;
    if (!f->draw)
        f->draw = std::make_unique<ControlDraw>(*f->session);
    DrawControlNumbers(state, *f->draw->company);
}

void EmbeddedDrawControlNumber(benchmark::State& state)
{
    static std::unique_ptr<EmbeddedCompany> files;
    if (!files) {
        files = std::make_unique<EmbeddedCompany>();
        qAddPostRoutine([] { files.reset(); }); // the session goes while the application still stands
    }
    DrawControlNumbers(state, *files->draw->company);
}

[[maybe_unused]] const bool kRegisteredServerList = [] {
    for (long rows : kyxspeed::RowCounts()) {
        if (rows > kLargestServerTable)
            continue;
        const auto add = [rows](const char* name, void (*figure)(benchmark::State&)) {
            return benchmark::RegisterBenchmark(name, figure)->Arg(rows)->Unit(benchmark::kMillisecond)->MinTime(0.5);
        };
        add("List/Open/server", ServerListOpen);
        add("List/FilterByName/server", ServerListFilterByName);
        add("List/TypeName/server", ServerListTypeName)->UseManualTime();
        add("BM_DbLocate/server", ServerLocate)->Unit(benchmark::kMicrosecond);
        const auto post = [rows](const char* name, void (*figure)(benchmark::State&)) {
            return benchmark::RegisterBenchmark(name, figure)->Arg(rows)->Unit(benchmark::kMicrosecond)->Iterations(24);
        };
        post("BM_DbPostEdit/server", ServerPostEdit)->UseManualTime();
        post("BM_DbPostInsert/server", ServerPostInsert)->UseManualTime();
        post("DrawControlNumber/server", ServerDrawControlNumber);
    }
    benchmark::RegisterBenchmark("DrawControlNumber", EmbeddedDrawControlNumber)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(24);
    return true;
}();

} // namespace
