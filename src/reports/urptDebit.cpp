/*
 * Prints registrations and paid inquiries from one combined query, grouped by EFTDate, in a
 * three-line layout or a wide one-line layout chosen at construction. DoPreProcess sets the query
 * and builds the bands. While printing, the group header clears m_sub, CountRow adds each row to
 * it, the footer adds it to m_grand and the summary prints m_grand. Both layouts share the query,
 * the counting and the sums, so the totals do not depend on the form.
 */
#include "reports/urptDebit.h"

#include "reports/ReportContext.h"
#include "reports/udmReports.h"

using namespace kyx::report;

namespace
{

// The inquiry list below matches this one position by position, 30 entries each. A column added or
// moved here needs the same change there.
const QString kRgColumnsDebit = QStringLiteral(
    "Control, Certificate, NotaryDate, PlateIssueDate, EFTDate, EmisInsExpDate, OwnLocAddress1, OwnLocAddress2, "
    "Own1FirstName, OwnA1MiddleName, LeaseName, LeaseFirstName, LeaseMiddleName, Own1ID, PlateTagCode, "
    "EmisStationNum, RepPlate, Plate, PlateExpDate, Lien2Chg, VehVIN, Fee1, RegFee, Fee2, Fee3, Fee4, Fee5, "
    "Fee6, LocalTax, EFTAmount");

// Paid inquiries fill the registration positions they have no column for with nothing.
const QString kIqColumnsDebit = QStringLiteral(
    "Reference as Control, NameReq as Certificate, NULL as NotaryDate, NULL as PlateIssueDate, EFTDate, "
    "Lien4Date as EmisInsExpDate, '' as OwnLocAddress1, '' as OwnLocAddress2, '' as Own1FirstName, "
    "'' as OwnA1MiddleName, '' as LeaseName, '' as LeaseFirstName, '' as LeaseMiddleName, Section9 as Own1ID, "
    "'PAID INQUIRY' as PlateTagCode, '' as EmisStationNum, '' as RepPlate, '' as Plate, NULL as PlateExpDate, "
    "'E' as Lien2Chg, trim(VIN) as VehVIN, EFTAmt as Fee1, NULL as RegFee, NULL as Fee2, NULL as Fee3, "
    "NULL as Fee4, NULL as Fee5, NULL as Fee6, NULL as LocalTax, EFTAmt as EFTAmount");

// Any other field, including the empty text of a missing sort entry, reads as the debit date.
QString SortText(const QString& field)
{
    if (field == QLatin1String("EmisInsExpDate"))
        return QStringLiteral("PROCESS DATE");
    if (field == QLatin1String("NotaryDate"))
        return QStringLiteral("PURCHASE DATE");
    return QStringLiteral("DEBIT DATE");
}

} // namespace

TrptDebit::TrptDebit(TdmReports& reports, bool oneLine) : TActivityReport(reports), m_oneLine(oneLine) {}

QString TrptDebit::BuildSql() const
{
    // The two halves of the query name their process date differently, so each has its own key:
    // the third for registrations, the fourth for inquiries. A list that is too short yields an
    // empty name here, not an index failure.
    const QString regField = HasKeys() ? FKeyList.value(2) : QStringLiteral("EmisInsExpDate");
    const QString inqField = HasKeys() ? FKeyList.value(3) : QStringLiteral("Lien4Date");
    const QString sql = CompletedDealsAndPaidInquiries(kRgColumnsDebit, regField, kIqColumnsDebit, inqField);
    // The caller's sort fields count just when there are keys, and each goes through CheckedField
    // because it is joined into the statement as text. A sort list of EFTDate gives "order by
    // EFTDate, Certificate"; without keys Certificate stands alone.
    QStringList order;
    if (HasKeys())
        for (const QString& entry : FOrderBy)
            order << CheckedField(entry.trimmed());
    order << QStringLiteral("Certificate");
    return sql + QStringLiteral("\norder by ") + order.join(QStringLiteral(", "));
}

QString TrptDebit::Description() const
{
    // With fewer than four keys the heading shows the last processed date. Otherwise the sort
    // wording comes from the first sort entry alone, and a missing fifth key prints as blank.
    if (FKeyList.size() < 4)
        return QStringLiteral("DEBIT DATE ") + LastProcessed().toString(QStringLiteral("MM/dd/yyyy"));
    return QStringLiteral("From %1 To %2 Select by %3 Sort order %4")
        .arg(FKeyList.at(0), FKeyList.at(1), FKeyList.value(4), SortText(FOrderBy.value(0).trimmed()));
}

void TrptDebit::DoPreProcess()
{
    UseQuery(BuildSql());
    BuildLayout();
    // The grand totals are cleared at the start of each print, so printing the same layout again
    // does not double them.
    Layout().beforePrint = [this](bool& print) {
        m_grand = {};
        QuickRepBeforePrint(print);
    };
}

// CountRow and both layouts take the amount from here, which keeps the EFT column equal to its
// sums. The match is exact: a lower-case "e" yields nothing.
kyx::Currency TrptDebit::RowEft() const
{
    return Str(QStringLiteral("Lien2Chg")) == QLatin1String("E") ? Money(QStringLiteral("EFTAmount"))
                                                                  : kyx::Currency();
}

// With Fee1 = 30, Fee2 = 5 and RegFee = 5, PennDotFee gains 40. A paid inquiry carries its EFTAmt
// both as Fee1 and as EFTAmount, so one of 12 adds 12 to PennDotFee and 12 to EftAmount.
void TrptDebit::CountRow()
{
    const auto m = [this](const char* f) { return Money(QString::fromLatin1(f)); };
    m_sub[PennDotFee] = m_sub[PennDotFee] + m("Fee1") + m("Fee2") + m("RegFee");
    m_sub[SalesTax] = m_sub[SalesTax] + m("LocalTax");
    m_sub[OnlineFee] = m_sub[OnlineFee] + m("Fee3") + m("Fee4") + m("Fee5") + m("Fee6");
    m_sub[EftAmount] = m_sub[EftAmount] + RowEft();
}

void TrptDebit::BuildLayout()
{
    Report& report = Layout();
    report.title = QStringLiteral("DEBIT SUMMARY REPORT");
    report.page.paperMm = m_oneLine ? QSizeF(Inch(17), Inch(11)) : QSizeF(Inch(11), Inch(8.5));
    Band& header = report.AddBand(BandType::PageHeader, QStringLiteral("PageHeader"), 30);
    AddCompanyHeader(header, report.title, true);
    header.AddLabel(Description(), {0, 22, 200, 5});
    // Three lines of 5 end at 15, hence a band of 16; the one-line form needs a single line.
    Band& columns = report.AddBand(BandType::ColumnHeader, QStringLiteral("ColumnHeader"), m_oneLine ? 6 : 16);
    Band& group = report.AddBand(BandType::GroupHeader, QStringLiteral("GroupHeader"), 0);
    group.groupKey = [this] { return Str(QStringLiteral("EFTDate")); };
    // The band has no height and is suppressed; its hook marks the start of a group. The date is
    // kept for the footer, which must not read it from the row the dataset has reached by then.
    group.beforePrint = [this](Band&, bool& print) {
        m_sub = {};
        m_groupDate = Str(QStringLiteral("EFTDate"));
        print = false;
    };
    Band& detail = report.AddBand(BandType::Detail, QStringLiteral("Detail"), m_oneLine ? 5 : 16);
    // Counting hangs on the detail band, so a row enters the sums when its band is about to print.
    detail.beforePrint = [this](Band&, bool&) { CountRow(); };
    if (m_oneLine)
        BuildOneLineDetail(detail, columns);
    else
        BuildThreeLineDetail(detail, columns);
    Band& footer = report.AddBand(BandType::GroupFooter, QStringLiteral("GroupFooter"), 8);
    group.footer = &footer;
    Control& caption = footer.Add(ControlKind::Expression, QStringLiteral("SubCaption"), {0, 1, 90, 5});
    caption.expression = [this] { return m_groupDate + QStringLiteral(" DEBIT SUB-TOTAL:"); };
    AddSums(footer, m_sub, m_oneLine);
    // The grand totals grow by whole groups, and this must happen before the next group header
    // clears m_sub.
    footer.beforePrint = [this](Band&, bool&) {
        for (int i = 0; i < SumCount; ++i)
            m_grand[i] = m_grand[i] + m_sub[i];
    };
    Band& summary = report.AddBand(BandType::Summary, QStringLiteral("Summary"), 8);
    summary.AddLabel(QStringLiteral("GRAND TOTAL:"), {0, 1, 90, 5});
    AddSums(summary, m_grand, m_oneLine);
}

// The four money columns of the three-line form, their sums under them.
static const std::array<double, TrptDebit::SumCount> kDebitSumX{160, 184, 208, 232};

// Three lines a registration: the sale and its fees, the WID and the plate, the debit date and the VIN.
std::vector<TrptDebit::DebitCell> TrptDebit::ThreeLineCells()
{
    // The outer lambda builds the function a cell keeps; the inner one reads the row at print
    // time. It holds the field name as a bare pointer, so pass literals.
    const auto text = [this](const char* f) { return [this, f] { return Str(QString::fromLatin1(f)); }; };
    // Wraps a function that computes an amount so that both the sum and its formatting happen for
    // each row as it prints.
    const auto money = [](std::function<kyx::Currency()> f) { return [f] { return activity::Money(f()); }; };
    const auto m = [this](const char* f) { return Money(QString::fromLatin1(f)); };
    std::vector<DebitCell> cells = {
        {u"CNTL NO", 0, 33, 0, text("Control")},
        {u"PURCH DT", 34, 20, 0, text("NotaryDate")},
        {u"OWNER NAME", 55, 45, 0, [this] { return activity::LeaseOwnerName(TDatasetRow(*FDataSet)); }},
        {u"TRANS TYPE", 101, 38, 0,
         [this] { return Reports().GetPlateTagCodePrintDesc(Str(QStringLiteral("PlateTagCode")), 20); }},
        {u"OLD PLT", 140, 19, 0, text("RepPlate")},
        {u"PENNDOT FEE", kDebitSumX[0], 23, 0, money([m] { return m("Fee1") + m("Fee2"); })},
        {u"SALES TAX", kDebitSumX[1], 23, 0, money([m] { return m("LocalTax"); })},
        {u"ONLINE FEE", kDebitSumX[2], 23, 0, money([m] { return m("Fee3") + m("Fee4") + m("Fee5") + m("Fee6"); })},
        {u"EFT AMT", kDebitSumX[3], 22, 0, money([this] { return RowEft(); })},
        {u"WID SEQ", 0, 33, 1, text("Certificate")}, // the host's 18 digits, whole
        {u"PROC DT", 34, 20, 1, text("EmisInsExpDate")},
        {u"CUST NO", 55, 45, 1, text("Own1ID")},
        {u"STOCK NO", 101, 38, 1, text("EmisStationNum")},
        {u"NEW PLT", 140, 19, 1, [this] { return activity::NewPlate(TDatasetRow(*FDataSet)); }},
        {u"LOCAL FEE", kDebitSumX[0], 23, 1, money([m] { return m("RegFee"); })},
        {u"DEBIT DT", 0, 33, 2, text("EFTDate")},
        {u"VIN", 34, 66, 2, text("VehVIN")},
    };
    // The plate expiry fits beside the VIN, which ends at 100 on the third line. The one-line form
    // shows it without asking for this setting.
    if (Context().SingleLineDebitSummary())
        cells.push_back({u"PLT EXP", 101, 22, 2, text("PlateExpDate")});
    return cells;
}

void TrptDebit::BuildThreeLineDetail(Band& detail, Band& columns)
{
    int n = 0;
    for (const DebitCell& cell : ThreeLineCells()) {
        columns.AddLabel(QString::fromUtf16(cell.header), {cell.x, cell.line * 5.0, cell.width, 5});
        Control& c = detail.Add(ControlKind::Expression, QStringLiteral("Cell%1").arg(n++),
                                {cell.x, cell.line * 5.0, cell.width, 5});
        c.expression = cell.value;
        // The header is a pointer, so the comparison goes through a string_view to compare the
        // text and not the addresses. Renaming this header would silently drop the overflow line.
        if (cell.header == std::u16string_view(u"WID SEQ"))
            AddOverflowLine(detail, c, QStringLiteral("WID SEQ"), 190);
    }
}

void TrptDebit::BuildOneLineDetail(Band& detail, Band& columns)
{
    const auto text = [this](const char* f) { return std::function<QString()>([this, f] { return Str(QString::fromLatin1(f)); }); };
    const auto m = [this](const char* f) { return Money(QString::fromLatin1(f)); };
    const std::vector<std::pair<const char16_t*, std::function<QString()>>> cells = {
        {u"CNTL NO", text("Control")},
        {u"WID SEQ", text("Certificate")},
        {u"PURCH DT", text("NotaryDate")},
        {u"PROC DT", text("EmisInsExpDate")},
        {u"DEBIT DT", text("EFTDate")},
        {u"OWNER NAME", [this] { return activity::LeaseOwnerName(TDatasetRow(*FDataSet)); }},
        {u"CUST NO", text("Own1ID")},
        {u"TRANS TYPE", [this] { return Reports().GetPlateTagCodePrintDesc(Str(QStringLiteral("PlateTagCode")), 20); }},
        {u"STOCK NO", text("EmisStationNum")},
        {u"VIN", text("VehVIN")},
        {u"OLD PLT", text("RepPlate")},
        {u"NEW PLT", [this] { return activity::NewPlate(TDatasetRow(*FDataSet)); }},
        {u"PLT EXP", text("PlateExpDate")},
        {u"PENNDOT FEE", [m] { return activity::Money(m("Fee1") + m("Fee2")); }},
        {u"LOCAL FEE", [m] { return activity::Money(m("RegFee")); }},
        {u"SALES TAX", [m] { return activity::Money(m("LocalTax")); }},
        {u"ONLINE FEE", [m] { return activity::Money(m("Fee3") + m("Fee4") + m("Fee5") + m("Fee6")); }},
        {u"EFT AMT", [this] { return activity::Money(RowEft()); }},
        {u"PENNDOT FEE + LOCAL FEE", [m] { return activity::Money(m("RegFee") + m("Fee1") + m("Fee2")); }},
    };
    // Each column is 22 wide with a gap of 1, so column n starts at n * 23.
    double x = 0;
    int n = 0;
    for (const auto& [header, value] : cells) {
        // Index 18 is the last column, wider for its long header. Adding, removing or moving a
        // cell changes these indexes, and the positions in AddSums have to follow.
        const double width = n == 18 ? 40 : 22;
        columns.AddLabel(QString::fromUtf16(header), {x, 0, width, 5});
        Control& c = detail.Add(ControlKind::Expression, QStringLiteral("Cell%1").arg(n++), {x, 0, width, 5});
        c.expression = value;
        x += width + 1;
    }
}

// Sums under their columns: in the one-line form the state and local fees stand under the last column.
void TrptDebit::AddSums(Band& band, const Sums& sums, bool oneLine)
{
    const std::array<double, SumCount> threeLineX = kDebitSumX;
    // The factors are the column indexes of the one-line list, in the order of the Sum enum: 18
    // for the combined fees, 15 for sales tax, 16 for online fees and 17 for EFT.
    const std::array<double, SumCount> oneLineX{18 * 23.0, 15 * 23.0, 16 * 23.0, 17 * 23.0};
    for (int i = 0; i < SumCount; ++i) {
        const double x = oneLine ? oneLineX[i] : threeLineX[i];
        // The widths repeat those of the detail cells: 40 then 22 in the one-line form, 23 and for
        // the last 22 in the three-line form.
        const double width = oneLine && i == 0 ? 40 : (oneLine || i == SumCount - 1 ? 22 : 23);
        Control& c = band.Add(ControlKind::Expression, QStringLiteral("Sum%1").arg(i), {x, 1, width, 5});
        // The reference is read at print time, so the array must live as long as the layout; both
        // callers pass members.
        c.expression = [&sums, i] { return activity::Money(sums[i]); };
    }
}

void RegisterDebitReports(TdmReports& reports)
{
    // Both forms are the same class. The one-line form has its own registration call and differs
    // by the constructor flag.
    reports.RegisterReport(rtpDebitSummary, [](TdmReports& r) { return std::make_unique<TrptDebit>(r); });
    reports.RegisterDebitOneLine([](TdmReports& r) { return std::make_unique<TrptDebit>(r, true); });
}
