// links: reports platform_report Qt6::Gui
// The printouts to PDF through the dispatcher: the in-transit and the amended certificate of one deal, the full
// printout of 500 registrations and the inquiry report of 500 answered inquiries (ms per page).
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "reports/udmReports.h"
#include "reports/urptListings.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace
{

using namespace kyx::db;

// Times report runs that end in PDF, against a small database made for each benchmark. The desk
// creates tables and rows in a temporary directory, then builds the report dispatcher on its
// session with a context of fixed answers. Certificates and the full printout go through
// ExecuteReport by key, while the inquiry report is created and processed directly. Rows and key
// lists are numbered by the same scheme, so a change to one needs a change to the other. Setup
// comes before the measuring loop, and the page count given after it turns the time into seconds
// per page.
struct BenchContext : IReportContext {
    QString root;
    QString DataRoot() const override { return root; }
    QString ExportFolder() const override { return root; }
    QString ProgramPrefix() const override { return QStringLiteral("XO"); }
    bool RandDMode() const override { return false; }
    int RegCertificateAdjTop() const override { return 0; }
    int RegCertificateAdjLeft() const override { return 0; }
    bool SingleLineDebitSummary() const override { return false; }
    // A default QDate is null, so the reports are told of no last processed date.
    QDate LastDateProcessed() const override { return {}; }
    QString CompanyName() const override { return QStringLiteral("Keystone Motors"); }
    QString CompanyXoqCode() const override { return QStringLiteral("C123"); }
    bool IsSilentMode(const TReportRow&) const override { return true; }
    void LogError(const QString& message, const QString& where) const override
    {
        fprintf(stderr, "%s: %s\n", qPrintable(where), qPrintable(message));
    }
};

// Regt has just these columns. The insert in Desk fills 23 of the 36 and leaves the others, such
// as VehBody and Fee1, unset; a column used in the insert must be listed here first.
const char* const kRegtColumns[] = {"Control",        "TransactionStatus",
                                    "PlateTagCode",   "Certificate",
                                    "TitleNum",       "VehVIN",
                                    "VehYear",        "VehMake",
                                    "VehBody",        "Own1FirstName",
                                    "Own1LastName",   "Own1Type",
                                    "OwnAddress1",    "OwnCity",
                                    "OwnState",       "OwnZIP",
                                    "OwnCounty",      "Plate",
                                    "PlateIssueDate", "PlateExpDate",
                                    "EFTAmount",      "Fee1",
                                    "LocalTax",       "OwnExempt",
                                    "OwnLocAddress1", "Lien1LastName",
                                    "Lien1Address",   "Lien1City",
                                    "Lien1State",     "Lien1Zip",
                                    "Msg1",           "Msg2",
                                    "Own1Sex",        "VehColor",
                                    "Dealer",         "OwnSupp2"};
// The insert in Desk sets 15 of these 18; OwnLine2, DMVDate and EmisStatus stay unset.
const char* const kInquiryColumns[] = {"Reference", "Status",     "CompCode", "UserId", "ReasonCode", "NameReq",
                                       "OwnLine1",  "OwnLine2",   "MakeBody", "Weight", "Color",      "VIN",
                                       "TitleDate", "Lien1Line1", "Cond1",    "Msg1",   "DMVDate",    "EmisStatus"};

class Desk
{
public:
    // The order matters: folders before the databases opened in them, tables before rows, and the
    // dispatcher last, on a session that already has its data.
    explicit Desk(int deals, int inquiries)
    {
        for (const char* name : {"TBLS", "DATA", "COMPANY"})
            QDir().mkpath(m_dir.filePath(QLatin1String(name)));
        m_session.OpenDatabase(Session::dbTbls, m_dir.filePath(QStringLiteral("TBLS")));
        m_session.OpenDatabase(Session::dbData, m_dir.filePath(QStringLiteral("DATA")));
        m_session.OpenDatabase(Session::dbCompany, m_dir.filePath(QStringLiteral("COMPANY")));
        Table(Session::dbCompany, QStringLiteral("Regt"), kRegtColumns);
        Table(Session::dbCompany, QStringLiteral("InquiryArch"), kInquiryColumns);
        // Lookup, Body, Make and Lien are created but get no rows, so a query on them finds the
        // table and no match.
        const char* const lookup[] = {"TableName", "Code", "Description", "SortOrder"};
        Table(Session::dbTbls, QStringLiteral("Lookup"), lookup);
        const char* const company[] = {"XOQCode", "Name1", "Name2", "Address1", "Address2", "City",
                                       "State",   "ZIP",   "Phone", "DMVCode",  "CompL2"};
        Table(Session::dbData, QStringLiteral("Company"), company);
        const char* const body[] = {"PABodyCode", "PABodyDesc"};
        Table(Session::dbTbls, QStringLiteral("Body"), body);
        const char* const make[] = {"DMVMakeCode", "FullName"};
        Table(Session::dbTbls, QStringLiteral("Make"), make);
        const char* const lien[] = {"LienCode", "ELTInd"};
        Table(Session::dbData, QStringLiteral("Lien"), lien);
        // The code C123 is the one BenchContext returns from CompanyXoqCode and the inquiries
        // carry in CompCode; keep the three alike.
        Exec(Session::dbData, QStringLiteral("insert into Company (XOQCode, Name1, Address1, City, State, ZIP, Phone) "
                                             "values ('C123','KEYSTONE MOTORS','9 STATE ST','ERIE','PA','16501',"
                                             "'8145550123')"));
        // One transaction around all the inserts: without it each row would be committed by
        // itself, which makes filling 500 rows much slower.
        Exec(Session::dbCompany, QStringLiteral("begin"));
        // Control numbers count up from 10000000, and the first arg fills both the control and the
        // plate, so deal 0 gets plate CB10000000. Only deal 1 gets the tag code MA, for the
        // amended certificate; the others get NR.
        for (int i = 0; i < deals; ++i)
            Exec(Session::dbCompany,
                 QStringLiteral("insert into Regt (Control, TransactionStatus, PlateTagCode, Certificate, TitleNum, "
                                "VehVIN, VehYear, VehMake, Own1FirstName, Own1LastName, Own1Type, OwnAddress1, "
                                "OwnCity, OwnState, OwnZIP, OwnCounty, Plate, PlateIssueDate, PlateExpDate, EFTAmount, "
                                "OwnLocAddress1, Lien1LastName, Msg1) values ('%1','T','%2','26347P0000123A0001',"
                                "'76543210901','1HGCM82633A004352','2021','HONDA','JANE','DOE','I','12 MAIN ST',"
                                "'ERIE','PA','165011234','ERIE','CB%1','2031-06-17','2031-07-17','641.70','DOE JANE',"
                                "'FIRST BANK','0001D MESSAGE')")
                     .arg(10000000 + i)
                     .arg(i == 1 ? QStringLiteral("MA") : QStringLiteral("NR")));
        // References run R0, R1, R2 without padding, exactly as Keys builds them with the prefix
        // R.
        for (int i = 0; i < inquiries; ++i)
            Exec(Session::dbCompany,
                 QStringLiteral("insert into InquiryArch (Reference, Status, CompCode, UserId, ReasonCode, NameReq, "
                                "OwnLine1, MakeBody, Weight, Color, VIN, TitleDate, Lien1Line1, Cond1, Msg1) values "
                                "('R%1','0','C123','CLERK1','Y','26347P0000123A0001','DOE JANE','HONDA4D   ',"
                                "'0600008000000090000000000110','AB12J678901DPA    Z','1HGCM82633A004352',"
                                "'2020-01-02','FIRST BANK','STOP ONE','0001 MESSAGE')")
                     .arg(i));
        Exec(Session::dbCompany, QStringLiteral("commit"));
        auto context = std::make_unique<BenchContext>();
        // The root is set here because the context is moved into the dispatcher on the next line
        // and is out of reach afterwards. DataRoot and ExportFolder both return it with the
        // closing slash.
        context->root = m_dir.path() + QLatin1Char('/');
        m_reports = std::make_unique<TdmReports>(&m_session, std::move(context));
        // Takes the place of a viewer: the finished file is deleted and reported as opened, so
        // nothing is shown on screen.
        m_reports->SetFileOpener([](const QString& file) { QFile::remove(file); return true; });
        m_reports->SetUnattended(true);
    }
    TdmReports& Reports() { return *m_reports; }

private:
    // N is deduced from the array, so callers must pass a real array and not a pointer. Every
    // column becomes a string of 80, dates and amounts included, and the table gets no index.
    template <size_t N> void Table(const QString& database, const QString& name, const char* const (&columns)[N])
    {
        FieldDefList fields;
        for (const char* c : columns)
            fields << FieldDef{QLatin1String(c), ftString, 80, false};
        CreateTable(m_session, database, name, fields, {});
    }
    // Each statement gets its own Query but shares the one session, which is what lets begin, the
    // inserts and commit form a single transaction.
    void Exec(const QString& database, const QString& sql)
    {
        Query q(&m_session, database, sql);
        q.ExecSQL();
    }

    // Destruction runs upwards from the last member: the dispatcher goes before the session it
    // points to, and the session closes its files before the directory is removed.
    QTemporaryDir m_dir;
    Session m_session{QStringLiteral("printout-bench")};
    std::unique_ptr<TdmReports> m_reports;
};

// Seconds per page, shown in the counter's unit.
void CountPages(benchmark::State& state, int pages)
{
    // A rate divides the value by the time, and the invert flag turns that round into time per
    // page: 500 pages in 2 iterations make 1000, so 4 seconds give 0.004.
    state.counters["s_per_page"] = benchmark::Counter(double(pages) * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Makes at least two deals even for a single key, because the amended certificate asks for the
// second one, 10000001. The pages argument is the caller's figure and only serves the counter, so
// it has to follow the layout of the report.
void RunToPdf(benchmark::State& state, TReportType type, const QStringList& keys, int pages)
{
    Desk desk(std::max(2, int(keys.size())), 0);
    for (auto _ : state)
        if (desk.Reports().ExecuteReport(type, &keys, nullptr, rdsPDF) != rsSuccessful)
            state.SkipWithError("the printout was not made");
    CountPages(state, pages);
}

// Numbers upwards from the start value without padding: a start of 10000000 and a count of 500 end
// at 10000499, the last deal that Desk makes for 500 keys.
QStringList Keys(const char* prefix, int from, int count)
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys << QLatin1String(prefix) + QString::number(from + i);
    return keys;
}

void BM_InTransitCertificateToPdf(benchmark::State& state)
{
    RunToPdf(state, rtpITDupCert, {QStringLiteral("10000000")}, 2);
}
BENCHMARK(BM_InTransitCertificateToPdf)->Unit(benchmark::kMillisecond);

void BM_AmendedCertificateToPdf(benchmark::State& state)
{
    // Deal 10000001 is the row with the tag code MA.
    RunToPdf(state, rtpAmendedCertificate, {QStringLiteral("10000001")}, 2);
}
BENCHMARK(BM_AmendedCertificateToPdf)->Unit(benchmark::kMillisecond);

void BM_FullPrintout500ToPdf(benchmark::State& state)
{
    RunToPdf(state, rtpFullReport, Keys("", 10000000, 500), 500);
}
BENCHMARK(BM_FullPrintout500ToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

// The inquiry classes choose their own destination: the report of archived inquiries is run to a PDF file
// the way the dispatcher runs it.
void BM_InquiryReport500ToPdf(benchmark::State& state)
{
    Desk desk(2, 500);
    const QStringList keys = Keys("R", 0, 500);
    for (auto _ : state) {
        // A new report for each iteration, so no pages carry over from the one before. The key
        // list is passed by address and is declared outside the loop, so it outlives them all.
        TrptInquiry report(desk.Reports());
        report.FDestination = rdsPDF;
        report.FReportSource = rscArchive;
        report.SetKeyList(&keys);
        // Process has to run first, and the pointer is tested before its count is read. Requiring
        // exactly 500 pages, one per inquiry, keeps the divisor passed to CountPages true.
        if (report.Process() != rsSuccessful || !report.Pages() || report.Pages()->PageCount() != 500)
            state.SkipWithError("the printout was not made");
    }
    CountPages(state, 500);
}
BENCHMARK(BM_InquiryReport500ToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin when constructed.
    // Offscreen lets the run work without a display, and a value already set in the environment is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives until main returns, so each Desk is built and destroyed inside a benchmark while the
    // application still stands.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
