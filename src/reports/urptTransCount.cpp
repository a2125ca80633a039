/*
 * Prints finished transactions and paid inquiries grouped by PlateTagCode, in a short count form
 * or a wider detail form chosen by m_detail. That one flag decides the columns selected, the
 * title, the paper and the cells, so the query and the cell list must be changed together.
 * DoPreProcess runs the query and builds the bands; while printing, the group header resets
 * FTotal, each detail row raises it, and the footer prints it and stores it in m_groups.
 */
#include "reports/urptTransCount.h"

#include "reports/udmReports.h"

#include <QLocale>
#include <stdexcept>

using namespace kyx::report;

namespace
{

// Seven columns, matched one for one by the empty ones for inquiries. Both lists are put in at the
// %1 of the select lists in BuildSql.
const QString kNames = QStringLiteral(
    "Own1Type, OwnLocAddress1, OwnLocAddress2, Own1TimeAddress1, Own1TimeAddress2, Own1FirstName, OwnA1MiddleName");
// Paid inquiries carry no owner: the name cells stay empty.
const QString kIqNames = QStringLiteral(
    "'' as Own1Type, '' as OwnLocAddress1, '' as OwnLocAddress2, '' as Own1TimeAddress1, '' as Own1TimeAddress2, "
    "'' as Own1FirstName, '' as OwnA1MiddleName");

} // namespace

// Throws when fewer than two keys are given, before any query is opened. Further keys are not
// refused.
QString TrptTransCount::BuildSql() const
{
    if (FKeyList.size() < 2)
        throw std::runtime_error("The transaction reports need a from-date and a to-date.");
    // The registration and inquiry lists must agree in number and order for the union: 13 columns
    // each in the detail form (five, the seven names, and PlateTagCode), 10 each in the count
    // form.
    const QString rg = m_detail ? QStringLiteral("Control, EFTDate, EmisInsExpDate, EmisStationNum, Own1ID, %1, PlateTagCode")
                                : QStringLiteral("Control, EmisInsExpDate, %1, PlateTagCode");
    const QString iq = m_detail ? QStringLiteral("Reference as Control, Lien4Date as EFTDate, NULL as EmisInsExpDate, "
                                                 "'' as EmisStationNum, Section9 as Own1ID, %1, "
                                                 "'PAID INQUIRY' as PlateTagCode")
                                : QStringLiteral("Reference as Control, Lien4Date as EmisInsExpDate, %1, "
                                                 "'PAID INQUIRY' as PlateTagCode");
    const QString status = QStringLiteral("(TransactionStatus = 'T' or TransactionStatus = 'X')");
    const QString filter = DateFilter(QStringLiteral("EmisInsExpDate"));
    QString sql;
    // The names are filled into the list first; the outer call then replaces all five places in a
    // single pass, so nothing inside the inserted text is taken for a placeholder.
    for (const auto& [source, table] : {std::pair{u"RG", Table(rscCurrent)}, std::pair{u"RP", Table(rscArchive)}})
        sql += QStringLiteral("select '%1' as Source, %2 from %3 where %4 and %5\nunion all ")
                   .arg(QString::fromUtf16(source), rg.arg(kNames), table, status, filter);
    // The date filter names Lien4Date itself, because a where clause cannot use the aliases given
    // in the select list.
    sql += QStringLiteral("select 'IQ' as Source, %1 from %2 where (ReasonCode = 'Y') and (Status = '0') and %3")
               .arg(iq.arg(kIqNames), InquiryTable(), DateFilter(QStringLiteral("Lien4Date")));
    // PlateTagCode sorts first to keep each group's rows together; within a group the rows run by
    // date.
    return sql + QStringLiteral("\norder by PlateTagCode, EmisInsExpDate");
}

QString TrptTransCount::Description() const
{
    // A date that is absent gives empty text here, so unlike BuildSql this method does not throw
    // without a range.
    return QStringLiteral("PROCESSING DATE:  BEG: %1 TO END:  %2").arg(FKeyList.value(0), FKeyList.value(1));
}

void TrptTransCount::DoPreProcess()
{
    UseQuery(BuildSql());
    BuildLayout();
    // Only the list of finished groups needs clearing here; the count and the name are set afresh
    // by each group header.
    Layout().beforePrint = [this](bool& print) {
        m_groups.clear();
        QuickRepBeforePrint(print);
    };
}

// A code without a description prints as itself ("PAID INQUIRY").
QString TrptTransCount::TransName() const
{
    // Trimmed before use, so padding reaches neither the lookup nor the text printed in its place.
    const QString code = Str(QStringLiteral("PlateTagCode")).trimmed();
    const QString name = Reports().GetLookupDescription(ltPlateTagCode, code);
    return name.isEmpty() ? code : name;
}

void TrptTransCount::BuildLayout()
{
    Report& report = Layout();
    report.title = m_detail ? QStringLiteral("TRANSACTION DETAIL REPORT") : QStringLiteral("TRANSACTION COUNT REPORT");
    // The seven detail columns reach 258 across (246 of widths and six gaps of 2), against 168 for
    // the four count columns, so the detail form takes the paper on its long side.
    if (m_detail)
        report.page.paperMm = QSizeF(Inch(11), Inch(8.5));
    Band& header = report.AddBand(BandType::PageHeader, QStringLiteral("PageHeader"), 22);
    AddCompanyHeader(header, report.title, false);
    // The dates become fixed label text at this point, so the key list must be filled before the
    // layout is built.
    header.AddLabel(Description(), {0, 16, 200, 5});
    Band& columns = report.AddBand(BandType::ColumnHeader, QStringLiteral("ColumnHeader"), 6);
    Band& group = report.AddBand(BandType::GroupHeader, QStringLiteral("GroupHeader"), 0);
    group.groupKey = [this] { return Str(QStringLiteral("PlateTagCode")); };
    // The name is taken while the dataset stands on a row of this group, and the footer later
    // stores it beside the count.
    group.beforePrint = [this](Band&, bool& print) {
        FTotal = 0;
        m_groupName = TransName();
        print = false;
    };
    Band& detail = report.AddBand(BandType::Detail, QStringLiteral("Detail"), 5);
    detail.beforePrint = [this](Band&, bool&) { ++FTotal; };
    BuildTransCells(columns, detail);
    Band& footer = report.AddBand(BandType::GroupFooter, QStringLiteral("GroupFooter"), 8);
    group.footer = &footer;
    // The English locale sets the thousands mark whatever the workstation's settings: 1234 prints
    // as "TOTAL: 1,234".
    footer.Add(ControlKind::Expression, QStringLiteral("GroupTotal"), {0, 1, 60, 5}).expression = [this] {
        return QStringLiteral("TOTAL: ") + QLocale(QLocale::English).toString(FTotal);
    };
    footer.beforePrint = [this](Band&, bool&) { m_groups.append({m_groupName, FTotal}); };
}

// The count lists the transaction, its date, control number and owner; the detail adds the debit date, the
// stock and the customer number.
std::vector<TrptTransCount::TransCell> TrptTransCount::TransCells()
{
    // The callback keeps only the pointer, so the column name must be a literal. The row is read
    // when the cell prints, not when the cells are built.
    const auto text = [this](const char* f) { return std::function<QString()>([this, f] { return Str(QString::fromLatin1(f)); }); };
    const auto owner = [this] { return activity::TransOwnerName(TDatasetRow(*FDataSet)); };
    std::vector<TransCell> cells{{u"TRANS NAME", 60, [this] { return TransName(); }}};
    if (m_detail)
        cells.push_back({u"DEBIT DATE", 24, text("EFTDate")});
    cells.push_back({u"PROC DATE", 24, text("EmisInsExpDate")});
    if (m_detail)
        cells.push_back({u"STOCK NO", 30, text("EmisStationNum")});
    cells.push_back({m_detail ? u"CNTL NO" : u"CTRL NO", 28, text("Control")});
    if (m_detail)
        cells.push_back({u"CUST NO", 30, text("Own1ID")});
    cells.push_back({u"OWNER NAME", 50, owner});
    return cells;
}

// Places the columns from their widths alone, with a gap of 2, so adding or widening one moves
// those to its right. The count form starts its cells at 0, 62, 88 and 118; the detail form at 0,
// 62, 88, 114, 146, 176 and 208.
void TrptTransCount::BuildTransCells(Band& columns, Band& detail)
{
    double x = 0;
    int n = 0;
    for (const TransCell& cell : TransCells()) {
        columns.AddLabel(QString::fromUtf16(cell.header), {x, 0, cell.width, 5});
        Control& c = detail.Add(ControlKind::Expression, QStringLiteral("Cell%1").arg(n++), {x, 0, cell.width, 5});
        c.expression = cell.value;
        x += cell.width + 2;
    }
}

namespace activity
{

// The two parts are joined with no space between them and cut afterwards: parts of 15 and 10
// characters give 25, and the last five are lost. The type must be exactly "L"; a paid inquiry has
// an empty type and empty fields, and so gives an empty name.
QString TransOwnerName(const TReportRow& row)
{
    const bool lessee = row.Str(QStringLiteral("Own1Type")) == QLatin1String("L");
    const QString name = lessee ? row.Str(QStringLiteral("Own1TimeAddress1")) + row.Str(QStringLiteral("Own1TimeAddress2"))
                                : row.Str(QStringLiteral("OwnLocAddress1")) + row.Str(QStringLiteral("OwnLocAddress2"));
    return name.left(20);
}

} // namespace activity

// Both reports are the same class; the second factory passes true for the detail form.
void RegisterTransCountReports(TdmReports& reports)
{
    reports.RegisterReport(rtpTransCount, [](TdmReports& r) { return std::make_unique<TrptTransCount>(r); });
    reports.RegisterReport(rtpTransDetail, [](TdmReports& r) { return std::make_unique<TrptTransCount>(r, true); });
}
