// The inquiry and licence verification reports, the registration list and the agreement acceptance lists.
#include "platform/db/Query.h"
#include "platform/text/Clock.h"
#include "platform/text/Cp1252.h"
#include "reports/udmReports.h"
#include "reports/urptAmendedCertificates.h"
#include "reports/urptITCertificates.h"
#include "reports/urptListings.h"

#include <QTime>

using kyx::report::Band;
using kyx::report::BandType;
using kyx::report::Control;
using kyx::report::ControlKind;
using namespace printlayout;

namespace
{

// With AP in the format, hh counts in twelve hours: 14:05 becomes "02:05 PM". The two lists call
// this in their constructors, so the stamp shows when the report object was made and is the same
// on every page.
QString RunTime()
{
    return kyx::Now().time().toString(QStringLiteral("hh:mm AP"));
}

} // namespace

// ---- inquiry ---------------------------------------------------------------------------------------------

TrptInquiry::TrptInquiry(TdmReports& reports) : TRowReport(reports)
{
    Layout().title = QStringLiteral("Title inquiry");
    // The page header shows values of the row too and can be drawn before the owner band's own
    // handler has run, so the first fill happens here.
    Layout().beforePrint = [this](bool& print) {
        Fill();
        QuickRepBeforePrint(print);
    };
    BuildHeader(Layout().AddBand(BandType::PageHeader, QStringLiteral("ReportHeader"), 34));
    Band& owner = Layout().AddBand(BandType::Detail, QStringLiteral("Owner"), 30);
    // Each row starts a new page. The handler below refills FValues, from which the title, lien
    // and message bands also read, so those bands need no fill of their own.
    owner.forceNewPage = true;
    owner.beforePrint = [this](Band&, bool&) { Fill(); };
    BuildOwner(owner);
    BuildTitle(Layout().AddBand(BandType::SubDetail, QStringLiteral("TitleReg"), 72));
    BuildLiensAndStops();
}

void TrptInquiry::Fill()
{
    const TDatasetRow row(*FDataSet);
    TPrintoutEnv env = Env();
    env.dealer = Reports().GetDealerInfo(row.Str(QStringLiteral("CompCode")));
    FValues.Set(InquiryValues(row, env));
    // The band and barcode names must match those given in the constructor and in BuildHeader. The
    // barcode is not bound to FValues, so without this step it would keep the previous row's data.
    if (Band* header = Layout().FindBand(QStringLiteral("ReportHeader")))
        header->Find(QStringLiteral("AppBarCodeImage"))->barcodeData =
            kyx::toCp1252(row.Str(QStringLiteral("NameReq")));
}

// The band is 34 high and the closing rule stands at 33.5, so a line added below it needs a taller
// band in the constructor. The blocks take their text from the latest Fill.
void TrptInquiry::BuildHeader(Band& band)
{
    Block(band, FValues, QStringLiteral("RUN BY:"), {0, 0, 80, 4});
    band.AddLabel(QStringLiteral("PAGE:  [PAGE]"), {150, 0, 40.5, 4}, Font(8, false, Qt::AlignRight | Qt::AlignTop));
    Block(band, FValues, QStringLiteral("company"), {0, 4.5, 110, 4.5}).style = Font(10, true);
    Block(band, FValues, QStringLiteral("WID"), {0, 9.5, 80, 4});
    Control& code39 = band.Add(ControlKind::Barcode, QStringLiteral("AppBarCodeImage"), {110, 4.5, 80, 9});
    code39.symbology = kyx::barcode::Symbology::Code39;
    code39.moduleMm = 0.2;
    Block(band, FValues, QStringLiteral("barcode text"), {110, 14, 80.5, 3.5}, 0, 6.5).style =
        Font(6.5, false, Qt::AlignHCenter | Qt::AlignTop);
    Block(band, FValues, QStringLiteral("imaging note"), {0, 18, 120, 4}).style = Font(8, true);
    Block(band, FValues, QStringLiteral("title"), {0, 23, kWidth, 6}).style = Font(12, true, Qt::AlignHCenter);
    Block(band, FValues, QStringLiteral("PROC DATE:"), {0, 29, 80, 4});
    Rule(band, 0, 33.5, kWidth);
}

void TrptInquiry::BuildOwner(Band& band)
{
    const Grid grid{3.6, 26, 66, 8};
    // Owner and lessee have three lines each: 1 + 3 * 3.6 = 11.8 leaves a gap before the lessee at
    // 13, which ends at 23.8. The six fields on the right end at 22.6, all inside the band's 30.
    Field(band, FValues, QStringLiteral("OWNER:"), QStringLiteral("OWNER:"), 0, 1, 0, grid, 3);
    Field(band, FValues, QStringLiteral("LESSEE:"), QStringLiteral("LESSEE:"), 0, 13, 0, grid, 3);
    const char* right[] = {
        "TENANT W/ SURVIVORSHIP:", "COUNTY:", "RETIRED:", "UNCLAIMED MAIL CODE:", "I/M REQUIRED:", "DISABLED VET:"};
    for (int i = 0; i < 6; ++i)
        Field(band, FValues, QLatin1String(right[i]), QLatin1String(right[i]), 100, 1 + i * grid.row, 0,
              {3.6, 44, 46, 8});
}

void TrptInquiry::BuildTitle(Band& band)
{
    const Grid grid{3.6, 36, 58, 8};
    const char* left[] = {"TAG NUMBER:",
                          "VIN:",
                          "TITLE NUMBER:",
                          "VEHICLE YEAR:",
                          "ODOMETER READING:",
                          "TITLE DATE:",
                          "MAKE:",
                          "MODEL:",
                          "BODY TYPE:",
                          "FUEL:",
                          "DEALER TITLE:",
                          "DUPLICATE TITLE CNT:",
                          "CUSTOM PLATE:",
                          "EXPIRATION DATE:",
                          "STOLEN DATE:",
                          "PREVIOUS WID:"};
    const char* right[] = {"PURCHASE DATE:",  "GVWR:",     "GCWR:",      "RRGW:",  "RRGCW:",        "UNLADEN WT:",
                           "AXLE WT RATING:", "AXLES:",    "O/S TIRES:", "SEATS:", "PREVIOUS TAG:", "STATE OF ORIGIN:",
                           "WEIGHT CLASS:",   "AXLE TAX:", "REG YEAR:"};
    // The bounds 16 and 15 repeat the lengths of the two arrays by hand, so a caption added to an
    // array needs its bound raised too.
    for (int i = 0; i < 16; ++i)
        Field(band, FValues, QLatin1String(left[i]), QLatin1String(left[i]), 0, i * grid.row, 0, grid);
    for (int i = 0; i < 15; ++i)
        Field(band, FValues, QLatin1String(right[i]), QLatin1String(right[i]), 100, i * grid.row, 0, grid);
    // The left column is the longer one, so it decides where the brands begin: 16 * 3.6 + 1 =
    // 58.6. Their two rows then end at 69.8, just inside the band's 72.
    const double y = 16 * grid.row + 1;
    band.AddLabel(QStringLiteral("TITLE BRAND INFORMATION"), {0, y, 90, 4}, Font(8.5, true));
    const char* brands[] = {"ABANDON:", "JUNK:", "LEMON:", "OTHER BRANDS:"};
    // Two columns, filled row by row. The integer division is done before the multiplication: i =
    // 3 gives column 3 % 2 * 100 = 100 and row 3 / 2 = 1, one grid row down.
    for (int i = 0; i < 4; ++i)
        Field(band, FValues, QLatin1String(brands[i]), QLatin1String(brands[i]), i % 2 * 100.0,
              y + 4 + i / 2 * grid.row, 0, grid);
}

void TrptInquiry::BuildLiensAndStops()
{
    const Grid grid{3.6, 30, 60, 8};
    // Neither this band nor StopHeader has a condition of its own, so ELT, LIENS and STOPS are
    // shown even when the bands below them are left out.
    Band& lienHeader = Layout().AddBand(BandType::SubDetail, QStringLiteral("LienHeader"), 5);
    Field(lienHeader, FValues, QStringLiteral("ELT:"), QStringLiteral("ELT:"), 0, 0.5, 0, grid);
    Field(lienHeader, FValues, QStringLiteral("LIENS:"), QStringLiteral("LIENS:"), 100, 0.5, 0, grid);
    Band& liens = Layout().AddBand(BandType::SubDetail, QStringLiteral("Liens"), 20);
    liens.beforePrint = [this](Band&, bool& print) { print = printrule::InquiryHasLiens(TDatasetRow(*FDataSet)); };
    Field(liens, FValues, QStringLiteral("LIENHOLDER 1:"), QStringLiteral("LIENHOLDER 1:"), 0, 0, 0, grid, 5);
    Field(liens, FValues, QStringLiteral("LIENHOLDER 2:"), QStringLiteral("LIENHOLDER 2:"), 100, 0, 0, grid, 5);
    Band& stopHeader = Layout().AddBand(BandType::SubDetail, QStringLiteral("StopHeader"), 5);
    Field(stopHeader, FValues, QStringLiteral("STOPS:"), QStringLiteral("STOPS:"), 0, 0.5, 0, grid);
    // The stops come two to a line, each pair in a band of its own, so that empty pairs are left
    // out: with only Cond3 filled, StopCond3 prints with a blank right half and the other five
    // bands do not print.
    const std::pair<const char*, const char*> pairs[] = {{"Cond1", "Cond2"},  {"Cond3", "Cond4"},
                                                         {"Cond5", "Cond6"},  {"Cond7", "Cond8"},
                                                         {"Cond9", "Cond10"}, {"OwnLine8", "OwnLine9"}};
    for (const auto& [a, b] : pairs) {
        Band& stop = Layout().AddBand(BandType::SubDetail, QStringLiteral("Stop%1").arg(QLatin1String(a)), 4);
        const QString one = QLatin1String(a), two = QLatin1String(b);
        // The handler runs after this loop has ended, so it holds copies of the column names;
        // references to the loop's strings would dangle.
        stop.beforePrint = [this, one, two](Band&, bool& print) {
            const TDatasetRow row(*FDataSet);
            print = !row.Str(one).isEmpty() || !row.Str(two).isEmpty();
        };
        for (int i = 0; i < 2; ++i) {
            Control& text = stop.Add(ControlKind::Expression, i == 0 ? one : two, {i * 100.0, 0, 90, 4});
            text.style = Font(8);
            // Reads the column straight from the row, so the stop lines do not depend on Fill. The
            // capture fixes the left or right column for this control.
            text.expression = [this, field = i == 0 ? one : two] { return TDatasetRow(*FDataSet).Str(field); };
        }
    }
    Band& messages = Layout().AddBand(BandType::SubDetail, QStringLiteral("Messages"), 10);
    Rule(messages, 0, 1, kWidth);
    Block(messages, FValues, QStringLiteral("messages"), {0, 2, kWidth, 8});
}

void TrptInquiry::DoPreProcess()
{
    // The statement ends in its where clause, so the two derived reports can narrow it by
    // appending conditions. Only rows with STATUS '0' are taken.
    UseQuery({QStringLiteral("SELECT * FROM %s WHERE (STATUS = '0') AND (REFERENCE IN (%s))")},
             InquiryReportSourceName);
}

void TrptInquiryPrintable::DoPreProcess()
{
    // The base call comes first because it supplies the select that the condition is added to.
    // This report and TrptInquiryNonPrintable divide the same rows between them: a ReasonCode of
    // "Y" goes to the printer, "N", blank or null to the window, and no row goes to both.
    TrptInquiry::DoPreProcess();
    FSQL << QStringLiteral(" AND (ReasonCode = 'Y')");
    FDestination = rdsPrinter;
}

// A blank reason code is no "Y": the row belongs to the window's report, whether it is null or empty.
void TrptInquiryNonPrintable::DoPreProcess()
{
    TrptInquiry::DoPreProcess();
    FSQL << QStringLiteral("and (coalesce(ReasonCode, '') <> 'Y')");
    FDestination = rdsWindow;
}

// ---- licence verification --------------------------------------------------------------------------------

// Every reference asked for prints its own band; none is left out after the first.
TrptDLDV::TrptDLDV(TdmReports& reports) : TRowReport(reports)
{
    Layout().title = QStringLiteral("Driver license data validation");
    Band& band = Layout().AddBand(BandType::Detail, QStringLiteral("Detail"), 92);
    // One reference to a page. There is no page header: the head lines and the page number are
    // part of this band, so they come with each row.
    band.forceNewPage = true;
    band.beforePrint = [this](Band&, bool&) {
        const TDatasetRow row(*FDataSet);
        TPrintoutEnv env = Env();
        env.dealer = Reports().GetDealerInfo(row.Str(QStringLiteral("CompCode")));
        FValues.Set(DldvValues(row, env));
    };
    const Grid head{4, 22, 80, 8.5};
    Field(band, FValues, QStringLiteral("NAME:"), QStringLiteral("NAME:"), 0, 0, 0, head);
    Field(band, FValues, QStringLiteral("CMF:"), QStringLiteral("CMF:"), 0, 4, 0, head);
    Field(band, FValues, QStringLiteral("DLR CODE:"), QStringLiteral("DLR CODE:"), 0, 8, 0, head);
    Field(band, FValues, QStringLiteral("RUN DATE:"), QStringLiteral("RUN DATE:"), 130, 0, 0, {4, 22, 38, 8.5});
    Field(band, FValues, QStringLiteral("RUN TIME:"), QStringLiteral("RUN TIME:"), 130, 4, 0, {4, 22, 38, 8.5});
    band.AddLabel(QStringLiteral("PAGE : [PAGE]"), {130, 8, 60, 4}, Font(8.5));
    band.AddLabel(QStringLiteral("AMVAA  DRIVER  LICENSE  DATA  VALIDATION"), {0, 15, kWidth, 6},
                  Font(12, true, Qt::AlignHCenter));
    Rule(band, 0, 22, kWidth);
    const Grid grid{5, 50, 130, 9};
    double y = 25;
    // "NAME :" with a blank before the colon is a different key from "NAME:" in the head, so the
    // two can hold different names; taking out the blank would make both show the same value.
    Field(band, FValues, QStringLiteral("NAME :"), QStringLiteral("NAME :"), 0, y, 0, grid);
    Block(band, FValues, QStringLiteral("licence caption"), {0, y + 5, 50, 5}).style = Font(8.5, true);
    Block(band, FValues, QStringLiteral("licence"), {50, y + 5, 130, 5}, 0, 9);
    Field(band, FValues, QStringLiteral("Date of Expiration :"), QStringLiteral("Date of Expiration :"), 0, y + 10, 0,
          grid);
    Field(band, FValues, QStringLiteral("DL Issue State :"), QStringLiteral("DL Issue State :"), 0, y + 15, 0, grid);
    Field(band, FValues, QStringLiteral("Status :"), QStringLiteral("Status :"), 0, y + 20, 0, grid);
    // Eight lines of 5 from y + 25 = 50 end at 90, inside the band's height of 92.
    Field(band, FValues, QStringLiteral("Status Description :"), QStringLiteral("Status Description :"), 0, y + 25, 0,
          grid, 8);
}

void TrptDLDV::DoPreProcess()
{
    // There is no test on STATUS, unlike the inquiry: a row is taken for its reference alone.
    UseQuery({QStringLiteral("select * from %s where reference in (%s)")}, InquiryReportSourceName);
}

// ---- registration list -----------------------------------------------------------------------------------

namespace
{

// Left edges and widths of the eight columns, shared by captions and cells so that they line up.
// Each width stops 1 short of the next edge, as 15 + 22 = 37 before 38; the last column ends at
// 190.5.
const double kListX[] = {0, 15, 38, 92, 117, 133, 149, 177};
const double kListW[] = {14, 22, 53, 24, 15, 15, 27, 13.5};

} // namespace

TrptList::TrptList(TdmReports& reports) : TRowReport(reports)
{
    Layout().title = QStringLiteral("Registration list");
    // Title, run stamp, page and column captions head every page.
    Band& header = Layout().AddBand(BandType::PageHeader, QStringLiteral("Title"), 18);
    header.AddLabel(QStringLiteral("REGISTRATION LIST"), {0, 0, kWidth, 6}, Font(12, true, Qt::AlignHCenter));
    const QString stamp = QStringLiteral("RUN DATE: %1    RUN TIME: %2")
                              .arg(kyx::Today().toString(QStringLiteral("MM/dd/yyyy")), RunTime());
    header.AddLabel(stamp, {0, 7, 120, 4}, Font(8));
    header.AddLabel(QStringLiteral("PAGE: [PAGE]"), {150, 7, 40.5, 4}, Font(8, false, Qt::AlignRight));
    const char* captions[] = {"CONTROL", "STATUS", "NAME", "PURCHASE", "PLATE", "DECAL", "TYPE", "FEES"};
    for (int i = 0; i < 8; ++i)
        header.AddLabel(QLatin1String(captions[i]), {kListX[i], 13, kListW[i], 3.6},
                        Font(7.5, true, i == 7 ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop));
    Rule(header, 0, 16.8, kWidth);
    Band& detail = Layout().AddBand(BandType::Detail, QStringLiteral("Detail"), 4);
    // The row is turned into its columns once and the cells below pick theirs by index, so
    // ListColumns has to deliver them in the order of the captions. An index past the end prints
    // as empty text.
    detail.beforePrint = [this](Band&, bool&) { FColumns = ListColumns(TDatasetRow(*FDataSet), Env()); };
    for (int i = 0; i < 8; ++i) {
        Control& cell = detail.Add(ControlKind::Expression, QLatin1String(captions[i]), {kListX[i], 0, kListW[i], 4});
        cell.style = Font(7.5, false, i == 7 ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
        cell.expression = [this, i] { return FColumns.value(i); };
    }
}

void TrptList::DoPreProcess()
{
    UseQuery({QStringLiteral("select * from %s where Control in (%s)")}, RegistrationReportSourceName);
}

// ---- acceptance lists ------------------------------------------------------------------------------------

namespace
{

// Laid out like the registration list: six columns, 1 apart, the last ending at 190.5.
const double kAcceptX[] = {0, 24, 44, 66, 112, 152};
const double kAcceptW[] = {23, 19, 21, 45, 39, 38.5};

} // namespace

TrptAcceptanceList::TrptAcceptanceList(TdmReports& reports, const QString& title) : TCustomChildReport(reports)
{
    Layout().title = title;
    Band& header = Layout().AddBand(BandType::PageHeader, QStringLiteral("PageHeader"), 22);
    header.AddLabel(title, {0, 0, kWidth, 6}, Font(12, true, Qt::AlignHCenter));
    const QString stamp = QStringLiteral("RUN DATE: %1    RUN TIME: %2")
                              .arg(kyx::Today().toString(QStringLiteral("MM/dd/yyyy")), RunTime());
    header.AddLabel(stamp, {0, 7, 100, 4}, Font(8));
    header.AddLabel(QStringLiteral("PAGE: [PAGE]"), {150, 7, 40.5, 4}, Font(8, false, Qt::AlignRight));
    Control& company = header.Add(ControlKind::Expression, QStringLiteral("company"), {0, 11, 120, 4});
    company.style = Font(8.5, true);
    company.expression = [this] { return Context().CompanyName(); };
    Control& dealer = header.Add(ControlKind::Expression, QStringLiteral("dealer"), {120, 11, 70.5, 4});
    dealer.style = Font(8.5, false, Qt::AlignRight);
    // An expression and not a label, because FDealer is filled only in beforePrint, after this
    // constructor. With CMF "1234" and DMVCode "D5" the line reads "DEALER: 1234"; with an empty
    // CMF it reads "DEALER: D5".
    dealer.expression = [this] {
        return QStringLiteral("DEALER: ") + (FDealer.CMF.isEmpty() ? FDealer.DMVCode : FDealer.CMF);
    };
    const char* captions[] = {"Jurisdiction", "CMF", "User ID", "User Name", "Hardware ID", "Date Accepted"};
    for (int i = 0; i < 6; ++i)
        header.AddLabel(QLatin1String(captions[i]), {kAcceptX[i], 16.5, kAcceptW[i], 4}, Font(8, true));
    Rule(header, 0, 21, kWidth);
    Band& detail = Layout().AddBand(BandType::Detail, QStringLiteral("Detail"), 4.2);
    for (int i = 0; i < 6; ++i) {
        Control& cell =
            detail.Add(ControlKind::Expression, QLatin1String(captions[i]), {kAcceptX[i], 0, kAcceptW[i], 4.2});
        cell.style = Font(8);
        cell.expression = [this, i] { return FLine.value(i); };
    }
    Layout().beforePrint = [this](bool& print) {
        // Without the reset a second run of the same object would find the index at the end of the
        // list and print no lines. The dealer comes from the company's own code, as there is no
        // row with a CompCode.
        iRecordIndex = 0;
        FDealer = Reports().GetDealerInfo(Context().CompanyXoqCode());
        QuickRepBeforePrint(print);
    };
    // Feeds the detail band from the key list, one entry a call. With two entries the calls return
    // true, true and false; with an empty list the first one already returns false. FLine is set
    // before returning true, since the cells read it.
    Layout().needData = [this] {
        if (iRecordIndex >= FKeyList.size())
            return false;
        FLine = printrule::AcceptanceColumns(printrule::AcceptanceFromCommaText(FKeyList[iRecordIndex++]));
        return true;
    };
}

void TrptAcceptanceList::DoPreProcess()
{
    // There is no query: the lines come from needData, so nothing in this report may read
    // FDataSet.
    FDataSet = nullptr;
}

TReportReturnStatus PrintAcceptanceList(TdmReports& reports, TReportType type, const QList<TAgreementAcceptance>& rows,
                                        TReportDestination dest, QWidget* host)
{
    // Whole records, packed as text, travel through the parameter that carries keys for the other
    // reports, and needData unpacks them again. The list is a local and lives only until
    // ExecuteReport returns.
    const QStringList lines = printrule::AcceptanceKeyList(rows);
    return reports.ExecuteReport(type, &lines, nullptr, dest, 1, 1, 1, host);
}

// ---- registration with the dispatcher --------------------------------------------------------------------

void RegisterPrintoutReports(TdmReports& reports)
{
    auto it = [](TdmReports& r) { return std::make_unique<TrptITCertificates>(r); };
    reports.RegisterReport(rtpITCertificate, it);
    reports.RegisterReport(rtpITCertificateWID, it);
    reports.RegisterReport(rtpITDuplicate, [](TdmReports& r) { return std::make_unique<TrptITDuplicateCert>(r); });
    reports.RegisterReport(rtpITDupCert, [](TdmReports& r) { return std::make_unique<TrptITDupCert>(r); });
    // One class serves both types; it tells them apart by FisWID, which picks its select and the
    // agent name.
    auto amended = [](TdmReports& r) { return std::make_unique<TrptAmendedCertificates>(r); };
    reports.RegisterReport(rtpAmendedCertificate, amended);
    reports.RegisterReport(rtpAmendedCertificateWID, amended);
    reports.RegisterReport(rtpDuplicateAmendedCert,
                           [](TdmReports& r) { return std::make_unique<TrptDuplicateAmendedCert>(r); });
    reports.RegisterReport(rptMV_1005, [](TdmReports& r) { return std::make_unique<TrptMV1005>(r); });
    reports.RegisterReport(rtpFullReport, [](TdmReports& r) { return std::make_unique<TrptFull>(r); });
    reports.RegisterReport(rtpPullTicket, [](TdmReports& r) { return std::make_unique<Trptpullticket>(r); });
    reports.RegisterReport(rtpListReport, [](TdmReports& r) { return std::make_unique<TrptList>(r); });
    reports.RegisterReport(rtpDLDV, [](TdmReports& r) { return std::make_unique<TrptDLDV>(r); });
    reports.RegisterReport(rtpConfidAgreementDetail,
                           [](TdmReports& r) { return std::make_unique<TrptUserConfidAgreementDetail>(r); });
    reports.RegisterReport(rtpNMVTISAgreementDetail,
                           [](TdmReports& r) { return std::make_unique<TrptUserNMVTISAgreementDetail>(r); });
    // The three inquiry factories are told apart by position: all rows, the printer's rows, the
    // window's rows.
    reports.RegisterInquiryReports([](TdmReports& r) { return std::make_unique<TrptInquiry>(r); },
                                   [](TdmReports& r) { return std::make_unique<TrptInquiryPrintable>(r); },
                                   [](TdmReports& r) { return std::make_unique<TrptInquiryNonPrintable>(r); });
}
