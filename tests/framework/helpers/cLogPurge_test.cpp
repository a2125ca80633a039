/*
 * Tests the purge of a log folder, which merges pending side files, drops lines by age and, when
 * the folder exceeds its size limit, trims each log to its newest part. Each test writes small
 * logs into a scratch LOGS folder, runs the purge against a clock fixed at noon on March 10, 2024,
 * and compares the bytes that are left. Age is judged by the date at the start of a line, so the
 * stamp format and the treatment of undated lines decide most results. The last test holds the
 * purge's merge against that of TLogFile.
 */
#include "framework/LogFile.h"
#include "framework/cLogPurge.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{

class LogPurgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLogClock([] { return QDateTime(QDate(2024, 3, 10), QTime(12, 0)); });
        logDir = dir.path() + QStringLiteral("/LOGS");
        QDir().mkpath(logDir);
    }
    void TearDown() override { SetLogClock({}); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        return dir.write(QStringLiteral("LOGS/") + name, bytes);
    }
    QByteArray read(const QString& name) const { return dir.read(QStringLiteral("LOGS/") + name); }

    kyxtest::ScratchDir dir;
    QString logDir;
};

const QByteArray kDatedLines = "03/01/2024 10:00:00 AM  E  [v] old\r\n"
                               "03/03/2024 11:59:59 PM  E  [v] at the cut-off day\r\n"
                               "\t\t\tE  [v] no stamp\r\n"
                               "03/04/2024 01:00:00 AM  E  [v] recent\r\n"
                               "garbage line\r\n"
                               "03/10/2024 09:00:00 AM  E  [v] today\r\n";

// An undated line goes or stays with the dated line above it: "no stamp" follows the cut-off day's line out,
// "garbage line" follows the recent one in.
TEST_F(LogPurgeTest, RemovesOldLinesWithTheirUndatedFollowersButSparesTheVerboseErrorLog)
{
    write(QStringLiteral("Error.log"), kDatedLines);
    write(QStringLiteral("Verbose_error.log"), kDatedLines);
    write(QStringLiteral("notes.txt"), kDatedLines);
    // Seven days before March 10 is March 3. That whole day still counts as old, so its line of
    // 11:59:59 PM goes and March 4 is the first day kept. Verbose_error.log is exempt, and
    // notes.txt is not a log by its extension.
    EXPECT_TRUE(logPurge(logDir, 5, 7));
    EXPECT_EQ(read(QStringLiteral("Error.log")), QByteArray("03/04/2024 01:00:00 AM  E  [v] recent\r\ngarbage line\r\n"
                                                            "03/10/2024 09:00:00 AM  E  [v] today\r\n"));
    EXPECT_EQ(read(QStringLiteral("Verbose_error.log")), kDatedLines);
    EXPECT_EQ(read(QStringLiteral("notes.txt")), kDatedLines);
}

// The purge reads the dates in the format the logs were stamped in; lines in any other format are undated.
TEST_F(LogPurgeTest, DatesAreReadInTheStampFormatItIsGiven)
{
    const QByteArray lines = "2024-03-01 10:00:00 AM  E  [v] old\r\n"
                             "03/01/2024 10:00:00 AM  E  [v] other format\r\n"
                             "2024-03-09 08:00:00 AM  E  [v] recent\r\n";
    write(QStringLiteral("Error.log"), lines);
    // In this format the middle line is undated and follows the old line above it out. In the
    // default format below it is the only dated one: the line before it has no dated line to
    // follow and goes, and the last follows it out.
    EXPECT_TRUE(TGeneralLogPurge(QStringLiteral("yyyy-MM-dd")).LogPurge(logDir, 5, 7));
    EXPECT_EQ(read(QStringLiteral("Error.log")), QByteArray("2024-03-09 08:00:00 AM  E  [v] recent\r\n"));
    write(QStringLiteral("Error.log"), lines);
    EXPECT_TRUE(TGeneralLogPurge().LogPurge(logDir, 5, 7)); // the shipped format finds only the other line
    EXPECT_EQ(read(QStringLiteral("Error.log")), QByteArray());
}

TEST_F(LogPurgeTest, UndatedLinesBeforeTheFirstDatedLineGo)
{
    write(QStringLiteral("Error.log"), "\t\t\tleft of a trimmed entry\r\n03/09/2024 08:00:00 AM  E  [v] kept\r\n"
                                        "\t\t\tits member list\r\n");
    EXPECT_TRUE(logPurge(logDir, 5, 7));
    EXPECT_EQ(read(QStringLiteral("Error.log")),
              QByteArray("03/09/2024 08:00:00 AM  E  [v] kept\r\n\t\t\tits member list\r\n"));
}

TEST_F(LogPurgeTest, NoPurgeDaysKeepsEveryLine)
{
    write(QStringLiteral("Error.log"), kDatedLines);
    // A negative number of days switches the purge by age off.
    EXPECT_TRUE(logPurge(logDir, 5, -1));
    EXPECT_EQ(read(QStringLiteral("Error.log")), kDatedLines);
}

TEST_F(LogPurgeTest, AnOversizedFolderIsTrimmedToTheNewestPartOfEachLogAfterMerging)
{
    QByteArray big;
    for (int i = 0; i < 12000; ++i)
        big += "\t\t\t" + QByteArray::number(i).rightJustified(6, '0') + QByteArray(89, 'x') + "\r\n"; // 100 bytes
    write(QStringLiteral("Others.log"), big);
    write(QStringLiteral("Others.log~"), "\t\t\tpending line\r\n");
    write(QStringLiteral(".LOG"), "\t\t\tsmall\r\n\t\t\tsmaller\r\n");
    // The limit of 1 is exceeded by some 1.2 million bytes, age is switched off, and 90 is the
    // percentage of each log to keep.
    EXPECT_TRUE(logPurge(logDir, 1, -1, 90));

    const QByteArray kept = read(QStringLiteral("Others.log"));
    const qint64 merged = big.size() + 17;
    EXPECT_LE(kept.size(), merged * 9 / 10);
    EXPECT_GT(kept.size(), merged * 9 / 10 - 100);
    EXPECT_TRUE(kept.startsWith("\t\t\t0012")) << kept.left(12).constData(); // the oldest lines went
    EXPECT_TRUE(kept.endsWith("\t\t\tpending line\r\n"));
    EXPECT_FALSE(QFileInfo::exists(logDir + QStringLiteral("/Others.log~")));
    EXPECT_EQ(read(QStringLiteral(".LOG")), QByteArray("\t\t\tsmaller\r\n")); // hidden logs count too
}

TEST_F(LogPurgeTest, AFolderWithinTheLimitIsNotTrimmed)
{
    write(QStringLiteral("Error.log"), kDatedLines);
    // Zero days also turns the purge by age off; otherwise all these lines, dated today or
    // earlier, would be at risk.
    EXPECT_TRUE(logPurge(logDir, 1, 0));
    EXPECT_EQ(read(QStringLiteral("Error.log")), kDatedLines);
}

TEST_F(LogPurgeTest, AMissingFolderFails)
{
    EXPECT_FALSE(logPurge(dir.path() + QStringLiteral("/nowhere"), 5, 7));
    EXPECT_FALSE(logPurge(QString(), 5, 7));
}

TEST_F(LogPurgeTest, TheLogObjectAndThePurgeMergeAlike)
{
    write(QStringLiteral("A.log"), "a1\r\n");
    write(QStringLiteral("A.log~"), "a2\r\n");
    write(QStringLiteral("B.log"), "a1\r\n");
    write(QStringLiteral("B.log~"), "a2\r\n");
    EXPECT_TRUE(TGeneralLogPurge::FlushTempRecords(logDir + QStringLiteral("/A.log")));
    {
        // Nothing is written through this object; its short life alone has to merge B.log~ into
        // B.log.
        TLogFile log(logDir + QStringLiteral("/B.log"), QString());
    }
    EXPECT_EQ(read(QStringLiteral("A.log")), QByteArray("a1\r\na2\r\n"));
    EXPECT_EQ(read(QStringLiteral("B.log")), read(QStringLiteral("A.log")));
}

} // namespace
