// The comma text of the dictionary's CSV files.
#include "Lib/dictionary/DDCsv.h"
#include "platform/text/Cp1252.h"
#include "platform/text/SafeFile.h"
#include "support/FuzzInput.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(DDCsv, LinesSplitByTheCommaTextRule)
{
    struct Case {
        const char* line;
        QStringList values;
    };
    // A comma at the end opens one more, empty value, so "a," gives two. Blanks around a value are
    // dropped, and a doubled quote inside a quoted value stands for one quote.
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
        // The values alone would not show a line that was split correctly but still reported as
        // broken.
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
    // A quote left open spoils its own row only: the row stays in the list with its error, and the
    // next line is read normally.
    EXPECT_FALSE(csv.Rows[1].Error.isEmpty());
    EXPECT_EQ(csv.Rows[2].Values, (QStringList{"3", "THREE"}));
    // A file that does not exist is reported through the error of the whole result, not through a
    // row.
    EXPECT_FALSE(DDReadCsvFile(dir.file(QStringLiteral("none.csv"))).Error.isEmpty());
}

TEST(DDCsv, TextIsUtf8OrElseWindows1252)
{
    const QString name = QStringLiteral("PE\u00D1A \u20AC");
    EXPECT_EQ(DDDecodeText(name.toUtf8()), name);
    // In Windows-1252 the Ñ is the byte D1, which in UTF-8 would need a continuation byte after
    // it. An A follows instead, so the text is not valid UTF-8 and the second reading applies.
    EXPECT_EQ(DDDecodeText(kyx::toCp1252(name)), name);
    // A UTF-8 byte order mark is dropped, or it would become part of the first column's name.
    EXPECT_EQ(DDDecodeText(QByteArray("\xEF\xBB\xBFx")), QStringLiteral("x"));
}

// A NUL or another control character once made the split loop for ever at every start.
TEST(DDCsv, ControlCharactersEndTheSplitAndAreRefused)
{
    for (const QString& line : {QStringLiteral("a,b") + QChar(0) + QStringLiteral("c"), QString(QChar(0)),
                                QStringLiteral("\"x\"") + QChar(0), QStringLiteral("a,") + QChar(0) + QChar(0)}) {
        QString error;
        const QStringList values = DDSplitCsvLine(line, &error);
        // A line of n characters can hold at most n commas and so n + 1 values. The first line has
        // 5 characters, so more than 6 values would mean the split ran on without moving forward.
        EXPECT_LE(values.size(), line.size() + 1);
        EXPECT_TRUE(error.contains(QStringLiteral("control character"))) << error.toStdString();
    }
}

TEST(DDCsv, RandomAndTruncatedFilesEndAndBadBytesAreRefusedWithFileAndLine)
{
    kyxtest::ScratchDir dir;
    const QByteArray sample = "TableName,\"Field Idea\",Description,DbOrder\n"
                              "# a comment\n"
                              "Owner,Id,\"the id, first\",0\r\n"
                              "Owner,\"__Index Primary\",Id,9900\n";
    int refused = 0;
    for (const QByteArray& bytes : kyxtest::FuzzInputs(sample)) {
        const QString file = dir.write(QStringLiteral("ddFields.csv"), bytes);
        const TDDCsvFile csv = DDReadCsvFile(file);
        // The text found here is empty for clean input. Otherwise it stands between the file name
        // and the message, so the whole error can be compared word for word.
        const QString bad = kyx::FindControlByte(bytes);
        if (!bad.isEmpty()) {
            ++refused;
            EXPECT_EQ(csv.Error, file + QLatin1Char(' ') + bad + QStringLiteral(": the file is damaged and is not read"));
            EXPECT_TRUE(csv.Rows.empty());
        }
        // With n line ends there are at most n + 1 lines, and no line may give more than one row.
        EXPECT_LE(qsizetype(csv.Rows.size()), bytes.count('\n') + 1);
    }
    // Without this check the test would pass even if none of the inputs held a control byte.
    EXPECT_GT(refused, 0);
}
