// links: screens processing screens_lists_rules Lib platform_db Qt6::Widgets
// The registration list screen over 100,000 deals in the registration table of the shipped dictionary: opening
// the screen (its query, its layout and the first rows of its grid), a quick filter by owner name typed into
// the search, a sort by a column title, and the same search over a sorted list. Each measures what the clerk
// waits for until the grid shows rows.
#include "Lib/dictionary/DDCsv.h"
#include "Lib/dictionary/DDDictionary.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/ini/IniFile.h"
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

using namespace kyx;

namespace
{

constexpr int kRows = 100000;
const char* const kNames[] = {"SMITH", "JONES", "BROWN", "MILLER", "DAVIS", "WILSON", "MOORE", "TAYLOR"};

struct Fixture {
    QTemporaryDir dir;
    db::Session session;
    std::unique_ptr<TdmProcess> process;
    Fixture()
    {
        session.OpenDatabase(db::Session::dbCompany, dir.path());
        const TDDCsvFile csv = DDReadCsvFile(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/ddFields.csv"));
        const TDDDictionary dictionary = kyxtest::dictionaryFromFieldCsv(csv);
        for (const char* file : {"Regt.db", "RegtPg.db"}) {
            const TDDTableLayout layout = dictionary.Layout(QStringLiteral("Regt"), QString());
            db::CreateTable(session, db::Session::dbCompany, QLatin1String(file), layout.Fields, layout.Indexes);
        }
        db::Transaction tx(session);
        for (int id = 1; id <= kRows; ++id)
            session.ExecSQL(QStringLiteral("insert into Regt (Control, TransactionStatus, Own1LastName, Own1FirstName, "
                                           "VehVIN, RepPlate, PlateTagCode, VehMake, VehYear, NotaryDate, TankDate) "
                                           "values (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)"),
                            {QStringLiteral("%1").arg(id, 8, 10, QLatin1Char('0')), QStringLiteral("I"),
                             QString::fromLatin1(kNames[id % 8]) + QString::number(id % 1000), QStringLiteral("ANN"),
                             QStringLiteral("1HGCM82633A%1").arg(id, 6, 10, QLatin1Char('0')),
                             QStringLiteral("P%1").arg((id * 7919) % kRows), QStringLiteral("PC"), QStringLiteral("HOND"),
                             QStringLiteral("2024"), QStringLiteral("2025-01-15"), QStringLiteral("2025-02-15")},
                            db::Session::dbCompany);
        tx.Commit();
        // The clerk's layout: the columns a list usually shows.
        kyxbench::WriteRegtListLayout(dir.filePath(QStringLiteral("userprefs.ini")), QStringLiteral("RepPlate"));
        process = std::make_unique<TdmProcess>(&session);
    }
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

void BM_OpenRegtList(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state) {
        TfrmRegtList list(*f.process, nullptr, nullptr, f.dir.path());
        state.counters["rows"] = list.Grid()->GridModel()->rowCount();
        state.PauseTiming();
        f.process->qryRegtList->Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenRegtList)->Unit(benchmark::kMillisecond);

void BM_QuickFilterByName(benchmark::State& state)
{
    Fixture& f = Data();
    TfrmRegtList list(*f.process, nullptr, nullptr, f.dir.path());
    list.cbSearchFields()->setCurrentIndex(2); // "Last Name"
    int text = 0;
    for (auto _ : state) {
        // A rare name (one deal in a thousand), a different one each time: nothing is reused from the run before.
        list.edtGenericFilterTerm()->setText(QStringLiteral("SMITH%1").arg((text++ % 50) * 8 + 200));
        state.counters["rows"] = list.Grid()->GridModel()->rowCount();
    }
}
BENCHMARK(BM_QuickFilterByName)->Unit(benchmark::kMillisecond);

// The first search after the screen opens: no row beyond the grid's first screenful has been read yet.
void BM_FirstQuickFilterAfterOpen(benchmark::State& state)
{
    Fixture& f = Data();
    int text = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<TfrmRegtList>(*f.process, nullptr, nullptr, f.dir.path());
        list->cbSearchFields()->setCurrentIndex(2); // "Last Name"
        state.ResumeTiming();
        list->edtGenericFilterTerm()->setText(QStringLiteral("SMITH%1").arg((text++ % 50) * 8 + 200));
        state.counters["rows"] = list->Grid()->GridModel()->rowCount();
        state.PauseTiming();
        list.reset();
        f.process->qryRegtList->Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstQuickFilterAfterOpen)->Unit(benchmark::kMillisecond);

// The same search over a list sorted by a column title: the rows are read in the sorted order until the grid has
// its first screenful of matches.
void BM_QuickFilterWhileSorted(benchmark::State& state)
{
    Fixture& f = Data();
    TfrmRegtList list(*f.process, nullptr, nullptr, f.dir.path());
    emit list.Grid()->horizontalHeader()->sectionClicked(5); // "Plate"
    list.cbSearchFields()->setCurrentIndex(2);                // "Last Name"
    int text = 0;
    for (auto _ : state) {
        list.edtGenericFilterTerm()->setText(QStringLiteral("SMITH%1").arg((text++ % 50) * 8 + 200));
        state.counters["rows"] = list.Grid()->GridModel()->rowCount();
    }
}
BENCHMARK(BM_QuickFilterWhileSorted)->Unit(benchmark::kMillisecond);

void BM_SortByColumnTitle(benchmark::State& state)
{
    Fixture& f = Data();
    TfrmRegtList list(*f.process, nullptr, nullptr, f.dir.path());
    for (auto _ : state) {
        emit list.Grid()->horizontalHeader()->sectionClicked(5); // "Plate": ascending, then descending, ...
        state.counters["rows"] = list.Grid()->GridModel()->rowCount();
    }
}
BENCHMARK(BM_SortByColumnTitle)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Data().process.reset();
    return 0;
}
