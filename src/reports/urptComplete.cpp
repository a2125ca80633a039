#include "reports/urptComplete.h"

#include "platform/text/Clock.h"
#include "reports/udmReports.h"
#include "reports/uReportFormat.h"

#include <QDateTime>

using namespace kyx::report;

namespace
{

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

} // namespace

QString TrptComplete::BuildSql() const
{
    const QString status = QStringLiteral("(TransactionStatus = 'T' or TransactionStatus = 'X')");
    const QString regFilter = DateFilter(QStringLiteral("EmisInsExpDate"));
    QString sql = QStringLiteral("select 'RG' as Source, %1 from %2 where %3 and %4")
                      .arg(kRgColumns, Table(rscCurrent), status, regFilter);
    if (HasKeys())
        sql += QStringLiteral("\nunion all select 'RP' as Source, %1 from %2 where %3 and %4")
                   .arg(kRgColumns, Table(rscArchive), status, regFilter);
    sql += QStringLiteral("\nunion all select 'IQ' as Source, %1 from %2 "
                          "where (ReasonCode = 'Y') and (Status = '0') and %3")
               .arg(kIqColumns, InquiryTable(), DateFilter(QStringLiteral("Lien4Date")));
    return sql + QStringLiteral("\norder by TransactionStatus, Certificate");
}

void TrptComplete::DoPreProcess()
{
    UseQuery(BuildSql());
    BuildLayout();
    Layout().beforePrint = [this](bool& print) {
        m_cCount = m_pCount = m_vCount = 0;
        m_totalAllFee = {};
        QuickRepBeforePrint(print);
    };
}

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
    Band& header = report.AddBand(BandType::PageHeader, QStringLiteral("PageHeader"), 22);
    TextStyle bold;
    bold.bold = true;
    header.AddLabel(report.title, {0, 0, 100, 5}, bold);
    const QDateTime now = kyx::Now();
    header.AddLabel(QStringLiteral("RUN DATE: ") + now.toString(QStringLiteral("MM/dd/yyyy")), {120, 0, 70, 5});
    header.AddLabel(QStringLiteral("RUN TIME:  ") + now.toString(QStringLiteral("hh:mm:ss")), {120, 5, 70, 5});
    Control& process = header.Add(ControlKind::Expression, QStringLiteral("ProcessDate"), {0, 5, 100, 5});
    process.expression = [this] { return QStringLiteral("PROCESS DATE: ") + Str(QStringLiteral("EmisInsExpDate")); };
    header.AddLabel(QStringLiteral("COMPANY NAME: ") + Context().CompanyName(), {0, 10, 100, 5});
    header.AddLabel(QStringLiteral("DEALER ID: ") + Reports().dealerInfo().DMVCode, {0, 15, 100, 5});
    Control& page = header.Add(ControlKind::Expression, QStringLiteral("PageNo"), {120, 10, 70, 5});
    page.expression = [this] { return QStringLiteral("PAGE: %1").arg(Layout().PageNumber()); };

    Band& group = report.AddBand(BandType::GroupHeader, QStringLiteral("StatusGroup"), 17);
    group.groupKey = [this] { return Str(QStringLiteral("TransactionStatus")); };
    group.beforePrint = [this](Band&, bool&) {
        // Once the voided rows begin, the caption stays for the rest of the run.
        if (Str(QStringLiteral("TransactionStatus")) == QLatin1String("X"))
            m_caption = QStringLiteral("VOIDED TRANSACTIONS");
    };
    Control& caption = group.Add(ControlKind::Expression, QStringLiteral("GroupCaption"), {0, 0, 100, 5});
    caption.expression = [this] { return m_caption; };
    const struct {
        const char16_t* header;
        double x;
        int line;
    } headers[] = {{u"WID SEQUENCE", 0, 1},  {u"OWNER NAME", 25, 1},  {u"VIN", 75, 1},       {u"PLATE", 115, 1},
                   {u"ISSUE DATE", 135, 1},  {u"PURCHASE DATE", 158, 1}, {u"CNTL NO", 0, 2},  {u"CUSTOMER NO", 25, 2},
                   {u"STOCK NO", 75, 2},     {u"TRANS TYPE", 100, 2},   {u"DECAL", 135, 2}, {u"TITLE NO", 158, 2},
                   {u"TOTAL FEES", 0, 3}};
    for (const auto& h : headers)
        group.AddLabel(QString::fromUtf16(h.header), {h.x, h.line * 4.0 + 1, 30, 4});

    Band& detail = report.AddBand(BandType::Detail, QStringLiteral("Detail"), 14);
    detail.beforePrint = [this](Band&, bool&) { CountRow(); };
    const auto text = [this](const char* f) { return std::function<QString()>([this, f] { return Str(QString::fromLatin1(f)); }); };
    const std::vector<std::tuple<double, int, std::function<QString()>>> cells = {
        {0, 0, text("Certificate")},
        {25, 0, [this] { return activity::CompleteOwnerName(TDatasetRow(*FDataSet)); }},
        {75, 0, text("VehVIN")},
        {115, 0, text("Plate")},
        {135, 0, text("PlateIssueDate")},
        {158, 0, text("NotaryDate")},
        {0, 1, text("Control")},
        {25, 1, text("Own1ID")},
        {75, 1, text("EmisStationNum")},
        {100, 1, [this] { return Reports().GetPlateTagCodePrintDesc(Str(QStringLiteral("PlateTagCode")), 22); }},
        {135, 1, text("Sticker")},
        {158, 1, text("TitleNum")},
        {0, 2, [this] { return QStringLiteral("$") + Money(QStringLiteral("EFTAmount")).toString(2); }},
    };
    int n = 0;
    for (const auto& [x, line, value] : cells) {
        Control& c = detail.Add(ControlKind::Expression, QStringLiteral("Cell%1").arg(n++), {x, line * 4.5, 48, 4.5});
        c.expression = value;
    }

    Band& summary = report.AddBand(BandType::Summary, QStringLiteral("Summary"), 14);
    summary.Add(ControlKind::Shape, QStringLiteral("Rule"), {0, 1, 190, 0.5}).shape = ShapeKind::HorizontalLine;
    summary.AddLabel(QStringLiteral("GRAND TOTAL:"), {0, 3, 40, 5});
    Control& total = summary.Add(ControlKind::Expression, QStringLiteral("GrandTotal"), {42, 3, 40, 5});
    total.expression = [this] { return QStringLiteral("$") + rptfmt::FormatMoney(m_totalAllFee.toString(2)).remove(QLatin1Char('$')); };
    summary.AddLabel(QStringLiteral("TOTAL TRANSACTIONS:"), {0, 8, 40, 5});
    Control& count = summary.Add(ControlKind::Expression, QStringLiteral("TotalCount"), {42, 8, 40, 5});
    count.expression = [this] { return QString::number(TotalTransactions()); };
}

void RegisterCompleteReport(TdmReports& reports)
{
    reports.RegisterReport(rtpComplete, [](TdmReports& r) { return std::make_unique<TrptComplete>(r); });
}
