// links: screens_maint Lib Qt6::Widgets Qt6::Test
// Owner maintenance over 50,000 owners (the shipped Owner layout; KYX_BENCH_OWNERS sets another number, up to a
// million): opening the screen, one key typed into the search box, and a click on the Name column's title. Each is
// what the clerk waits for, the grid's rows read. The goal: each under 200 ms, the sort flat as the owners grow.
// Beside them, the plain SQLite statement that gives the sorted list's first screenful on the same file.
#include "Lib/ddv/DDVFixture.h"
#include "Lib/dictionary/DDCsv.h"
#include "framework/gui/cKyxGrid.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "screens/maint/ufrmOwnerMaintenance.h"
#include "support/FieldCsvDictionary.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using kyx::db::Session;

namespace
{

int Owners()
{
    bool ok = false;
    const int owners = qEnvironmentVariableIntValue("KYX_BENCH_OWNERS", &ok);
    return ok && owners > 0 ? owners : 50000;
}
const char* const kNames[] = {"SMITH", "JONES", "BROWN", "MILLER", "DAVIS", "WILSON", "MOORE", "TAYLOR"};

struct OwnerData {
    QTemporaryDir dir;
    ddvtest::HostState state;
    std::unique_ptr<Session> session;
    std::unique_ptr<TdmDDV> module;

    OwnerData()
    {
        QDir(dir.path()).mkpath("TBLS");
        QDir(dir.path()).mkpath("DATA");
        state.root = dir.path() + "/";
        state.tbls = dir.filePath("TBLS/");
        state.data = dir.filePath("DATA/");
        {
            Session setup("bench-setup");
            setup.OpenDatabase(Session::dbData, state.data);
            ddvtest::CreateMasterTables(setup, dir.filePath("DATA/Company 1"));
            kyx::db::DropTable(setup, Session::dbData, "Owner.db");
            const TDDDictionary dictionary = kyxtest::dictionaryFromFieldCsv(
                DDReadCsvFile(QCoreApplication::applicationDirPath() + "/../bin/ddFields.csv"));
            const TDDTableLayout layout = dictionary.Layout("Owner", QString());
            kyx::db::CreateTable(setup, Session::dbData, "Owner.db", layout.Fields, layout.Indexes);
            kyx::db::Transaction tx(setup, "bench");
            for (int id = 1, owners = Owners(); id <= owners; ++id)
                setup.ExecSQL("insert into Owner.db (Id, Name, Owner2Name, ResAddress1, ResCity, ResState, ResZIP, "
                              "OwnerType, License) values (?, ?, 'ANN', '12 MAIN ST', 'HARRISBURG', 'PA', '17101', "
                              "'I', ?)",
                              {id, QString::fromLatin1(kNames[id % 8]) + QString::number(id % 5000),
                               QString("DL%1").arg(id, 8, 10, QLatin1Char('0'))},
                              Session::dbData);
            tx.Commit();
        }
        session = std::make_unique<Session>("bench-ws");
        module = std::make_unique<TdmDDV>(std::make_unique<ddvtest::FakeHost>(state), session.get());
    }
};

OwnerData& Data()
{
    static OwnerData data;
    return data;
}

// A screen opened anew on the list read from the first. The data module's list outlives a screen, on the row the
// last one left current: a figure taken on it would depend on the benchmarks run before (after the search's, the
// Name title's clicks read down to a row three quarters into the order). That road has a benchmark of its own.
std::unique_ptr<TfrmOwnerMaintenance> OpenScreen(OwnerData& data)
{
    data.module->qryOwner->Close();
    auto screen = std::make_unique<TfrmOwnerMaintenance>(*data.module);
    screen->SetPrefsFile(data.dir.filePath("userprefs.ini"));
    screen->AfterConstruction();
    screen->resize(1000, 700);
    screen->show();
    QApplication::processEvents();
    return screen;
}

void BM_OpenOwnerMaintenance(benchmark::State& state)
{
    OwnerData& data = Data();
    for (auto _ : state) {
        auto screen = OpenScreen(data);
        benchmark::DoNotOptimize(screen->gridPickList->model()->rowCount());
        state.PauseTiming();
        screen.reset();
        data.module->qryOwner->Close(); // the next screen opens the list anew
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenOwnerMaintenance)->Unit(benchmark::kMillisecond);

// One key in the search box ("S", then "SM" and so on): the list filtered to the names that start with it.
void BM_SearchAsTyped(benchmark::State& state)
{
    OwnerData& data = Data();
    auto screen = OpenScreen(data);
    QLineEdit* search = screen->edtGenericFilterTerm;
    int rows = 0;
    for (auto _ : state) {
        QTest::keyClick(search, Qt::Key_S);
        QApplication::processEvents();
        rows = screen->gridPickList->model()->rowCount();
        state.PauseTiming();
        search->clear();
        screen->UpdateSearch();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SearchAsTyped)->Unit(benchmark::kMillisecond);

// A click on the Name column's title: ascending, then descending, and so on.
void BM_SortByNameTitle(benchmark::State& state)
{
    OwnerData& data = Data();
    auto screen = OpenScreen(data);
    const int column = screen->PickList()->FieldByName("Name")->Index();
    for (auto _ : state) {
        emit screen->gridPickList->horizontalHeader()->sectionClicked(column);
        QApplication::processEvents();
        benchmark::DoNotOptimize(screen->gridPickList->model()->rowCount());
    }
}
BENCHMARK(BM_SortByNameTitle)->Unit(benchmark::kMillisecond);

// What a clerk does on one screen: a search typed and cleared, then clicks on the Name column's title. The row
// the search left current lies amid the order, so each click reads the list down to it.
void BM_SortAfterSearchOnOneScreen(benchmark::State& state)
{
    OwnerData& data = Data();
    auto screen = OpenScreen(data);
    QTest::keyClick(screen->edtGenericFilterTerm, Qt::Key_S);
    QApplication::processEvents();
    screen->edtGenericFilterTerm->clear();
    screen->UpdateSearch();
    QApplication::processEvents();
    const int column = screen->PickList()->FieldByName("Name")->Index();
    for (auto _ : state) {
        emit screen->gridPickList->horizontalHeader()->sectionClicked(column);
        QApplication::processEvents();
        benchmark::DoNotOptimize(screen->gridPickList->model()->rowCount());
    }
    state.counters["current_row"] = screen->gridPickList->DatasetModel()->CurrentRow();
}
BENCHMARK(BM_SortAfterSearchOnOneScreen)->Unit(benchmark::kMillisecond);

// The floor: the first screenful of whole owners in the Name order, by a plain statement prepared once.
void BM_SortByNamePlainSql(benchmark::State& state)
{
    OwnerData& data = Data();
    sqlite3* plain = nullptr;
    sqlite3_open_v2(data.dir.filePath("DATA/" + Session::DatabaseFileName).toUtf8().constData(), &plain,
                    SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(plain, "SELECT * FROM Owner ORDER BY Name COLLATE NOCASE, Name, rowid LIMIT 64", -1,
                       &statement, nullptr);
    if (statement == nullptr)
        state.SkipWithError(sqlite3_errmsg(plain));
    for (auto _ : state) {
        int rows = 0;
        for (; sqlite3_step(statement) == SQLITE_ROW; ++rows)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
        sqlite3_reset(statement);
        state.counters["rows"] = rows;
    }
    sqlite3_finalize(statement);
    sqlite3_close(plain);
}
BENCHMARK(BM_SortByNamePlainSql)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TDialogService::Instance().SetMode(TDialogService::Mode::Scripted);
    benchmark::Initialize(&argc, argv);
    Data(); // the owners are written before any figure is taken
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
