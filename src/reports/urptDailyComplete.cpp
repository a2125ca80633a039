/*
 * Selects completed deals in Cost order and prints them in groups with sub-totals and a grand
 * total. DoPreProcess sets the query, builds the bands and installs the reset of the run's totals.
 * Print callbacks then move the state: the group header clears m_sub, CountRow adds each detail
 * row to it, the footer folds it into m_grand and appends it to m_groups, and the summary prints
 * m_grand. The callbacks rely on that order.
 */
#include "reports/urptDailyComplete.h"

#include "reports/udmReports.h"

#include <QLocale>
#include <stdexcept>

using namespace kyx::report;

namespace
{

const QString kColumns = QStringLiteral(
    "Control, Cost, Certificate, NotaryDate, PlateIssueDate, EFTDate, EmisInsExpDate, OwnLocAddress1, "
    "OwnLocAddress2, Own1FirstName, OwnA1MiddleName, LeaseName, LeaseFirstName, LeaseMiddleName, Own1ID, "
    "PlateTagCode, EmisStationNum, RepPlate, Plate, Lien2Chg, VehVIN, Fee1, RegFee, Fee2, Fee3, Fee4, Fee5, "
    "Fee6, LocalTax, EFTAmount");

// The date fields a caller may filter on and the fields it may sort by within a DIN.
const QStringList kDateFields{QStringLiteral("EmisInsExpDate"), QStringLiteral("NotaryDate"),
                              QStringLiteral("EFTDate")};
const QStringList kSortFields{QStringLiteral("Own1ID"), QStringLiteral("Control"), QStringLiteral("Certificate")};

// Sort names are joined into the statement as text, so a name passes here just when it is on the
// given list. Outer blanks are dropped but case counts: " NotaryDate " returns "NotaryDate", while
// "notarydate" throws.
QString Allowed(const QString& name, const QStringList& allowed, const char* what)
{
    if (!allowed.contains(name.trimmed()))
        throw std::runtime_error(QStringLiteral("'%1' is not a %2 of the daily complete report.")
                                     .arg(name, QString::fromLatin1(what))
                                     .toStdString());
    return name.trimmed();
}

// The English locale is fixed so that 1234 prints as "1,234" whatever the machine's settings.
QString Count(int count)
{
    return QLocale(QLocale::English).toString(count);
}

} // namespace

QString TrptDailyComplete::BuildSql() const
{
    // The third key picks the date field. Once present it must be on the list, so an empty third
    // key throws instead of taking the default.
    const QString field = FKeyList.size() > 2 ? Allowed(FKeyList.at(2), kDateFields, "date field")
                                              : QStringLiteral("EmisInsExpDate");
    const QString sql = CompletedDeals(kColumns, field);
    // Cost has to lead because the groups break on it. Control comes last to settle ties, and
    // removeDuplicates keeps the first occurrence, so a caller's Control, Own1ID gives "Cost,
    // Control, Own1ID".
    QStringList order{QStringLiteral("Cost")};
    for (const QString& entry : FOrderBy)
        order << Allowed(entry, kSortFields, "sort field");
    order << QStringLiteral("Control");
    order.removeDuplicates();
    return sql + QStringLiteral("\norder by ") + order.join(QStringLiteral(", "));
}

QString TrptDailyComplete::Description() const
{
    // The full wording needs four keys although the fourth is not printed. A missing fifth key
    // leaves its place blank.
    if (FKeyList.size() <= 3)
        return QStringLiteral("DESCRIPTION:");
    return QStringLiteral("From %1 To %2 Select by %3 Sort order DIN #, CUSTOMER NO.")
        .arg(FKeyList.at(0), FKeyList.at(1), FKeyList.value(4));
}

void TrptDailyComplete::DoPreProcess()
{
    UseQuery(BuildSql());
    BuildLayout();
    // Clearing when printing starts, not when the layout is built, keeps a second print of the
    // same layout from adding to the first one's totals. The assignment takes the hook over, so
    // QuickRepBeforePrint has to be called from here.
    Layout().beforePrint = [this](bool& print) {
        m_grand = {};
        m_groups.clear();
        QuickRepBeforePrint(print);
    };
}

// Called once per detail row. The sums overlap: with Fee3 = 5, Fee4 = 10, Fee5 = 2 and Fee6 = 1,
// OnlineFee gains 5, Fees 13 and MsgFees 18, so they cannot be added across.
void TrptDailyComplete::CountRow()
{
    const auto m = [this](const char* f) { return Money(QString::fromLatin1(f)); };
    const kyx::Currency eft = Str(QStringLiteral("Lien2Chg")) == QLatin1String("E") ? m("EFTAmount") : kyx::Currency();
    auto& s = m_sub.sums;
    ++m_sub.count;
    s[OnlineFee] += m("Fee3");
    s[Fees] += m("Fee4") + m("Fee5") + m("Fee6");
    s[StateLocalFee] += m("Fee1") + m("Fee2") + m("RegFee");
    s[SalesTax] += m("LocalTax");
    s[EftAmount] += eft;
    s[MsgFees] += m("Fee3") + m("Fee4") + m("Fee5") + m("Fee6");
    s[TotalAmount] += m("Fee3") + m("Fee4") + m("EFTAmount");
    // The footer prints after the next group's first row is read: it names the customer of its own last row.
    m_groupCustomer = Str(QStringLiteral("Own1ID"));
}

void TrptDailyComplete::BuildLayout()
{
    Report& report = Layout();
    report.title = QStringLiteral("DAILY COMPLETED REPORT");
    report.page.paperMm = QSizeF(Inch(11), Inch(8.5));
    Band& header = report.AddBand(BandType::PageHeader, QStringLiteral("PageHeader"), 30);
    AddCompanyHeader(header, report.title, true);
    header.AddLabel(Description(), {0, 22, 200, 5});
    Band& columns = report.AddBand(BandType::ColumnHeader, QStringLiteral("ColumnHeader"), 16);
    Band& group = report.AddBand(BandType::GroupHeader, QStringLiteral("GroupHeader"), 0);
    group.groupKey = [this] { return Str(QStringLiteral("Cost")); };
    // The header prints nothing; its hook serves to start a group. Cost is saved here because the
    // dataset already stands on the next group's row when the footer prints.
    group.beforePrint = [this](Band&, bool& print) {
        m_sub = {};
        m_groupDin = Str(QStringLiteral("Cost"));
        print = false;
    };
    Band& detail = report.AddBand(BandType::Detail, QStringLiteral("Detail"), 16);
    detail.beforePrint = [this](Band&, bool&) { CountRow(); };
    BuildDetail(detail, columns);
    BuildDinFooter(report, group);
    BuildGrandTotals(report);
}

void TrptDailyComplete::BuildDinFooter(Report& report, Band& group)
{
    Band& footer = report.AddBand(BandType::GroupFooter, QStringLiteral("GroupFooter"), 8);
    group.footer = &footer;
    footer.Add(ControlKind::Expression, QStringLiteral("SubCount"), {0, 1, 40, 5}).expression = [this] {
        return QStringLiteral("COUNT: ") + Count(m_sub.count);
    };
    // The customer is that of the group's last counted row, even if the DIN has several: 1042
    // prints "[1042] SUB-TOTAL:".
    footer.Add(ControlKind::Expression, QStringLiteral("SubCaption"), {42, 1, 70, 5}).expression = [this] {
        return m_groupCustomer.isEmpty() ? QStringLiteral(" SUB-TOTAL:")
                                         : QStringLiteral("[%1] SUB-TOTAL:").arg(m_groupCustomer);
    };
    AddSums(footer, m_sub);
    // m_sub still holds the finished group at this point. It must be added and copied before the
    // next group header clears it.
    footer.beforePrint = [this](Band&, bool&) {
        m_grand.count += m_sub.count;
        for (int i = 0; i < SumCount; ++i)
            m_grand.sums[i] += m_sub.sums[i];
        m_groups.append({m_groupDin, m_groupCustomer, m_sub});
    };
}

void TrptDailyComplete::BuildGrandTotals(Report& report)
{
    Band& summary = report.AddBand(BandType::Summary, QStringLiteral("Summary"), 8);
    summary.Add(ControlKind::Expression, QStringLiteral("TotalCount"), {0, 1, 40, 5}).expression = [this] {
        return QStringLiteral("TOTAL COUNT: ") + Count(m_grand.count);
    };
    summary.AddLabel(QStringLiteral("GRAND TOTAL:"), {42, 1, 70, 5});
    AddSums(summary, m_grand);
}

static TextStyle ValueStyle()
{
    TextStyle style;
    style.pointSize = 7.5;
    return style;
}

// The sums stand under their columns of the first detail line (the fees under NOTARY FEES).
static const double kSumX[TrptDailyComplete::SumCount] = {112, 131, 150, 169, 188, 207, 229};

std::function<QString()> TrptDailyComplete::FieldText(const char* field)
{
    // The lambda keeps the bare pointer, so the field name must outlive the layout, as a string
    // literal does.
    return [this, field] { return Str(QString::fromLatin1(field)); };
}

std::function<QString()> TrptDailyComplete::FieldsSum(std::initializer_list<const char*> fields)
{
    // The names are copied because the array behind an initializer_list does not outlive the call,
    // whereas the returned function runs at print time.
    std::vector<QString> names;
    for (const char* f : fields)
        names.push_back(QString::fromLatin1(f));
    // The unqualified Money reads a field of the current row; activity::Money turns the sum into
    // text.
    return [this, names] {
        kyx::Currency sum;
        for (const QString& f : names)
            sum += Money(f);
        return activity::Money(sum);
    };
}

// Three lines a registration: the sale and its fees, the control number and the plate, the WID and the VIN.
std::vector<TrptDailyComplete::DetailCell> TrptDailyComplete::DetailCells()
{
    const auto text = [this](const char* f) { return FieldText(f); };
    const auto money = [this](std::initializer_list<const char*> fields) { return FieldsSum(fields); };
    return {
        {u"DIN #", 0, 27, 0, text("Cost")},
        {u"PURCH DT", 28, 15, 0, text("NotaryDate")},
        {u"OWNER NAME", 44, 38, 0, [this] { return activity::LeaseOwnerName(TDatasetRow(*FDataSet)); }},
        {u"TRANS TYPE", 83, 28, 0,
         [this] { return Reports().GetPlateTagCodePrintDesc(Str(QStringLiteral("PlateTagCode")), 20); }},
        {u"ONLINE FEE", kSumX[OnlineFee], 18, 0, money({"Fee3"})},
        {u"NOTARY FEES", kSumX[Fees], 18, 0, money({"Fee4"})},
        {u"PENNDOT FEE", kSumX[StateLocalFee], 18, 0, money({"Fee1", "Fee2"})},
        {u"SALES TAX", kSumX[SalesTax], 18, 0, money({"LocalTax"})},
        {u"EFT AMT", kSumX[EftAmount], 18, 0,
         [this] {
             // The same "E" test as in CountRow; if the two differ, the printed column no longer
             // adds up to its sub-total.
             return activity::Money(Str(QStringLiteral("Lien2Chg")) == QLatin1String("E")
                                        ? Money(QStringLiteral("EFTAmount"))
                                        : kyx::Currency());
         }},
        {u"TOTAL MSG FEES", kSumX[MsgFees], 21, 0, money({"Fee3", "Fee4", "Fee5", "Fee6"})},
        {u"TOTAL AMOUNT", kSumX[TotalAmount], 24, 0, money({"Fee3", "Fee4", "EFTAmount"})},
        {u"CNTL NO", 0, 27, 1, text("Control")},
        {u"PROC DT", 28, 15, 1, text("EmisInsExpDate")},
        {u"CUST NO", 44, 38, 1, text("Own1ID")},
        {u"NEW PLT", 83, 28, 1, [this] { return activity::NewPlate(TDatasetRow(*FDataSet)); }},
        {u"PLATE FEES", kSumX[Fees], 18, 1, money({"Fee5"})},
        {u"LOCAL FEE", kSumX[StateLocalFee], 18, 1, money({"RegFee"})},
        {u"WID SEQ", 0, 27, 2, text("Certificate")},
        {u"DEBIT DT", 28, 15, 2, text("EFTDate")},
        {u"VIN", 44, 60, 2, text("VehVIN")},
        {u"OTHER FEES", kSumX[Fees], 18, 2, money({"Fee6"})},
    };
}

void TrptDailyComplete::BuildDetail(Band& detail, Band& columns)
{
    // Eleven money columns share the landscape width with an 18-digit WID and a 20-character name: the headers
    // and the values print smaller so that none is cut.
    TextStyle headerStyle;
    headerStyle.pointSize = 7;
    // The counter names the controls Cell0, Cell1 and so on in list order, so inserting a cell
    // renames those after it.
    int n = 0;
    for (const DetailCell& cell : DetailCells()) {
        columns.AddLabel(QString::fromUtf16(cell.header), {cell.x, cell.line * 5.0, cell.width, 5}, headerStyle);
        Control& c = detail.Add(ControlKind::Expression, QStringLiteral("Cell%1").arg(n++),
                                {cell.x, cell.line * 5.0, cell.width, 5});
        c.style = ValueStyle();
        c.expression = cell.value;
    }
}

void TrptDailyComplete::AddSums(Band& band, const Totals& totals)
{
    // The index picks both the amount and its place, so kSumX must keep the order of the Sum enum.
    for (int i = 0; i < SumCount; ++i) {
        const double width = i == TotalAmount ? 24 : 18;
        Control& c = band.Add(ControlKind::Expression, QStringLiteral("Sum%1").arg(i), {kSumX[i], 1, width, 5});
        c.style = ValueStyle();
        // The totals are held by reference and read at print time. Pass a member such as m_sub,
        // never a temporary.
        c.expression = [&totals, i] { return activity::Money(totals.sums[i]); };
    }
}

void RegisterDailyCompleteReport(TdmReports& reports)
{
    reports.RegisterReport(rtpDailyComplete, [](TdmReports& r) { return std::make_unique<TrptDailyComplete>(r); });
}
