// links: screens processing screens_lists_rules Lib platform_db kyx_test_support Qt6::Widgets
// The registration list on the database server, through the real list screen and its grid: the shipped
// dictionary's registration table with every column filled to its width, on a private server on loopback that
// writes its commits to disk as an installation's does. Opening the screen, a quick filter by a rare owner name and
// a name typed one key at a time, each until the grid shows its rows. The embedded engine's figures of the same
// screen stand beside them in the same run ("List/..." of list_speed); the server is filled at 10,000 and 100,000
// deals (a million would take the run an hour to write).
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
#include "processing/records/udmProcess.h"
#include "screens/lists/ufrmRegtList.h"
#include "support/FieldCsvDictionary.h"
#include "support/PgTestCluster.h"

#include <QApplication>
#include <QComboBox>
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

// A column's value in deal id, as the embedded figures' file holds it.
QVariant ValueServerList(const db::FieldDef& field, long id, long rows)
{
    const QString name = field.Name;
    if (name == QLatin1String("Id"))
        return QVariant(qlonglong(id));
    if (name == QLatin1String("Control"))
        return QStringLiteral("%1").arg(id, 8, 10, QLatin1Char('0'));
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

struct ServerFixture {
    long rows;
    QTemporaryDir dir;
    std::unique_ptr<db::Session> session;
    std::unique_ptr<TdmProcess> process;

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
    ~ServerFixture() { process.reset(); }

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
        TfrmRegtList list(*f->process, nullptr, f->dir.path());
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
    TfrmRegtList list(*f->process, nullptr, f->dir.path());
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
    TfrmRegtList list(*f->process, nullptr, f->dir.path());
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
    }
    return true;
}();

} // namespace
