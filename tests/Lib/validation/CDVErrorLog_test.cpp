// The validation error log: its daily name, entry order and file format.
#include "CDVFakes.h"

#include "Lib/validation/CDVErrorLog.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// This is the same day that ScratchErrorLog passes to Reset, so file names built here and names
// taken by the log share the digits 20240517.
const QDate kDay(2024, 5, 17);

TEST(CDVErrLogName, TakesTheFirstFreeNumberOfTheDay)
{
    // With 000 and 001 taken on the 17th, the answer is 002. The existing 002 carries the date of
    // the 16th and must not push the result on to 003.
    kyxtest::ScratchDir dir;
    EXPECT_EQ(GetCDVErrLogName(dir.path(), kDay), QStringLiteral("XOQLOG20240517000.log"));
    dir.write(QStringLiteral("XOQLOG20240517000.log"), "x");
    dir.write(QStringLiteral("xoqlog20240517001.LOG"), "x"); // names are found whatever their case
    dir.write(QStringLiteral("XOQLOG20240516002.log"), "x"); // another day
    EXPECT_EQ(GetCDVErrLogName(dir.path(), kDay), QStringLiteral("XOQLOG20240517002.log"));
}

TEST(CDVErrLogName, ReusesTheLastNameWhenTheDayIsFull)
{
    kyxtest::ScratchDir dir;
    for (int n = 0; n <= 999; ++n)
        dir.write(QStringLiteral("XOQLOG20240517%1.log").arg(n, 3, 10, QLatin1Char('0')), "");
    // All thousand numbers are in use here, so 999 comes back although that file exists. A caller
    // can therefore be given the name of a file that already has content.
    EXPECT_EQ(GetCDVErrLogName(dir.path(), kDay), QStringLiteral("XOQLOG20240517999.log"));
}

TEST(CDVErrorLogFile, NewestFirstWithTheStartLineLast)
{
    cdvtest::ScratchErrorLog log;
    CDVErrorLog& errors = CDVErrorLog::Instance();
    EXPECT_FALSE(QFile::exists(errors.FileName())); // nothing logged, no file

    LogCDVError(QStringLiteral("actRange"), QStringLiteral("first"));
    // The shorter call above leaves out the first part, and its line still begins with "CDV", the
    // same text that is passed here by hand.
    errors.LogCDVError(QStringLiteral("CDV"), QStringLiteral("actClear-Owner"), QStringLiteral("caf\u00e9"));

    EXPECT_EQ(QFileInfo(errors.FileName()).fileName(), QStringLiteral("XOQLOG20240517000.log"));
    QFile file(errors.FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 4); // three lines, each ended by CR LF
    // The accented letter is expected as the single byte E9. UTF-8 would have written the two
    // bytes C3 A9.
    EXPECT_EQ(lines.at(0), QByteArray("CDV: actClear-Owner: caf\xe9\r"));
    EXPECT_EQ(lines.at(1), QByteArray("CDV: actRange: first\r"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^LogStarted: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\r$"))
                    .match(QString::fromLatin1(lines.at(2)))
                    .hasMatch())
        << lines.at(2).constData();
    EXPECT_TRUE(lines.at(3).isEmpty());
}

TEST(CDVErrorLogFile, AReusedFileKeepsItsEntriesBelowTheNewOnes)
{
    cdvtest::ScratchErrorLog log;
    kyxtest::ScratchDir dir;
    for (int n = 0; n <= 999; ++n)
        dir.write(QStringLiteral("XOQLOG20240517%1.log").arg(n, 3, 10, QLatin1Char('0')), "");
    // Overwrites the empty file 999 with an older session, since a full day makes Reset come back
    // to exactly this name.
    dir.write(QStringLiteral("XOQLOG20240517999.log"), "CDV: old: entry\r\nLogStarted: 05/17/2024 08:00:00\r\n");
    CDVErrorLog::Instance().Reset(dir.path(), kDay);

    LogCDVError(QStringLiteral("actMap"), QStringLiteral("new"));

    const QStringList lines = CDVErrorLog::Instance().Lines();
    // Two new lines stand above the two old ones: entry, start line, old entry, old start line.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(0), QStringLiteral("CDV: actMap: new"));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("LogStarted: ")));
    EXPECT_EQ(lines.at(2), QStringLiteral("CDV: old: entry"));
}

} // namespace
