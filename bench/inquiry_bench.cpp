// links: screens processing Lib platform_db Qt6::Widgets
// The inquiry windows at size: the owner pick list over 50,000 owners, refiltered as each character of a name is
// typed; the inquiry list over 100,000 inquiries and 200,000 archived ones: opening it, a search typed into it
// and the switch to the archive and back. Each measures what the clerk waits for until the grid shows rows.
#include "Lib/dictionary/DDCsv.h"
#include "Lib/dictionary/DDDictionary.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "processing/records/udmProcess.h"
#include "screens/entry/udlgMaintSelection.h"
#include "screens/lists/ufrmInquList.h"

#include "support/FieldCsvDictionary.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kyx;

namespace
{
// Times the real inquiry windows against one temporary database filled with generated owners and
// inquiries. main creates the Qt application, then the benchmark library runs the registered
// functions. Each of them calls Data(), which builds the fixture on the first call and afterwards
// hands back the same one, so all forms share its session and the inquiry lists share its
// TdmProcess. The rows counter is overwritten on each pass and therefore reports the last pass
// only.
constexpr int kOwners = 50000;
constexpr int kInquiries = 100000;
constexpr int kArchived = 200000;
const char* const kNames[] = {"SMITH", "JONES", "BROWN", "MILLER", "DAVIS", "WILSON", "MOORE", "TAYLOR"};

struct Fixture {
    // Members are destroyed in reverse order: process before the session it points to, and the
    // session before the directory holding its files is removed.
    QTemporaryDir dir;
    db::Session session;
    std::unique_ptr<TdmProcess> process;
    Fixture()
    {
        QDir().mkpath(dir.path() + QStringLiteral("/company"));
        session.OpenDatabase(db::Session::dbData, dir.path());
        session.OpenDatabase(db::Session::dbCompany, dir.path() + QStringLiteral("/company"));
        const TDDCsvFile csv = DDReadCsvFile(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/ddFields.csv"));
        const TDDDictionary dictionary = kyxtest::dictionaryFromFieldCsv(csv);
        // Both files take the Inquiry layout, which lets the one insert statement below serve
        // either table.
        for (const char* file : {"Inquiry.db", "InquiryArch.db"}) {
            const TDDTableLayout layout = dictionary.Layout(QStringLiteral("Inquiry"), QString());
            db::CreateTable(session, db::Session::dbCompany, QLatin1String(file), layout.Fields, layout.Indexes);
        }
        const TDDTableLayout owners = dictionary.Layout(QStringLiteral("Owner"), QString());
        db::CreateTable(session, db::Session::dbData, QStringLiteral("Owner.db"), owners.Fields, owners.Indexes);
        // Opened after the tables exist and committed once, so the 350,000 inserts don't each pay
        // for a commit of their own.
        db::Transaction tx(session);
        for (int id = 1; id <= kOwners; ++id)
            session.ExecSQL(QStringLiteral("insert into Owner (Id, Name, City) values (?1, ?2, ?3)"),
                            {id, QString::fromLatin1(kNames[id % 8]) + QString::number(id), QStringLiteral("YORK")},
                            db::Session::dbData);
        // Ids run on across the two tables: 1 to 100000 go to Inquiry, 100001 to 300000 to
        // InquiryArch, so no reference occurs in both. Id 1 gives reference 00000001 and a VIN
        // ending in 000001, 17 characters long.
        for (int id = 1; id <= kInquiries + kArchived; ++id)
            session.ExecSQL(QStringLiteral("insert into %1 (Id, Reference, BatchSeq, VINReq, Request) values (?1,?2,?3,?4,?5)")
                                .arg(id <= kInquiries ? QStringLiteral("Inquiry") : QStringLiteral("InquiryArch")),
                            {id, QStringLiteral("%1").arg(id, 8, 10, QLatin1Char('0')), QString::fromLatin1(id <= kInquiries ? "M" : "T"),
                             QStringLiteral("1HGCM82633A%1").arg(id % 1000000, 6, 10, QLatin1Char('0')),
                             QString::fromLatin1(kNames[id % 8])},
                            db::Session::dbCompany);
        tx.Commit();
        process = std::make_unique<TdmProcess>(&session);
    }
};

Fixture& Data()
{
    // Built on first use rather than at program start, because the constructor calls
    // applicationDirPath, which needs the application object main creates. That first call comes
    // before a timing loop, so the filling isn't measured.
    static Fixture fixture;
    return fixture;
}

// One character typed into the owner pick list's filter: "S", "SM", "SMI", ... "SMITH1234", then again.
void BM_PickListTypedCharacter(benchmark::State& state)
{
    Fixture& f = Data();
    TdlgMaintSelectionForm form(nullptr, &f.session, f.dir.path());
    form.SetMaintType(TMaintType::mtOwner);
    form.OpenMaintSQL();
    // Nine characters, so typed runs 1 to 9 and then 9 % 9 + 1 starts again at 1. No owner has
    // exactly this name, since 1234 % 8 is 2 and gives BROWN1234, but SMITH12344 begins with it.
    const QString name = QStringLiteral("SMITH1234");
    int typed = 0;
    for (auto _ : state) {
        typed = typed % name.size() + 1;
        form.edtFilter->setText(name.left(typed));
        state.counters["rows"] = form.gridPickList->model()->rowCount();
    }
}
BENCHMARK(BM_PickListTypedCharacter)->Unit(benchmark::kMillisecond);

void BM_OpenInquiryList(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state) {
        TfrmInquList list(*f.process, nullptr, nullptr, f.dir.path(), f.dir.path());
        state.counters["rows"] = list.Grid()->GridModel()->rowCount();
        state.PauseTiming();
        // The query belongs to the shared process and outlives the form, so it is closed untimed
        // to keep the next pass from finding it open.
        f.process->qryInqList->Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenInquiryList)->Unit(benchmark::kMillisecond);

void BM_InquiryListSearch(benchmark::State& state)
{
    Fixture& f = Data();
    TfrmInquList list(*f.process, nullptr, nullptr, f.dir.path(), f.dir.path());
    // Gives 00099000 to 00099899 and then repeats; all of these ids are at most 100000, so they
    // lie in Inquiry and not in the archive.
    int text = 0;
    for (auto _ : state) {
        // A reference near the end of the table, a different one each time.
        list.edtGenericFilterTerm()->setText(QStringLiteral("%1").arg(99000 + (text++ % 900), 8, 10, QLatin1Char('0')));
        state.counters["rows"] = list.Grid()->GridModel()->rowCount();
    }
}
BENCHMARK(BM_InquiryListSearch)->Unit(benchmark::kMillisecond);

void BM_InquiryListSwitchView(benchmark::State& state)
{
    Fixture& f = Data();
    TfrmInquList list(*f.process, nullptr, nullptr, f.dir.path(), f.dir.path());
    list.show();
    int view = 0;
    for (auto _ : state) {
        view = 1 - view; // archive, current, archive, ...
        list.ViewButton(view)->click();
        state.counters["rows"] = list.Grid()->GridModel()->rowCount();
    }
}
BENCHMARK(BM_InquiryListSwitchView)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application is constructed, so this must come first; a
    // platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The fixture is static and would otherwise hold the process until after app is destroyed at
    // the end of main.
    Data().process.reset();
    return 0;
}
