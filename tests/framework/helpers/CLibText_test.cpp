/*
 * Checks the text helpers that pick fields out of delimited text and those that strip, convert or
 * replace characters. The two field functions run over one shared table, which shows where quotes
 * make them differ. StripChars changes its argument in place, while the others return their
 * result.
 */
#include "framework/CLibText.h"

#include <gtest/gtest.h>

namespace
{

// One call made to both field functions. The index counts from 1; zero, a negative index and one
// past the last field give an empty text.
struct FieldCase {
    const char* text;
    int index;
    char delim;
    const char* word;  // ExtractWord
    const char* field; // ExtractStr
};

// ExtractWord cuts at each delimiter and keeps the quotes, so A,"B,C",D has four pieces for it.
// ExtractStr takes the quoted part as one field and drops the quotes, which leaves three; index 4
// is therefore D for the first and empty for the second.
const FieldCase kFieldCases[] = {
    {"a,b,c", 1, ',', "a", "a"},
    {"a,b,c", 3, ',', "c", "c"},
    {"a,b,c", 4, ',', "", ""},
    {"a,b,c", 0, ',', "", ""},
    {"a,b,c", -1, ',', "", ""},
    {"a,b,", 3, ',', "", ""},
    {"a,,c", 2, ',', "", ""},
    {"a,,c", 3, ',', "c", "c"},
    {"", 1, ',', "", ""},
    {"abc", 1, ',', "abc", "abc"},
    {"A,\"B,C\",D", 1, ',', "A", "A"},
    {"A,\"B,C\",D", 2, ',', "\"B", "B,C"},
    {"A,\"B,C\",D", 3, ',', "C\"", "D"},
    {"A,\"B,C\",D", 4, ',', "D", ""},
    {"one \"two words\" three", 2, ' ', "\"two", "two words"},
    {"one \"two words\" three", 3, ' ', "words\"", "three"},
    {"\"\",x", 1, ',', "\"\"", ""},
};

TEST(CLibTextTest, ExtractWordAndExtractStrSplitFieldsAsDocumented)
{
    for (const FieldCase& c : kFieldCases) {
        const QString text = QString::fromLatin1(c.text);
        // Names the text and index in a failure, since the rows share the same two checks.
        SCOPED_TRACE(std::string(c.text) + " #" + std::to_string(c.index));
        EXPECT_EQ(ExtractWord(text, c.index, QLatin1Char(c.delim)), QString::fromLatin1(c.word));
        EXPECT_EQ(ExtractStr(text, c.index, QLatin1Char(c.delim)), QString::fromLatin1(c.field));
    }
}

TEST(CLibTextTest, ExtractStrXUsesTheGivenQuoteCharacterAndNullMeansNoQuoting)
{
    const QString text = QStringLiteral("x;'a;b';y");
    EXPECT_EQ(ExtractStrX(text, 2, QLatin1Char(';'), QLatin1Char('\'')), QStringLiteral("a;b"));
    EXPECT_EQ(ExtractStrX(text, 3, QLatin1Char(';'), QLatin1Char('\'')), QStringLiteral("y"));
    // With a null quote character the apostrophe is ordinary text, so the semicolon inside the
    // quotes splits as well and field 2 is just 'a.
    EXPECT_EQ(ExtractStrX(text, 2, QLatin1Char(';'), QChar()), QStringLiteral("'a"));
}

TEST(CLibTextTest, StripCharsRemovesEveryListedCharacter)
{
    QString text = QStringLiteral("a-b c-d--e");
    StripChars(text, QStringLiteral("- "));
    EXPECT_EQ(text, QStringLiteral("abcde"));
    QString unchanged = QStringLiteral("abc");
    StripChars(unchanged, QString());
    EXPECT_EQ(unchanged, QStringLiteral("abc"));
}

TEST(CLibTextTest, ConvertCharsReplacesByPositionOrDrops)
{
    EXPECT_EQ(ConvertChars(QStringLiteral("&File && E&xit"), QStringLiteral("&"), QString()),
              QStringLiteral("File  Exit"));
    // The minus at position 0 becomes the character at position 0, the underscore; the slash at
    // position 1 has no partner and is dropped.
    EXPECT_EQ(ConvertChars(QStringLiteral("a-b/c"), QStringLiteral("-/"), QStringLiteral("_")), QStringLiteral("a_bc"));
    EXPECT_EQ(ConvertChars(QStringLiteral("abc"), QStringLiteral("ac"), QStringLiteral("xy")), QStringLiteral("xby"));
}

TEST(CLibTextTest, SwapStrReplacesIgnoringCaseWithoutRescanning)
{
    // The replacement contains the text searched for, so the search must go on behind what it
    // inserted. Three ampersands become six.
    EXPECT_EQ(SwapStr(QStringLiteral("A&B&&C"), QStringLiteral("&"), QStringLiteral("&&")),
              QStringLiteral("A&&B&&&&C"));
    EXPECT_EQ(SwapStr(QStringLiteral("Abc aBC x"), QStringLiteral("abc"), QStringLiteral("-")),
              QStringLiteral("- - x"));
    // Matches do not overlap: aaaa holds two pairs, not three.
    EXPECT_EQ(SwapStr(QStringLiteral("aaaa"), QStringLiteral("aa"), QStringLiteral("b")), QStringLiteral("bb"));
    EXPECT_EQ(SwapStr(QStringLiteral("ab"), QStringLiteral("abc"), QStringLiteral("x")), QStringLiteral("ab"));
    // An empty search text matches nothing and leaves the text as it is.
    EXPECT_EQ(SwapStr(QStringLiteral("ab"), QString(), QStringLiteral("x")), QStringLiteral("ab"));
}

} // namespace
