// Every report and printout filled with values at the widest the host and the tables give (an 18-character WID,
// 29-character names, the largest amounts): no text is clipped by its cell or runs into its neighbour.
#include "PageFit.h"
#include "reports/PrintoutsFixture.h"

using namespace rpttest;
using kyx::report::PageItem;
using kyx::report::PreparedReport;

namespace
{

const QString kWid = QStringLiteral("202612140000000012");
const QString kName29 = QStringLiteral("WASHINGTON-MONTGOMERY HALLORA"); // 29 characters
const QString kFirst20 = QStringLiteral("MAXIMILIANA JOSEPHIN");
const QString kMiddle = QStringLiteral("ELIZABETH");
const QString kFee = QStringLiteral("9999.99");
const QString kLarge = QStringLiteral("99999.99");
const QString kReason60 = QStringLiteral("OWNER NAME AND ADDRESS AS SHOWN ON THE CERTIFICATE OF TITLES");
const QString kTransaction30 = QStringLiteral("TITLE AND REGISTRATION TRANSFR");
// 29 + 1 + 15 = 45 characters. It is built from the two names above, which must stay defined
// before it in this file.
const QString kName45 = kName29 + QLatin1Char(' ') + kFirst20.left(15); // a paid inquiry's requested name
constexpr double kScreenDpi = 96; // the logical dots per inch of the screens the preview is shown on

// Holds the rows that the cases below print. Every case of a test works on the same database, so a
// row added by one case is also there for the cases after it.
class ReportFit : public PrintoutsTest
{
protected:
    void SetUp() override
    {
        // Has to come first: it creates the tables and sets the key that the helpers below encrypt
        // with.
        PrintoutsTest::SetUp();
        // The deals differ in plate tag and day, and both days lie within kDecember. The first
        // deal serves the single-deal reports, the first two the list, and the MA one the amended
        // certificate.
        FullWidthDeal("10000001", "LM", "2026-12-14");
        FullWidthDeal("10000002", "WX", "2026-12-15");
        FullWidthDeal("10000004", "MA", "2026-12-15");
        FullWidthInquiry("10000003");
    }

    // Replaces nearly every printed default of Deal() with a value of full width. The same day
    // goes into the notary, plate issue, EFT and EmisInsExpDate columns, so the deal is in range
    // whichever of these dates a report selects by.
    void FullWidthDeal(const char* control, const char* plateTag, const char* date)
    {
        const QString day = QString::fromLatin1(date);
        Deal(control, {{"Certificate", kWid},
                       {"PlateTagCode", QString::fromLatin1(plateTag)},
                       {"TitleNum", QStringLiteral("765432109012")},
                       {"VehVIN", QStringLiteral("WMWXM7C55ET730045")},
                       {"Plate", QStringLiteral("MWM-9999")},
                       {"RepPlate", QStringLiteral("WMW-8888")},
                       {"Sticker", QStringLiteral("W8888888")},
                       {"Own1LastName", kName29},
                       {"Own1FirstName", kFirst20},
                       {"OwnA1MiddleName", kMiddle},
                       {"OwnLocAddress1", kName29},
                       {"OwnLocAddress2", QString()},
                       {"LeaseName", kName29},
                       {"LeaseFirstName", kFirst20},
                       {"LeaseMiddleName", kMiddle},
                       {"Own1ID", encryptor.EncryptString(QStringLiteral("9876543210")).toString()},
                       {"EmisStationNum", QStringLiteral("WK-99999")},
                       {"Cost", QStringLiteral("99999999")},
                       {"Dealer", QStringLiteral("D999999999")},
                       {"Lien2Chg", QStringLiteral("E")},
                       {"OwnAddress1", kName29},
                       {"OwnCity", QStringLiteral("HARRISBURG")},
                       {"OwnState", QStringLiteral("PA")},
                       {"OwnZIP", QStringLiteral("171011234")},
                       {"Lien1LastName", kName29},
                       {"Fee1", kFee},
                       {"Fee2", kFee},
                       {"Fee3", kFee},
                       {"Fee4", kFee},
                       {"Fee5", kFee},
                       {"Fee6", kFee},
                       {"RegFee", kFee},
                       {"LocalTax", kLarge},
                       {"EFTAmount", kLarge},
                       {"Warranty", kLarge},
                       {"LuxuryTax", kLarge},
                       {"NotaryDate", day},
                       {"PlateIssueDate", day},
                       {"EFTDate", day},
                       {"EmisInsExpDate", day},
                       {"PlateExpDate", QStringLiteral("2027-12-31")}});
    }

    // A paid title inquiry answered with an owner and a lienholder at full width.
    void FullWidthInquiry(const char* reference)
    {
        // NameReq also has a default in Inquiry(); this one is set later and so replaces it. City,
        // state and the nine digits in Ownership are what the preview case expects as HARRISBURG,
        // PA  17101-1234.
        Inquiry(reference, "Y",
                {{"NameReq", kWid},
                 {"Section9", encryptor.EncryptString(QStringLiteral("9876543210")).toString()},
                 {"OwnLine1", kName29},
                 {"OwnLine2", kName29},
                 {"OwnLine3", kName29},
                 {"OwnLine4", QStringLiteral("HARRISBURG")},
                 {"OwnLine5", QStringLiteral("PA")},
                 {"Ownership", QStringLiteral("171011234")},
                 {"OwnLine6", kName29},
                 {"Lien2Status", kName29},
                 {"LicenseReq", QStringLiteral("MWM-9999")},
                 {"Title", QStringLiteral("765432109012")},
                 {"Lien1Line1", kName29},
                 {"EFTAmt", kLarge},
                 {"EFTDate", QStringLiteral("2026-12-14")},
                 {"Lien4Date", QStringLiteral("2026-12-14")}});
    }

    // A correction of name and address as the host completed it: the reason's description, the replaced owner's
    // name and code (60 characters over three columns), address and transaction at the widest they are kept.
    PreparedReport RunFullWidthCorrection(const char* control)
    {
        // Code 1 is the value that the correction below puts into OwnExempt, and the case expects
        // this description on the page.
        Add(kyx::db::Session::dbTbls, "Lookup.db",
            {{"TableName", QStringLiteral("CTTYPE")}, {"Code", QStringLiteral("1")}, {"Description", kReason60}});
        // 29 + 1 + 20 + 1 + 9 = 60 characters, cut below into pieces of 15, 15 and 30. The second
        // piece ends with the space after the last name, and the case looks for the name with that
        // space in it.
        const QString owner60 = kName29 + QLatin1Char(' ') + kFirst20 + QLatin1Char(' ') + kMiddle;
        FullWidthDeal(control, "MA", "2026-12-15");
        const QString city20 = QStringLiteral("WILKES-BARRE TOWNSHP");
        // City, state and county are expected back on one line, as WILKES-BARRE TOWNSHP,
        // PA/NORTHUMBERLAND COUNTYX. The three dates are in January, apart from the deal's own
        // December dates.
        const Values correction{{"OwnExempt", QStringLiteral("1")},
                                {"Lien1Supp", owner60.left(15)},
                                {"Lien2Supp", owner60.mid(15, 15)},
                                {"TradeToName", owner60.mid(30)},
                                {"OwnDwellAddr1", kTransaction30},
                                {"OwnDwellAddr2", kName29 + QLatin1Char('W')},
                                {"Own1TimeCity", city20},
                                {"OwnDwellCity", city20},
                                {"OwnDwellState", QStringLiteral("PA")},
                                {"OwnLocCounty", QStringLiteral("NORTHUMBERLAND COUNTYX")},
                                {"OwnDwellZIP", QStringLiteral("171011234")},
                                {"Lease1MiddleName", kWid},
                                {"SafetyInspDate", QStringLiteral("2026-01-15")},
                                {"EmisInspDate", QStringLiteral("2026-01-16")},
                                {"Lien2Date", QStringLiteral("2026-01-17")}};
        // The deal is stored first and edited afterwards, so these values lie over a complete row.
        // Locate must find it, because Edit works on the current record.
        kyx::db::Table t(&session, kyx::db::Session::dbCompany, QStringLiteral("Regt.db"));
        t.Open();
        EXPECT_TRUE(t.Locate(QStringLiteral("Control"), QString::fromLatin1(control)));
        t.Edit();
        for (const auto& [field, value] : correction) {
            kyx::db::Field* f = t.FieldByName(QString::fromLatin1(field));
            // The same conversion as in Add(), without its null branch, as every value in the list
            // is set.
            if (f->DataType() == kyx::db::ftDate)
                f->SetAsDate(QDate::fromString(value, Qt::ISODate));
            else
                f->SetAsString(value);
        }
        t.Post();
        t.Close();
        // Queued just before the run that uses it; TearDown fails the test if an answer is left
        // over.
        TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Hit Okay when ready to print"));
        return Run(rtpAmendedCertificate, {QString::fromLatin1(control)});
    }

    // A paid inquiry whose requested name has the 45 characters its column keeps; added once.
    void LongRequestedName()
    {
        // exchange returns the old flag and sets it in one step, so the first call goes on and
        // later ones return. Each case that needs the row can therefore ask for it without adding
        // a second record with the same reference.
        if (std::exchange(longNameAdded, true))
            return;
        Inquiry("10000006", "Y",
                {{"NameReq", kName45},
                 {"OwnLine6", kName29},
                 {"EFTAmt", kLarge},
                 {"EFTDate", QStringLiteral("2026-12-14")},
                 {"Lien4Date", QStringLiteral("2026-12-14")}});
    }
    // The framework makes a new fixture for each test, so the flag starts false together with a
    // new database.
    bool longNameAdded = false;

    // Does what Run() does but passes a sort list, always expects success and leaves the report
    // source as it is.
    PreparedReport RunSorted(TReportType type, const QStringList& keys, const QStringList& sort)
    {
        const QString file = scratch.file(QStringLiteral("Printer/") + DefaultFileName[type]);
        QFile::remove(file);
        EXPECT_EQ(reports->ExecuteReport(type, &keys, &sort, rdsFile, 1, 1, 1, nullptr), rsSuccessful) << type;
        return PreparedReport::Load(file).value_or(PreparedReport{});
    }

    // Prints to a window, so the pages arrive through the preview host and not through a file.
    PreparedReport RunInquiryPreview()
    {
        // Makes the preview at index 0 the one from this run.
        previews.clear();
        // Inquiry() stores its rows in InquiryArch.db, so the module must read the archive for
        // this report; it is set back to current below.
        reports->SetReportSource(rscArchive);
        const QStringList keys{QStringLiteral("10000003")};
        EXPECT_EQ(reports->ExecuteReport(rtpInquiry, &keys, nullptr, rdsWindow, 1, 1, 1, nullptr), rsSuccessful);
        reports->SetReportSource(rscCurrent);
        // Gives an empty report when no preview came, which the page count check in the test then
        // catches.
        return previews.value(0);
    }
};

// First and last day of the range, month first, whereas the rows hold ISO dates. It covers the
// 14th and 15th used by the deals and inquiries.
const QStringList kDecember{QStringLiteral("12/01/2026"), QStringLiteral("12/31/2026")};

} // namespace

// The checker itself: a text wider than its cell and two texts on one spot are both found.
TEST(PageFitCheck, FindsClippedAndOverlappingTexts)
{
    // Eighteen digits in a cell of 20 mm do not fit, which gives the clipping fault.
    PageItem wid;
    wid.rect = {0, 0, 20, 4};
    wid.text = kWid;
    PageItem name = wid;
    // This cell runs from 10 to 80 mm and so shares 10 to 20 mm with the first one. Its text fits,
    // so it adds an overlap but no clipping.
    name.rect = {10, 0, 70, 4};
    name.text = kName29;
    PageItem fits = wid;
    // The same digits in 60 mm, lower on the page, must give no fault.
    fits.rect = {0, 10, 60, 4};
    PreparedReport report;
    report.pages.append({{215.9, 279.4}, {wid, name, fits}});
    const QStringList faults = FitFaults(report);
    // The order is fixed: for each page the clipped texts are listed before the overlapping pairs.
    ASSERT_EQ(faults.size(), 2) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults[0].contains(QLatin1String("202612140000000012\" at 0.0,0.0 (20.0 mm wide) is clipped")));
    EXPECT_TRUE(faults[1].contains(QLatin1String("overlaps")));
}

// Runs each report, checks that the widest values were really printed, and then measures the pages
// twice: with font metrics at 600 dpi and from the pixels of the preview at several zooms.
TEST_F(ReportFit, NoTextIsClippedOrOverlapsItsNeighbour)
{
    // One answer for the cases listed here; the correction case queues its own.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Hit Okay when ready to print"));
    const QStringList one{QStringLiteral("10000001")}, both{QStringLiteral("10000001"), QStringLiteral("10000002")};
    // The range is followed by the date columns and the caption. FullWidthDeal() fills both
    // EFTDate here and EmisInsExpDate below with a December day, so its deals are selected either
    // way.
    const QStringList debitKeys{kDecember[0], kDecember[1], QStringLiteral("EFTDate"), QStringLiteral("EFTDate"),
                                QStringLiteral("DEBIT DATE")};
    const QStringList dailyKeys{kDecember[0], kDecember[1], QStringLiteral("EmisInsExpDate"), QStringLiteral("DMVDate"),
                                QStringLiteral("PROCESS DATE")};
    // Each case also names texts that must print whole, so that the widest values are really on the page.
    const QStringList wid{kWid};
    // The functions only run in the loop below, in this order, and that order matters. The first
    // reports are checked without the 45-character name; once LongRequestedName() has run, its
    // inquiry stays in the tables for all later cases. The deal of the correction case is likewise
    // absent from the reports before it.
    const std::tuple<const char*, std::function<PreparedReport()>, QStringList> cases[] = {
        {"complete", [&] { return Run(rtpComplete, kDecember); }, wid},
        {"debit summary", [&] { return RunSorted(rtpDebitSummary, debitKeys, {QStringLiteral("EFTDate")}); }, wid},
        {"reconciliation", [&] { return Run(rtpReconciliation, kDecember); }, wid},
        {"daily complete", [&] { return RunSorted(rtpDailyComplete, dailyKeys, {QStringLiteral("Own1ID")}); }, wid},
        {"complete, a requested name of 45", [&] { LongRequestedName(); return Run(rtpComplete, kDecember); }, {kName45}},
        {"debit summary, a requested name of 45",
         [&] {
             // Adds nothing when an earlier case has already done so, but keeps this case
             // independent of that one.
             LongRequestedName();
             return RunSorted(rtpDebitSummary, debitKeys, {QStringLiteral("EFTDate")});
         },
         {kName45}},
        {"reconciliation, a requested name of 45",
         [&] {
             LongRequestedName();
             return Run(rtpReconciliation, kDecember);
         },
         {kName45}},
        {"transaction count", [&] { return Run(rtpTransCount, kDecember); }, {}},
        {"transaction detail", [&] { return Run(rtpTransDetail, kDecember); }, {}},
        {"full report",
         [&] { return Run(rtpFullReport, one); },
         {QStringLiteral("TAXABLE SALE AMT:"), QStringLiteral("TAX EXEMPT NO:"), QStringLiteral("TAX EXEMPT REA:")}},
        {"pull ticket", [&] { return Run(rtpPullTicket, one); }, {}},
        {"list", [&] { return Run(rtpListReport, both); }, {kName29, QStringLiteral("LIEN MAINTENANCE")}},
        {"in-transit", [&] { return Run(rtpITDupCert, one); }, {}},
        {"amended", [&] { return Run(rtpAmendedCertificate, {QStringLiteral("10000004")}); }, {}},
        {"amended after a correction",
         [&] { return RunFullWidthCorrection("10000005"); },
         {kReason60, kName29 + QLatin1Char(' ') + kFirst20 + QLatin1Char(' ') + kMiddle, kTransaction30,
          QStringLiteral("WILKES-BARRE TOWNSHP, PA/NORTHUMBERLAND COUNTYX")}},
        {"mv1005", [&] { return Run(rptMV_1005, one); }, {}},
        {"inquiry preview", [&] { return RunInquiryPreview(); }, {QStringLiteral("HARRISBURG, PA  17101-1234")}},
    };
    for (const auto& [name, run, whole] : cases) {
        const PreparedReport pages = run();
        // A report without pages has no faults and would pass the checks below. Being fatal, this
        // also ends the cases that follow.
        ASSERT_GT(pages.PageCount(), 0) << name;
        QStringList texts;
        for (const auto& page : pages.pages)
            texts << Texts(page);
        // Joined with line breaks, so an expected text has to stand within a single item; one
        // split over two items is not found.
        const QString printed = texts.join(QLatin1Char('\n'));
        for (const QString& text : whole)
            EXPECT_TRUE(printed.contains(text)) << name << ": " << text.toStdString();
        const QStringList faults = FitFaults(pages);
        EXPECT_TRUE(faults.isEmpty()) << name << ":\n" << faults.join(QLatin1Char('\n')).toStdString();
        // As the Reports window's preview shows it at first: the page's width in the window, 75 to 81 %.
        for (int zoom = 75; zoom <= 81; ++zoom) {
            // 96 * 75 / 100 is 72 dpi, where the pixel of slack is about 0.35 mm; 81 % gives 77.76
            // dpi and 0.33 mm. Each step is painted anew, as a text that fits at one zoom may not
            // fit at the next.
            const QStringList shown = ShownFitFaults(pages, kScreenDpi * zoom / 100);
            EXPECT_TRUE(shown.isEmpty()) << name << " at " << zoom << " %:\n" << shown.join(QLatin1Char('\n')).toStdString();
        }
    }
}
