/*
 * Runs certificate reports from a database row to a prepared file, loads that file back and checks
 * the items on its pages. A test inserts a row built by Row, queues an answer for any dialog it
 * expects and calls Run, then searches the result through Texts and Images. The row, the report
 * source, the offsets and the queued answer must be in place before Run. Rows coded ZZ are set up
 * as silent, so tests that use them queue no paper prompt. One test also decodes the barcodes from
 * rendered page images.
 */
#include "platform/barcode/ZxingReadBack.h"
#include "platform/report/PagePainter.h"
#include "reports/CBarCode.h"
#include "reports/ReportsFixture.h"
#include "reports/urptCertificates.h"
#include "support/TestClock.h"

#include <QFontMetricsF>
#include <QImage>

using namespace rpttest;
using kyx::report::PageItem;
using kyx::report::PreparedReport;

namespace
{

class Certificates : public ReportsTest
{
protected:
    // The plates expire a year after the day the certificates print on.
    const kyxtest::FixedClock clock;

    void SetUp() override
    {
        ReportsTest::SetUp();
        // Run looks for Default.rpt in this same Printer folder, so the two paths must change
        // together.
        reports->SetBundlePath(scratch.file(QStringLiteral("Printer/")));
        // Gives the county name used in Row the code 25, which the PDF417 check passes to
        // TitleBarcodeText for its expected text.
        Lookup("COUNTY", "25", "ERIE");
        context->silentCodes = {QStringLiteral("ZZ")};
    }

    // Holds the values raw, so that a test can see the report format them: EFTAmount 1234.5 prints
    // as $1234.50 and OwnZip 165011234 as 16501-1234. Control must match the key given to Run,
    // except for the WID certificate, which is looked up by Certificate.
    QMap<QString, QString> Row(const char* control, const char* ptc)
    {
        return {{QStringLiteral("Control"), QString::fromLatin1(control)},
                {QStringLiteral("TransactionStatus"), QStringLiteral("T")},
                {QStringLiteral("PlateTagCode"), QString::fromLatin1(ptc)},
                {QStringLiteral("Certificate"), QStringLiteral("ABCDE1234567890XYZ")},
                {QStringLiteral("TitleNum"), QStringLiteral("A12345678901")},
                {QStringLiteral("VehVIN"), QStringLiteral("1FTFW1E50MFA00001")},
                {QStringLiteral("VehYear"), QStringLiteral("2021")},
                {QStringLiteral("VehMake"), QStringLiteral("FORD")},
                {QStringLiteral("VehFuel"), QStringLiteral("G")},
                {QStringLiteral("VehGrossWeight"), QStringLiteral("4500")},
                {QStringLiteral("Own1LastName"), QStringLiteral("DOE")},
                {QStringLiteral("Own1FirstName"), QStringLiteral("JANE")},
                {QStringLiteral("OwnAddress1"), QStringLiteral("1 MAIN ST")},
                {QStringLiteral("OwnCity"), QStringLiteral("ERIE")},
                {QStringLiteral("OwnState"), QStringLiteral("PA")},
                {QStringLiteral("OwnZip"), QStringLiteral("165011234")},
                {QStringLiteral("OwnCounty"), QStringLiteral("ERIE")},
                {QStringLiteral("Plate"), QStringLiteral("LKM1234")},
                {QStringLiteral("PlateExpDate"), clock.today().addYears(1).toString(Qt::ISODate)},
                {QStringLiteral("EFTAmount"), QStringLiteral("1234.5")},
                {QStringLiteral("Msg1"), QStringLiteral("0001D TAG AGENT INC")}};
    }

    // Runs a certificate kind to a prepared file and loads the pages back.
    PreparedReport Run(TReportType type, const QString& key, TReportReturnStatus expect = rsSuccessful)
    {
        const QString file = scratch.file(QStringLiteral("Printer/Default.rpt"));
        // A file left by an earlier run in the same test could otherwise be loaded as the result
        // of this one.
        QFile::remove(file);
        const QStringList keys{key};
        EXPECT_EQ(reports->ExecuteReport(type, &keys, nullptr, rdsFile), expect);
        // When there is no file to load, an empty report is returned, so callers can expect a
        // PageCount of 0 instead of handling a missing result.
        return kyx::report::PreparedReport::Load(file).value_or(PreparedReport{});
    }

    // Keeps each text item whole and in page order. QStringList::contains then compares complete
    // items, so a search for T is not satisfied by a longer text with a T in it.
    static QStringList Texts(const kyx::report::PreparedPage& page)
    {
        QStringList texts;
        for (const PageItem& item : page.items)
            if (item.kind == PageItem::Text)
                texts << item.text;
        return texts;
    }
    static int Images(const kyx::report::PreparedPage& page)
    {
        int n = 0;
        for (const PageItem& item : page.items)
            n += item.kind == PageItem::Image;
        return n;
    }
};

TEST_F(Certificates, ATitleAndRegistrationPrintsBothPagesAfterThePaperPrompt)
{
    InsertRegt(Row("C1", "GN"));
    // GN is not a silent code, so the prompt appears and its answer has to be waiting before Run
    // starts.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Hit Okay when ready to print"));
    const PreparedReport pages = Run(rtpCertificate, QStringLiteral("C1"));
    ASSERT_EQ(pages.PageCount(), 2);
    const QStringList page1 = Texts(pages.pages[0]);
    EXPECT_TRUE(
        page1.contains(QStringLiteral("Pennsylvania Department of Transportation Applicant Summary Statement")));
    // The 18 characters of the certificate number print in groups of 5, 4, 6 and 3.
    EXPECT_TRUE(page1.contains(QStringLiteral("ABCDE 1234 567890 XYZ")));
    EXPECT_TRUE(page1.contains(QStringLiteral("Keystone Motors/")));
    EXPECT_TRUE(page1.contains(QStringLiteral("$1234.50")));
    EXPECT_EQ(Images(pages.pages[0]), 1); // the Code 39
    const QStringList page2 = Texts(pages.pages[1]);
    EXPECT_TRUE(page2.contains(QStringLiteral("COMMONWEALTH OF PENNSYLVANIA REGISTRATION CREDENTIAL")));
    EXPECT_TRUE(page2.contains(QStringLiteral("T"))); // the tag-initial code
    EXPECT_TRUE(page2.contains(QStringLiteral("02 OF 02")));
    EXPECT_TRUE(page2.contains(QStringLiteral("JANE DOE\n1 MAIN ST\nERIE PA 16501-1234")));
    EXPECT_EQ(Images(pages.pages[1]), 1); // the PDF417
    EXPECT_FALSE(
        page2.contains(QStringLiteral("Pennsylvania Department of Transportation Applicant Summary Statement")));
}

TEST_F(Certificates, OnlyCompletedRowsPrintOutsideTestMode)
{
    auto row = Row("C1", "ZZ");
    // The status R is what stops this row: the run ends with rsEOF until randD is set, and then
    // the same row gives both pages.
    row[QStringLiteral("TransactionStatus")] = QStringLiteral("R");
    InsertRegt(row);
    Run(rtpCertificate, QStringLiteral("C1"), rsEOF);
    context->randD = true;
    EXPECT_EQ(Run(rtpCertificate, QStringLiteral("C1")).PageCount(), 2); // silent row: no prompt
}

TEST_F(Certificates, AWidCertificatePrintsTheSummaryWithTheAgentAndNoPrompt)
{
    InsertRegt(Row("C1", "GN"));
    // The key here is the certificate number, not Control.
    const PreparedReport pages = Run(rtpCertificateWID, QStringLiteral("ABCDE1234567890XYZ"));
    ASSERT_EQ(pages.PageCount(), 1);
    // The agent's name comes from Msg1 without its leading 0001D; the ordinary certificate shows
    // Keystone Motors in this form instead.
    EXPECT_TRUE(Texts(pages.pages[0]).contains(QStringLiteral("TAG AGENT INC/")));
}

TEST_F(Certificates, TheDuplicateCardIsTheCredentialWithoutTheTagInitialCode)
{
    InsertRegt(Row("C1", "GN"));
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Hit Okay"));
    const PreparedReport pages = Run(rtpDuplicate, QStringLiteral("C1"));
    ASSERT_EQ(pages.PageCount(), 1);
    const QStringList texts = Texts(pages.pages[0]);
    EXPECT_TRUE(texts.contains(QStringLiteral("COMMONWEALTH OF PENNSYLVANIA REGISTRATION CREDENTIAL")));
    EXPECT_FALSE(texts.contains(QStringLiteral("T")));
}

TEST_F(Certificates, NoDuplicateCardForALienTransactionFromTheHostAnswer)
{
    InsertRegt(Row("C1", "L"));
    // The source is set before each run, so the second does not depend on what the first leaves
    // behind. With plate code L the duplicate succeeds without a page, and the certificate loses
    // its second page.
    reports->SetReportSource(rscComm);
    EXPECT_EQ(Run(rtpDuplicate, QStringLiteral("C1")).PageCount(), 0);
    reports->SetReportSource(rscComm);
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Hit Okay"));
    EXPECT_EQ(Run(rtpCertificate, QStringLiteral("C1")).PageCount(), 1); // the summary only
}

TEST_F(Certificates, WorkstationOffsetsMoveEveryItem)
{
    InsertRegt(Row("C1", "ZZ"));
    // The reference run must come before the offsets are set, as both runs use the same context.
    const PreparedReport plain = Run(rtpCertificate, QStringLiteral("C1"));
    context->adjTop = 20;
    context->adjLeft = -15;
    const PreparedReport moved = Run(rtpCertificate, QStringLiteral("C1"));
    ASSERT_EQ(moved.PageCount(), plain.PageCount());
    for (int p = 0; p < plain.PageCount(); ++p) {
        ASSERT_EQ(moved.pages[p].items.size(), plain.pages[p].items.size());
        for (int i = 0; i < plain.pages[p].items.size(); ++i) {
            // Offsets are in tenths of a millimetre: adjTop 20 moves an item down by 2.0 and
            // adjLeft -15 moves it left by 1.5.
            EXPECT_NEAR(moved.pages[p].items[i].rect.top() - plain.pages[p].items[i].rect.top(), 2.0, 1e-9);
            EXPECT_NEAR(moved.pages[p].items[i].rect.left() - plain.pages[p].items[i].rect.left(), -1.5, 1e-9);
        }
    }
}

TEST_F(Certificates, TheLargestFeesFitTheirFixedWidthAndEverythingStaysOnTheLetterPage)
{
    auto row = Row("C1", "ZZ");
    for (const char* fee : {"LocalTax", "Fee1", "RegFee", "Fee2", "EFTAmount"})
        row[QString::fromLatin1(fee)] = QStringLiteral("99999999.99");
    InsertRegt(row);
    const PreparedReport pages = Run(rtpCertificate, QStringLiteral("C1"));
    ASSERT_EQ(pages.PageCount(), 2);
    int money = 0;
    for (const auto& page : pages.pages) {
        for (const PageItem& item : page.items) {
            // A quarter inch stays free at the right and bottom edges: no item may pass 8.25
            // inches across or 10.75 inches down.
            EXPECT_LE(item.rect.right(), kyx::report::Inch(8.5) - kyx::report::Inch(0.25)) << item.text.toStdString();
            EXPECT_LE(item.rect.bottom(), kyx::report::Inch(11) - kyx::report::Inch(0.25)) << item.text.toStdString();
            if (item.kind != PageItem::Text || !item.text.contains(QStringLiteral("99999999.99")))
                continue;
            ++money;
            QFont font = kyx::report::FontOf(item.style);
            // The two factors of 96 cancel, which leaves advance / fontDpi * 25.4. An advance of
            // 192 at 192 dpi is 25.4 mm, as is 96 at 96 dpi.
            const double widthMm =
                QFontMetricsF(font).horizontalAdvance(item.text) / 96.0 * 25.4 * (96.0 / QFontMetricsF(font).fontDpi());
            EXPECT_LE(widthMm, item.rect.width()) << item.text.toStdString();
        }
    }
    // Shows that the width check ran once for each of the five fees. Without it, amounts printed
    // in another form would be skipped and the test would still pass.
    EXPECT_EQ(money, 5);
}

// Renders a certificate to PDF and PNG for a person to look at: KYX_CERTIFICATE_OUT=<folder>.
TEST_F(Certificates, RendersToPdfAndImages)
{
    InsertRegt(Row("C1", "ZZ"));
    const PreparedReport pages = Run(rtpCertificate, QStringLiteral("C1"));
    const QString out = qEnvironmentVariable("KYX_CERTIFICATE_OUT", scratch.path());
    ASSERT_TRUE(kyx::report::WritePdf(pages, out + QStringLiteral("/certificate.pdf")));
    const QList<QImage> images = kyx::report::RenderImages(pages, 150);
    ASSERT_EQ(images.size(), 2);
    for (int i = 0; i < images.size(); ++i)
        EXPECT_TRUE(images[i].save(out + QStringLiteral("/certificate-%1.png").arg(i + 1)));
    // What a scanner reads off the printed pages.
    TMapRow row;
    // The rvalue overload of asKeyValueRange takes over the temporary map, which keeps it alive
    // for the whole loop.
    for (auto [field, value] : Row("C1", "ZZ").asKeyValueRange())
        row.Set(field, value);
    const QList<QImage> printed = kyx::report::RenderImages(pages, 300);
    EXPECT_EQ(kyx::test::ReadSymbol(printed[0], ZXing::BarcodeFormat::Code39, 1), QByteArray("ABCDE1234567890XYZ"));
    // The expected text is built from the same field values as the printed row, so the row here
    // and the one inserted above must stay alike.
    EXPECT_EQ(kyx::test::ReadSymbol(printed[1], ZXing::BarcodeFormat::PDF417, 1),
              TitleBarcodeText(TTitleBarcodeVariant::Registration, row, QStringLiteral("25")));
}

} // namespace

namespace
{

TEST_F(Certificates, ACertificateNumberCode39CannotCarryIsReportedNotSilentlyLeftOut)
{
    auto row = Row("C1", "ZZ");
    // The basic Code 39 character set has neither lower-case letters nor #, so this value cannot
    // be encoded.
    row[QStringLiteral("Certificate")] = QStringLiteral("abc#12");
    InsertRegt(row);
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("AppBarCodeImage: the barcode could not be made"));
    const PreparedReport pages = Run(rtpCertificate, QStringLiteral("C1"));
    // The failure costs the symbol but not the print: both pages come out, the first without an
    // image.
    EXPECT_EQ(pages.PageCount(), 2);
    EXPECT_EQ(Images(pages.pages[0]), 0);
}

TEST_F(Certificates, WithoutAWidNumberThereIsNoSymbolAndNoHumanReadableLine)
{
    auto row = Row("C1", "ZZ");
    row.remove(QStringLiteral("Certificate"));
    InsertRegt(row);
    const PreparedReport pages = Run(rtpCertificate, QStringLiteral("C1"));
    ASSERT_EQ(pages.PageCount(), 2);
    EXPECT_EQ(Images(pages.pages[0]), 0);
    for (const QString& text : Texts(pages.pages[0]))
        EXPECT_FALSE(text.startsWith(QStringLiteral("*  "))) << text.toStdString();
}

} // namespace
