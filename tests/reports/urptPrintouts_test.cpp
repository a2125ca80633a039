// The printouts through the dispatcher over the shipped table layouts: what each selects, what its pages say,
// where it goes, and what a scanner reads off the certificates.
#include "Lib/dictionary/DDCsv.h"
#include "Lib/dictionary/DDDictionary.h"
#include "Lib/encryption/CDVEncBase.h"
#include "platform/barcode/ZxingReadBack.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/report/PagePainter.h"
#include "processing/records/udmProcess.h"
#include "processing/records/udmProcessCertificates.h"
#include "reports/CBarCode.h"
#include "reports/PrintoutsFixture.h"
#include "reports/urptITCertificates.h"
#include "reports/urptListings.h"
#include "support/FieldCsvDictionary.h"
#include "support/TestClock.h"

using namespace rpttest;
using kyx::db::Session;
using kyx::report::PageItem;
using kyx::report::PreparedReport;

namespace
{

class Printouts : public PrintoutsTest
{
};

// Follows one deal from the table to the scanned page. The text lists show what was drawn, the
// rendered images whether a scanner can read it: the WID in Code 39 on page one, the certificate's
// data in PDF417 on page two.
TEST_F(Printouts, InTransitCertificatePrintsBothPagesWithTheDecipheredIdAndItsBarcode)
{
    Deal("10000001", {{"PlateTagCode", QStringLiteral("NR")}});
    // The certificate asks before it prints, so the answer has to be in the queue before Run.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Hit Okay when ready to print"));
    const PreparedReport pages = Run(rtpITCertificate, {QStringLiteral("10000001")}, rscComm);
    ASSERT_EQ(pages.PageCount(), 2);
    const QStringList page1 = Texts(pages.pages[0]);
    for (const char* expected : {"PENNSYLVANIA TEMPORARY IN-TRANSIT REGISTRATION", "D1234567", "(814)555-0123",
                                 "KEYSTONE MOTORS OF ERIE", "9 STATE ST\nERIE PA 16501-1234", "26347 P000 0123A0 001"})
        EXPECT_TRUE(page1.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                   << page1.join(QStringLiteral(" | ")).toStdString();
    // Searches the dump of both pages, so stored cipher text must not show up on either of them.
    EXPECT_FALSE(pages.Dump().contains(TCDVEncBase::kCipherPrefix));
    EXPECT_TRUE(Texts(pages.pages[1]).contains(QStringLiteral("JANE DOE\n12 MAIN ST\nERIE PA 16501-1234")));
    const QList<QImage> printed = kyx::report::RenderImages(pages, 300);
    EXPECT_EQ(kyx::test::ReadSymbol(printed[0], ZXing::BarcodeFormat::Code39, 1), QByteArray("26347P0000123A0001"));
    EXPECT_EQ(kyx::test::ReadSymbol(printed[1], ZXing::BarcodeFormat::PDF417, 1),
              Pdf417Of(TTitleBarcodeVariant::InTransit, "10000001"));
    // The identity number reached neither the log nor an export.
    EXPECT_FALSE(context->errors.join(QLatin1Char('\n')).contains(QLatin1String("D1234567")));
}

TEST_F(Printouts, AnIdentityNumberThatDoesNotDecipherPrintsBlank)
{
    // This second encryptor has a key of its own, so its value looks like a stored one but the
    // fixture's encryptor cannot decipher it. Both log handlers are replaced by empty ones for
    // this test.
    TCDVEncBase other;
    other.SetKey(QByteArray(32, 'x'));
    other.OnLog = [](const QString&) {};
    encryptor.OnLog = [](const QString&) {};
    Deal("10000001", {{"OwnSupp2", other.EncryptString(QStringLiteral("D7654321")).toString()}});
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Hit Okay when ready to print"));
    const PreparedReport pages = Run(rtpITCertificate, {QStringLiteral("10000001")}, rscComm);
    // The certificate still prints both pages; neither the cipher text nor the number behind it
    // may appear.
    ASSERT_EQ(pages.PageCount(), 2);
    EXPECT_FALSE(pages.Dump().contains(TCDVEncBase::kCipherPrefix));
    EXPECT_FALSE(pages.Dump().contains(QLatin1String("D7654321")));
}

// The key here is a WID, which both deals share, so the tag code does the choosing: NR is taken, N
// is not. Only page one is printed for the deal that is found.
TEST_F(Printouts, WidInTransitCertificateSelectsOnlyInTransitRowsAndPrintsPageOne)
{
    Deal("10000001", {{"PlateTagCode", QStringLiteral("NR")}, {"Msg1", QStringLiteral("0001D HOST AGENT INC")}});
    Deal("10000002", {{"PlateTagCode", QStringLiteral("N")}});
    const PreparedReport pages = Run(rtpITCertificateWID, {QStringLiteral("26347P0000123A0001")}, rscComm);
    ASSERT_EQ(pages.PageCount(), 1);
    // The name comes from Msg1, with the leading 0001D and the blank after it removed.
    EXPECT_TRUE(Texts(pages.pages[0]).contains(QStringLiteral("HOST AGENT INC")));
}

// All five deals answer to the same WID, and the three pages include the null sex of 10000001 and
// the empty one of 10000002. In SQL a comparison with null is not true, so a condition on the sex
// alone would drop the first deal and leave two pages.
TEST_F(Printouts, WidAmendedCertificateTakesEmptyAndNullSexAlike)
{
    const std::pair<const char*, QString> sexes[] = {{"10000001", QString()},
                                                     {"10000002", QStringLiteral("")},
                                                     {"10000003", QStringLiteral("N")},
                                                     {"10000004", QStringLiteral("Y")}};
    for (const auto& [control, sex] : sexes)
        Deal(control, {{"PlateTagCode", QStringLiteral("MA")}, {"Own1Sex", sex}});
    Deal("10000005", {{"PlateTagCode", QStringLiteral("N")}});
    const PreparedReport pages = Run(rtpAmendedCertificateWID, {QStringLiteral("26347P0000123A0001")}, rscComm);
    EXPECT_EQ(pages.PageCount(), 3);
}

TEST_F(Printouts, AmendedCertificateCarriesTheCorrectionAndItsBarcode)
{
    // OwnExempt 2 sends the corrected name LEASECO to the lessee box and leaves None in the owner
    // box. The WID looked for on page one is the one in Lease1MiddleName.
    Deal("10000001", {{"PlateTagCode", QStringLiteral("MA")},
                      {"OwnExempt", QStringLiteral("2")},
                      {"Lease1MiddleName", QStringLiteral("26001P0000001A0001")},
                      {"Own1TimeAddress1", QStringLiteral("LEASECO")},
                      {"LeaseMailAddress", QStringLiteral("BLANK")}});
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Hit Okay when ready to print"));
    const PreparedReport pages = Run(rtpAmendedCertificate, {QStringLiteral("10000001")}, rscComm);
    ASSERT_EQ(pages.PageCount(), 2);
    const QStringList page1 = Texts(pages.pages[0]);
    for (const char* expected : {"Amended Applicant Summary Statement", "26001P0000001A0001", "LEASECO", "None"})
        EXPECT_TRUE(page1.contains(QString::fromLatin1(expected))) << expected;
    // One key plus one, the counter of AmendedPage2Values.
    EXPECT_TRUE(Texts(pages.pages[1]).contains(QStringLiteral("2 OF 2")));
    const QList<QImage> printed = kyx::report::RenderImages(pages, 300);
    EXPECT_EQ(kyx::test::ReadSymbol(printed[1], ZXing::BarcodeFormat::PDF417, 1),
              Pdf417Of(TTitleBarcodeVariant::Amended, "10000001"));
}

// Takes the rule of PullTicketAdmits through the whole report: TR2 with P, TO with T and a null
// type with T come out, the other two are held back.
TEST_F(Printouts, PullTicketDuringTransmissionFollowsTypeAndStatus)
{
    const std::tuple<const char*, QString, const char*> deals[] = {{"10000001", QStringLiteral("TR2"), "P"},
                                                                   {"10000002", QStringLiteral("TR2"), "T"},
                                                                   {"10000003", QStringLiteral("TO"), "T"},
                                                                   {"10000004", QStringLiteral("TO"), "P"},
                                                                   {"10000005", QString(), "T"}};
    QStringList keys;
    for (const auto& [control, type, status] : deals) {
        Deal(control, {{"VehColor", type}, {"TransactionStatus", QString::fromLatin1(status)}});
        keys << QString::fromLatin1(control);
    }
    const PreparedReport comm = Run(rtpPullTicket, keys, rscComm);
    // Control numbers are gathered from the drawn text in page order, so the comparison also fails
    // when a ticket is printed twice or out of order.
    QStringList printed;
    for (const auto& page : comm.pages)
        for (const QString& text : Texts(page))
            if (text.startsWith(QLatin1String("1000000")))
                printed << text;
    EXPECT_EQ(printed, (QStringList{"10000001", "10000003", "10000005"}));
    EXPECT_EQ(Run(rtpPullTicket, keys).PageCount(), 5); // on demand every deal prints
}

// Msg2 stays unset between two filled messages. THIRD MESSAGE must stand one line, 4.0 units,
// below FIRST MESSAGE; a kept empty line would push it lower. The fees make 1000 + 500 + 1500 + 0
// = 3000 cents, and EFTAmount brings the second sum to 13000.
TEST_F(Printouts, PullTicketMessagesPrintWithoutGapsAndTotalsInCents)
{
    Deal("10000001", {{"Msg1", QStringLiteral("FIRST MESSAGE")},
                      {"Msg3", QStringLiteral("THIRD MESSAGE")},
                      {"Fee3", QStringLiteral("10")},
                      {"Fee4", QStringLiteral("5")},
                      {"Fee5", QStringLiteral("15")},
                      {"Fee6", QStringLiteral("0")},
                      {"EFTAmount", QStringLiteral("100")}});
    const PreparedReport pages = Run(rtpPullTicket, {QStringLiteral("10000001")});
    ASSERT_EQ(pages.PageCount(), 1);
    const QStringList texts = Texts(pages.pages[0]);
    EXPECT_TRUE(texts.contains(QStringLiteral("$30.00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("$130.00")));
    // Gives -1 when the text is not on the page, so a missing heading fails the check for a top
    // above 0. If both messages were missing, their distance would be 0 and not 4.
    const auto top = [&](const QString& text) {
        for (const PageItem& item : pages.pages[0].items)
            if (item.kind == PageItem::Text && item.text == text)
                return item.rect.top();
        return -1.0;
    };
    ASSERT_GT(top(QStringLiteral("XOQ MESSAGES")), 0);
    EXPECT_NEAR(top(QStringLiteral("THIRD MESSAGE")) - top(QStringLiteral("FIRST MESSAGE")), 4.0, 0.01);
}

// COMPLETE comes from the status Deal gives a row when none is named, PENDING from the P set on
// the second deal.
TEST_F(Printouts, FullPrintoutGivesEachRegistrationItsOwnPage)
{
    Deal("10000001", {{"OwnSurvivor", QStringLiteral("2")}});
    Deal("10000002", {{"PlateTagCode", QStringLiteral("N")}, {"TransactionStatus", QStringLiteral("P")}});
    const PreparedReport pages = Run(rtpFullReport, {QStringLiteral("10000001"), QStringLiteral("10000002")});
    ASSERT_EQ(pages.PageCount(), 2);
    EXPECT_TRUE(Texts(pages.pages[0]).contains(QStringLiteral("COMPLETE")));
    EXPECT_TRUE(Texts(pages.pages[1]).contains(QStringLiteral("PENDING")));
    EXPECT_TRUE(Texts(pages.pages[0]).contains(QStringLiteral("26347 P000 0123A0 - 001")));
}

TEST_F(Printouts, MissingKeysPrintNothingAndSayNoRows)
{
    Deal("10000001");
    // A key without a row ends in rsEOF with no pages when it is the only one. Beside a key that
    // is found it is passed over, and the other one still prints.
    EXPECT_EQ(Run(rtpFullReport, {QStringLiteral("99999999")}, rscCurrent, rsEOF).PageCount(), 0);
    EXPECT_EQ(Run(rptMV_1005, {QStringLiteral("10000001"), QStringLiteral("99999999")}).PageCount(), 1);
}

TEST_F(Printouts, InquiriesValidForLienVerificationGoToThePrinterTheOthersToTheWindow)
{
    // R1 and R3 are valid, R2 is not. The caller asks for rdsFile, yet the two valid ones reach
    // the spooler as one job of two pages and R2 opens as a preview. R3 shows that a missing WID
    // does not keep a valid inquiry from the printer.
    Inquiry("R1", "Y", {{"Lien1Line1", QStringLiteral("FIRST BANK")}, {"Lien1Status", QStringLiteral("F1")}});
    Inquiry("R2", "N", {{"Cond9", QStringLiteral("STOP NINE")}, {"TitleDate", QString()}});
    Inquiry("R3", "Y", {{"NameReq", QString()}});
    // ExecuteReport takes the keys by address, so the list needs a name and has to live through
    // the call.
    const QStringList keys{QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("R3")};
    EXPECT_EQ(reports->ExecuteReport(rtpInquiry, &keys, nullptr, rdsFile, 1, 1, 1, nullptr), rsSuccessful);
    ASSERT_EQ(spooler->jobs.size(), 1);
    EXPECT_EQ(spooler->jobs[0].pages, 2);
    ASSERT_EQ(previews.size(), 1);
    const QStringList window = Texts(previews[0].pages[0]);
    EXPECT_TRUE(window.contains(QStringLiteral("PENN DOT * NOT VALID FOR LIEN VERIFICATION PURPOSES *")));
    EXPECT_TRUE(window.contains(QStringLiteral("STOP NINE")));
    EXPECT_TRUE(window.contains(QStringLiteral("No")));                  // no liens
    EXPECT_FALSE(window.contains(QStringLiteral("26347P0000123A0001"))); // no WID on an invalid one
}

TEST_F(Printouts, InquiryPagesCarryTheirOwnNumbersAndTheBarcodeOnlyWithAWid)
{
    Inquiry("R1", "Y", {{"Lien1Line1", QStringLiteral("FIRST BANK")}});
    Inquiry("R3", "Y", {{"NameReq", QString()}});
    // With the archive as source and rdsWindow as destination, both valid inquiries appear in one
    // preview instead of going to the printer as in the test above.
    reports->SetReportSource(rscArchive);
    const QStringList keys{QStringLiteral("R1"), QStringLiteral("R3")};
    EXPECT_EQ(reports->ExecuteReport(rtpInquiry, &keys, nullptr, rdsWindow, 1, 1, 1, nullptr), rsSuccessful);
    ASSERT_EQ(previews.size(), 1);
    const PreparedReport& pages = previews[0];
    ASSERT_EQ(pages.PageCount(), 2);
    EXPECT_TRUE(Texts(pages.pages[0]).contains(QStringLiteral("PAGE:  1")));
    EXPECT_TRUE(Texts(pages.pages[1]).contains(QStringLiteral("PAGE:  2")));
    EXPECT_TRUE(Texts(pages.pages[0]).contains(QStringLiteral("LIENHOLDER 1:")));
    // R3 has no lien, so not even the caption of the lienholder block may print.
    EXPECT_FALSE(Texts(pages.pages[1]).contains(QStringLiteral("LIENHOLDER 1:")));
    const QList<QImage> printed = kyx::report::RenderImages(pages, 300);
    EXPECT_EQ(kyx::test::ReadSymbol(printed[0], ZXing::BarcodeFormat::Code39, 1), QByteArray("26347P0000123A0001"));
    // ReadSymbol gives an empty array when it finds no symbol, which is what the page without a
    // WID must show.
    EXPECT_EQ(kyx::test::ReadSymbol(printed[1], ZXing::BarcodeFormat::Code39, 1), QByteArray());
}

TEST_F(Printouts, LicenceVerificationPrintsEveryReference)
{
    Inquiry("D1", "",
            {{"Status", QStringLiteral("0")},
             {"Msg1", QStringLiteral("0001 LICENSE VALID")},
             {"LicenseReq", QStringLiteral("20271231")},
             {"MakeReq", QStringLiteral("12345678")}});
    Inquiry("D2", "",
            {{"Status", QStringLiteral("1F")},
             {"Power", QStringLiteral("I")},
             {"Msg1", QStringLiteral("0001 NAME MISMATCH")},
             {"Msg2", QStringLiteral("0002 DOB MISMATCH")}});
    const PreparedReport pages = Run(rtpDLDV, {QStringLiteral("D1"), QStringLiteral("D2")});
    ASSERT_EQ(pages.PageCount(), 2);
    const QStringList first = Texts(pages.pages[0]), second = Texts(pages.pages[1]);
    EXPECT_TRUE(first.contains(QStringLiteral("SUCCESS")));
    EXPECT_TRUE(first.contains(QStringLiteral("LICENSE VALID")));
    EXPECT_TRUE(first.contains(QStringLiteral("12/31/2027")));
    EXPECT_TRUE(first.contains(QStringLiteral("KEYSTONE MOTORS")));
    EXPECT_TRUE(second.contains(QStringLiteral("Identification Card :")));
    EXPECT_TRUE(second.contains(QStringLiteral("NAME MISMATCH\nDOB MISMATCH")));
}

TEST_F(Printouts, AcceptanceListsPrintTheServiceRowsWhole)
{
    TAgreementAcceptance row;
    row.jurisdiction = QStringLiteral("PA");
    row.cmf = QStringLiteral("C123");
    row.userId = QStringLiteral("jdoe");
    row.userName = QStringLiteral("DOE, JOHN Q");
    row.acceptDate = QStringLiteral("12/01/2030");
    // The list is written as a file below this folder, under the default name of its type, and
    // read back from there.
    reports->SetBundlePath(scratch.file(QStringLiteral("Printer/")));
    for (TReportType type : {rtpConfidAgreementDetail, rtpNMVTISAgreementDetail}) {
        const QString file = scratch.file(QStringLiteral("Printer/") + DefaultFileName[type]);
        // A file left by an earlier call would be loaded as if this call had written it, so it is
        // removed first, here and again before the empty list.
        QFile::remove(file);
        EXPECT_EQ(PrintAcceptanceList(*reports, type, {row, row}, rdsFile), rsSuccessful);
        // A file that fails to load becomes a report without pages, and the page count check then
        // ends the test before pages[0] is used.
        const PreparedReport pages = PreparedReport::Load(file).value_or(PreparedReport{});
        ASSERT_EQ(pages.PageCount(), 1);
        EXPECT_EQ(Texts(pages.pages[0]).count(QStringLiteral("DOE, JOHN Q")), 2);
        EXPECT_TRUE(Texts(pages.pages[0]).contains(QStringLiteral("DEALER: C123")));
        QFile::remove(file);
        // No rows is a success here, not rsEOF: the page prints with its column headings and
        // without the row's values.
        EXPECT_EQ(PrintAcceptanceList(*reports, type, {}, rdsFile), rsSuccessful);
        const PreparedReport empty = PreparedReport::Load(file).value_or(PreparedReport{});
        ASSERT_EQ(empty.PageCount(), 1);
        EXPECT_TRUE(Texts(empty.pages[0]).contains(QStringLiteral("Hardware ID")));
        EXPECT_FALSE(Texts(empty.pages[0]).contains(QStringLiteral("PA")));
    }
}

// The pages of each printout for the small fixture set, as a text dump kept with the tests. A layout change
// shows here line by line; KYX_UPDATE_GOLDEN=1 writes the files anew after it was looked at.
TEST_F(Printouts, PageDumpsMatchTheGoldenFiles)
{
    // OwnSupp2 is null in both deals, so the number it would hold does not get into the golden
    // files.
    Deal("10000001", {{"Msg1", QStringLiteral("0001D MESSAGE ONE")}, {"OwnSupp2", QString()}});
    Deal("10000002",
         {{"PlateTagCode", QStringLiteral("MA")}, {"OwnExempt", QStringLiteral("1")}, {"OwnSupp2", QString()}});
    Inquiry("R1", "Y", {{"Lien1Line1", QStringLiteral("FIRST BANK")}, {"Cond1", QStringLiteral("STOP ONE")}});
    Inquiry("D1", "", {{"Status", QStringLiteral("0")}, {"Msg1", QStringLiteral("0001 LICENSE VALID")}});
    const QStringList one{QStringLiteral("10000001")}, both{QStringLiteral("10000001"), QStringLiteral("10000002")};
    const std::tuple<const char*, TReportType, QStringList> cases[] = {
        {"in-transit", rtpITDupCert, one},   {"amended", rtpAmendedCertificate, {QStringLiteral("10000002")}},
        {"mv1005", rptMV_1005, one},         {"full", rtpFullReport, one},
        {"pull-ticket", rtpPullTicket, one}, {"dldv", rtpDLDV, {QStringLiteral("D1")}},
        {"list", rtpListReport, both}};
    // Only the presence of the variable counts, so even KYX_UPDATE_GOLDEN=0 rewrites the files.
    const bool update = qEnvironmentVariableIsSet("KYX_UPDATE_GOLDEN");
    for (const auto& [name, type, keys] : cases) {
        // Among these cases only the amended certificate gets an answer queued; the duplicate
        // in-transit one runs without.
        if (type == rtpAmendedCertificate)
            TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Hit Okay when ready to print"));
        const QString dump = Run(type, keys).Dump();
        // QT_TESTCASE_SOURCEDIR is fixed at compile time and points to the test's source folder,
        // so an update changes the files kept there.
        QFile file(QStringLiteral(QT_TESTCASE_SOURCEDIR "/golden/") + QLatin1String(name) + QStringLiteral(".txt"));
        if (update) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(dump.toUtf8());
            // An update compares nothing, so such a run does not tell whether the pages changed.
            continue;
        }
        // ASSERT leaves the whole test, so the cases after a missing file are not compared in that
        // run.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(dump, QString::fromUtf8(file.readAll())) << name;
    }
}

// Renders every printout to PDF and PNG for a person to look at: KYX_PRINTOUT_OUT=<folder>.
TEST_F(Printouts, RendersToPdfAndImages)
{
    Deal("10000001", {{"Msg1", QStringLiteral("0001D MESSAGE ONE")}, {"Own2Id", QString()}});
    Deal("10000002", {{"PlateTagCode", QStringLiteral("MA")},
                      {"OwnExempt", QStringLiteral("2")},
                      {"Own1TimeAddress1", QStringLiteral("LEASECO")}});
    Inquiry("R1", "Y", {{"Lien1Line1", QStringLiteral("FIRST BANK")}, {"Cond1", QStringLiteral("STOP ONE")}});
    Inquiry("D1", "", {{"Status", QStringLiteral("0")}, {"Msg1", QStringLiteral("0001 LICENSE VALID")}});
    // Without the variable the files go to the scratch folder, and the test still checks that they
    // can be written. A folder given by hand has to exist, because QImage::save does not create
    // it.
    const QString out = qEnvironmentVariable("KYX_PRINTOUT_OUT", scratch.path());
    const QStringList one{QStringLiteral("10000001")};
    const std::tuple<const char*, TReportType, QStringList> cases[] = {
        {"in-transit", rtpITDupCert, one},
        {"amended", rtpAmendedCertificate, {QStringLiteral("10000002")}},
        {"mv1005", rptMV_1005, one},
        {"full", rtpFullReport, one},
        {"pull-ticket", rtpPullTicket, one},
        {"dldv", rtpDLDV, {QStringLiteral("D1")}},
        {"list", rtpListReport, {QStringLiteral("10000001"), QStringLiteral("10000002")}}};
    for (const auto& [name, type, keys] : cases) {
        if (type == rtpAmendedCertificate)
            TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Hit Okay when ready to print"));
        const PreparedReport pages = Run(type, keys);
        ASSERT_GT(pages.PageCount(), 0) << name;
        ASSERT_TRUE(
            kyx::report::WritePdf(pages, out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".pdf")));
        const QList<QImage> images = kyx::report::RenderImages(pages, 110);
        // The picture names count pages from 1, as in full-1.png.
        for (int i = 0; i < images.size(); ++i)
            EXPECT_TRUE(images[i].save(out + QStringLiteral("/%1-%2.png").arg(QLatin1String(name)).arg(i + 1)));
    }
    // The inquiry report of the window and an acceptance list, rendered the same way.
    QList<std::pair<QString, PreparedReport>> more;
    // The archive source holds for this one call and is put back to rscCurrent before the
    // acceptance list. The preview list must then hold just this report, so the runs above may not
    // have opened one.
    reports->SetReportSource(rscArchive);
    const QStringList inquiry{QStringLiteral("R1")};
    EXPECT_EQ(reports->ExecuteReport(rtpInquiry, &inquiry, nullptr, rdsWindow, 1, 1, 1, nullptr), rsSuccessful);
    reports->SetReportSource(rscCurrent);
    ASSERT_EQ(previews.size(), 1);
    more.append({QStringLiteral("inquiry"), previews[0]});
    TAgreementAcceptance row;
    row.jurisdiction = QStringLiteral("PA");
    row.cmf = QStringLiteral("C123");
    row.userId = QStringLiteral("jdoe");
    row.userName = QStringLiteral("DOE, JOHN Q");
    row.hardwareId = QStringLiteral("HW-0001");
    row.acceptDate = QStringLiteral("12/01/2030");
    const QString file = scratch.file(QStringLiteral("Printer/") + DefaultFileName[rtpConfidAgreementDetail]);
    // The list is read back from this file, so an older copy must be gone before the call.
    QFile::remove(file);
    EXPECT_EQ(PrintAcceptanceList(*reports, rtpConfidAgreementDetail, {row, row}, rdsFile), rsSuccessful);
    more.append({QStringLiteral("acceptance"), PreparedReport::Load(file).value_or(PreparedReport{})});
    for (const auto& [name, pages] : more) {
        ASSERT_GT(pages.PageCount(), 0) << name.toStdString();
        ASSERT_TRUE(kyx::report::WritePdf(pages, out + QLatin1Char('/') + name + QStringLiteral(".pdf")));
        const QList<QImage> images = kyx::report::RenderImages(pages, 110);
        for (int i = 0; i < images.size(); ++i)
            EXPECT_TRUE(images[i].save(out + QStringLiteral("/%1-%2.png").arg(name).arg(i + 1)));
    }
}

// A print spooler that keeps the pages of each job, to be read back as the printer got them.
struct KeepingSpooler : FakeSpooler {
    // One entry for each job in the order of submission; the test tells the papers apart by their
    // index.
    QList<PreparedReport> kept;
    bool Submit(const PreparedReport& report, const kyx::report::PrintJob& job, QString* error) override
    {
        // Kept before the base class answers, so a job it turns down would be in the list as well.
        kept << report;
        return FakeSpooler::Submit(report, job, error);
    }
};

// After the host accepted an in-transit deal whose weight class changed and that asks for one more card, the
// certificate run with the shipped settings prints, without a further step: the pull ticket, the in-transit
// certificate, the MV-1005 data page and the duplicate card; each is read back off the printed pages.
TEST_F(Printouts, AfterATransmitEveryPaperTheDealNeedsReachesThePrinter)
{
    // VehColor TO lets the pull ticket through once the deal is complete; 33000 and 40000 are the
    // two weights looked for on the MV-1005 page.
    Deal("10000001", {{"VehColor", QStringLiteral("TO")},
                      {"InsType", QStringLiteral("Y")},
                      {"EmisTestType", QStringLiteral("1")},
                      {"EmisOdom", QStringLiteral("33000")},
                      {"VehGrossWeight", QStringLiteral("40000")}});
    // The test holds on to its own shared pointer, since it reads the kept pages after the spooler
    // has been handed over.
    auto keeping = std::make_shared<KeepingSpooler>();
    kyx::report::SetSpooler(keeping);
    TdmProcess process(&session);
    // The run is handed the query itself along with the control number, so the deal's row is
    // selected and opened first.
    kyx::db::Query deal(&session, Session::dbCompany, QStringLiteral("select * from Regt.db where Control = :C"));
    deal.ParamByName(QStringLiteral("C"))->SetAsString(QStringLiteral("10000001"));
    deal.Open();
    // The prompts come up inside DoPrintReports, where the test cannot step in, so both answers
    // are queued ahead.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Hit Okay when ready to print"));
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Hit Okay when ready to print"));
    EXPECT_TRUE(DoPrintReports(*reports, process, &deal, QStringLiteral("10000001"), false, TCertificateSettings{}));
    // The order of the jobs is part of the check. ASSERT on the count keeps the indexes 0 to 3
    // below within the list.
    ASSERT_EQ(keeping->kept.size(), 4);
    EXPECT_TRUE(
        Texts(keeping->kept[0].pages[0]).contains(QStringLiteral("Plate Pull/Transfer Request for Keystone Motors")));
    ASSERT_EQ(keeping->kept[1].PageCount(), 2);
    EXPECT_TRUE(
        Texts(keeping->kept[1].pages[0]).contains(QStringLiteral("PENNSYLVANIA TEMPORARY IN-TRANSIT REGISTRATION")));
    const QList<QImage> certificate = kyx::report::RenderImages(keeping->kept[1], 300);
    EXPECT_EQ(kyx::test::ReadSymbol(certificate[1], ZXing::BarcodeFormat::PDF417, 1),
              Pdf417Of(TTitleBarcodeVariant::InTransit, "10000001"));
    const QStringList mv1005 = Texts(keeping->kept[2].pages[0]);
    // The page itself says that the form image is missing and prints the two weights as data.
    EXPECT_TRUE(mv1005.contains(QStringLiteral("MV-1005 data (form image missing)")));
    EXPECT_TRUE(mv1005.contains(QStringLiteral("33000")) && mv1005.contains(QStringLiteral("40000")));
    ASSERT_EQ(keeping->kept[3].PageCount(), 1); // the duplicate card is the credential alone
    // The card carries the same PDF417 content as page two of the certificate.
    EXPECT_EQ(
        kyx::test::ReadSymbol(kyx::report::RenderImages(keeping->kept[3], 300)[0], ZXing::BarcodeFormat::PDF417, 1),
        Pdf417Of(TTitleBarcodeVariant::InTransit, "10000001"));
    // Four printed papers are not enough; the run must also log no error on the way.
    EXPECT_TRUE(context->errors.isEmpty()) << context->errors.join(QLatin1Char('\n')).toStdString();
}

} // namespace
