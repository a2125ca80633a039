// The loaner fill, the out-of-country and body resets, and the VIN length question.
#include "processing/codec/RecordFields.h"
#include "screens/rules/RegtFieldRules.h"

#include <gtest/gtest.h>

namespace
{
// Checks the rules that rewrite the fields of a deal after one change: the loaner switch, the body
// code and the out-of-country reset, along with the question about the VIN. The row tests wrap a
// QStringList of Name=Value lines in TNameValueFields and hand that to the rule, so an edit shows
// both through row.text and in the list itself. This dealer is the company whose values the loaner
// rule copies, and tests that need another company change a copy of it.
const TLoanerOwner kDealer{"KEYSTONE MOTORS", "1 MAIN ST", "SUITE 2", "17101", "HARRISBURG", "PA", "D1234", false};
}

TEST(RegtFieldRules, LoanerTakesTheCompanyAndGivesItBack)
{
    // OwnConnect and ExemptCode start filled, so finding them empty at the end proves that they
    // were cleared and not merely never set.
    QStringList lines{"Own1LastName=SMITH", "OwnConnect=J", "ExemptCode=X"};
    kyx::TNameValueFields row(lines);
    LoanerChanged(row, true, kDealer);
    EXPECT_EQ(row.text("Own1LastName"), "KEYSTONE MOTORS");
    EXPECT_EQ(row.text("OwnZip"), "17101");
    EXPECT_EQ(row.text("ExemptNumber"), "D1234");
    EXPECT_EQ(row.text("Lease1Sex"), "Y");
    // Switching back does not restore SMITH: the owner columns end empty.
    LoanerChanged(row, false, kDealer);
    for (const char* c : {"Own1LastName", "OwnAddress1", "OwnAddress2", "OwnZip", "OwnCity", "OwnState", "OwnConnect",
                          "ExemptNumber", "ExemptCode"})
        EXPECT_TRUE(row.text(QString::fromLatin1(c)).isEmpty()) << c;
    // Lease1Sex holds Y while the loaner is on and N afterwards, so unlike the columns above it
    // does not end blank.
    EXPECT_EQ(row.text("Lease1Sex"), "N");
}

TEST(RegtFieldRules, TagAgentNeverOwnsTheLoaner)
{
    QStringList lines{"Own1LastName=SMITH"};
    kyx::TNameValueFields row(lines);
    TLoanerOwner agent = kDealer;
    agent.TagAgent = true;
    // The empty result goes with an untouched row: not even a Lease1Sex line is added.
    EXPECT_TRUE(LoanerChanged(row, true, agent).isEmpty());
    EXPECT_EQ(lines, QStringList{"Own1LastName=SMITH"});
}

// The company values longer than the deal's columns (the shipped widths of the owner columns the loaner fills) are
// named, so that the screen copies none of them instead of storing a cut one.
TEST(RegtFieldRules, LoanerNamesTheCompanyValuesLongerThanTheDealsColumns)
{
    const auto width = [](const QString& column) {
        return column == QLatin1String("OwnZip") ? 9 : column == QLatin1String("ExemptNumber") ? 8 : 35;
    };
    TLoanerOwner tenCharacterCode = kDealer;
    tenCharacterCode.DMVCode = QStringLiteral("D123456789");
    TLoanerOwner zipPlusFour = kDealer;
    // The dash counts, which makes ten characters against a width of 9; 171011234 would just fit.
    zipPlusFour.Zip = QStringLiteral("17101-1234");
    // Keeps the oversized code, so an empty answer for it can only come from the TagAgent flag.
    TLoanerOwner agent = tenCharacterCode;
    agent.TagAgent = true;
    const struct {
        const char* what;
        TLoanerOwner company;
        QStringList misfits;
    } cases[] = {
        {"fits", kDealer, {}},
        {"dealer code of ten", tenCharacterCode, {QStringLiteral("ExemptNumber \"D123456789\" (8)")}},
        {"ZIP with its dash", zipPlusFour, {QStringLiteral("OwnZip \"17101-1234\" (9)")}},
        {"tag agent copies nothing", agent, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoanerMisfits(c.company, width), c.misfits) << c.what;
    // A column without a width limits nothing.
    EXPECT_TRUE(LoanerMisfits(tenCharacterCode, [](const QString&) { return 0; }).isEmpty());
}

TEST(RegtFieldRules, BodyLeavingMotorHomeClearsOdometerStatusAndExemptCode)
{
    // Only leaving MH clears: MH to MH is no change and SD to MH arrives at it, so both keep their
    // values.
    struct Case {
        const char* from;
        const char* to;
        bool cleared;
    } cases[] = {{"MH", "SD", true}, {"MH", "MH", false}, {"SD", "MH", false}, {"", "SD", false}};
    for (const Case& c : cases) {
        QStringList lines{"VehOdomStatus=A", "ExemptCode=E"};
        kyx::TNameValueFields row(lines);
        BodyChanged(row, QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        EXPECT_EQ(row.text("VehOdomStatus").isEmpty(), c.cleared) << c.from << "->" << c.to;
        EXPECT_EQ(row.text("ExemptCode").isEmpty(), c.cleared) << c.from << "->" << c.to;
    }
}

TEST(RegtFieldRules, OutOfCountryHasNoZipCityOrState)
{
    QStringList lines{"OwnZip=17101", "OwnCity=HARRISBURG", "OwnState=PA", "OwnAddress1=1 MAIN ST"};
    kyx::TNameValueFields row(lines);
    OutOfCountryCleared(row);
    // Comparing the whole list shows that the three lines are removed, not left behind with empty
    // values.
    EXPECT_EQ(lines, QStringList{"OwnAddress1=1 MAIN ST"});
}

TEST(RegtFieldRules, OnlyAVinOfAnotherLengthThan17IsQuestioned)
{
    // An empty VIN passes although its length is not 17; the samples after it have 17, 16 and 18
    // characters.
    EXPECT_FALSE(VinNeedsConfirmation(""));
    EXPECT_FALSE(VinNeedsConfirmation("1HGCM82633A004352"));
    EXPECT_TRUE(VinNeedsConfirmation("1HGCM82633A00435"));
    EXPECT_TRUE(VinNeedsConfirmation("1HGCM82633A0043521"));
}
