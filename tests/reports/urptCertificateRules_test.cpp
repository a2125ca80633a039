/*
 * Checks the certificate rules without a database or a report: each test hands plain values or an
 * in-memory TMapRow to the rule functions and compares the result with literal text. The style and
 * tag code rules run from tables of cases, one generated test per row, while the formatters and
 * the owner and lessee blocks are called directly. The last two tests go through Page1Values and
 * Page2Values, which combine those rules into values keyed by the printed label. Rows carry only
 * the columns a case needs, so several expected strings also show what an absent column leaves
 * behind.
 */
#include "reports/urptCertificateRules.h"

#include <gtest/gtest.h>

using namespace certrule;

namespace
{

// Passed to ChooseStyle as the current day, so the expiry cases give the same result whenever the
// tests run.
const QDate kToday(2024, 6, 15);

// The table fills this by position, so the order of the fields matters. An expiry of {} is a null
// QDate, meaning the case has no expiry date.
struct StyleCase {
    bool duplicateCard;
    bool wid;
    const char* ptc;
    QDate expiry;
    TRegCertStyle style;
};

class Styles : public ::testing::TestWithParam<StyleCase>
{
};

TEST_P(Styles, FollowTheCardTheWidFlagAndThePlateTagCode)
{
    const StyleCase& c = GetParam();
    EXPECT_EQ(ChooseStyle(c.duplicateCard, c.wid, QString::fromLatin1(c.ptc), c.expiry, kToday), c.style);
}

// The first row shows precedence: "L" alone gives rcTitleOnly, but with a duplicate card it gives
// rcDuplicate. "GN" turns from rcTitleReg to rcTitleOnly once the wid flag is set. The two "MA"
// rows sit on either side of the date limit: an expiry of June 14 is past on June 15, while an
// expiry on June 15 itself still counts as valid.
INSTANTIATE_TEST_SUITE_P(Table, Styles,
                         ::testing::Values(StyleCase{true, false, "L", {}, rcDuplicate},
                                           StyleCase{false, true, "GN", {}, rcTitleOnly},
                                           StyleCase{false, false, "L", {}, rcTitleOnly},
                                           StyleCase{false, false, "LS", {}, rcTitleOnly},
                                           StyleCase{false, false, "PK", {}, rcTitleOnly},
                                           StyleCase{false, false, "MA", QDate(2024, 6, 14), rcTitleOnly},
                                           StyleCase{false, false, "MA", QDate(2024, 6, 15), rcTitleReg},
                                           StyleCase{false, false, "GN", {}, rcTitleReg}));

TEST(StyleMask, PagesAndTheTagInitialCodeOfEachStyle)
{
    // The masks share bits: 19 is 16+2+1, 6 is 4+2 and 9 is 8+1. A single common bit therefore
    // doesn't identify a style, and the whole value is compared.
    EXPECT_EQ(StyleMask(rcTitleReg), 19);
    EXPECT_EQ(StyleMask(rcDuplicate), 6);
    EXPECT_EQ(StyleMask(rcTitleOnly), 9);
}

// The name becomes part of the generated test's name, so it must be unique and hold only letters,
// digits and underscores.
struct TagCase {
    const char* name;
    const char* recall;
    const char* ptc;
    const char* sticker; // nullptr: null
    const char* unsticker;
    const char* code;
};

class TagInitial : public ::testing::TestWithParam<TagCase>
{
};

TEST_P(TagInitial, Code)
{
    const TagCase& c = GetParam();
    TMapRow row({{QStringLiteral("VehRecallInd"), QString::fromLatin1(c.recall)},
                 {QStringLiteral("UnSticker"), QString::fromLatin1(c.unsticker)}});
    // Keeps two inputs apart: nullptr leaves the column out of the row, while "" stores an empty
    // but non-null string, as in recall_5_sticker.
    if (c.sticker)
        row.Set(QStringLiteral("Sticker"), QString::fromLatin1(c.sticker));
    // Converted to std::string so that the comparison with the char pointer is by content and a
    // failure prints readable text.
    EXPECT_EQ(TagInitialCode(row, QString::fromLatin1(c.ptc)).toStdString(), c.code);
}

// A recall value of 1 or 5 gives a code starting with T, and " 1" shows that a leading blank
// doesn't matter. A recall of 2 gives no code. With an empty recall the plate tag code and the
// sticker columns decide: "GN" with an unsticker gives TW, "TS" with both gives SW, and "MA" with
// neither gives an empty code.
INSTANTIATE_TEST_SUITE_P(Table, TagInitial,
                         ::testing::Values(TagCase{"recall_1", " 1", "S", nullptr, "", "T"},
                                           TagCase{"recall_5_sticker", "5", "GN", "", "", "TS"},
                                           TagCase{"recall_other", "2", "GN", nullptr, "", ""},
                                           TagCase{"new_issue_unsticker", "", "GN", nullptr, "X", "TW"},
                                           TagCase{"sticker_replacement", "", "TS", "S1", "X", "SW"},
                                           TagCase{"amended", "", "MA", nullptr, "", ""}),
                         [](const auto& suiteCase) { return std::string(suiteCase.param.name); });

TEST(CertificateRules, SmallFormatters)
{
    // Nine digits are split 5-4; a five-digit code has nothing to split and comes back unchanged.
    EXPECT_EQ(FormatZip(QStringLiteral("165011234")), QStringLiteral("16501-1234"));
    EXPECT_EQ(FormatZip(QStringLiteral("16501")), QStringLiteral("16501"));
    // The dollar sign and the thousands comma are dropped and the decimals are filled to two
    // places.
    EXPECT_EQ(FormatCurrency(QStringLiteral("$1,234.5")), QStringLiteral("1234.50"));
    EXPECT_EQ(FormatCurrency(QStringLiteral("-$5.00")), QStringLiteral("-5.00")); // the sign stays
    // Text that isn't a number becomes a zero amount, not an empty string.
    EXPECT_EQ(FormatCurrency(QStringLiteral("ABC")), QStringLiteral("0.00"));
    // The 18 characters are cut into groups of 5, 4, 6 and 3.
    EXPECT_EQ(GroupWID(QStringLiteral("ABCDE1234567890XYZ")), QStringLiteral("ABCDE 1234 567890 XYZ"));
    EXPECT_EQ(WIDHumanReadable(QStringLiteral("AB")), QStringLiteral("*  A  B  *"));
    // Empty input stays empty; it doesn't become a pair of asterisks with nothing between them.
    EXPECT_EQ(WIDHumanReadable(QString()), QString());
    EXPECT_EQ(CheckBox(QStringLiteral("ODTF"), true), QStringLiteral("[X] ODTF"));
    // A zero weight suppresses the label as well as the number.
    EXPECT_EQ(GetWeightValue(QStringLiteral("REG. GROSS WT: "), QStringLiteral("0")), QString());
    EXPECT_EQ(GetWeightValue(QStringLiteral("W: "), QStringLiteral("9500")), QStringLiteral("W: 9500"));
    EXPECT_EQ(FormatWordDate(QDate(2024, 1, 5)), QStringLiteral("Jan 5, 2024"));
    // The same arguments 1 and 2 give a different total and a different width depending on the
    // report source: rscComm counts one page more and doesn't pad, rscCurrent pads to two digits.
    EXPECT_EQ(PageCounter(rscComm, 1, 2), QStringLiteral("2 OF 3"));
    EXPECT_EQ(PageCounter(rscCurrent, 1, 2), QStringLiteral("02 OF 02"));
}

TEST(CertificateRules, RegistrantIsTheOwnerOrTheLessee)
{
    TMapRow owner({{QStringLiteral("Own1FirstName"), QStringLiteral("JANE")},
                   {QStringLiteral("OwnA1MiddleName"), QStringLiteral("Q")},
                   {QStringLiteral("Own1LastName"), QStringLiteral("DOE")},
                   {QStringLiteral("Own2LastName"), QStringLiteral("ROE")},
                   {QStringLiteral("Own2FirstName"), QStringLiteral("RICK")},
                   {QStringLiteral("Own2Type"), QStringLiteral("I")},
                   {QStringLiteral("OwnAddress1"), QStringLiteral("1 MAIN ST")},
                   {QStringLiteral("OwnCity"), QStringLiteral("ERIE")},
                   {QStringLiteral("OwnState"), QStringLiteral("PA")},
                   {QStringLiteral("OwnZip"), QStringLiteral("165011234")}});
    // The last names differ, so each owner gets a line and the first ends with an ampersand. The
    // second owner has no middle name, which leaves two spaces in that line.
    EXPECT_EQ(RegistrantBlock(owner, QStringLiteral("GN")),
              QStringLiteral("JANE Q DOE &\nRICK  ROE\n1 MAIN ST\nERIE PA 16501-1234"));
    // With a shared last name both owners fit on one line and the last name is printed once, at
    // the end.
    owner.Set(QStringLiteral("Own2LastName"), QStringLiteral("DOE"));
    EXPECT_EQ(OwnerNames(owner), QStringLiteral("JANE Q & RICK DOE"));

    // LeaseMail 2 puts the lessee in the registrant block in place of the owner. The null
    // Lease2Name adds no blank line.
    TMapRow lessee({{QStringLiteral("LeaseMail"), QStringLiteral("2")},
                    {QStringLiteral("LeaseName"), QStringLiteral("ACME LEASING")},
                    {QStringLiteral("Lease2Name"), QString()},
                    {QStringLiteral("LeaseAddress"), QStringLiteral("PO BOX 1")},
                    {QStringLiteral("LeaseCity"), QStringLiteral("PGH")},
                    {QStringLiteral("LeaseState"), QStringLiteral("PA")},
                    {QStringLiteral("LeaseZip"), QStringLiteral("15201")}});
    EXPECT_EQ(RegistrantBlock(lessee, QStringLiteral("GN")), QStringLiteral("ACME LEASING\nPO BOX 1\nPGH PA 15201"));
    EXPECT_EQ(LesseeBox(lessee, QStringLiteral("GN")), QStringLiteral("ACME LEASING\nPO BOX 1\nPGH PA 15201"));
    // The lease name is still in the row, so LeaseMail alone makes the box print None.
    lessee.Set(QStringLiteral("LeaseMail"), QStringLiteral("3"));
    EXPECT_EQ(LesseeBox(lessee, QStringLiteral("GN")), QStringLiteral("None"));

    // A renewal with the host's lessee lines: the lines without their marks.
    TMapRow renewal({{QStringLiteral("Own1TimeAddress1"), QStringLiteral("ACME/S LEASING ")},
                     {QStringLiteral("Own1TimeAddress2"), QStringLiteral("/D CORP")},
                     {QStringLiteral("LeaseAddress"), QStringLiteral("PO BOX 1")}});
    // Starts as false so that the later check proves IsLessee set it.
    bool host = false;
    EXPECT_TRUE(IsLessee(renewal, QStringLiteral("S"), &host));
    EXPECT_TRUE(host);
    // The two host lines are joined after "/S" and "/D" are removed; the blank ending the first
    // and the blank starting the second both stay. City, state and zip are absent, so the last
    // line is just their two separators.
    EXPECT_EQ(RegistrantBlock(renewal, QStringLiteral("S")), QStringLiteral("ACME LEASING  CORP\nPO BOX 1\n  "));
}

TEST(CertificateRules, OwnerAddressLinesAndEmission)
{
    TMapRow row({{QStringLiteral("OwnAddress1"), QStringLiteral("1 MAIN ST")},
                 {QStringLiteral("OwnCity"), QStringLiteral("ERIE")},
                 {QStringLiteral("OwnState"), QStringLiteral("PA")},
                 {QStringLiteral("OwnZip"), QStringLiteral("16501")},
                 {QStringLiteral("VehFuel"), QStringLiteral("G")},
                 {QStringLiteral("EmisInspInd"), QStringLiteral("1")},
                 {QStringLiteral("OwnCounty"), QStringLiteral("ERIE")}});
    // The list has four entries here although only three carry text; the last is empty.
    EXPECT_EQ(OwnerAddressLines(row), (QStringList{QStringLiteral("1 MAIN ST"), QStringLiteral("ERIE PA"),
                                                   QStringLiteral("16501"), QString()}));
    EXPECT_EQ(EmissionLine(row), QStringLiteral("EMISSION INSPECTION REQUIRED/DIESEL VEHICLES EXEMPT    COUNTY: ERIE"));
    // EmisInspInd is still 1, so the fuel code alone removes the line.
    row.Set(QStringLiteral("VehFuel"), QStringLiteral("N"));
    EXPECT_EQ(EmissionLine(row), QString());
}

TEST(CertificateValues, TrucksPrintTheirWeightsAndAZeroWeightPrintsNoLine)
{
    TMapRow row({{QStringLiteral("VehBody"), QStringLiteral("TK")},
                 {QStringLiteral("VehGrossWeight"), QStringLiteral("0")},
                 {QStringLiteral("VehGrossCombWeight"), QStringLiteral("26000")},
                 {QStringLiteral("PlateTagCode"), QStringLiteral("GN")}});
    TCertificateEnv env;
    // The weight class comes from the environment, not from the row.
    env.weightClass = QStringLiteral("B");
    const auto page2 = Page2Values(row, QStringLiteral("GN"), env);
    EXPECT_EQ(page2.value(QStringLiteral("REG. GROSS WT: ")), QString());
    EXPECT_EQ(page2.value(QStringLiteral("COMB. GROSS WT: ")), QStringLiteral("COMB. GROSS WT: 26000"));
    EXPECT_EQ(page2.value(QStringLiteral("CLASS:")), QStringLiteral("CLASS: B"));
    // A default environment gives the same padded form as rscCurrent.
    EXPECT_EQ(page2.value(QStringLiteral("page counter")), QStringLiteral("02 OF 02"));
}

TEST(CertificateValues, Page1ComputedValues)
{
    TMapRow row({{QStringLiteral("Certificate"), QStringLiteral("ABCDE1234567890XYZ")},
                 {QStringLiteral("TitleNum"), QStringLiteral("A12345678901")},
                 {QStringLiteral("PlateTagCode"), QStringLiteral("DR")},
                 {QStringLiteral("NotaryDate"), QStringLiteral("2024-03-01")},
                 {QStringLiteral("Dealer"), QStringLiteral("D1")},
                 {QStringLiteral("EFTAmount"), QStringLiteral("1234.5")},
                 {QStringLiteral("Fee1"), QStringLiteral("$1,000.00")},
                 {QStringLiteral("InsCode"), QString()},
                 {QStringLiteral("VehPrevTitleNum"), QStringLiteral("pa")}});
    TCertificateEnv env;
    env.processorName = QStringLiteral("Keystone Motors");
    const auto page1 = Page1Values(row, QStringLiteral("DR"), env);
    EXPECT_EQ(page1.value(QStringLiteral("WID:")), QStringLiteral("ABCDE 1234 567890 XYZ"));
    // The stored number has twelve characters and only the first eleven are printed.
    EXPECT_EQ(page1.value(QStringLiteral("Title Number:")), QStringLiteral("A1234567890"));
    EXPECT_EQ(page1.value(QStringLiteral("Processor:")), QStringLiteral("Keystone Motors/D1"));
    EXPECT_EQ(page1.value(QStringLiteral("Purchase Date:")), QString()); // DR and DW print none
    // The same NotaryDate that prints no purchase date for DR still gives the month and year here.
    EXPECT_EQ(page1.value(QStringLiteral("Temp Tag Date:")), QStringLiteral("03/24"));
    // The total gets a dollar sign but no thousands comma; the fee below loses both.
    EXPECT_EQ(page1.value(QStringLiteral("Total:")), QStringLiteral("$1234.50"));
    EXPECT_EQ(page1.value(QStringLiteral("Motor Veh Fees:")), QStringLiteral("1000.00"));
    EXPECT_EQ(page1.value(QStringLiteral("Insurance Information")), QStringLiteral("None"));
    // A previous title value of "pa", even in lower case, prints no state of origin.
    EXPECT_EQ(page1.value(QStringLiteral("State of Origin:")), QString());
    EXPECT_EQ(page1.value(QStringLiteral("w/Tag Replacement")), QStringLiteral("[X] w/Tag Replacement"));
}

} // namespace
