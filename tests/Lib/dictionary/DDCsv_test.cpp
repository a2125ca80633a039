// The comma text of the dictionary's CSV files.
#include "Lib/DDCsv.h"
#include "platform/text/Cp1252.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(DDCsv, LinesSplitByTheCommaTextRule)
{
    struct Case {
        const char* line;
        QStringList values;
    };
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"a b", {"a", "b"}},         // an unquoted blank ends a value
        {"\"a b\",c", {"a b", "c"}}, // quoted, it stays in its column
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"  a , b ", {"a", "b"}},
        {"\"Field Idea\",\"a,b\"", {"Field Idea", "a,b"}},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(DDSplitCsvLine(QString::fromUtf8(c.line), &error), c.values) << c.line;
        EXPECT_TRUE(error.isEmpty()) << c.line;
    }
}

TEST(DDCsv, AnUnclosedQuoteIsABrokenLine)
{
    QString error;
    DDSplitCsvLine(QStringLiteral("a,\"b,c"), &error);
    EXPECT_FALSE(error.isEmpty());
}

TEST(DDCsv, AFileHasAHeaderRowsWithLineNumbersAndComments)
{
    kyxtest::ScratchDir dir;
    const QString file =
        dir.write(QStringLiteral("t.csv"), "# a note\r\nCode,Name\r\n1,ONE\r\n\r\n2,\"TWO\r\n3,THREE\r\n");
    const TDDCsvFile csv = DDReadCsvFile(file);
    EXPECT_EQ(csv.Header, (QStringList{"Code", "Name"}));
    ASSERT_EQ(csv.Rows.size(), 3u);
    EXPECT_EQ(csv.Rows[0].LineNumber, 3);
    EXPECT_EQ(csv.Rows[1].LineNumber, 5);
    EXPECT_FALSE(csv.Rows[1].Error.isEmpty());
    EXPECT_EQ(csv.Rows[2].Values, (QStringList{"3", "THREE"}));
    EXPECT_FALSE(DDReadCsvFile(dir.file(QStringLiteral("none.csv"))).Error.isEmpty());
}

TEST(DDCsv, TextIsUtf8OrElseWindows1252)
{
    const QString name = QStringLiteral("PE\u00D1A \u20AC");
    EXPECT_EQ(DDDecodeText(name.toUtf8()), name);
    EXPECT_EQ(DDDecodeText(kyx::toCp1252(name)), name);
    EXPECT_EQ(DDDecodeText(QByteArray("\xEF\xBB\xBFx")), QStringLiteral("x"));
}
