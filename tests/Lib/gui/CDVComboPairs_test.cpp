/*
 * Checks the list of code and description pairs behind the combo boxes, without any widget. Most
 * tests fill a list, change or search it, and read both columns back, because a code and its
 * description must keep the same index through deleting and sorting. The rest cover letter
 * stepping and the width of the drop-down in characters.
 */
#include "Lib/gui/CDVComboPairs.h"

#include <gtest/gtest.h>

namespace
{

// Pairs by position: codes[0] goes with descs[0], and so on.
TCDVCodeDescList Make(const QStringList& codes, const QStringList& descs)
{
    TCDVCodeDescList list;
    list.SetPairs(codes, descs);
    return list;
}

} // namespace

TEST(CDVComboPairs, PrefixSearchTreatsZeroAsAnOrdinaryCharacter)
{
    const TCDVCodeDescList list = Make({"01", "02", "10"}, {"ORIGINAL", "TRANSFER", "DUPLICATE"});
    // The flag picks the column: true searches codes, false descriptions. The result is the index
    // of the first match, so "1" skips "01" and finds "10" at 2; "du" finds DUPLICATE despite its
    // case.
    EXPECT_EQ(list.FindPrefix("1", true), 2);
    EXPECT_EQ(list.FindPrefix("0", true), 0);
    EXPECT_EQ(list.FindPrefix("02", true), 1);
    EXPECT_EQ(list.FindPrefix("Z", true), -1);
    EXPECT_EQ(list.FindPrefix("du", false), 2);
    EXPECT_EQ(TCDVCodeDescList().FindPrefix("A", true), -1);
}

TEST(CDVComboPairs, PairsStayTogetherThroughDeleteAndSort)
{
    TCDVCodeDescList list = Make({"C", "A", "B", "D"}, {"cherry", "apple", "banana", "date"});
    // Removing by description must drop code A too, leaving C, B, D for the sorts below.
    EXPECT_TRUE(list.DelCodeDesc("apple"));
    EXPECT_FALSE(list.DelCodeDesc("kiwi"));
    EXPECT_EQ(list.Count(), 3);
    list.SetSortType(cstDesc);
    EXPECT_EQ(list.Codes(), (QStringList{"B", "C", "D"}));
    EXPECT_EQ(list.Descriptions(), (QStringList{"banana", "cherry", "date"}));
    list.SetSortType(cstCode);
    EXPECT_EQ(list.Codes(), (QStringList{"B", "C", "D"}));
    EXPECT_EQ(list.Descriptions(), (QStringList{"banana", "cherry", "date"}));
}

TEST(CDVComboPairs, AddedPairsStayAtTheEndUntilTheSortIsSetAgain)
{
    TCDVCodeDescList list;
    list.SetSortType(cstDesc);
    list.SetCodes({"2", "1"});
    list.SetDescriptions({"TWO", "ONE"}); // given separately, still paired by position, then sorted
    EXPECT_EQ(list.Codes(), (QStringList{"1", "2"}));
    list.AddCodeDesc("0", "NIL");
    EXPECT_EQ(list.Descriptions(), (QStringList{"ONE", "TWO", "NIL"}));
    // Passing through cstNone and back to cstDesc sorts NIL in, and its code 0 moves along with
    // it.
    list.SetSortType(cstNone);
    list.SetSortType(cstDesc);
    EXPECT_EQ(list.Descriptions(), (QStringList{"NIL", "ONE", "TWO"}));
    EXPECT_EQ(list.Code(0), QStringLiteral("0"));
}

TEST(CDVComboPairs, UnequalListsPairByPosition)
{
    TCDVCodeDescList list;
    list.SetCodes({"A", "B", "C"});
    list.SetDescriptions({"alpha"});
    // Lists set separately count only complete pairs, here min(3, 1) = 1, whereas SetPairs below
    // keeps both codes and gives B an empty description.
    EXPECT_EQ(list.Count(), 1);
    list.SetPairs({"A", "B"}, {"alpha"});
    EXPECT_EQ(list.Desc(1), QString());
    list.SetSortType(cstDesc); // never reaches for a missing partner
    EXPECT_EQ(list.Count(), 2);
}

TEST(CDVComboPairs, FirstLetterStepping)
{
    const TCDVCodeDescList list = Make({"BL", "BR", "GR"}, {"BLUE", "BROWN", "GREEN"});
    // The search starts after the given index, so -1 means nothing is selected yet. A sole match
    // returns itself, as G does from 2.
    EXPECT_EQ(list.StepFirstLetter(-1, u'b'), 0);
    EXPECT_EQ(list.StepFirstLetter(0, u'b'), 1);
    EXPECT_EQ(list.StepFirstLetter(1, u'b'), 0); // back to the first of the letter
    EXPECT_EQ(list.StepFirstLetter(1, u'x'), -1);
    EXPECT_EQ(list.StepFirstLetter(2, u'g'), 2);
}

TEST(CDVComboPairs, LongestEntriesAndDropWidths)
{
    const TCDVCodeDescList list = Make({"1", "123"}, {"AB", "ABCDEFG"});
    EXPECT_EQ(list.CodeLen(), 3);
    EXPECT_EQ(list.DescLen(), 7);
    struct Case {
        TCDVComboType type;
        bool plain;
        // Codes need 3 characters and descriptions 7, so showing both takes 3 + 7 = 10. The plain
        // flag cuts cbtDescCode to 3 but leaves cbtShowCode at 10.
        int chars;
    } cases[] = {{cbtNormal, false, 7},   {cbtShowCode, false, 10}, {cbtDescCode, false, 10},
                 {cbtEditable, false, 3}, {cbtDescCode, true, 3},   {cbtShowCode, true, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(list.DropWidthChars(c.type, c.plain), c.chars) << c.type << c.plain;
}
