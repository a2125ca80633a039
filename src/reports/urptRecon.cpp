/*
 * Builds one union query over current registrations, archived registrations and paid inquiries,
 * and lays the rows out with a sum per debit date and a grand total. DoPreProcess opens the query,
 * builds the bands and hooks the start of printing; the figures come later, from callbacks that
 * run as the bands print. Each amount goes into m_sub, and the date's footer passes that sum on to
 * m_grand and m_dateTotals, so these two are complete only after the last footer.
 */
#include "reports/urptRecon.h"

#include "reports/udmReports.h"

#include <stdexcept>

using namespace kyx::report;

namespace
{

// This list and the inquiry list below give nine columns in the same order, because a union
// matches columns by position and takes their names from the first select. A column added to one
// must be added to the other at the same place.
const QString kRgColumnsRecon = QStringLiteral(
    "Control, Certificate, EFTAmount, NotaryDate, EFTDate, PlateIssueDate, EmisStationNum, EmisInsExpDate, Own1ID");

// Paid inquiries have no purchase date, issue date or stock number: those cells stay empty.
const QString kIqColumnsRecon =
    QStringLiteral("Reference as Control, NameReq as Certificate, EFTAmt as EFTAmount, NULL as NotaryDate, EFTDate, "
                   "NULL as PlateIssueDate, '' as EmisStationNum, Lien4Date as EmisInsExpDate, Section9 as Own1ID");

} // namespace

// The report is about a range of debit dates; without one it has nothing to say.
QString TrptRecon::BuildSql() const
{
    if (FKeyList.size() < 2)
        throw std::runtime_error("The reconciliation report needs a from-date and a to-date.");
    // The brackets are needed: "and" binds tighter than "or", so without them a 'T' row would pass
    // whatever its date.
    const QString status = QStringLiteral("(TransactionStatus = 'T' or TransactionStatus = 'X')");
    const QString filter = DateFilter(QStringLiteral("EFTDate"));
    QString sql;
    // Each pass ends with "union all", so the inquiry select has to follow to complete the
    // statement.
    for (const auto& [source, table] : {std::pair{u"RG", Table(rscCurrent)}, std::pair{u"RP", Table(rscArchive)}})
        sql += QStringLiteral("select '%1' as Source, %2 from %3 where %4 and %5\nunion all ")
                   .arg(QString::fromUtf16(source), kRgColumnsRecon, table, status, filter);
    sql += QStringLiteral("select 'IA' as Source, %1 from %2 where (ReasonCode = 'Y') and (Status = '0') and %3")
               .arg(kIqColumnsRecon, InquiryTable(), filter);
    // EFTDate sorts first so that the rows of one date stand together; the grouping on EFTDate
    // relies on it.
    return sql + QStringLiteral("\norder by EFTDate, Certificate");
}

void TrptRecon::DoPreProcess()
{
    UseQuery(BuildSql());
    BuildLayout();
    // Cleared at the start of each run, so that printing the same layout again does not add to the
    // totals of the run before.
    Layout().beforePrint = [this](bool& print) {
        m_grand = {};
        m_dateTotals.clear();
        QuickRepBeforePrint(print);
    };
}

void TrptRecon::BuildLayout()
{
    Report& report = Layout();
    report.title = QStringLiteral("BANK RECONCILIATION REPORT");
    Band& header = report.AddBand(BandType::PageHeader, QStringLiteral("PageHeader"), 24);
    AddCompanyHeader(header, report.title, true);
    Band& columns = report.AddBand(BandType::ColumnHeader, QStringLiteral("ColumnHeader"), 6);
    Band& group = BuildDebitDateGroup(report);
    Band& detail = report.AddBand(BandType::Detail, QStringLiteral("Detail"), 5);
    detail.beforePrint = [this](Band&, bool&) { m_sub += Money(QStringLiteral("EFTAmount")); };
    BuildReconCells(columns, detail);
    BuildDebitDateFooter(report, group);
    Band& summary = report.AddBand(BandType::Summary, QStringLiteral("Summary"), 8);
    summary.AddLabel(QStringLiteral("GRAND TOTAL:"), {0, 1, 33, 5});
    summary.Add(ControlKind::Expression, QStringLiteral("GrandTotal"), {34, 1, 24, 5}).expression = [this] {
        return activity::Money(m_grand);
    };
}

// One group per debit date; its header prints nothing and starts the date's sum.
Band& TrptRecon::BuildDebitDateGroup(Report& report)
{
    Band& group = report.AddBand(BandType::GroupHeader, QStringLiteral("GroupHeader"), 0);
    group.groupKey = [this] { return Str(QStringLiteral("EFTDate")); };
    // The date is kept from the group's own row, so the footer does not depend on where the
    // dataset stands when it prints. The hook does this work even though the band itself is
    // suppressed.
    group.beforePrint = [this](Band&, bool& print) {
        m_sub = {};
        m_groupDate = Str(QStringLiteral("EFTDate"));
        print = false;
    };
    return group;
}

void TrptRecon::BuildReconCells(Band& columns, Band& detail)
{
    // Makes a callback that reads the column at print time. Only the pointer f is captured, so it
    // must be a string literal or something else that outlives the report.
    const auto text = [this](const char* f) { return std::function<QString()>([this, f] { return Str(QString::fromLatin1(f)); }); };
    const struct {
        const char16_t* header;
        double x, width;
        std::function<QString()> value;
    } cells[] = {
        {u"WID", 0, 33, text("Certificate")}, // the host's 18 digits, whole
        {u"FEE", 34, 24, [this] { return activity::Money(Money(QStringLiteral("EFTAmount"))); }},
        {u"PURCH DT", 59, 20, text("NotaryDate")},
        {u"DEBIT DT", 80, 20, text("EFTDate")},
        {u"PROC DT", 101, 20, text("EmisInsExpDate")},
        {u"STOCK NO", 122, 26, text("EmisStationNum")},
        {u"CUST NO", 149, 41, text("Own1ID")},
    };
    // Numbers the cells Cell0 to Cell6 in table order. Cell0 must stay the WID column, since the
    // overflow line looks it up by that name after the loop.
    int n = 0;
    for (const auto& cell : cells) {
        columns.AddLabel(QString::fromUtf16(cell.header), {cell.x, 0, cell.width, 5});
        Control& c = detail.Add(ControlKind::Expression, QStringLiteral("Cell%1").arg(n++), {cell.x, 0, cell.width, 5});
        c.expression = cell.value;
    }
    AddOverflowLine(detail, *detail.Find(QStringLiteral("Cell0")), QStringLiteral("WID"), 190);
}

void TrptRecon::BuildDebitDateFooter(Report& report, Band& group)
{
    Band& footer = report.AddBand(BandType::GroupFooter, QStringLiteral("GroupFooter"), 8);
    group.footer = &footer;
    footer.AddLabel(QStringLiteral("DEBIT AMT/DATE"), {0, 1, 33, 5});
    footer.Add(ControlKind::Expression, QStringLiteral("SubTotal"), {34, 1, 24, 5}).expression = [this] {
        return activity::Money(m_sub);
    };
    footer.Add(ControlKind::Expression, QStringLiteral("SubDate"), {80, 1, 20, 5}).expression = [this] {
        return m_groupDate;
    };
    // With 10.00 and 5.00 on one date and 7.00 on the next, m_grand becomes 15.00 and then 22.00.
    footer.beforePrint = [this](Band&, bool&) {
        m_grand += m_sub;
        m_dateTotals.append({m_groupDate, m_sub});
    };
}

void RegisterReconReport(TdmReports& reports)
{
    reports.RegisterReport(rtpReconciliation, [](TdmReports& r) { return std::make_unique<TrptRecon>(r); });
}
