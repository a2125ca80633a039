/*
 * Places the controls of both pages once, in the constructor, and refills them from the current
 * row while printing. Blocks and fields name a key in FValues1 for page 1 or FValues2 for page 2;
 * DetailBeforePrint sets both, so a key used in the layout and the one the printout rules deliver
 * have to stay the same string. DoPreProcess runs ahead of that and chooses the rows. The page 1
 * builders hand y down the page from section to section.
 */
#include "reports/urptAmendedCertificates.h"

#include "platform/db/Query.h"
#include "platform/text/Cp1252.h"
#include "reports/CBarCode.h"
#include "reports/uReportFormat.h"
#include "reports/udmReports.h"
#include "reports/urptITCertificates.h"
#include "reports/urptPrintoutRules.h"

using kyx::report::Band;
using kyx::report::BandType;
using kyx::report::Control;
using kyx::report::ControlKind;
using namespace printlayout;

TrptAmendedCertificates::TrptAmendedCertificates(TdmReports& reports) : TTwoPageCertificate(reports)
{
    // Called here and not in the base constructor, since this class's BuildPage1 and BuildPage2
    // can be reached only once the base part is complete. TrptDuplicateAmendedCert's override is
    // not yet in force here, so the duplicate question is settled per row in DetailBeforePrint.
    BuildTwoPages(QStringLiteral("Amended certificate"));
}

TrptAmendedCertificates::~TrptAmendedCertificates() = default;

void TrptAmendedCertificates::BuildPage1(Band& band)
{
    const int t = kTagPage1;
    BuildAmendedHead(band);
    double y = 19;
    // Heading returns the height it took, hence the +=, while the two builders below return the
    // next free y itself. The head above ends at 16.5, so starting at 19 leaves a small gap.
    y += Heading(band, QStringLiteral("Transaction"), 0, y, kWidth, t);
    y = BuildAmendedTransaction(band, y);
    y = BuildBeforeAndAfter(band, y);
    Field(band, FValues1, QStringLiteral("Number of registration cards printed:"),
          QStringLiteral("Number of registration cards printed:"), 0, y, t, {3.8, 56, 20, 8});
    BuildAmendedSignatures(band, y + 8);
    // The foot stands at a fixed 250.5 and does not follow y. The transaction takes 47.6 and the
    // before and after part 65 plus three headings, so a row added to either moves the signatures
    // down towards it.
    for (double x : {0.0, 25.0, 50.0, 75.0})
        band.AddLabel(QStringLiteral("VOID"), {x, 250.5, 14, 3}, Font(6, true), t);
    PlainFormNote(band, 250.5, t);
}

// The department's title over the WID's barcode and its text.
void TrptAmendedCertificates::BuildAmendedHead(Band& band)
{
    const int t = kTagPage1;
    band.AddLabel(QStringLiteral("Quorvane"), {0, 0, 60, 5}, Font(10, true), t);
    band.AddLabel(QStringLiteral("Pennsylvania Department of Transportation"), {0, 6, 118, 5}, Font(10, true), t);
    band.AddLabel(QStringLiteral("Amended Applicant Summary Statement"), {0, 11.5, 118, 5}, Font(11, true), t);
    // No data yet: DetailBeforePrint finds the control by this name and gives it the row's
    // Certificate, so the name must not change on one side only.
    Control& code39 = band.Add(ControlKind::Barcode, QStringLiteral("AppBarCodeImage"), {122, 0, 68, 9}, t);
    code39.symbology = kyx::barcode::Symbology::Code39;
    code39.moduleMm = 0.22;
    Block(band, FValues1, QStringLiteral("WID Barcode Text"), {122, 10, 68.5, 4}, t, 7).style =
        Font(7, false, Qt::AlignHCenter | Qt::AlignTop);
}

// The corrected transaction above the original one it amends, one caption and value a line: the reason for the
// correction (a description of up to 60 characters), the host's transaction texts and the processor (45
// characters) each need most of the page's width.
double TrptAmendedCertificates::BuildAmendedTransaction(Band& band, double y)
{
    const int t = kTagPage1;
    const Grid grid{3.8, 52, kWidth - 52, 8};
    // These strings are printed as captions and also serve as keys into FValues1, so rewording one
    // means changing its key as well. Twelve lines of 3.8 take 45.6, and with the gap of 2 the
    // next section starts 47.6 lower.
    const char* rows[] = {"WID:",
                          "Title Number:",
                          "Transaction:",
                          "Processor:",
                          "Processed By:",
                          "Process Date:",
                          "Reason For Correction:",
                          "Previous WID:",
                          "Original Transaction Type:",
                          "Original Title Release Date:",
                          "Original Transaction Process Date:",
                          "Original Deposit Date:"};
    for (const char* caption : rows) {
        Field(band, FValues1, QLatin1String(caption), QLatin1String(caption), 0, y, t, grid);
        y += grid.row;
    }
    return y + 2;
}

void TrptAmendedCertificates::BuildAmendedSignatures(Band& band, double y)
{
    const int t = kTagPage1;
    band.AddLabel(QStringLiteral("I hereby certify under penalty of law that all information given on this "
                                 "application is true and correct.:"),
                  {0, y, kWidth, 4}, Font(7.5), t);
    y += 8;
    for (const char* caption :
         {"Signature of Owner or Authorized Person:", "Printed Name of Owner or Authorized Person:"}) {
        band.AddLabel(QLatin1String(caption), {0, y, 62, 4}, Font(7.5, true), t);
        Rule(band, 62, y + 4, 80, t);
        band.AddLabel(QStringLiteral("Date:"), {146, y, 10, 4}, Font(7.5, true), t);
        Rule(band, 156, y + 4, 34, t);
        y += 9;
    }
}

// The owner and lessee before the correction (left) beside the corrected ones (right).
double TrptAmendedCertificates::BuildBeforeAndAfter(Band& band, double y)
{
    const int t = kTagPage1;
    const Grid grid{3.8, 22, 70, 8};
    const std::pair<const char*, const char*> boxes[] = {
        {"Original Owner Information", "Corrected Owner Information"},
        {"Original Lessee information", "Corrected Lessee information"}};
    const std::pair<const char*, const char*> keys[] = {{"Original Owner", "Corrected Owner"},
                                                        {"Original Lessee", "Corrected Lessee"}};
    for (int i = 0; i < 2; ++i) {
        // The left heading's height is dropped because the right one stands on the same line;
        // adding both would leave an empty strip under the titles.
        Heading(band, QLatin1String(boxes[i].first), 0, y, 93, t);
        y += Heading(band, QLatin1String(boxes[i].second), 96, y, 94.5, t);
        const QString before = QLatin1String(keys[i].first), after = QLatin1String(keys[i].second);
        // A name and code of up to 60 characters takes two lines; an address line that does not fit wraps into
        // the block's spare line.
        Field(band, FValues1, QStringLiteral("Name/Code:"), before + QStringLiteral(" Name/Code:"), 0, y, t, grid, 2);
        // Both sides print the same caption, and only the key tells them apart: "Original Owner
        // Name/Code:" on the left, "Corrected Owner Name/Code:" on the right.
        Field(band, FValues1, QStringLiteral("Name/Code:"), after + QStringLiteral(" Name/Code:"), 96, y, t, grid, 2);
        Block(band, FValues1, before + QStringLiteral(" Address"), {0, y + 2 * grid.row, 93, 5 * grid.row}, t);
        Block(band, FValues1, after + QStringLiteral(" Address"), {96, y + 2 * grid.row, 94, 5 * grid.row}, t);
        y += 7 * grid.row + 2;
    }
    Heading(band, QStringLiteral("Original Lienholder information"), 0, y, 93, t);
    y += Heading(band, QStringLiteral("Corrected Lienholder information"), 96, y, 94.5, t);
    Block(band, FValues1, QStringLiteral("Original Lienholder information"), {0, y, 93, grid.row}, t);
    Block(band, FValues1, QStringLiteral("Corrected Lienholder information"), {96, y, 94, grid.row}, t);
    return y + grid.row + 4;
}

void TrptAmendedCertificates::BuildPage2(Band& band)
{
    const int t = kTagPage2;
    const Grid grid{3.5, 22, 60, 8.5};
    Control& frame = band.Add(ControlKind::Shape, QString(), {0, 0, kWidth, 105}, t);
    frame.penMm = 0.35;
    band.AddLabel(QStringLiteral("COMMONWEALTH OF PENNSYLVANIA REGISTRATION CREDENTIAL"), {3, 2, 184, 5},
                  Font(10, true, Qt::AlignHCenter | Qt::AlignTop), t);
    const char* left[] = {"EXPIRY:", "VALID:", "PLATE:", "TITLE:", "VIN:", "TYPE:", "WID:", "YR/MAKE:"};
    for (int i = 0; i < 8; ++i)
        Field(band, FValues2, QLatin1String(left[i]), QLatin1String(left[i]), 3, 10 + i * grid.row, t, grid).style =
            Font(8.5, true);
    // Eight rows of 3.5 from 10 put the brands at 38. The loop below steps before it draws, so the
    // weights and the class stand at 41.5, 45, 48.5 and 52 and end at 55.5, clear of the
    // registrant block at 62. Three of its keys end in a blank that belongs to the key.
    double y = 10 + 8 * grid.row;
    Block(band, FValues2, QStringLiteral("TITLE BRANDS:"), {3, y, 22, grid.row}, t, 7).style = Font(7, true);
    Block(band, FValues2, QStringLiteral("Brands"), {25, y, 73, grid.row}, t);
    for (const char* key : {"REG. GROSS WT: ", "COMB. GROSS WT: ", "UNLADEN WEIGHT: ", "CLASS:"}) {
        y += grid.row;
        Block(band, FValues2, QLatin1String(key), {3, y, 95, grid.row}, t);
    }
    Block(band, FValues2, QStringLiteral("registrant"), {3, 62, 95, 24}, t, 8.5).style =
        Font(8.5, true, Qt::AlignLeft | Qt::AlignTop, true);
    // Carries its own tag instead of the page's, so it can be shown or hidden apart from the rest
    // of page 2.
    Control& code = Block(band, FValues2, QStringLiteral("tag-initial code"), {100, 10, 20, 5}, kTagInitialCode);
    code.style = Font(12, true);
    Block(band, FValues2, QStringLiteral("page counter"), {160, 10, 27, 4}, t).style =
        Font(8, true, Qt::AlignRight | Qt::AlignTop);
    RegistrationBarcode(band, 18, t);
    Block(band, FValues2, QStringLiteral("emission"), {3, 92, 184, 3.4}, t).style = Font(7, true);
    AcknowledgementAndSignature(band, t);
}

void TrptAmendedCertificates::DoPreProcess()
{
    FSQL.clear();
    // A WID run picks rows by Certificate, the other by Control. Without coalesce a null sex would
    // make the comparison unknown and drop the row.
    if (FisWID) {
        // A blank sex column is the same whether the database keeps it as null or as an empty text.
        FSQL << QStringLiteral("select * from %s where Certificate in (%s)")
             << QStringLiteral("and PlateTagCode = 'MA'") << QStringLiteral("and coalesce(Own1Sex, '') <> 'Y'");
    } else {
        FSQL << QStringLiteral("select * from %s where Control in (%s)");
    }
    // The status filter is left off only when the source is not rscComm and RandDMode is on; an
    // rscComm run keeps it even in that mode.
    if (FReportSource == rscComm || !Context().RandDMode())
        FSQL << QStringLiteral("and TransactionStatus = 'T'");
    UseRegistrationRows();
}

void TrptAmendedCertificates::DetailBeforePrint(Band& band, bool& print)
{
    const TDatasetRow row(*FDataSet);
    if (!FisWID)
        AskReadyToPrint(Reports(), row, FDestination);
    // The style has to be set before the display mask is taken from it.
    FStyle = IsDuplicateCert() ? rcDuplicate : rcTitleReg;
    QRSetDisplay(band, StyleMask(FStyle));
    TPrintoutEnv env;
    env.agentName = FisWID ? Name : Context().CompanyName();
    env.isWID = FisWID;
    env.source = FReportSource;
    env.keyList = FKeyList;
    env.lookup = [this](int type, const QString& code) {
        return Reports().GetLookupDescription(TLookupType(type), code);
    };
    FValues1.Set(AmendedPage1Values(row, env));
    FValues2.Set(AmendedPage2Values(row, env));
    band.Find(QStringLiteral("AppBarCodeImage"))->barcodeData = kyx::toCp1252(row.Str(QStringLiteral("Certificate")));
    const QString county = CountyCodeElement(
        row, [this](const QString& name) { return Reports().GetLookupDescription(ltCountyCode, name); });
    // Page 2 is another band, but its barcode and values are filled from here so that both pages
    // show the same row.
    Page2().Find(QStringLiteral("RegBarCodeImage"))->barcodeData =
        TitleBarcodeText(TTitleBarcodeVariant::Amended, row, county);
    // Set last, after page 2 has been filled: a duplicate suppresses this band, and leaving the
    // method early would keep the earlier row's values on page 2.
    print = FStyle != rcDuplicate;
}
