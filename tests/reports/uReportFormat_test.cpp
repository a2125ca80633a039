/*
 * Checks the functions that turn stored report values into printed text. One table drives the
 * formatters that give a single string, and a second drives BrandCodes, which turns a brand text
 * into a list of codes. PlateTagCodePrintDesc takes its lookup as an argument, so a lambda can
 * supply the descriptions without a database. Parse08NameAddress writes through references, so its
 * test looks at what the caller's variables hold afterwards.
 */
#include "reports/uReportFormat.h"

#include <gtest/gtest.h>

using namespace rptfmt;

namespace
{

// The call is stored as a function because the formatters differ in their argument lists:
// FormatMoney with one text and FormatCSZ with three fit the same table. The name becomes part of
// the test's name, so it has to be unique and made of letters, digits and underscores.
struct FormatCase {
    const char* name;
    std::function<QString()> run;
    const char* expected;
};

class Formatters : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(Formatters, GiveTheBandText)
{
    // Both sides are compared as plain text, so a null QString and an empty one count as equal
    // here.
    EXPECT_EQ(GetParam().run().toStdString(), GetParam().expected);
}

QString S(const char* text)
{
    return QString::fromLatin1(text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Formatters,
    ::testing::Values(
        // money of the report bands: the empty text stays empty here (the screens print "$0.00" for it)
        FormatCase{"cur_empty", [] { return FormatXOQCurrency(QString()); }, ""},
        FormatCase{"cur_7", [] { return FormatXOQCurrency(S("7")); }, "0.07"},
        FormatCase{"cur_100000", [] { return FormatXOQCurrency(S("100000")); }, "1000.00"},
        FormatCase{"cur_99999", [] { return FormatXOQCurrency(S("99999")); }, "999.99"},
        FormatCase{"cur_123456789", [] { return FormatXOQCurrency(S("123456789")); }, "1234567.89"},
        FormatCase{"cur_not_number", [] { return FormatXOQCurrency(S("12a")); }, "0.00"},
        FormatCase{"cur_negative_cents", [] { return FormatXOQCurrency(S("-5")); }, "-0.05"},
        FormatCase{"money", [] { return FormatMoney(S("1234567.891")); }, "$1,234,567.89"},
        FormatCase{"money_negative", [] { return FormatMoney(S("-0.5")); }, "-$0.50"},
        FormatCase{"money_empty", [] { return FormatMoney(QString()); }, "$0.00"},
        FormatCase{"format2", [] { return Format2(S("A"), S("B")); }, "A/B"},
        FormatCase{"format2_one", [] { return Format2(S("A"), QString()); }, "A"},
        FormatCase{"csz", [] { return FormatCSZ(S("Erie"), S("PA"), S("165011234")); }, "Erie, PA  16501-1234"},
        FormatCase{"csz_no_state", [] { return FormatCSZ(S("Erie"), QString(), S("16501")); }, ""},
        FormatCase{"zip9_five", [] { return FormatZIP9(S("16501")); }, "16501"},
        FormatCase{"yn", [] { return FormatYN(S("y")); }, "Yes"},
        FormatCase{"yn_other", [] { return FormatYN(S("N")); }, "No"},
        FormatCase{"vet_1", [] { return FormatVetTag(S(" 1")); }, "100%"},
        FormatCase{"vet_other", [] { return FormatVetTag(S("9")); }, "9"},
        FormatCase{"date", [] { return rptfmt::FormatXOQDateMMDDYYYY(S("20240305")); }, "03/05/2024"},
        FormatCase{"date_empty", [] { return rptfmt::FormatXOQDateMMDDYYYY(QString()); }, ""},
        FormatCase{"ibt", [] { return FormatIBT(S("12345678")); }, "1234-5678"},
        FormatCase{"licence", [] { return FormatLicenseNo(S("123456789012")); }, "1234-5678-9012"},
        FormatCase{"licence_short", [] { return FormatLicenseNo(S("12345")); }, "12345"}),
    [](const auto& suiteCase) { return std::string(suiteCase.param.name); });

TEST(PlateTagCodePrintDesc, FixedTextsMatchExactlyAndOthersComeFromTheLookupCut)
{
    // The answer is longer than the limit on purpose: for gn it is "Looked up gn long text here",
    // and a limit of 20 characters leaves "Looked up gn long te".
    auto lookup = [](const QString& code) {
        return QStringLiteral("Looked up ") + code + QStringLiteral(" long text here");
    };
    EXPECT_EQ(PlateTagCodePrintDesc(QStringLiteral("GN"), 20, lookup), QStringLiteral("NEW ISSUE REG"));
    EXPECT_EQ(PlateTagCodePrintDesc(QStringLiteral("LM"), 20, lookup), QStringLiteral("LIEN MAINTENANCE"));
    // The fixed texts are matched by case, so gn misses the entry for GN and goes to the lookup.
    EXPECT_EQ(PlateTagCodePrintDesc(QStringLiteral("gn"), 20, lookup), QStringLiteral("Looked up gn long te"));
}

struct BrandCase {
    const char* text;
    QStringList codes;
};

class Brands : public ::testing::TestWithParam<BrandCase>
{
};

TEST_P(Brands, DecodeByLayoutAndPosition)
{
    // The lists are compared with their order and repeats, so a code that two positions yield has
    // to appear twice.
    EXPECT_EQ(BrandCodes(QString::fromLatin1(GetParam().text)), GetParam().codes);
}

// Positions count from zero. In "rYKA " the Y at 1 gives G, the K at 2 gives J and G, and the A at
// 3 gives R and T; the small r still selects layout R. In the split literal, 4 characters and 9
// blanks put the K at 13, where it means O.
INSTANTIATE_TEST_SUITE_P(Table, Brands,
                         ::testing::Values(BrandCase{"RK", {"J", "G"}}, BrandCase{"R", {}}, BrandCase{"", {}},
                                           // layout R: 3-4 condition letters, 13 the other brand; blanks give no code
                                           BrandCase{"rYKA ", {"G", "J", "G", "R", "T"}},
                                           BrandCase{"R  X"
                                                     "         "
                                                     "K",
                                                     {"R", "W", "T", "M", "O"}},
                                           // layout N: positions 6-7 weight, 8-9 condition, 12 other
                                           BrandCase{"N     KYX . K", {"J", "G", "G", "R", "W", "T", "M", ".", "O"}}));

TEST(Parse08NameAddress, TakesTheKnownLinesAndKeepsWhatIsNotThere)
{
    // Msg1 and Msg5 both start with 0001D, and the later one supplies the name. The prefix decides
    // the target, not the Msg number: Msg10 holds the first address line. No row carries the
    // second one, so addr2 keeps the caller's value.
    TMapRow row({{QStringLiteral("Msg1"), QStringLiteral("0001D AGENT ONE")},
                 {QStringLiteral("Msg2"), QStringLiteral("0004D ERIE PA 16501")},
                 {QStringLiteral("Msg5"), QStringLiteral("0001D AGENT TWO")},
                 {QStringLiteral("Msg10"), QStringLiteral("0002D 1 MAIN ST")}});
    QString name, addr1, addr2 = QStringLiteral("kept"), csz;
    Parse08NameAddress(row, name, addr1, addr2, csz);
    EXPECT_EQ(name, QStringLiteral("AGENT TWO"));
    EXPECT_EQ(addr1, QStringLiteral("1 MAIN ST"));
    EXPECT_EQ(addr2, QStringLiteral("kept"));
    EXPECT_EQ(csz, QStringLiteral("ERIE PA 16501"));
}

} // namespace
