/*
 * Lays out and runs the two-page registration certificate, an applicant summary and a registration
 * credential. The layout is built once, with controls that hold expressions instead of text. For
 * each record DetailBeforePrint picks the style, computes both value maps and fills the bar codes;
 * the expressions ask Value1 and Value2 by key. Page2BeforePrint relies on the FStyle set there,
 * so the detail band has to be prepared first even when it does not print. Keys tie the layout to
 * Page1Values and Page2Values and must be spelled alike.
 */
#include "reports/urptCertificates.h"

#include "framework/cCustomKyxApplHelpers.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/text/Clock.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/DialogService.h"
#include "reports/CBarCode.h"
#include "reports/uReportFormat.h"
#include "reports/udmReports.h"

using kyx::report::Band;
using kyx::report::BandType;
using kyx::report::Control;
using kyx::report::ControlKind;
using kyx::report::TextStyle;

namespace
{

constexpr double kRow = 3.2;      // mm per line of the summary's value grid
constexpr double kRow2 = 3.4;     // mm per line of the credential
constexpr double kHeading = 4.5;  // a heading and its rule
constexpr double kColumn = 95.25; // the right column's left edge
constexpr double kCaption = 33;   // caption width
// kCaption and kValue add up to 93, so the left column ends short of kColumn and the right one at
// 188.25, inside the heading width of 190.5.
constexpr double kValue = 60;     // value width

TextStyle CertificateFont(double points, bool bold = false, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop, bool wrap = false)
{
    TextStyle style;
    style.family = QStringLiteral("Tahoma");
    style.pointSize = points;
    style.bold = bold;
    style.alignment = align;
    style.wordWrap = wrap;
    return style;
}

} // namespace

// ---- the layout --------------------------------------------------------------------------------------------

namespace
{

// Places a caption and its computed value; returns the value control.
Control& Field(Band& band, const QString& caption, double x, double y, int tag, std::function<QString()> value,
               double valueWidth = kValue, double lines = 1, double row = kRow)
{
    // The caption also becomes the name of the value control, and names are what band.Find
    // searches by; a caller that reuses a caption has to rename the control.
    band.AddLabel(caption, {x, y, kCaption, row}, CertificateFont(7, true), tag);
    Control& control = band.Add(ControlKind::Expression, caption, {x + kCaption, y, valueWidth, row * lines}, tag);
    control.style = CertificateFont(7.5, false, Qt::AlignLeft | Qt::AlignTop, lines > 1);
    control.expression = std::move(value);
    return control;
}

void CertificateHeading(Band& band, const QString& text, double y, int tag, double x = 0, double width = 190.5)
{
    band.AddLabel(text, {x, y, width, 4}, CertificateFont(8, true), tag);
    Control& rule = band.Add(ControlKind::Shape, QString(), {x, y + 4, width, 0}, tag);
    rule.shape = kyx::report::ShapeKind::HorizontalLine;
    rule.penMm = 0.2;
}

// Places a value without a caption. It wraps by default, so a caller that needs one centred or
// right-aligned line replaces the style of the returned control.
Control& Block(Band& band, const QString& name, double x, double y, double width, double lines, int tag,
               std::function<QString()> value, double row = kRow)
{
    Control& control = band.Add(ControlKind::Expression, name, {x, y, width, row * lines}, tag);
    control.style = CertificateFont(7.5, false, Qt::AlignLeft | Qt::AlignTop, true);
    control.expression = std::move(value);
    return control;
}

} // namespace

TrptCertificates::TrptCertificates(TdmReports& reports) : TTwoPageCertificate(reports)
{
    BuildTwoPages(QStringLiteral("Registration certificate"));
}

TrptCertificates::~TrptCertificates() = default;

std::function<QString()> TrptCertificates::Page1Value(const char* key) const
{
    // The closure keeps the pointer, not a copy, so key must outlive the layout. String literals
    // do, and the local arrays in the builders hold only pointers to such literals.
    return [this, key] { return Value1(QLatin1String(key)); };
}

// The applicant summary statement, section by section down the page, then its foot.
void TrptCertificates::BuildPage1(Band& band)
{
    // Each section returns the y where the next begins, so a row added in one moves those below.
    // There is little room: sections start at 18, 42.7, 77, 104.9, 146.6 and 168.1, the foot at
    // 196, and the last signature rule lies at 246.2, just above the foot text fixed at 247. One
    // more row of 3.2 mm would run into it.
    double y = BuildPage1Head(band);
    y = BuildPage1Transaction(band, y);
    y = BuildPage1Vehicle(band, y);
    y = BuildPage1Owner(band, y);
    y = BuildPage1InsuranceAndLiens(band, y);
    y = BuildPage1TaxAndFees(band, y);
    y = BuildPage1Registration(band, y);
    BuildPage1Foot(band, y);
}

// The maker, the statement's title and the WID bar code; returns where the sections start.
double TrptCertificates::BuildPage1Head(Band& band)
{
    const int t = kTagPage1;
    band.AddLabel(QStringLiteral("Quorvane"), {0, 0, 60, 5}, CertificateFont(10, true), t);
    band.AddLabel(QStringLiteral("Pennsylvania Department of Transportation Applicant Summary Statement"),
                  {0, 6, 118, 10}, CertificateFont(10, true, Qt::AlignLeft | Qt::AlignTop, true), t);
    // Only the place and symbology are set here; DetailBeforePrint finds the control by this name
    // and gives it the data of each record.
    Control& code39 = band.Add(ControlKind::Barcode, QStringLiteral("AppBarCodeImage"), {122, 0, 68, 9}, t);
    code39.symbology = kyx::barcode::Symbology::Code39;
    code39.moduleMm = 0.22;
    // The text has the asterisks that Code 39 uses as its start and stop character. Block's
    // wrapping style is replaced by a single centred line.
    Block(band, QStringLiteral("WID human readable"), 122, 10, 68.5, 1, t, Page1Value("WID Barcode Text")).style =
        CertificateFont(7, false, Qt::AlignHCenter | Qt::AlignTop);
    return 18;
}

double TrptCertificates::BuildPage1Transaction(Band& band, double y)
{
    const int t = kTagPage1;
    CertificateHeading(band, QStringLiteral("Transaction"), y, t);
    y += kHeading;
    // Each entry serves as the printed caption and as the key into the values of page 1, so it
    // must match the map letter for letter, colon included.
    const char* left1[] = {"WID:", "Title Number:", "Title Rel:", "Transaction:", "Processor:", "Processed By:"};
    const char* right1[] = {"Purchase Date:", "Process Date:",         "Temp Tag Date:",
                            "Prev Title No:", "Prev Dup Title Count:", "State of Origin:"};
    for (int i = 0; i < 6; ++i) {
        Field(band, QLatin1String(left1[i]), 0, y + i * kRow, t, Page1Value(left1[i]));
        Field(band, QLatin1String(right1[i]), kColumn, y + i * kRow, t, Page1Value(right1[i]));
    }
    return y + 6 * kRow + 1;
}

// The left column has nine rows and the right one eight; the returned height follows the longer,
// so a row added on the left must raise the 9 as well.
double TrptCertificates::BuildPage1Vehicle(Band& band, double y)
{
    const int t = kTagPage1;
    CertificateHeading(band, QStringLiteral("Vehicle"), y, t);
    y += kHeading;
    const char* left2[] = {"VIN:",       "Yr/Make:", "Odom Reading:", "Odom Qual:",     "Brands:",
                           "Condition:", "Body:",    "Fuel:",         "Purchase Price:"};
    const char* right2[] = {"Stock Number:",   "GVWR:",        "GCWR:",      "Seat Cap:",
                            "Unladen Weight:", "No of Axles:", "Body Make:", "Chassis Mftr:"};
    for (int i = 0; i < 9; ++i)
        Field(band, QLatin1String(left2[i]), 0, y + i * kRow, t, Page1Value(left2[i]));
    for (int i = 0; i < 8; ++i)
        Field(band, QLatin1String(right2[i]), kColumn, y + i * kRow, t, Page1Value(right2[i]));
    return y + 9 * kRow + 1;
}

double TrptCertificates::BuildPage1Owner(Band& band, double y)
{
    const int t = kTagPage1;
    auto v = [this](const char* key) { return Page1Value(key); };
    CertificateHeading(band, QStringLiteral("Owner Information"), y, t, 0, 93);
    CertificateHeading(band, QStringLiteral("Lessee information"), y, t, kColumn, 95.25);
    y += kHeading;
    // Rows count from y: the name in 0, the address in 1 to 4, the mail code in 5 and the veteran
    // line in 6, seven in all like the lessee block. The address is 60 mm wide so that it ends
    // before the boxes at 62.
    Block(band, QStringLiteral("Owner Name"), 0, y, 93, 1, t, v("Owner Name"));
    Block(band, QStringLiteral("Owner Address"), 0, y + kRow, 60, 4, t, v("Owner Address"));
    Block(band, QStringLiteral("Mail Code"), 0, y + 5 * kRow, 60, 1, t, v("Mail Code"));
    const char* boxes[] = {"Tenant in Survivorship?", "Tenant in Common", "Retired", "ODTF", "VTF"};
    for (int i = 0; i < 5; ++i)
        Block(band, QLatin1String(boxes[i]), 62, y + kRow + i * kRow, 32, 1, t, v(boxes[i]));
    Field(band, QStringLiteral("Disabled Veteran:"), 0, y + 6 * kRow, t, v("Disabled Veteran:"));
    Block(band, QStringLiteral("Lessee information"), kColumn, y, 95, 7, t, v("Lessee information"));
    return y + 7 * kRow + 1;
}

// The insurance, the first lien holder and the trade-ins.
double TrptCertificates::BuildPage1InsuranceAndLiens(Band& band, double y)
{
    const int t = kTagPage1;
    auto v = [this](const char* key) { return Page1Value(key); };
    CertificateHeading(band, QStringLiteral("Insurance Information"), y, t, 0, 93);
    CertificateHeading(band, QStringLiteral("Lien Holder #1 Information"), y, t, kColumn, 95.25);
    y += kHeading;
    // On the left, insurance fills rows 0 to 2, the trade heading row 3, the first trade rows 4 to
    // 8 and the second 9 and 10, which gives the 11 rows returned. From the heading on everything
    // stands 1 mm lower, hence 2 mm are added at the end instead of 1.
    Block(band, QStringLiteral("Insurance Information"), 0, y, 93, 3, t, v("Insurance Information"));
    Block(band, QStringLiteral("Lien Holder #1 Information"), kColumn, y, 70, 6, t, v("Lien Holder #1 Information"));
    Block(band, QStringLiteral("ELT"), kColumn + 72, y, 22, 1, t, v("ELT"));
    Field(band, QStringLiteral("Lien Holder #2:"), kColumn, y + 6 * kRow, t, v("Lien Holder #2:"));
    band.AddLabel(QStringLiteral("Trade In #1 Information"), {0, y + 3 * kRow + 1, 93, kRow}, CertificateFont(7.5, true), t);
    const char* trade[] = {"Trade VIN:", "Trade YR:", "Trade Make:", "Trade Condition:", "Trade Allowance:"};
    const char* tradeCaption[] = {"VIN:", "YR:", "Make:", "Condition:", "Allowance:"};
    for (int i = 0; i < 5; ++i) {
        Control& value = Field(band, QLatin1String(tradeCaption[i]), 0, y + (4 + i) * kRow + 1, t, v(trade[i]));
        // The printed caption is short, but the control is named by its full key; as "VIN:" it
        // would share its name with the vehicle's control.
        value.name = QLatin1String(trade[i]);
    }
    Field(band, QStringLiteral("Trade In #2:"), 0, y + 9 * kRow + 1, t, v("Trade In #2:"));
    Field(band, QStringLiteral("Allowance:"), 0, y + 10 * kRow + 1, t, v("Trade 2 Allowance:")).name =
        QStringLiteral("Trade 2 Allowance:");
    return y + 11 * kRow + 2;
}

double TrptCertificates::BuildPage1TaxAndFees(Band& band, double y)
{
    const int t = kTagPage1;
    CertificateHeading(band, QStringLiteral("Tax"), y, t, 0, 93);
    CertificateHeading(band, QStringLiteral("PennDOT Fees"), y, t, kColumn, 95.25);
    y += kHeading;
    const char* tax[] = {
        "Tax exempt Reason:", "Tax Exempt No:", "Taxable Sale Price:", "Sale Tax Credit:", "Override Code:"};
    const char* fees[] = {"Sales/Use Tax:", "Motor Veh Fees:", "Local Fee:", "Other Fees:", "Total:"};
    // Row 4 is the total and the only bold one. Replacing Field's style also moves the amounts to
    // the right edge of their 28 mm.
    for (int i = 0; i < 5; ++i) {
        Field(band, QLatin1String(tax[i]), 0, y + i * kRow, t, Page1Value(tax[i]));
        // Money is right-aligned in a fixed width that holds the largest amount the fee columns can carry.
        Field(band, QLatin1String(fees[i]), kColumn, y + i * kRow, t, Page1Value(fees[i]), 28).style =
            CertificateFont(7.5, i == 4, Qt::AlignRight | Qt::AlignTop);
    }
    return y + 5 * kRow + 1;
}

double TrptCertificates::BuildPage1Registration(Band& band, double y)
{
    const int t = kTagPage1;
    CertificateHeading(band, QStringLiteral("Registration"), y, t);
    y += kHeading;
    const char* left3[] = {
        "Assigned Tag Type:", "Assigned Tag No:", "Assigned Exp Date:", "Class:", "Reg. GVW:", "Reg. GCW:"};
    const char* right3[] = {"Assigned Exp Sticker No:", "Class Sticker No:",      "Transferred Title No:",
                            "Transferred Tag No:",      "Relation To Applicant:", "No of Dup Reg Cards:"};
    for (int i = 0; i < 6; ++i) {
        Field(band, QLatin1String(left3[i]), 0, y + i * kRow, t, Page1Value(left3[i]));
        Field(band, QLatin1String(right3[i]), kColumn, y + i * kRow, t, Page1Value(right3[i]));
    }
    y += 6 * kRow;
    const char* marks[] = {"w/Renewal", "w/Tag Replacement", "w/Tag Exchange"};
    // Three boxes of 31 mm end at 93, so the duplicate reason fits in the same row from kColumn
    // on.
    for (int i = 0; i < 3; ++i)
        Block(band, QLatin1String(marks[i]), i * 31.0, y, 31, 1, t, Page1Value(marks[i]));
    Field(band, QStringLiteral("Duplicate Title Reason:"), kColumn, y, t, Page1Value("Duplicate Title Reason:"));
    return y + kRow + 1;
}

// The fixed texts of the statement, the signatures the applicant and the notary give under them, and the
// VIN/GVWR certification beside the signatures.
void TrptCertificates::BuildPage1Foot(Band& band, double y)
{
    const int t = kTagPage1;
    // The notices come first because they return where the signatures start; the foot texts stand
    // at fixed heights and do not follow y.
    y = BuildPage1Notices(band, y);
    BuildPage1Signatures(band, y);
    Block(band, QStringLiteral("foot"), 0, 247, 190, 1, t, [this] { return Value1(QStringLiteral("foot")); });
    band.AddLabel(QStringLiteral("Plain layout: not the state's pre-printed form."), {0, 250.5, 190, 3},
                  CertificateFont(6, false, Qt::AlignRight | Qt::AlignTop), t);
    for (double x : {0.0, 25.0, 50.0, 75.0})
        band.AddLabel(QStringLiteral("VOID"), {x, 250.5, 14, 3}, CertificateFont(6, true), t);
}

// The weight warning, the litter notice and the applicant's certification; returns where the signatures start.
double TrptCertificates::BuildPage1Notices(Band& band, double y)
{
    const int t = kTagPage1;
    const TextStyle small = CertificateFont(6.5, false, Qt::AlignLeft | Qt::AlignTop, true);
    band.AddLabel(QStringLiteral("WARNING: A truck or truck tractor may not be operated at a gross weight above the "
                                 "weight for which it is registered."),
                  {0, y, 190, 2.8}, small, t);
    band.AddLabel(QStringLiteral("      -  Request for Optional Registration At A Weight Exceeding the GVWR (MV-1005)"),
                  {0, y + 2.8, 190, kRow}, CertificateFont(7), t);
    y += 2.8 + kRow + 0.5;
    band.AddLabel(QStringLiteral("NOTICE - Section 3709 of the Vehicle Code: no person shall throw, drop or deposit "
                                 "waste, refuse or any other material upon a highway, upon private property without "
                                 "the owner's consent, or into the waters of this Commonwealth. A violation is "
                                 "punishable by a fine."),
                  {0, y, 190, 5.6}, small, t);
    y += 6;
    band.AddLabel(QStringLiteral("APPLICANT'S CERTIFICATION: I certify that the statements made on this form are true "
                                 "and correct, and I request that a certificate of title be issued for the vehicle "
                                 "described above. I understand that a false statement may result in the loss of my "
                                 "operating privilege and is punishable by a fine and imprisonment."),
                  {0, y, 190, 5.6}, small, t);
    return y + 6.5;
}

void TrptCertificates::BuildPage1Signatures(Band& band, double y)
{
    const int t = kTagPage1;
    // The captions stand 8.5 mm apart and each rule 5.7 mm under the top of its caption, so 2.8 mm
    // stay free before the next caption.
    const double applicantY = y + 8.5, notaryY = y + 17, transferY = y + 25.5;
    band.AddLabel(QStringLiteral("Date Subscribed and Sworn to: "), {0, y, 90, kRow}, CertificateFont(7), t);
    band.AddLabel(QStringLiteral("Signature of Applicant or Authorized Signer:"), {0, applicantY, 90, kRow}, CertificateFont(7),
                  t);
    band.AddLabel(QStringLiteral("Signature of Notary Administering Oath:"), {0, notaryY, 90, kRow}, CertificateFont(7), t);
    Control& coOwner = band.AddLabel(QStringLiteral("Signature of Co-Owner/Title of Authorized Signer:"),
                                     {kColumn, notaryY, 95, kRow}, CertificateFont(7), t);
    // The name lets DetailBeforePrint find the label and move it. Both heights are kept in fields
    // because the layout is built once while the position depends on the code of each record.
    coOwner.name = QStringLiteral("CoOwnerCaption");
    FCoOwnerApplicantY = applicantY;
    FCoOwnerNotaryY = notaryY;
    band.AddLabel(QStringLiteral("Signature of Person from whom Tag is being Transferred:"), {0, transferY, 95, kRow},
                  CertificateFont(7), t);
    for (double lineY : {applicantY + kRow + 2.5, notaryY + kRow + 2.5, transferY + kRow + 2.5}) {
        Control& line = band.Add(ControlKind::Shape, QString(), {0, lineY, 90, 0}, t);
        line.shape = kyx::report::ShapeKind::HorizontalLine;
    }
    band.AddLabel(QStringLiteral("S E A L"), {kColumn + 60, transferY, 30, kRow}, CertificateFont(8, true), t);
    band.AddLabel(QStringLiteral("     VIN/GVWR Certification or Tracing is Required\n"
                                 "Place Signature of Person Verifying  VIN/GVWR or the Tracing Here:\n"
                                 "I hereby certify that I have verified the VIN/GVWR of\n"
                                 "this vehicle and the VIN/GVWR listed above is correct.\nSIGN:\nDIN:"),
                  {kColumn, y, 95, notaryY - y}, CertificateFont(6.5, false, Qt::AlignLeft | Qt::AlignTop, true), t);
}

void TrptCertificates::BuildPage2(Band& band)
{
    const int t = kTagPage2;
    // Does for Value2 what Page1Value does for Value1: the inner closure copies the key pointer
    // and outlives this function, so only literals may be passed.
    auto v = [this](const char* key) { return [this, key] { return Value2(QLatin1String(key)); }; };
    Control& frame = band.Add(ControlKind::Shape, QString(), {0, 0, 190.5, 105}, t);
    frame.penMm = 0.35;
    band.AddLabel(QStringLiteral("COMMONWEALTH OF PENNSYLVANIA REGISTRATION CREDENTIAL"), {3, 2, 184, 5},
                  CertificateFont(10, true, Qt::AlignHCenter | Qt::AlignTop), t);
    // Eight rows of 3.4 mm from y 10 end at 37.2; the brands take row 8 and the weights rows 9 to
    // 12, ending at 54.2, clear of the registrant block at 62.
    const char* left[] = {"EXPIRY:", "VALID:", "PLATE:", "TITLE:", "VIN:", "TYPE:", "WID:", "YR/MAKE:"};
    for (int i = 0; i < 8; ++i)
        Field(band, QLatin1String(left[i]), 3, 10 + i * kRow2, t, v(left[i]), 62, 1, kRow2).style = CertificateFont(8, true);
    Block(band, QStringLiteral("TITLE BRANDS:"), 3, 10 + 8 * kRow2, 33, 1, t, v("TITLE BRANDS:"), kRow2).style =
        CertificateFont(7, true);
    Block(band, QStringLiteral("Brands"), 36, 10 + 8 * kRow2, 62, 1, t, v("Brands"), kRow2);
    // These values bring their captions with them, so each is a Block, and a weight that does not
    // apply leaves its row blank.
    const char* weights[] = {"REG. GROSS WT: ", "COMB. GROSS WT: ", "UNLADEN WEIGHT: ", "CLASS:"};
    for (int i = 0; i < 4; ++i)
        Block(band, QLatin1String(weights[i]), 3, 10 + (9 + i) * kRow2, 95, 1, t, v(weights[i]), kRow2);
    Block(band, QStringLiteral("registrant"), 3, 62, 95, 7, t, v("registrant"), kRow2).style =
        CertificateFont(8.5, true, Qt::AlignLeft, true);
    Control& code = Block(band, QStringLiteral("tag-initial code"), 100, 10, 20, 1, t, v("tag-initial code"), kRow2);
    // Replaces the page 2 bit that Block was given: the mask of rcTitleReg, 19, contains 16, while
    // that of rcDuplicate, 6, does not, so a duplicate prints without this code.
    code.tag = kTagInitialCode;
    code.style = CertificateFont(12, true);
    Block(band, QStringLiteral("page counter"), 160, 10, 27, 1, t, v("page counter"), kRow2).style =
        CertificateFont(8, true, Qt::AlignRight | Qt::AlignTop);
    // Ten data columns make a PDF417 symbol 239 modules wide, 17 for each column plus 69 for the
    // start, stop and row indicators; at 0.33 mm that is 78.9 mm, within the 87 mm of the control.
    Control& pdf = band.Add(ControlKind::Barcode, QStringLiteral("RegBarCodeImage"), {100, 18, 87, 40}, t);
    pdf.symbology = kyx::barcode::Symbology::Pdf417;
    pdf.symbolOptions.pdfColumns = 10;
    pdf.moduleMm = 0.33;
    pdf.rowMm = 1.0;
    Block(band, QStringLiteral("emission"), 3, 92, 184, 1, t, v("emission"), kRow2).style = CertificateFont(7, true);
    band.AddLabel(QStringLiteral("I hereby acknowledge this day that I have received\nnotice of the provisions of "
                                 "Section 3709 of the Vehicle\nCode"),
                  {100, 72, 87, 12}, CertificateFont(7, false, Qt::AlignLeft | Qt::AlignTop, true), t);
    Control& line = band.Add(ControlKind::Shape, QString(), {100, 89, 87, 0}, t);
    line.shape = kyx::report::ShapeKind::HorizontalLine;
    band.AddLabel(QStringLiteral("SIGNATURE"), {100, 89.5, 87, kRow2}, CertificateFont(6.5), t);
    band.AddLabel(QStringLiteral("Plain layout: not the state's pre-printed form."), {3, 100, 184, 3},
                  CertificateFont(6, false, Qt::AlignRight | Qt::AlignTop), t);
}

// ---- the run -----------------------------------------------------------------------------------------------

void TrptCertificates::DoPreProcess()
{
    // Starts from an empty text, since the lines below append and a second run would otherwise
    // extend the first query.
    FSQL.clear();
    if (FisWID) {
        // AND binds tighter than OR, so the outer bracket is what keeps the "MA" branch tied to
        // the Certificate condition and to the TransactionStatus test added below. "NR" records
        // are left out, and "MA" ones stay only with Own1Sex 'Y'.
        FSQL << QStringLiteral("select * from %s where Certificate in (%s)")
             << QStringLiteral("and  (PlateTagCode <> 'NR'") << QStringLiteral("  and PlateTagCode <> 'MA'")
             << QStringLiteral("    or (PlateTagCode =  'MA'") << QStringLiteral("      and Own1Sex =  'Y'))");
    } else {
        FSQL << QStringLiteral("select * from %s where Control in (%s)");
    }
    // Records from rscComm must have status 'T' in either mode; other sources go without the test
    // only in RandDMode.
    if (FReportSource == rscComm || !Context().RandDMode())
        FSQL << QStringLiteral("and TransactionStatus = 'T'");
    UseRegistrationRows();
}

bool TrptCertificates::SkipReport(const TDatasetRow& row) const
{
    // An "L" record is skipped only when a duplicate certificate is run from rscComm; from another
    // source this test lets it through.
    return IsDuplicateCert() && FReportSource == rscComm && row.Str(QStringLiteral("PlateTagCode")) == QLatin1String("L");
}

// Runs a query of its own for each call, which Page1Values makes at most once a record and only
// with a filled code. No matching row counts as false, and of several the first decides.
bool TrptCertificates::LienIsElt(const QString& lienCode) const
{
    kyx::db::Query query(&Reports().Session(), kyx::db::Session::dbData,
                         QStringLiteral("select ELTInd from Lien where LienCode = :Code"));
    query.ParamByName(QStringLiteral("Code"))->SetAsString(lienCode);
    query.Open();
    return !query.IsEmpty() && query.Fields(0)->AsString() == QLatin1String("Y");
}

// Gathers what the value functions need beyond the row, for the record FDataSet stands on at the
// call. The lookup closures capture this and not the local row, so they work after the return but
// not beyond the life of the report; the weight class is worked out at once because it does need
// the row.
TCertificateEnv TrptCertificates::Env() const
{
    const TDatasetRow row(*FDataSet);
    TCertificateEnv env;
    env.processorName = FisWID ? Name : Context().CompanyName();
    env.source = FReportSource;
    env.idxPageNo = FIdxPageNo;
    env.maxPageNo = FMaxPageNo;
    env.lookup = [this](int type, const QString& code) {
        return Reports().GetLookupDescription(TLookupType(type), code);
    };
    env.lienIsElt = [this](const QString& code) { return LienIsElt(code); };
    env.weightClass = GetWeightClass([&row](const QString& field) { return QVariant(row.Str(field)); });
    return env;
}

void TrptCertificates::DetailBeforePrint(Band& band, bool& print)
{
    const TDatasetRow row(*FDataSet);
    // The prompt needs all five conditions: no WID run, no silent record, a destination other than
    // the window, no IsDupCert and an attended run. It comes before the values are computed.
    if (!FisWID && !Context().IsSilentMode(row) && FDestination != rdsWindow && !IsDupCert() && !Reports().Unattended())
        TDialogService::Instance().MessageBox(
            {QString(), QStringLiteral("Hit Okay when ready to print the Applicant Summary and Registration document"),
             mtInformation, mbOK, nullptr});
    // PTC and FStyle must be set before the rest: the masks, the value maps, the place of the
    // co-owner caption and Page2BeforePrint depend on them.
    PTC = row.Str(QStringLiteral("PlateTagCode"));
    FStyle =
        ChooseStyle(IsDuplicateCert(), FisWID, PTC, row.Date(QStringLiteral("PlateExpDate")), kyx::Today());
    QRSetDisplay(band, StyleMask(FStyle));
    QRSetDisplay(Page2(), StyleMask(FStyle));

    const TCertificateEnv env = Env();
    FValues1 = Page1Values(row, PTC, env);
    FValues2 = Page2Values(row, PTC, env);
    // The co-owner signs on the applicant's line of an in-transit deal, else beside the notary.
    if (Control* coOwner = band.Find(QStringLiteral("CoOwnerCaption")))
        coOwner->rect.moveTop(PTC == QLatin1String("NR") ? FCoOwnerApplicantY : FCoOwnerNotaryY);
    // The bar code takes the plain number, converted to code page 1252, without the asterisks and
    // blanks of the readable text. The control name must match BuildPage1Head, as the result of
    // Find is used directly.
    const QString wid = row.Str(QStringLiteral("Certificate"));
    band.Find(QStringLiteral("AppBarCodeImage"))->barcodeData = kyx::toCp1252(wid);
    const QString county = CountyCodeElement(
        row, [this](const QString& name) { return Reports().GetLookupDescription(ltCountyCode, name); });
    Page2().Find(QStringLiteral("RegBarCodeImage"))->barcodeData =
        TitleBarcodeText(TTitleBarcodeVariant::Registration, row, county);
    // False drops page 1 only here at the end; by then the values and the bar code of page 2,
    // which a duplicate still prints, are in place.
    print = FStyle != rcDuplicate;
}

// Together with the result of DetailBeforePrint, rcTitleReg prints both pages, rcDuplicate only
// page 2 and rcTitleOnly only page 1.
void TrptCertificates::Page2BeforePrint(Band& band, bool& print)
{
    QRSetDisplay(band, StyleMask(FStyle));
    print = FStyle != rcTitleOnly;
}

// One factory serves the plain and the WID certificate, since the class tells them apart by
// FisWID. Each call builds a new report, which the caller receives as a unique_ptr.
void RegisterCertificateReports(TdmReports& reports)
{
    auto certificates = [](TdmReports& r) { return std::make_unique<TrptCertificates>(r); };
    reports.RegisterReport(rtpCertificate, certificates);
    reports.RegisterReport(rtpCertificateWID, certificates);
    reports.RegisterReport(rtpDuplicate, [](TdmReports& r) { return std::make_unique<TrptDuplicateCert>(r); });
    reports.RegisterReport(rtpDupCert, [](TdmReports& r) { return std::make_unique<TrptDupCert>(r); });
}
