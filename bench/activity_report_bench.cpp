// links: reports platform_report platform_db Qt6::Gui
// The activity reports over a company of 100,000 registrations and 100,000 archived ones, each run for a range
// that holds 10,000 of them: the report's query alone (open and read every row) and the whole run (query and
// prepared pages), with the time per prepared page.
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "reports/urptComplete.h"
#include "reports/urptDailyComplete.h"
#include "reports/urptDebit.h"
#include "reports/urptRecon.h"
#include "reports/urptTransCount.h"
#include "reports/udmReports.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdexcept>

namespace
{

using namespace kyx::db;

// Stands in for the running program: it answers the reports' questions with constants, so the
// settings of a workstation don't change the figures. LogError drops its text, so a report that
// fails shows up here solely through the result of Process(), which the benchmark checks.
struct BenchContext : IReportContext {
    // Company sets this to its temporary folder, with a trailing slash, before it hands the
    // context over. DataRoot and ExportFolder both return it, so whatever is written there goes
    // away with the folder.
    QString root;
    QString DataRoot() const override { return root; }
    QString ExportFolder() const override { return root; }
    QString ProgramPrefix() const override { return QStringLiteral("XO"); }
    bool RandDMode() const override { return false; }
    int RegCertificateAdjTop() const override { return 0; }
    int RegCertificateAdjLeft() const override { return 0; }
    bool SingleLineDebitSummary() const override { return false; }
    QDate LastDateProcessed() const override { return {}; }
    QString CompanyName() const override { return QStringLiteral("Keystone Motors"); }
    QString CompanyXoqCode() const override { return QStringLiteral("C123"); }
    bool IsSilentMode(const TReportRow&) const override { return true; }
    void LogError(const QString&, const QString&) const override {}
};

// Rows in each of Regt and RegtPg. Keep it a multiple of kDays, or the days no longer hold equal
// numbers of rows: 100000 / 1000 = 100.
constexpr int kRows = 100000;
constexpr int kDays = 1000; // rows spread evenly over this many days: 100 a day per table

// The layout shared by Regt and RegtPg. Each column that Fill names has to be in it, or the insert
// is refused and Fill throws. Fill names its columns, so their order here is free; the ones it
// leaves out, such as Plate or Dealer, get no value.
FieldDefList RegtFields()
{
    FieldDefList f;
    for (const char* name :
         {"Control", "Certificate", "TransactionStatus", "OwnLocAddress1", "OwnLocAddress2", "Own1FirstName",
          "Own1LastName", "OwnA1MiddleName", "LeaseName", "LeaseFirstName", "LeaseMiddleName", "Own1ID",
          "PlateTagCode", "EmisStationNum", "RepPlate", "Plate", "Lien2Chg", "VehVIN", "Dealer", "Sticker", "TitleNum",
          "Cost", "Own1Type", "Own1TimeAddress1", "Own1TimeAddress2"})
        f << FieldDef{QString::fromLatin1(name), ftString, 40, false};
    for (const char* name : {"NotaryDate", "PlateIssueDate", "EFTDate", "EmisInsExpDate", "PlateExpDate"})
        f << FieldDef{QString::fromLatin1(name), ftDate, 0, false};
    for (const char* name : {"Fee1", "RegFee", "Fee2", "Fee3", "Fee4", "Fee5", "Fee6", "LocalTax", "EFTAmount"})
        f << FieldDef{QString::fromLatin1(name), ftCurrency, 0, false};
    return f;
}

// Fills the table through a plain connection of its own (the dataset layer has no bulk insert).
void Fill(const QString& file, const QString& table, int offset)
{
    // Opened without SQLITE_OPEN_CREATE: the session must have made the file and the table before.
    // No busy timeout is set either, so a lock held by another connection would fail the insert at
    // once.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + file.toStdString());
    // One statement makes all rows: n counts i from 0 to kRows - 1, and the single insert is one
    // transaction. Row 1425 of Regt gets Control C1425, status T, owner ID425 and day 425 in all
    // three date columns. As 20 and 500 divide kDays, status and owner go by the day: day 440
    // holds nothing but X rows, and a day has one owner. The space in "i % 20" matters, since
    // arg() would take "%20" for a place marker.
    const QString sql = QStringLiteral(
        "insert into \"%1\" (Control, Certificate, TransactionStatus, Own1LastName, Own1ID, PlateTagCode, Cost, "
        "Lien2Chg, VehVIN, EmisInsExpDate, EFTDate, NotaryDate, Fee1, Fee2, Fee3, RegFee, LocalTax, EFTAmount) "
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < %2) "
        "select 'C' || (i + %3), 'W' || (i + %3), case when i % 20 = 0 then 'X' else 'T' end, 'OWNER ' || i, "
        "'ID' || (i % 500), case i % 3 when 0 then 'PC' when 1 then 'MC' else 'TR' end, 'DIN' || (i % 40), "
        "case when i % 2 = 0 then 'E' else 'N' end, 'VIN' || i, "
        "date('2020-01-01', '+' || (i % %4) || ' days'), date('2020-01-01', '+' || (i % %4) || ' days'), "
        "date('2020-01-01', '+' || (i % %4) || ' days'), 360000, 10000, 50000, 20000, 120000, 550000 from n")
                            .arg(table)
                            .arg(kRows - 1)
                            .arg(offset)
                            .arg(kDays);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // The message belongs to SQLite and is copied before it is freed. The connection is closed
    // before the result is checked, so the throw below leaves nothing open.
    const std::string why = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error(why);
}

// The data and the reports shared by all runs. The order of the members counts: they are destroyed
// from the last to the first, so the reports go before the session they point to, and the session
// before the folder that holds its files.
struct Company {
    QTemporaryDir dir;
    Session session{QStringLiteral("activitybench")};
    std::unique_ptr<TdmReports> reports;

    // Builds from the bottom up: folders, databases, tables, rows, and the reports last, over a
    // complete company. A failure in Fill throws out of here, so no figure is taken from half a
    // company.
    Company()
    {
        for (const char* name : {"TBLS", "DATA", "COMPANY"})
            QDir().mkpath(dir.filePath(QLatin1String(name)));
        session.OpenDatabase(Session::dbTbls, dir.filePath(QStringLiteral("TBLS")));
        session.OpenDatabase(Session::dbData, dir.filePath(QStringLiteral("DATA")));
        session.OpenDatabase(Session::dbCompany, dir.filePath(QStringLiteral("COMPANY")));
        // Lookup, Company and InquiryArch get their columns but no rows; the rows of the figures
        // come from Regt and RegtPg.
        CreateTable(session, Session::dbTbls, QStringLiteral("Lookup"),
                    {{QStringLiteral("TableName"), ftString, 20, false},
                     {QStringLiteral("Code"), ftString, 10, false},
                     {QStringLiteral("Description"), ftString, 40, false},
                     {QStringLiteral("SortOrder"), ftInteger, 0, false}},
                    {});
        FieldDefList company;
        for (const char* name : {"XoqCode", "DMVCode", "Name1", "Address1", "City", "State", "ZIP", "Phone", "CompL2"})
            company << FieldDef{QString::fromLatin1(name), ftString, 40, false};
        CreateTable(session, Session::dbData, QStringLiteral("Company"), company, {});
        // The date fields the reports select by are indexed.
        const IndexDefList indexes{IndexDef{QStringLiteral("ByProcessDate"), QStringLiteral("EmisInsExpDate"), {}},
                                   IndexDef{QStringLiteral("ByDebitDate"), QStringLiteral("EFTDate"), {}}};
        for (const char* table : {"Regt", "RegtPg"})
            CreateTable(session, Session::dbCompany, QString::fromLatin1(table), RegtFields(), indexes);
        CreateTable(session, Session::dbCompany, QStringLiteral("InquiryArch"),
                    {{QStringLiteral("Reference"), ftString, 20, false}, {QStringLiteral("NameReq"), ftString, 20, false},
                     {QStringLiteral("Section9"), ftString, 20, false}, {QStringLiteral("VIN"), ftString, 20, false},
                     {QStringLiteral("ReasonCode"), ftString, 1, false}, {QStringLiteral("Status"), ftString, 1, false},
                     {QStringLiteral("OwnLine6"), ftString, 20, false}, {QStringLiteral("Lien2Status"), ftString, 20, false},
                     {QStringLiteral("LicenseReq"), ftString, 20, false}, {QStringLiteral("Title"), ftString, 20, false},
                     {QStringLiteral("EFTDate"), ftDate, 0, false}, {QStringLiteral("Lien4Date"), ftDate, 0, false},
                     {QStringLiteral("EFTAmt"), ftCurrency, 0, false}},
                    {});
        const QString file = QDir(dir.filePath(QStringLiteral("COMPANY"))).filePath(Session::DatabaseFileName);
        Fill(file, QStringLiteral("Regt"), 0);
        // The offset keeps the control numbers of the two tables apart: Regt holds C0 to C99999,
        // RegtPg C100000 to C199999. Names, VINs and dates repeat, so a date range finds equally
        // many rows in both.
        Fill(file, QStringLiteral("RegtPg"), kRows);
        auto context = std::make_unique<BenchContext>();
        context->root = dir.path() + QLatin1Char('/');
        reports = std::make_unique<TdmReports>(&session, std::move(context));
        reports->SetUnattended(true);
    }
};

// Built at the first call and kept to the end of the program. The benchmark calls it ahead of its
// timed loop, so the slow filling isn't measured.
Company& TheCompany()
{
    static Company company;
    return company;
}

// 50 days of 100 rows in each table: 10,000 rows.
const QStringList kKeys{QStringLiteral("03/01/2021"), QStringLiteral("04/19/2021"), QStringLiteral("EmisInsExpDate"),
                        QStringLiteral("Lien4Date"), QStringLiteral("PROCESS DATE")};

// A new report for each iteration, so no pages or settings carry over from the last one. Kinds 4
// and 5 are the same class, the latter with its flag set.
std::unique_ptr<TActivityReport> Make(TdmReports& reports, int kind)
{
    switch (kind) {
    case 0:
        return std::make_unique<TrptDebit>(reports);
    case 1:
        return std::make_unique<TrptRecon>(reports);
    case 2:
        return std::make_unique<TrptComplete>(reports);
    case 3:
        return std::make_unique<TrptDailyComplete>(reports);
    case 4:
        return std::make_unique<TrptTransCount>(reports);
    default:
        return std::make_unique<TrptTransCount>(reports, true);
    }
}

// Indexed by the kind that Make takes: a new report needs its entry at the same place in both, and
// a wider DenseRange below.
const char* const kNames[] = {"DebitSummary", "Reconciliation", "Complete", "DailyComplete", "TransCount", "TransDetail"};

void BM_ActivityReport(benchmark::State& state)
{
    Company& company = TheCompany();
    const int kind = int(state.range(0));
    state.SetLabel(kNames[kind]);
    // Handed over for kinds 0 and 3 alone, further down; the other reports keep the order they
    // have of themselves.
    const QStringList sort{kind == 0 ? QStringLiteral("EmisInsExpDate") : QStringLiteral("Own1ID")};
    // Kinds 0 and 3 take all five keys, the others just the two ends of the range. Those ends are
    // days 425 and 474 of the spread, both counted: 50 days x 100 rows x 2 tables = 10,000.
    const QStringList keys = kind == 3 || kind == 0 ? kKeys : kKeys.mid(0, 2);
    double queryMs = 0, pages = 0, rows = 0;
    for (auto _ : state) {
        auto report = Make(*company.reports, kind);
        // No destination: the pages are prepared and can be counted below, but go nowhere.
        report->FDestination = rdsNone;
        report->SetKeyList(&keys);
        if (kind == 0 || kind == 3)
            report->SetOrderBy(&sort);
        // A failed run has to end the loop here, since its pages and SQL would give figures that
        // mean nothing.
        if (report->Process() != rsSuccessful) {
            state.SkipWithError("the report did not run");
            break;
        }
        pages = report->Pages()->PageCount();
        // The query alone, as the run sent it.
        state.PauseTiming();
        QElapsedTimer timer;
        timer.start();
        // The expanded text is run as it stands, with no parameters bound here. It runs after the
        // report has read the same data, so query_ms is the time of a repeated read.
        Query query(&company.session, Session::dbCompany, report->ExpandedSQL());
        query.Open();
        int n = 0;
        for (query.First(); !query.Eof(); query.Next())
            ++n;
        queryMs += timer.nsecsElapsed() / 1e6;
        // What the query really returned in the last iteration, which shows whether the range held
        // the rows expected.
        rows = n;
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["pages"] = pages;
    // The sum over the iterations becomes a mean, whereas rows and pages are simply those of the
    // last iteration.
    state.counters["query_ms"] = queryMs / double(state.iterations());
    // Pages of all iterations per second, inverted: 200 pages in each of 2 iterations taking 4 s
    // together give 100 pages a second, shown as 0.01 s per page.
    state.counters["s_per_page"] =
        benchmark::Counter(pages * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ActivityReport)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin when it is made.
    // Offscreen needs no display; a value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
