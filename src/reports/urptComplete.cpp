/*
 * Prints completed deals and paid inquiries as one list grouped by transaction status, with a
 * grand total at the end. The two sources are queried under the same column names, so the layout
 * code never asks where a row came from. Preprocessing sets the query and builds the bands, whose
 * closures read the current row only when a band prints. Each detail row updates the running
 * counters just before it prints, and the summary shows them after the last row. The closures hold
 * this object's pointer, so it has to outlive the layout.
 */
#include "reports/urptComplete.h"

#include "platform/text/Clock.h"
#include "reports/udmReports.h"
#include "reports/uReportFormat.h"

#include <QDateTime>

using namespace kyx::report;

namespace
{

// Both lists must keep the same 18 names in the same order. The bands read fields by these names,
// so a column added here also needs an alias in the inquiry list.
const QString kRgColumns = QStringLiteral(
    "TransactionStatus, EmisInsExpDate, Dealer, Certificate, Own1LastName, Own1FirstName, OwnA1MiddleName, "
    "VehVIN, Plate, PlateIssueDate, NotaryDate, Control, Own1ID, EmisStationNum, PlateTagCode, Sticker, "
    "TitleNum, EFTAmount");

// Paid inquiries fill the registration positions they have no column for with nothing.
const QString kIqColumns = QStringLiteral(
    "Status as TransactionStatus, Lien4Date as EmisInsExpDate, '' as Dealer, NameReq as Certificate, "
    "OwnLine6 as Own1LastName, Lien2Status as Own1FirstName, '' as OwnA1MiddleName, trim(VIN) as VehVIN, "
    "LicenseReq as Plate, NULL as PlateIssueDate, NULL as NotaryDate, Reference as Control, Section9 as Own1ID, "
    "'' as EmisStationNum, 'PAID INQUIRY' as PlateTagCode, '' as Sticker, Title as TitleNum, EFTAmt as EFTAmount");

// The printed columns, three lines of them; the group header names them and the detail prints each value under
// its name. Portrait leaves 190 mm for an 18-digit WID, a 40-character owner and a VIN side by side.
const struct {
    // The order of entries matters as much as their positions: the detail pairs entry n with cell
    // n.
    const char16_t* header;
    double x, width;
    int line;
} kCompleteColumns[] = {{u"WID SEQUENCE", 0, 29, 1},   {u"OWNER NAME", 30, 74.5, 1},  {u"VIN", 105, 32, 1},
                {u"PLATE", 137.5, 15, 1},      {u"ISSUE DATE", 153, 15.5, 1}, {u"PURCHASE DATE", 169, 21.5, 1},
                {u"CNTL NO", 0, 29, 2},        {u"CUSTOMER NO", 30, 49, 2},   {u"STOCK NO", 80, 24.5, 2},
                {u"TRANS TYPE", 105, 47.5, 2}, {u"DECAL", 153, 15.5, 2},      {u"TITLE NO", 169, 21.5, 2},
                {u"TOTAL FEES", 0, 29, 3}};

} // namespace

// Sorting by status first keeps each status in one block, which the group header relies on because
// it breaks whenever the status changes. It also puts X after 0 and T, so the voided caption can
// stay once it is set.
QString TrptComplete::BuildSql() const
{
    return CompletedDealsAndPaidInquiries(kRgColumns, QStringLiteral("EmisInsExpDate"), kIqColumns,
                                          QStringLiteral("Lien4Date")) +
           QStringLiteral("\norder by TransactionStatus, Certificate");
}

void TrptComplete::DoPreProcess()
{
    UseQuery(BuildSql());
    BuildLayout();
    // Resetting here rather than while the layout is built makes a second run of the same layout
    // start from zero instead of adding to the first run's totals.
    Layout().beforePrint = [this](bool& print) {
        m_cCount = m_pCount = m_vCount = 0;
        m_totalAllFee = {};
        QuickRepBeforePrint(print);
    };
}

// Runs once for each detail band about to print. Rows with status T of 50.00, 0 of 20.00 and X of
// 30.00 give a total of 70.00 and one in each counter, since voided rows are counted but add no
// money. A row with another status still prints but changes nothing here.
void TrptComplete::CountRow()
{
    const QString status = Str(QStringLiteral("TransactionStatus"));
    if (status == QLatin1String("T") || status == QLatin1String("0")) {
        ++(status == QLatin1String("T") ? m_cCount : m_pCount);
        m_totalAllFee = m_totalAllFee + Money(QStringLiteral("EFTAmount"));
    } else if (status == QLatin1String("X")) {
        ++m_vCount;
    }
}

void TrptComplete::BuildLayout()
{
    Report& report = Layout();
    report.title = QStringLiteral("COMPLETE REPORT");
    BuildPageHeader(report);
    BuildStatusGroup(report);
    BuildDetail(report);
    BuildSummary(report);
}

void TrptComplete::BuildPageHeader(Report& report)
{
    Band& header = report.AddBand(BandType::PageHeader, QStringLiteral("PageHeader"), 22);
    TextStyle bold;
    bold.bold = true;
    header.AddLabel(report.title, {0, 0, 100, 5}, bold);
    // Read once so that the date and time agree even around midnight; both labels are fixed when
    // the layout is built.
    const QDateTime now = kyx::Now();
    header.AddLabel(QStringLiteral("RUN DATE: ") + now.toString(QStringLiteral("MM/dd/yyyy")), {120, 0, 70, 5});
    header.AddLabel(QStringLiteral("RUN TIME:  ") + now.toString(QStringLiteral("hh:mm:ss")), {120, 5, 70, 5});
    Control& process = header.Add(ControlKind::Expression, QStringLiteral("ProcessDate"), {0, 5, 100, 5});
    // Taken from whichever row is current when the page header prints.
    process.expression = [this] { return QStringLiteral("PROCESS DATE: ") + Str(QStringLiteral("EmisInsExpDate")); };
    header.AddLabel(QStringLiteral("COMPANY NAME: ") + Context().CompanyName(), {0, 10, 100, 5});
    header.AddLabel(QStringLiteral("DEALER ID: ") + Reports().dealerInfo().DMVCode, {0, 15, 100, 5});
    Control& page = header.Add(ControlKind::Expression, QStringLiteral("PageNo"), {120, 10, 70, 5});
    page.expression = [this] { return QStringLiteral("PAGE: %1").arg(Layout().PageNumber()); };
}

// The status caption and the column names above each status's rows.
void TrptComplete::BuildStatusGroup(Report& report)
{
    Band& group = report.AddBand(BandType::GroupHeader, QStringLiteral("StatusGroup"), 17);
    group.groupKey = [this] { return Str(QStringLiteral("TransactionStatus")); };
    group.beforePrint = [this](Band&, bool&) {
        // Once the voided rows begin, the caption stays for the rest of the run.
        if (Str(QStringLiteral("TransactionStatus")) == QLatin1String("X"))
            m_caption = QStringLiteral("VOIDED TRANSACTIONS");
    };
    Control& caption = group.Add(ControlKind::Expression, QStringLiteral("GroupCaption"), {0, 0, 100, 5});
    caption.expression = [this] { return m_caption; };
    // The columns print smaller than the page header, their names smaller still.
    TextStyle headerStyle;
    headerStyle.pointSize = 7;
    for (const auto& h : kCompleteColumns)
        group.AddLabel(QString::fromUtf16(h.header), {h.x, h.line * 4.0 + 1, h.width, 4}, headerStyle);
}

void TrptComplete::BuildDetail(Report& report)
{
    Band& detail = report.AddBand(BandType::Detail, QStringLiteral("Detail"), 14);
    detail.beforePrint = [this](Band&, bool&) { CountRow(); };
    TextStyle valueStyle;
    valueStyle.pointSize = 8;
    // Only the pointer to the field name is captured, so pass string literals, which outlive the
    // closures.
    const auto text = [this](const char* f) { return std::function<QString()>([this, f] { return Str(QString::fromLatin1(f)); }); };
    const std::vector<std::function<QString()>> cells = {
        text("Certificate"),
        [this] { return activity::CompleteOwnerName(TDatasetRow(*FDataSet)); },
        text("VehVIN"),
        text("Plate"),
        text("PlateIssueDate"),
        text("NotaryDate"),
        text("Control"),
        text("Own1ID"),
        text("EmisStationNum"),
        [this] { return Reports().GetPlateTagCodePrintDesc(Str(QStringLiteral("PlateTagCode")), 22); },
        text("Sticker"),
        text("TitleNum"),
        [this] { return activity::Money(Money(QStringLiteral("EFTAmount"))); },
    };
    // Each value stands under its header.
    for (size_t n = 0; n < cells.size(); ++n) {
        // Indexing by cell number means the table needs at least as many entries as there are
        // cells, now 13 of each.
        const auto& h = kCompleteColumns[n];
        Control& c = detail.Add(ControlKind::Expression, QStringLiteral("Cell%1").arg(n),
                                {h.x, (h.line - 1) * 4.5, h.width, 4.5});
        c.style = valueStyle;
        c.expression = cells[n];
    }
    // The lookup result is dereferenced at once, so this has to follow the loop that creates Cell0
    // and match its name.
    AddOverflowLine(detail, *detail.Find(QStringLiteral("Cell0")), QStringLiteral("WID SEQUENCE"), 190);
}

void TrptComplete::BuildSummary(Report& report)
{
    Band& summary = report.AddBand(BandType::Summary, QStringLiteral("Summary"), 14);
    summary.Add(ControlKind::Shape, QStringLiteral("Rule"), {0, 1, 190, 0.5}).shape = ShapeKind::HorizontalLine;
    summary.AddLabel(QStringLiteral("GRAND TOTAL:"), {0, 3, 40, 5});
    Control& total = summary.Add(ControlKind::Expression, QStringLiteral("GrandTotal"), {42, 3, 40, 5});
    // Evaluated when the summary prints, by which time the detail rows have been added.
    total.expression = [this] { return activity::Money(m_totalAllFee); };
    summary.AddLabel(QStringLiteral("TOTAL TRANSACTIONS:"), {0, 8, 40, 5});
    Control& count = summary.Add(ControlKind::Expression, QStringLiteral("TotalCount"), {42, 8, 40, 5});
    count.expression = [this] { return QString::number(TotalTransactions()); };
}

void RegisterCompleteReport(TdmReports& reports)
{
    reports.RegisterReport(rtpComplete, [](TdmReports& r) { return std::make_unique<TrptComplete>(r); });
}
