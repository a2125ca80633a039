// Comma text: the parameter lists of the profile and lookup-list files.
#include "Lib/validation/CDVCommaText.h"

#include <gtest/gtest.h>

namespace {

// A text and the items it must split into, in order. An empty list and a list with one empty item
// are different results.
struct SplitCase {
    const char* text;
    QStringList items;
};

class CommaTextSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommaTextSplit, GivesTheItems)
{
    EXPECT_EQ(CDVSplitCommaText(QString::fromUtf8(GetParam().text)), GetParam().items) << GetParam().text;
}

// Blanks and tabs separate items just as commas do, but only commas make empty ones: "a," gives
// two items and "   " none. A quote has meaning at the start of an item, so a"b" is kept as
// written, while "a b"x ends at the closing quote and x starts a new item. A missing closing quote
// runs to the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Grammar, CommaTextSplit,
    ::testing::Values(
        SplitCase{"", {}}, SplitCase{"   ", {}}, SplitCase{"a", {"a"}}, SplitCase{"a,b", {"a", "b"}},
        SplitCase{"a,,b", {"a", "", "b"}}, SplitCase{"a,", {"a", ""}}, SplitCase{"a b", {"a", "b"}},
        SplitCase{"\"a b\",c", {"a b", "c"}}, SplitCase{"  a ,  b", {"a", "b"}}, SplitCase{",a", {"", "a"}},
        SplitCase{"Color,RED,DARK BLUE", {"Color", "RED", "DARK", "BLUE"}},
        SplitCase{"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}}, SplitCase{"\"a,b\"", {"a,b"}},
        SplitCase{"\"\"", {""}}, SplitCase{"\"open ended", {"open ended"}},
        SplitCase{"\"a b\"x,c", {"a b", "x", "c"}}, SplitCase{"a\"b\"", {"a\"b\""}},
        SplitCase{"a\tb", {"a", "b"}},
        SplitCase{"VehMake,dbTbls,\"select count(*) from Make where DMVMakeCode = ?\",VehMake",
                  {"VehMake", "dbTbls", "select count(*) from Make where DMVMakeCode = ?", "VehMake"}},
        SplitCase{"TRANSTYPES,dbTbls,1,select Code from Lookup", {"TRANSTYPES", "dbTbls", "1", "select", "Code",
                                                                  "from", "Lookup"}}));

TEST(CommaTextJoin, QuotesItemsThatNeedIt)
{
    EXPECT_EQ(CDVJoinCommaText({"a", "b c", "d,e", "say \"x\"", ""}),
              QStringLiteral("a,\"b c\",\"d,e\",\"say \"\"x\"\"\","));
    // A lone empty item is written as two quotes. As plain empty text it would split back into no
    // items.
    EXPECT_EQ(CDVJoinCommaText({""}), QStringLiteral("\"\""));
    EXPECT_EQ(CDVJoinCommaText({}), QString());
}

TEST(CommaTextJoin, RoundTripsThroughSplit)
{
    // Holds a blank, a comma, quotes and an inner empty item, the cases where joining without
    // quotes would change the result.
    const QStringList items{"Owner1", "DARK BLUE", "", "a,b", "\"q\"", "x"};
    EXPECT_EQ(CDVSplitCommaText(CDVJoinCommaText(items)), items);
}

TEST(NameValue, SplitsAtTheFirstEqualsSign)
{
    QString name;
    QString value;
    EXPECT_TRUE(CDVSplitNameValue(QStringLiteral("actRequire =Owner1=x"), &name, &value));
    // The name keeps its trailing blank; trimming is left to the caller.
    EXPECT_EQ(name, QStringLiteral("actRequire "));
    EXPECT_EQ(value, QStringLiteral("Owner1=x"));
    EXPECT_FALSE(CDVSplitNameValue(QStringLiteral("no equals"), &name, &value));
    // A failed split clears the name left by the call before.
    EXPECT_TRUE(name.isEmpty());
}

} // namespace
