// The posting-template editors' rules, fed by rows: enabling, required fields, clearing, amounts, refusals.
#include "integration/AIPostTmpltRules.h"

#include <gtest/gtest.h>

namespace
{

using namespace kyx::ai;

// Builds a row with a fixed sequence number and leaves what it doesn't set at the defaults of
// TDefinitionRow. Without a source and field number the row stands for a definition with a
// constant output.
TDefinitionRow Def(const char* use, const char* desc, const char* src = "", const char* fieldNo = "")
{
    TDefinitionRow r;
    r.seqNo = 7;
    r.elementType = QLatin1String(use);
    r.displayDescription = QLatin1String(desc);
    r.recSource = QLatin1String(src);
    r.recFieldNo = QLatin1String(fieldNo);
    return r;
}

TEST(AIPostTmpltRules, DefinitionControlsOpenOneAfterTheOther)
{
    struct Case {
        TDefinitionRow row;
        TDefControls on;
    };
    // Same contents as the last unprotected case, which opens eight of the nine controls, so any
    // difference in the result comes from protectedRow alone.
    TDefinitionRow locked = Def("Amount", "Cash", "1", "3.13");
    locked.protectedRow = true;
    // The flags follow the member order of TDefControls. An element type opens the second control,
    // a description the third, eighth and ninth. A record source of 1 opens the fourth and seventh
    // but closes the eighth, and a field number then opens the fifth and sixth. A source of 0
    // gives the same result as no source.
    const Case cases[] = {
        {Def("", ""), {true, false, false, false, false, false, false, false, false}},
        {Def("Misc", ""), {true, true, false, false, false, false, false, false, false}},
        {Def("Misc", "Stock"), {true, true, true, false, false, false, false, true, true}},
        {Def("Misc", "Stock", "0"), {true, true, true, false, false, false, false, true, true}},
        {Def("Date", "Sold", "1"), {true, true, true, true, false, false, true, false, true}},
        {Def("Amount", "Cash", "1", "3.13"), {true, true, true, true, true, true, true, false, true}},
        {locked, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefinitionEnabled(c.row), c.on) << c.row.elementType.toStdString() << "/"
                                                  << c.row.displayDescription.toStdString();
}

TEST(AIPostTmpltRules, RequiredDefinitionFields)
{
    // Qualifier is reported as a missing use although the element type is filled in.
    EXPECT_EQ(DefinitionMissing(Def("Qualifier", "X", "", "")), (QList<TDefControl>{dcUse, dcOutput}));
    // A field number that is present but invalid counts as missing: 0.5 has a zero before the
    // point.
    EXPECT_EQ(DefinitionMissing(Def("Misc", "Stock", "1", "0.5")), (QList<TDefControl>{dcFieldNo}));
    // A record source stored as 0 is none: the output value is asked for, not a field number.
    EXPECT_EQ(DefinitionMissing(Def("Misc", "Stock", "0")), (QList<TDefControl>{dcOutput}));
    // Positions are optional as a pair: a start of 9 makes the end required, and filling in 10
    // satisfies the rule.
    TDefinitionRow positions = Def("Misc", "Stock", "1", "3.13");
    positions.startPos = QStringLiteral("9");
    EXPECT_EQ(DefinitionMissing(positions), (QList<TDefControl>{dcEndPos}));
    positions.endPos = QStringLiteral("10");
    EXPECT_TRUE(DefinitionMissing(positions).isEmpty());
    // A valid number has one point with a non-zero number before it; the digits after the point
    // may be absent, so 3. passes while 0. and 313 do not.
    for (const char* good : {"3.13", "5.2", "12.0", "3."})
        EXPECT_TRUE(FieldNumberValid(QLatin1String(good))) << good;
    for (const char* bad : {"", "313", ".13", "0.5", "3.1.3", "a.1", "3..", "0."})
        EXPECT_FALSE(FieldNumberValid(QLatin1String(bad))) << bad;
}

TEST(AIPostTmpltRules, AmountOutputKeepsItsValue)
{
    struct Case {
        const char* typed;
        const char* out;
    };
    // Without a point the last two digits are the decimals, so 1250 becomes 12.50 and 5 becomes
    // 0.05. With a point the value is kept, so 12.50 comes back unchanged when it is normalised
    // again. A trailing minus moves to the front, thousands commas are dropped, 1,234.567 rounds
    // to 1234.57, and text that is no number gives an empty result.
    const Case cases[] = {{"12.5", "12.50"}, {"12.50", "12.50"}, {"-12.5", "-12.50"}, {"12.5-", "-12.50"},
                          {"1250", "12.50"}, {"5", "0.05"},      {".5", "0.50"},     {"1,234.567", "1234.57"},
                          {"abc", ""},       {"0", "0.00"}};
    for (const Case& c : cases)
        EXPECT_EQ(NormaliseAmount(QLatin1String(c.typed)), QLatin1String(c.out)) << c.typed;
    EXPECT_EQ(OutputFromDescription(Def("Amount", "12.5")), QStringLiteral("12.50"));
    EXPECT_EQ(OutputFromDescription(Def("Misc", "Stock")), QStringLiteral("Stock"));
    // With a record source there is no output to derive, which nullopt reports separately from an
    // empty text.
    EXPECT_EQ(OutputFromDescription(Def("Misc", "Stock", "1")), std::nullopt);
    EXPECT_EQ(OutputFromDescription(Def("Misc", "Stock", "0")), QStringLiteral("Stock"));
}

TEST(AIPostTmpltRules, PositionsFormatsAndRefusals)
{
    // Positions compare as numbers: as text, 9 would sort after 10 and the end would be replaced.
    // An end below the start is raised to it, so 12 and 10 give 12, and an end that is no number
    // also becomes the start.
    EXPECT_EQ(EndPosAfterStart(QStringLiteral("9"), QStringLiteral("10")), QStringLiteral("10"));
    EXPECT_EQ(EndPosAfterStart(QStringLiteral("12"), QStringLiteral("10")), QStringLiteral("12"));
    EXPECT_EQ(EndPosAfterStart(QString(), QStringLiteral("10")), QString());
    EXPECT_EQ(EndPosAfterStart(QStringLiteral("9"), QString()), QString()) << "no ending position is made up";
    EXPECT_EQ(EndPosAfterStart(QStringLiteral("9"), QStringLiteral("x")), QStringLiteral("9"));
    EXPECT_EQ(DataFormats(QStringLiteral("Amount")), QStringList({"", "*100", "/100"}));
    EXPECT_EQ(DataFormats(QStringLiteral("Date")).size(), 9);
    EXPECT_TRUE(DataFormats(QStringLiteral("Misc")).isEmpty());
    // Sequence number 1 is refused even when not in use; for other numbers the in-use flag
    // decides. An empty text means the deletion may go ahead.
    EXPECT_EQ(DefinitionDeleteRefusal(1, false), kDeleteVersionEntry);
    EXPECT_EQ(DefinitionDeleteRefusal(4, true), kDefinitionInUse);
    EXPECT_EQ(DefinitionDeleteRefusal(4, false), QString());
    TDefinitionRow bad = Def("Misc", "A^B");
    // constantText is reported under the label Output Value, after the description, and the
    // expected list depends on that order.
    bad.constantText = QStringLiteral("x@y");
    EXPECT_EQ(DefinitionExchangeProblems(bad), QStringList({"Display Description", "Output Value"}));
    EXPECT_EQ(TemplateUseCode(QStringLiteral("Stat Count")), QStringLiteral("StatCnt"));
    EXPECT_EQ(TemplateUseWordsOf(QStringLiteral("M13Flag")), QStringLiteral("Month-13"));
    // Text already in its displayed form passes through unchanged, so converting twice does no
    // harm.
    EXPECT_EQ(TemplateUseWordsOf(QStringLiteral("Month-13")), QStringLiteral("Month-13"));
}

TEST(AIPostTmpltRules, HeaderRequirementsDifferForAdpAndRr)
{
    const THeaderRow empty;
    EXPECT_EQ(HeaderMissing(TDms::Adp, empty).size(), 7);
    EXPECT_EQ(HeaderMissing(TDms::Rr, empty).size(), 5);
    // Three filled fields settle all five entries missing for Rr and five of the seven for Adp, so
    // one field can satisfy more than one requirement.
    THeaderRow rr;
    rr.sourceCo = QStringLiteral("1");
    rr.acctgDate = QStringLiteral("2");
    rr.referNoPrefix = QStringLiteral("3");
    EXPECT_TRUE(HeaderMissing(TDms::Rr, rr).isEmpty());
    EXPECT_EQ(HeaderMissing(TDms::Adp, rr), QStringList({"JournalNo", "DocType"}));
}

TEST(AIPostTmpltRules, DetailLinesOpenClearAndRequireByRow)
{
    TDetailRow r;
    // The arrays count from 0 but the reported names from 1: sign[1] is Sign2, which opens
    // amount[1] and makes Amount2 required.
    r.sign[1] = QStringLiteral("5");
    r.qualField[2] = QStringLiteral("9"); // left over without sign 3 and amount 3
    TDetailEnabled on = DetailEnabled(r);
    // The first qualifier field is open on a line without Sign1 or Amount1, but its qualNot stays
    // closed until the field has a value.
    EXPECT_TRUE(on.qualField[0]);
    EXPECT_FALSE(on.qualNot[0]);
    EXPECT_TRUE(on.amount[1]);
    // Sign2 alone isn't enough: the second qualifier stays closed while Amount2 is empty.
    EXPECT_FALSE(on.qualField[1]);
    EXPECT_FALSE(on.qualField[2]);
    // Required fields are judged by content, not by what is open: the leftover third qualifier
    // still asks for QualifierNot3 although its control is closed. Rr differs only in not asking
    // for TargetCo.
    EXPECT_EQ(DetailMissing(TDms::Adp, r), QStringList({"TargetCo", "AccountNo", "Amount2", "QualifierNot3"}));
    EXPECT_EQ(DetailMissing(TDms::Rr, r), QStringList({"AccountNo", "Amount2", "QualifierNot3"}));
    r.qualNot[2] = QStringLiteral("4");
    // Leaving the line empties values whose controls are closed, here both parts of the third
    // qualifier, and keeps Sign2, which is still valid.
    const TDetailRow left = DetailAfterLeave(r);
    EXPECT_EQ(left.qualField[2], QString());
    EXPECT_EQ(left.qualNot[2], QString());
    EXPECT_EQ(left.sign[1], QStringLiteral("5"));
    // amount1 holds several sequence numbers joined by a bar, and any content there makes Sign1
    // required.
    r.amount1 = QStringLiteral("3|12");
    EXPECT_TRUE(DetailMissing(TDms::Rr, r).contains(QStringLiteral("Sign1")));
    // Empty and non-numeric parts are skipped, so 3|12||x yields 3 and 12, which Amount1Text joins
    // again.
    EXPECT_EQ(Amount1SeqNos(QStringLiteral("3|12||x")), (QList<int>{3, 12}));
    EXPECT_EQ(Amount1Text({3, 12}), QStringLiteral("3|12"));
}

TEST(AIPostTmpltRules, InterCompanyChoiceOnOneLineOnly)
{
    const QStringList lines = {QString(), QStringLiteral("44"), QString()};
    EXPECT_TRUE(AllocIdEnabled(lines, 1, QStringLiteral("44")));
    EXPECT_FALSE(AllocIdEnabled(lines, 0, QStringLiteral("44")));
    EXPECT_TRUE(AllocIdEnabled({QString(), QStringLiteral("45")}, 0, QStringLiteral("44")));
    EXPECT_TRUE(AllocIdEnabled(lines, 0, QString()));
}

// Which definitions a column's choice list offers, by kind, element type and field number.
TEST(AIPostTmpltRules, ChoiceListsOfferTheDefinitionsOfTheirColumn)
{
    struct Case {
        TDms dms;
        const char* column;
        const char* use;
        const char* fieldNo;
        bool listed;
    };
    // Numbered columns go by their kind, so Sign4 takes Sign and Amount3 takes Amount. ReferNo
    // under Adp also takes Misc, but only with a field number, and refuses Amount even with one.
    // JournalNo depends on the system: Misc is listed for Rr and not for Adp.
    const Case cases[] = {
        {TDms::Adp, "SourceCo", "CompanyNo", "", true},     {TDms::Adp, "SourceCo", "AccountNo", "", false},
        {TDms::Adp, "JournalNo", "JournalNo", "", true},    {TDms::Adp, "JournalNo", "Misc", "", false},
        {TDms::Rr, "JournalNo", "Misc", "", true},          {TDms::Rr, "JournalNo", "Amount", "", false},
        {TDms::Adp, "ReferNo", "Refer", "", true},          {TDms::Adp, "ReferNo", "Misc", "2.1", true},
        {TDms::Adp, "ReferNo", "Misc", "", false},          {TDms::Adp, "ReferNo", "Amount", "2.1", false},
        {TDms::Adp, "ReferNoPrefix", "ReferPrefix", "", true}, {TDms::Adp, "ReferNoPrefix", "Refer", "", false},
        {TDms::Rr, "AllocID", "M13Flag", "", true},         {TDms::Adp, "Productivity", "ControlNo", "", true},
        {TDms::Adp, "StatCount", "StatCnt", "", true},      {TDms::Adp, "Sign4", "Sign", "", true},
        {TDms::Adp, "Amount3", "Amount", "", true},         {TDms::Adp, "Amount3", "Sign", "", false},
        {TDms::Adp, "QualifierField2", "Amount", "1.4", true}, {TDms::Adp, "QualifierField1", "Misc", "", false},
        {TDms::Adp, "QualifierNot5", "Qualifier", "", true}, {TDms::Adp, "QualifierValue1", "Qualifier", "", false},
        {TDms::Adp, "PostDesc", "Misc", "", true},          {TDms::Adp, "JrnlDescSuffix", "Amount", "", false},
        {TDms::Rr, "BankCode", "Date", "", true},           {TDms::Rr, "VendorNo", "Amount", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefinitionListed(c.dms, QLatin1String(c.column), QLatin1String(c.use), QLatin1String(c.fieldNo)),
                  c.listed)
            << c.column << " " << c.use << " " << c.fieldNo;
}

} // namespace
