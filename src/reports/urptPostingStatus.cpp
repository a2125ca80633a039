/*
 * Prints the posting rows of the chosen voucher dates and totals their debit amounts in whole
 * cents. DisplayPostingStatus checks that there is something to show, then builds the report and
 * runs it; DoPreProcess sets the query and lays out the bands. While printing, the detail band
 * calls CountRow for its row, which adds to the grand total or notes the reference as unreadable.
 * The amount cell and the summary read that state when they are printed, so it must be filled by
 * then.
 */
#include "reports/urptPostingStatus.h"

#include "platform/db/FieldType.h"
#include "platform/db/Query.h"
#include "platform/text/Clock.h"
#include "reports/ReportContext.h"
#include "reports/uReportFormat.h"
#include "reports/udmReports.h"

#include <QDateTime>
#include <QRegularExpression>

using namespace kyx::report;

TqrPostingStatus::TqrPostingStatus(TdmReports& reports, const QStringList& voucherDates, int acctInterface)
    : TCustomChildReport(reports), m_acctInterface(acctInterface)
{
    // The voucher dates are bound as the key list; without any, the query selects no row.
    FKeyList = voucherDates;
}

std::optional<std::int64_t> TqrPostingStatus::ParseAmountCents(const QString& text)
{
    // Sign, whole digits and up to two decimals are captured apart, so the amount is built from
    // integers and no floating-point rounding gets into the total.
    static const QRegularExpression money(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d{0,2}))?$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    const QRegularExpressionMatch m = money.match(trimmed);
    // The pattern also matches a lone sign or point, so at least one digit is required: "." is
    // refused while ".5" gives 50 cents. Fifteen whole digits at most keep whole * 100 within 64
    // bits.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()) || m.captured(2).size() > 15)
        return std::nullopt;
    const std::int64_t whole = m.captured(2).isEmpty() ? 0 : m.captured(2).toLongLong();
    // Padding before the cut makes one decimal count as tens: "5" becomes "500", then "50", so
    // "12.5" gives 12 * 100 + 50 = 1250.
    const std::int64_t cents = (m.captured(3) + QStringLiteral("00")).left(2).toLongLong();
    const std::int64_t value = whole * 100 + cents;
    return m.captured(1) == QLatin1String("-") ? -value : value;
}

void TqrPostingStatus::DoPreProcess()
{
    FDataSet = &Reports().Query();
    FReportSourceName[FReportSource] = QStringLiteral("AIPostStatus.db");
    FSQL = QStringList{
        QStringLiteral("Select * from %s Where VoucherDate in (%s) order by VoucherDate, TransactionDate")};
    // The layout gets a plain pointer; m_source owns the object and has to stay alive while the
    // layout uses it.
    m_source = std::make_unique<TDatasetSource>(*FDataSet);
    Layout().source = m_source.get();
    BuildLayout();
    // The total and the list start afresh whenever a print begins; otherwise a second pass over
    // the rows would be added to the first. The base class's own handler still has to run, so it
    // is called last.
    Layout().beforePrint = [this](bool& print) {
        m_grandTotal = 0;
        m_unreadable.clear();
        QuickRepBeforePrint(print);
    };
}

QString TqrPostingStatus::Str(const QString& field) const
{
    // A missing dataset, an unknown field and a null value all come back as empty text, which for
    // the debit amount means 0 and no mark.
    const kyx::db::Field* f = FDataSet ? FDataSet->FindField(field) : nullptr;
    if (f == nullptr || f->IsNull())
        return {};
    // A memo's display text is its class name; the report prints the DMS's words.
    return kyx::db::IsMemoType(f->DataType()) ? f->AsString() : f->DisplayText();
}

// An amount that cannot be read counts as nothing, is marked on its row and logged; the run goes on.
void TqrPostingStatus::CountRow()
{
    const QString amount = Str(QStringLiteral("DebitAmount"));
    const std::optional<std::int64_t> cents = ParseAmountCents(amount);
    // Set for good and bad rows alike, so the mark of one row does not carry over to the next.
    m_rowUnreadable = !cents;
    if (cents) {
        m_grandTotal += *cents;
        return;
    }
    const QString reference = Str(QStringLiteral("Reference"));
    m_unreadable << reference;
    Context().LogError(QStringLiteral("Posting %1 of %2: the debit amount '%3' is not an amount; counted as 0.")
                           .arg(reference, Str(QStringLiteral("VoucherDate")), amount),
                       ClassName());
}

void TqrPostingStatus::BuildLayout()
{
    Report& report = Layout();
    report.title = QStringLiteral("DEALER POSTING ACTIVITY REPORTING");
    BuildPageHeader(report);
    BuildDetail(report);
    BuildSummary(report);
}

// The run's date and time, the company and dealer, and the column heads between two rules.
void TqrPostingStatus::BuildPageHeader(Report& report)
{
    // Read once while the layout is built, so the date and the time belong to the same moment and
    // stay the same on every page.
    const QDateTime now = kyx::Now();
    Band& header = report.AddBand(BandType::PageHeader, QStringLiteral("PageHeader"), 36);
    TextStyle centred;
    centred.bold = true;
    centred.alignment = Qt::AlignHCenter | Qt::AlignTop;
    header.AddLabel(QStringLiteral("RUN DATE: ") + now.toString(QStringLiteral("MM/dd/yyyy")), {0, 0, 50, 5});
    header.AddLabel(Context().CompanyName(), {50, 0, 90, 5}, centred);
    // An expression rather than a label, because the page number is not known until the page is
    // printed.
    header.Add(ControlKind::Expression, QStringLiteral("PageNo"), {150, 0, 40, 5}).expression = [this] {
        return QStringLiteral("Page: %1").arg(Layout().PageNumber());
    };
    header.AddLabel(QStringLiteral("RUN TIME: ") + now.toString(QStringLiteral("hh:mm:ss")), {0, 5, 50, 5});
    const QString xoq = Context().CompanyXoqCode();
    header.AddLabel(QStringLiteral("DEALER: ") + (xoq.isEmpty() ? Reports().dealerInfo().DMVCode : xoq), {0, 10, 60, 5});
    header.AddLabel(report.title, {40, 10, 110, 5}, centred);
    header.Add(ControlKind::Shape, QStringLiteral("Rule1"), {0, 17, 190, 0.5}).shape = ShapeKind::HorizontalLine;
    const struct {
        QString top, bottom;
        double x;
    } heads[] = {{m_acctInterface == 2 ? QStringLiteral("SO#") : QStringLiteral("CO#"), {}, 0},
                 {QStringLiteral("REFERENCE"), QStringLiteral("NUMBER"), 18},
                 {QStringLiteral("ACCOUNTING"), QStringLiteral("DATE"), 52},
                 {QStringLiteral("TRANSACTION"), QStringLiteral("DATE"), 78},
                 {QStringLiteral("DEBIT"), QStringLiteral("AMOUNT"), 110},
                 {QStringLiteral("TRANSACTION STATUS"), QStringLiteral("MESSAGES"), 140}};
    for (const auto& h : heads) {
        header.AddLabel(h.top, {h.x, 19, 40, 5});
        if (!h.bottom.isEmpty())
            header.AddLabel(h.bottom, {h.x, 24, 40, 5});
    }
    header.Add(ControlKind::Shape, QStringLiteral("Rule2"), {0, 30, 190, 0.5}).shape = ShapeKind::HorizontalLine;
}

void TqrPostingStatus::BuildDetail(Report& report)
{
    Band& detail = report.AddBand(BandType::Detail, QStringLiteral("Detail"), 10);
    // Counting comes before the cells are filled, since the amount cell needs m_rowUnreadable of
    // the same row to decide on its " *".
    detail.beforePrint = [this](Band&, bool&) { CountRow(); };
    // The lambda keeps only the pointer to the field name, which is enough because the names
    // passed below are string literals.
    const auto text = [this](const char* f) { return std::function<QString()>([this, f] { return Str(QString::fromLatin1(f)); }); };
    const std::vector<std::tuple<double, double, double, std::function<QString()>>> cells = {
        {0, 0, 16, text("SourceCo")},
        {18, 0, 32, text("Reference")},
        {52, 0, 24, text("VoucherDate")},
        {78, 0, 24, text("TransactionDate")},
        {104, 0, 28,
         [this] { return Str(QStringLiteral("DebitAmount")) + (m_rowUnreadable ? QStringLiteral(" *") : QString()); }},
        {140, 0, 50, text("Status")},
        {18, 5, 172, text("ErrorMessage")},
    };
    int n = 0;
    for (const auto& [x, y, width, value] : cells) {
        Control& c = detail.Add(ControlKind::Expression, QStringLiteral("Cell%1").arg(n), {x, y, width, 5});
        c.expression = value;
        // Index 4 is the debit amount, the one right-aligned cell; inserting a cell before it
        // means changing this number.
        if (n++ == 4)
            c.style.alignment = Qt::AlignRight | Qt::AlignTop;
    }
}

void TqrPostingStatus::BuildSummary(Report& report)
{
    Band& summary = report.AddBand(BandType::Summary, QStringLiteral("Summary"), 12);
    summary.AddLabel(QString(60, QLatin1Char('=')), {60, 0, 130, 5});
    // Evaluated when the summary prints, after the rows have been counted; a label made here would
    // hold the total from before the run.
    summary.Add(ControlKind::Expression, QStringLiteral("TotalFees"), {60, 5, 72, 5}).expression = [this] {
        QString total = QStringLiteral("TOTAL FEES ") + rptfmt::FormatXOQCurrency(QString::number(m_grandTotal));
        if (!m_unreadable.isEmpty())
            total += QStringLiteral("  (* not read: counted as 0)");
        return total;
    };
}

bool DisplayPostingStatus(TdmReports& reports, const QStringList& voucherDates, int acctInterface)
{
    // Without dates the query is not even tried, and a refusal by SetSQLForPostingSummary ends the
    // call before a report is created.
    if (voucherDates.isEmpty() || !reports.SetSQLForPostingSummary(voucherDates))
        return false;
    TqrPostingStatus report(reports, voucherDates, acctInterface);
    report.SetReportPrinter(1);
    report.FDestination = rdsWindow;
    return report.Process() != rsEOF;
}
