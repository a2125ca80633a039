/*
 * Exercises log files that collect new lines in a side file, the log's name plus "~", and merge it
 * into the log itself on a flush or when the log object goes. The fixture gives each test its own
 * LOGS folder and a fixed clock, so expected lines can be spelled out to the byte. Tests write
 * through TAppLogs or through a single TLogFile, then read the side file before the merge or the
 * log after it, which is why some close a block around the object first. Trimming, clearing,
 * queuing, threads and the echo to the screen are covered too.
 */
#include "framework/LogFile.h"
#include "support/ShownBoxes.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{

// An hour past noon and single-digit parts make the padding and the 12-hour clock visible:
// 14:04:05 is stamped 02:04:05 PM.
const QDateTime kAfternoon(QDate(2024, 3, 5), QTime(14, 4, 5));

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock reads `now` at each call, so a test moves time by assigning that member. The
        // lambda holds `this`, so TearDown has to take it out before the fixture is destroyed.
        SetLogClock([this] { return now; });
        logPath = dir.path() + QStringLiteral("/LOGS/");
        QDir().mkpath(logPath);
    }
    void TearDown() override { SetLogClock({}); }
    QByteArray read(const QString& name) const { return dir.read(QStringLiteral("LOGS/") + name); }
    bool exists(const QString& name) const { return QFileInfo::exists(logPath + name); }
    // A log file of `lines` numbered lines of 100 bytes each (CR LF included).
    QString writeNumberedLog(const QString& name, int lines) const
    {
        QByteArray bytes;
        // 8 digits, 90 filler bytes and CR LF make 100, so line n begins at byte 100 * n and a cut
        // position converts directly into a line number.
        for (int i = 0; i < lines; ++i)
            bytes += QByteArray::number(i).rightJustified(8, '0') + QByteArray(90, 'x') + "\r\n";
        return dir.write(QStringLiteral("LOGS/") + name, bytes);
    }

    kyxtest::ScratchDir dir;
    QString logPath;
    QDateTime now = kAfternoon;
};

TEST(LogFilePathTest, FullPathResolution)
{
    const struct {
        const char* root;
        const char* name;
        const char* full;
    } cases[] = {
        {"/data/LOGS/", "/data/LOGS/Error.log", "/data/LOGS/Error.log"},
        {"/elsewhere", "/data/LOGS/Error.log", "/data/LOGS/Error.log"},
        {"/data/AI", "AI.Error.log", "/data/AI/AI.Error.log"},
        {"/data/AI/", "Import", "/data/AI/Import.LOG"},
        {"/x/", "/data/LOGS/", "/data/LOGS/.LOG"},
        {"", "Bare.log", "Bare.log"},
    };
    // A name that holds a folder is used as it stands and the root is ignored, as with
    // "/elsewhere". A bare name is joined to the root, with a slash put between when the root
    // lacks one: "/data/AI" and "Import" give "/data/AI/Import.LOG", where the missing extension
    // is added as well. An empty root adds no slash, and a name ending in a slash has no file part
    // and becomes ".LOG".
    for (const auto& c : cases) {
        TLogFile log;
        log.SetLogFileRoot(QString::fromLatin1(c.root));
        log.SetLogFileName(QString::fromLatin1(c.name));
        EXPECT_EQ(log.GetFullLogPath(), QString::fromLatin1(c.full)) << c.name;
    }
}

TEST(LogFilePathTest, AppVersionKeepsSevenCharacters)
{
    TLogFile log;
    log.SetAppVersion(QStringLiteral("1234567890"));
    EXPECT_EQ(log.AppVersion(), QStringLiteral("1234567"));
}

TEST_F(LogTest, TheNineLogsLieInTheLogFolder)
{
    TAppLogs logs(logPath);
    // Both arrays are indexed by the value of TLogType, so their order must follow the enum. The
    // last three types have neither name nor caption and resolve to one and the same ".LOG" path.
    const char* names[] = {"Backup.log", "Restore.log", "Overnight.log", "Error.log", "Verbose_error.log",
                           "Others.log", ".LOG",        ".LOG",          ".LOG"};
    const char* captions[] = {
        "Backup Log", "Restore Log", "Daily Log", "Error Log", "Enhanced Error Log", "Others", "", "", ""};
    for (int t = 0; t < kLogTypeCount; ++t) {
        EXPECT_EQ(logs.LogFile(TLogType(t)).GetFullLogPath(), logPath + QString::fromLatin1(names[t]));
        EXPECT_EQ(logs.LogFile(TLogType(t)).LogFileCaption(), QString::fromLatin1(captions[t]));
    }
}

TEST_F(LogTest, ApplicationLineFormat)
{
    // The location decides the quotes: with one the text becomes "boom" in Save, without one it
    // stays bare. Three tabs stand in for a stamp that is switched off, midnight is stamped as the
    // date alone, and mtCustom leaves a blank where the other types put their letter.
    const struct {
        TMsgDlgType type;
        const char* loc;
        bool stamp;
        QDateTime when;
        const char* line;
    } cases[] = {
        {mtError, "Save", true, kAfternoon, "03/05/2024 02:04:05 PM  E  [2.1 Build 7] \"boom\" in Save\r\n"},
        {mtInformation, "", true, kAfternoon, "03/05/2024 02:04:05 PM  I  [2.1 Build 7] boom\r\n"},
        {mtWarning, "", false, kAfternoon, "\t\t\tA  [2.1 Build 7] boom\r\n"},
        {mtConfirmation, "", true, QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "03/05/2024  C  [2.1 Build 7] boom\r\n"},
        {mtCustom, "", true, kAfternoon, "03/05/2024 02:04:05 PM     [2.1 Build 7] boom\r\n"},
    };
    for (const auto& c : cases) {
        now = c.when;
        TAppLogs logs(logPath);
        logs.SetVersion(QStringLiteral("2.1 Build 7"));
        EXPECT_TRUE(logs.Log(ltOthers, c.type, QStringLiteral("boom"), QString::fromLatin1(c.loc), c.stamp));
        EXPECT_EQ(read(QStringLiteral("Others.log~")), QByteArray(c.line));
        // Drops the pending line before `logs` goes and merges it, so no case leaves lines behind
        // in Others.log for the next.
        logs.LogFile(ltOthers).Clear();
    }
}

TEST_F(LogTest, LineLettersOfTheLogTypeWrite)
{
    TLogFile log(logPath + QStringLiteral("Kinds.log"), QString());
    log.SetAppVersion(QStringLiteral("v1"));
    // Position t is the letter of log type t, and the ninth type has a blank. TLogFile::Write puts
    // the version in bare, without the brackets that TAppLogs::Log adds.
    const char letters[] = "BRDECOAI ";
    for (int t = 0; t < kLogTypeCount; ++t)
        log.Write(QStringLiteral("m"), TLogType(t), false);
    QByteArray expected;
    for (int t = 0; t < kLogTypeCount; ++t)
        expected += QByteArray("\t\t\t") + letters[t] + " v1 m\r\n";
    EXPECT_EQ(read(QStringLiteral("Kinds.log~")), expected);
}

TEST_F(LogTest, LineBreaksInTheMessageBecomeBlanks)
{
    TAppLogs logs(logPath);
    logs.SetVersion(QStringLiteral("v"));
    // Each break character becomes one blank, so CR LF gives two and "a\r\nb" turns into "a  b";
    // the location is treated alike. One message therefore stays one line, and the date in the
    // second message cannot come to stand at a line start, where stamps are looked for.
    logs.Log(ltError, mtError, QStringLiteral("a\r\nb\nc\rd"), QStringLiteral("x\ny"), false);
    logs.Log(ltError, mtError, QStringLiteral("\n03/05/2024 forged"), QString(), false);
    EXPECT_EQ(read(QStringLiteral("Error.log~")),
              QByteArray("\t\t\tE  [v] \"a  b c d\" in x y\r\n\t\t\tE  [v]  03/05/2024 forged\r\n"));
}

TEST_F(LogTest, TextIsWrittenInWindows1252)
{
    TAppLogs logs(logPath);
    logs.LogError(QStringLiteral("caf\u00e9 \u20ac5"));
    // In Windows-1252 the e acute is the single byte E9 and the euro sign is 80. The literal is
    // split before the 5 because a hex escape takes in every hex digit that follows, and \x805
    // would be a different escape.
    EXPECT_TRUE(read(QStringLiteral("Error.log~"))
                    .endsWith("caf\xe9 \x80"
                              "5\r\n"));
}

TEST_F(LogTest, LinesReachTheLogAtMergeAfterTheLogsOwnLines)
{
    dir.write(QStringLiteral("LOGS/Error.log"), "old 1\r\nold 2"); // last line end lost by hand-editing
    {
        TAppLogs logs(logPath);
        logs.LogError(QStringLiteral("new 1"));
        logs.LogError(QStringLiteral("new 2"));
        EXPECT_EQ(read(QStringLiteral("Error.log")), QByteArray("old 1\r\nold 2"));
        EXPECT_TRUE(exists(QStringLiteral("Error.log~")));
    }
    // The merge supplies the line end that "old 2" lacks; otherwise the stamp of "new 1" would run
    // on in the same line. No version was set, hence the empty brackets.
    const QByteArray merged = read(QStringLiteral("Error.log"));
    EXPECT_TRUE(merged.startsWith("old 1\r\nold 2\r\n03/05/2024 02:04:05 PM  E  [] new 1\r\n")) << merged.constData();
    EXPECT_TRUE(merged.endsWith("new 2\r\n"));
    EXPECT_FALSE(exists(QStringLiteral("Error.log~")));
}

TEST_F(LogTest, ASideFileLeftByACrashIsMergedInOrder)
{
    dir.write(QStringLiteral("LOGS/Backup.log~"), "left 1\r\nleft 2\r\n");
    TAppLogs logs(logPath);
    // The new line is appended to the side file already there. Starting that file afresh would
    // lose the two lines left from the earlier run.
    logs.Log(ltBackup, mtInformation, QStringLiteral("now"), QString(), false);
    logs.FlushAll();
    EXPECT_EQ(read(QStringLiteral("Backup.log")), QByteArray("left 1\r\nleft 2\r\n\t\t\tI  [] now\r\n"));
}

TEST_F(LogTest, ViewAndPrintShowTheLinesOfThisRun)
{
    TAppLogs logs(logPath);
    logs.LogError(QStringLiteral("first"));
    logs.LogError(QStringLiteral("second"));
    // Both calls come with no FlushAll before them, so lines just logged must show without the
    // caller merging first. A log that was never written to gives an empty text.
    EXPECT_TRUE(logs.LogFile(ltError).ViewLog().contains(QStringLiteral("second")));
    const QStringList lines = logs.LogFile(ltError).PrintLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral("first")));
    EXPECT_TRUE(logs.LogFile(ltDaily).ViewLog().isEmpty());
}

TEST_F(LogTest, ClearRemovesTheLogAndItsPendingLines)
{
    {
        TAppLogs logs(logPath);
        logs.LogError(QStringLiteral("merged before"));
        logs.FlushAll();
        logs.LogError(QStringLiteral("pending"));
        // At this point one line is in Error.log and one is still pending. Clear has to drop both,
        // or the pending one would return at the merge when the block ends.
        EXPECT_TRUE(logs.LogFile(ltError).Clear());
        EXPECT_FALSE(exists(QStringLiteral("Error.log")));
        logs.LogError(QStringLiteral("after clear"));
    }
    const QByteArray log = read(QStringLiteral("Error.log"));
    EXPECT_FALSE(log.contains("merged before"));
    EXPECT_FALSE(log.contains("pending"));
    EXPECT_TRUE(log.contains("after clear"));
}

TEST_F(LogTest, RetainLogKeepsTheNewestLinesCutAtALineStart)
{
    writeNumberedLog(QStringLiteral("Error.log"), 15000); // 1,500,000 bytes
    dir.write(QStringLiteral("LOGS/Error.log~"), "newest\r\n");
    TAppLogs logs(logPath);
    EXPECT_TRUE(logs.RetainLog(ltError, 1));
    const QByteArray kept = read(QStringLiteral("Error.log"));
    EXPECT_LE(kept.size(), 1000000);
    EXPECT_GT(kept.size(), 1000000 - 100);
    EXPECT_TRUE(kept.startsWith("00005001")) << kept.left(20).constData();
    EXPECT_TRUE(kept.endsWith("00014999" + QByteArray(90, 'x') + "\r\nnewest\r\n"));
}

TEST_F(LogTest, RetainLogLeavesASmallLogAlone)
{
    // The limit is inclusive: a log of exactly that size must come through byte for byte.
    writeNumberedLog(QStringLiteral("Error.log"), 10000); // exactly 1,000,000 bytes
    const QByteArray before = read(QStringLiteral("Error.log"));
    TAppLogs logs(logPath);
    EXPECT_TRUE(logs.RetainLog(ltError, 1));
    EXPECT_EQ(read(QStringLiteral("Error.log")), before);
}

TEST(LogSizeLimitTest, SixtyFourBitAndClamped)
{
    // The argument counts millions of bytes and is clamped to 1 through 1,000,000. 2148 gives a
    // limit above the 32-bit signed maximum of 2,147,483,647, and clamping before multiplying
    // keeps the largest qint64 from overflowing.
    EXPECT_EQ(LogFileOps::SizeLimit(5), 5000000);
    EXPECT_EQ(LogFileOps::SizeLimit(2148), 2148000000LL);
    EXPECT_EQ(LogFileOps::SizeLimit(0), 1000000);
    EXPECT_EQ(LogFileOps::SizeLimit(-7), 1000000);
    EXPECT_EQ(LogFileOps::SizeLimit(std::numeric_limits<qint64>::max()), 1000000LL * 1000000LL);
}

TEST_F(LogTest, KeepNewestCutsAtLineBoundaries)
{
    const struct {
        const char* text;
        qint64 keep;
        const char* kept;
    } cases[] = {
        {"aaa\r\nbbb\r\nccc\r\n", 10, "bbb\r\nccc\r\n"},
        {"aaa\r\nbbb\r\nccc\r\n", 9, "ccc\r\n"},
        {"aaa\r\nbbb\r\nccc\r\n", 11, "bbb\r\nccc\r\n"},
        {"aaa\nbbb\nccc\n", 8, "bbb\nccc\n"},
        {"aaa\r\nbbb\r\nccc\r\n", 0, ""},
        {"aaaaaaaaaa", 5, ""},
        {"aaa\r\nbbb", 4, "bbb"},
    };
    // The first text has 15 bytes. Keeping 10 cuts at byte 5, exactly where "bbb" starts, so that
    // line stays; keeping 9 cuts one byte into it and only "ccc" is left; keeping 11 cuts at the
    // LF before it and gives the same as 10. A tail without any line start, as in ten times "a",
    // leaves nothing.
    for (const auto& c : cases) {
        const QString path = dir.write(QStringLiteral("LOGS/t.log"), c.text);
        EXPECT_TRUE(LogFileOps::KeepNewest(path, c.keep));
        EXPECT_EQ(read(QStringLiteral("t.log")), QByteArray(c.kept)) << c.text << " keep " << c.keep;
    }
}

TEST_F(LogTest, LinesThatCannotBeWrittenWaitAndGoOutInOrder)
{
    const QString missing = dir.path() + QStringLiteral("/NOTYET/");
    TAppLogs logs(missing);
    // With the folder missing, each call returns false but keeps its line in memory. The first
    // write that succeeds sends the waiting lines out ahead of its own, so the order of logging
    // survives.
    EXPECT_FALSE(logs.Log(ltError, mtError, QStringLiteral("one"), QString(), false));
    EXPECT_FALSE(logs.Log(ltError, mtError, QStringLiteral("two"), QString(), false));
    EXPECT_EQ(logs.LogFile(ltError).QueuedLines(), 2);
    ASSERT_TRUE(QDir().mkpath(missing));
    EXPECT_TRUE(logs.Log(ltError, mtError, QStringLiteral("three"), QString(), false));
    EXPECT_EQ(logs.LogFile(ltError).QueuedLines(), 0);
    QFile side(missing + QStringLiteral("Error.log~"));
    ASSERT_TRUE(side.open(QIODevice::ReadOnly));
    EXPECT_EQ(side.readAll(), QByteArray("\t\t\tE  [] one\r\n\t\t\tE  [] two\r\n\t\t\tE  [] three\r\n"));
}

TEST_F(LogTest, ALogWithoutItsFolderWritesNothingUntilTheFolderIsSet)
{
    const QString previous = QDir::currentPath();
    // A log without a folder would resolve to a relative path. Making the scratch folder the
    // current one means a stray file would land where the entry count below finds it.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    TAppLogs logs;
    EXPECT_FALSE(logs.LogError(QStringLiteral("early"), QString()));
    EXPECT_TRUE(logs.LogFile(ltError).ViewLog().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    logs.SetLogPath(logPath);
    EXPECT_TRUE(logs.LogError(QStringLiteral("later")));
    QDir::setCurrent(previous);
    const QStringList lines = logs.LogFile(ltError).PrintLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral("early")));
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("later")));
}

TEST_F(LogTest, ConcurrentWritesAreQueuedNotLostOrMixed)
{
    TLogFile log(logPath + QStringLiteral("Busy.log"), QString());
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&log, t] {
            for (int i = 0; i < kLines; ++i)
                log.Write(QStringLiteral("t%1 line %2").arg(t).arg(i), ltOthers, false);
        });
    }
    for (std::thread& w : writers)
        w.join();
    const QStringList lines = log.PrintLines();
    ASSERT_EQ(lines.size(), kThreads * kLines);
    for (int t = 0; t < kThreads; ++t) {
        // Threads may interleave in any order, so only the order within one writer is checked. The
        // line total rules out losses, and comparing whole lines rules out two writers mixed in
        // one.
        int next = 0; // each writer's lines stay in its order
        for (const QString& line : lines) {
            if (line.startsWith(QStringLiteral("\t\t\tO  t%1 ").arg(t))) {
                EXPECT_EQ(line, QStringLiteral("\t\t\tO  t%1 line %2").arg(t).arg(next++));
            }
        }
        EXPECT_EQ(next, kLines);
    }
}

TEST_F(LogTest, LogScreenShowsTheTextInAnErrorBox)
{
    kyxtest::ShownBoxes shown;
    bool screen = false;
    TAppLogs logs(logPath);
    // The callback is asked at each logged line, so flipping `screen` takes effect without setting
    // it again. The box gets the text and location alone, without stamp, letter or version.
    logs.SetLogScreen([&] { return screen; });
    logs.LogError(QStringLiteral("quiet"));
    screen = true;
    logs.LogError(QStringLiteral("loud"), QStringLiteral("Here"));
    ASSERT_EQ(shown.Boxes().size(), 1);
    EXPECT_EQ(shown.Boxes().at(0).type, mtError);
    EXPECT_EQ(shown.Boxes().at(0).text, QStringLiteral("\"loud\" in Here"));
}

TEST_F(LogTest, LoggingNeverThrowsEvenWhenTheScreenEchoFails)
{
    TAppLogs logs(logPath);
    // The exception comes out of the caller's own callback. It must neither leave LogError nor
    // cost the line, which still has to reach the log at the flush.
    logs.SetLogScreen([]() -> bool { throw std::runtime_error("settings unreadable"); });
    EXPECT_NO_THROW(logs.LogError(QStringLiteral("still written")));
    logs.FlushAll();
    EXPECT_TRUE(read(QStringLiteral("Error.log")).contains("still written"));
}

} // namespace
