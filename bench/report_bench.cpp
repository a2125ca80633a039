// links: reports platform_report Qt6::Gui
// Report output to PDF: a 50-page tabular report (prepare + write), and one registration certificate run through
// the dispatcher end to end (query, both pages with their barcodes, PDF file).
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "reports/udmReports.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kyx::report;

namespace
{

// A data source without a database: the cursor m_at is the only state, and a text is the field's
// name followed by the row number, such as Owner0 or Owner17.
class Rows : public DataSource
{
public:
    explicit Rows(int count) : m_count(count) {}
    // An assignment, not a comparison: it rewinds to row 0, so the source can be read again, and
    // returns false when the count is 0.
    bool First() override { return (m_at = 0) < m_count; }
    // Steps first, then tests: with 2300 rows, the step to 2299 still returns true and the step to
    // 2300 returns false.
    bool Next() override { return ++m_at < m_count; }
    QString Text(const QString& field) const override { return field + QString::number(m_at); }
    bool IsNull(const QString&) const override { return false; }

private:
    int m_count;
    int m_at = 0;
};

// 5 mm detail lines between a 10 mm header and footer on letter paper: 46 lines a page.
constexpr int kLinesPerPage = 46;
// Multiplied by kLinesPerPage this gives 2300 rows, exactly enough to fill the last page. A change
// to a band height or the paper needs a new line count, or the page check fails.
constexpr int kPages = 50;

// The report keeps only a pointer to rows, so the caller must keep them alive until Prepare has
// read them.
void BuildTabular(Report& report, Rows& rows)
{
    report.source = &rows;
    Band& header = report.AddBand(BandType::PageHeader, QStringLiteral("header"), 10);
    header.AddLabel(QStringLiteral("Complete report  page [PAGE] of [PAGES]"), {0, 0, 190, 5});
    Band& detail = report.AddBand(BandType::Detail, QStringLiteral("detail"), 5);
    const char* fields[] = {"Control", "Owner", "VIN", "Plate", "Amount"};
    for (int i = 0; i < 5; ++i) {
        // Columns start every 38 mm and are 37 mm wide, which leaves a 1 mm gap: the fifth starts
        // at 152 and ends at 189, inside the 190 mm of the header label.
        Control& c = detail.Add(ControlKind::DataText, QString::fromLatin1(fields[i]), {i * 38.0, 0, 37, 4.5});
        c.field = QString::fromLatin1(fields[i]);
    }
    report.AddBand(BandType::PageFooter, QStringLiteral("footer"), 10)
        .AddLabel(QStringLiteral("footer"), {0, 0, 190, 5});
}

void BM_Report50PagesToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        // Source and report are made anew in each iteration, so building the bands is timed along
        // with preparing and writing. The PDF goes to the same path each time.
        Rows rows(kPages * kLinesPerPage);
        Report report;
        BuildTabular(report, rows);
        const PreparedReport pages = report.Prepare();
        if (pages.PageCount() != kPages)
            state.SkipWithError("unexpected page count");
        WritePdf(pages, file);
    }
    // seconds per page, shown in the counter's unit
    state.counters["s_per_page"] = benchmark::Counter(double(kPages) * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Report50PagesToPdf)->Unit(benchmark::kMillisecond);

// Fixed answers for the dispatcher, with both margin adjustments at zero and every report silent.
// Only root varies, and it has to be set before the context is handed over.
struct BenchContext : IReportContext {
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

void BM_CertificateToPdf(benchmark::State& state)
{
    using namespace kyx::db;
    QTemporaryDir dir;
    Session session(QStringLiteral("bench"));
    // The three folders are made first, as each OpenDatabase below is given one of them.
    for (const char* name : {"TBLS", "DATA", "COMPANY"}) {
        QDir().mkpath(dir.filePath(QLatin1String(name)));
    }
    session.OpenDatabase(Session::dbTbls, dir.filePath(QStringLiteral("TBLS")));
    session.OpenDatabase(Session::dbData, dir.filePath(QStringLiteral("DATA")));
    session.OpenDatabase(Session::dbCompany, dir.filePath(QStringLiteral("COMPANY")));
    // The order matters: the insert below names no columns, so its nine values go to these nine by
    // position. A column added or moved here needs the same change there.
    const QStringList columns{QStringLiteral("Control"),      QStringLiteral("TransactionStatus"),
                              QStringLiteral("PlateTagCode"), QStringLiteral("Certificate"),
                              QStringLiteral("VehVIN"),       QStringLiteral("Own1LastName"),
                              QStringLiteral("OwnAddress1"),  QStringLiteral("OwnCounty"),
                              QStringLiteral("Plate")};
    FieldDefList fields;
    for (const QString& c : columns)
        fields << FieldDef{c, ftString, 40, false};
    CreateTable(session, Session::dbCompany, QStringLiteral("Regt"), fields, {});
    // Lookup and Lien are created but stay empty, so a query on either finds no rows.
    CreateTable(session, Session::dbTbls, QStringLiteral("Lookup"),
                {{QStringLiteral("TableName"), ftString, 20, false},
                 {QStringLiteral("Code"), ftString, 10, false},
                 {QStringLiteral("Description"), ftString, 40, false},
                 {QStringLiteral("SortOrder"), ftInteger, 0, false}},
                {});
    CreateTable(session, Session::dbData, QStringLiteral("Lien"), {{QStringLiteral("LienCode"), ftString, 10, false}},
                {});
    Query insert(&session, Session::dbCompany,
                 QStringLiteral("insert into Regt values ('C1','T','GN','ABCDE1234567890XYZ','1FTFW1E50MFA00001','DOE',"
                                "'1 MAIN ST','ERIE','LKM1234')"));
    insert.ExecSQL();
    auto context = std::make_unique<BenchContext>();
    // The closing slash belongs to the value, since DataRoot and ExportFolder return it unchanged.
    // After the move below, context is null and can no longer be used.
    context->root = dir.path() + QLatin1Char('/');
    TdmReports reports(&session, std::move(context));
    // Takes the place of opening the finished PDF: the file is deleted and reported as opened, so
    // repeated iterations do not fill the temporary folder.
    reports.SetFileOpener([](const QString& file) { QFile::remove(file); return true; });
    // Matches the Control of the one row inserted above. It is passed by pointer, so it is
    // declared outside the loop.
    const QStringList keys{QStringLiteral("C1")};
    for (auto _ : state)
        if (reports.ExecuteReport(rtpCertificate, &keys, nullptr, rdsPDF) != rsSuccessful)
            state.SkipWithError("the certificate did not print");
}
BENCHMARK(BM_CertificateToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the application object, which picks its platform plugin when constructed.
    // A value already in the environment is kept, and an empty one counts as not set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
