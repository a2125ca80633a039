/*
 * Checks the two clean-ups of old files on a scratch folder. TFilePurge goes by the date at the
 * start of a file name and works in the Backup and Printer folders of a company, reporting what it
 * could not delete; DeleteLogFiles goes by the time a log was last written, and LogsPurgeDue
 * decides whether that clean-up is due. The helpers give files a chosen modification time, and the
 * current moment is passed in, so results do not depend on the clock.
 */
#include "admin/daily/uFilePurge.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// The afternoon hour matters: a limit counted back from it falls in the middle of a day, which
// separates rules based on the moment from rules based on the calendar day.
const QDateTime kNow(QDate(2024, 3, 31), QTime(14, 0));

// The file must be open before its time can be set, and Append opens it without cutting its
// contents. A failed ASSERT leaves only this helper, not the test that called it.
void SetWritten(const QString& file, const QDateTime& when)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// A dated file as the program leaves it: written on the day its name says (any other name, long ago).
void WriteOnItsDay(const kyxtest::ScratchDir& dir, const QString& name)
{
    // The date is read from the first eight characters after the last slash:
    // Backup/20240229pre.zip gives 29 February 2024. Names such as 20241301.zip (month 13) give no
    // valid day and are dated ten years back, so if they survive, it is because of their name and
    // not their age.
    const QString file = dir.write(name, "x");
    const QDate day = QDate::fromString(name.section(QLatin1Char('/'), -1).left(8), QStringLiteral("yyyyMMdd"));
    SetWritten(file, day.isValid() ? QDateTime(day, QTime(3, 0)) : kNow.addYears(-10));
}

TEST(FilePurge, DatedFilesOlderThanTheLimitGo)
{
    kyxtest::ScratchDir dir;
    struct Case {
        const char* name;
        bool kept;
    };
    const Case cases[] = {
        // 30 days before 31 March 14:00 is 1 March 14:00: a file of 1 March (dated at its start) is older.
        {"20240229pre.zip", false}, {"20240301post.zip", false}, {"20240302pre.zip", true},
        {"20240331pre.zip", true},  {"2024xx01.zip", true},      {"readme.txt", true},
        {"20241301.zip", true},     {"20240101.ndr", false},     {"2024010", true},
    };
    for (const Case& c : cases)
        WriteOnItsDay(dir, QStringLiteral("Backup/") + QString::fromLatin1(c.name));
    // The three are 20240229pre.zip, 20240301post.zip and 20240101.ndr; the extension makes no
    // difference.
    EXPECT_EQ(TFilePurge::PurgeDatedFiles(dir.file(QStringLiteral("Backup")), 30, kNow), 3);
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(dir.file(QStringLiteral("Backup/") + QString::fromLatin1(c.name))), c.kept) << c.name;
}

// Whatever the setting, the files of the day (today's bundle, an archive written this morning) stay.
TEST(FilePurge, TheDaysOwnFilesNeverGo)
{
    struct Case {
        int days;
        const char* name;
        bool kept;
    };
    // With 0 days the limit is 31 March 14:00, and with -1 it is 1 April 14:00. By the limit
    // alone, files dated at the start of 31 March or 1 April would go, so a separate rule has to
    // keep whatever is dated today or later.
    const Case cases[] = {
        {0, "20240331Complete.rpt", true}, {0, "20240330pre.zip", false}, {-1, "20240331pre.zip", true},
        {-1, "20240401pre.zip", true},     {1, "20240330post.zip", false}, {1, "20240331post.zip", true},
    };
    for (const Case& c : cases) {
        kyxtest::ScratchDir dir;
        WriteOnItsDay(dir, QStringLiteral("Printer/") + QString::fromLatin1(c.name));
        TFilePurge::PurgeDatedFiles(dir.file(QStringLiteral("Printer")), c.days, kNow);
        EXPECT_EQ(QFileInfo::exists(dir.file(QStringLiteral("Printer/") + QString::fromLatin1(c.name))), c.kept)
            << c.days << ' ' << c.name;
    }
}

// The dated files directly in the company folder and in LOGS are years past the limit but stay, as
// the purge deletes only in Backup and Printer.
TEST(FilePurge, DoPurgeWalksBackupAndPrinterAndLogsEachFolder)
{
    kyxtest::ScratchDir dir;
    WriteOnItsDay(dir, QStringLiteral("Company 1/Backup/20200101pre.zip"));
    WriteOnItsDay(dir, QStringLiteral("Company 1/Printer/20200101.ndr"));
    WriteOnItsDay(dir, QStringLiteral("Company 1/20200101.txt"));
    WriteOnItsDay(dir, QStringLiteral("LOGS/20200101.log"));
    QStringList lines;
    TFilePurge purge([&lines](const QString& line) { lines << line; });
    EXPECT_EQ(purge.DoPurge(dir.file(QStringLiteral("Company 1")), dir.file(QStringLiteral("LOGS")), 60, kNow), 2);
    // This has to be an ASSERT, because the next checks index into the list.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Purging files more than 60 old from ")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Company 1/Backup/")));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("Company 1/20200101.txt"))));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("LOGS/20200101.log"))));
}

// A dated file that is due but stays is named on an error line and in Undeleted(); the others still go.
TEST(FilePurge, AFileThatCannotBeDeletedIsReported)
{
    kyxtest::ScratchDir dir;
    WriteOnItsDay(dir, QStringLiteral("Company 1/Backup/20200101pre.zip"));
    WriteOnItsDay(dir, QStringLiteral("Company 1/Printer/20200101.ndr"));
    const QString stuck = dir.file(QStringLiteral("Company 1/Backup/20200101pre.zip"));
    QStringList errors;
    // The third argument replaces the deletion itself: it returns false and fills in the reason to
    // report a failure. The comparison with stuck works only if the purge passes the path in the
    // same form as dir.file gives it.
    TFilePurge purge(
        {}, [&errors](const QString& line) { errors << line; },
        [&stuck](const QString& file, QString& why) {
            if (file == stuck) {
                why = QStringLiteral("Permission denied");
                return false;
            }
            return QFile::remove(file);
        });
    // The refused file is not counted, and the Printer folder is still handled after the failure
    // in Backup.
    EXPECT_EQ(purge.DoPurge(dir.file(QStringLiteral("Company 1")), dir.file(QStringLiteral("LOGS")), 60, kNow), 1);
    EXPECT_EQ(purge.Undeleted(), QStringList{stuck});
    EXPECT_EQ(errors, QStringList{QStringLiteral("Cannot delete %1: Permission denied").arg(stuck)});
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Company 1/Printer/20200101.ndr"))));
    // A later purge that deletes everything starts with a clean list.
    TFilePurge clean;
    // This second object gets no functions at all, so the file held back before is now deleted by
    // the class's own means.
    clean.DoPurge(dir.file(QStringLiteral("Company 1")), dir.file(QStringLiteral("LOGS")), 60, kNow);
    EXPECT_TRUE(clean.Undeleted().isEmpty());
}

// The same through the file system: a backup folder the program may not write in.
TEST(FilePurge, AReadOnlyFolderIsReported)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    kyxtest::ScratchDir dir;
    WriteOnItsDay(dir, QStringLiteral("Company 1/Backup/20200101pre.zip"));
    const QString backup = dir.file(QStringLiteral("Company 1/Backup"));
    // Deleting a file needs write permission on its folder, not on the file. Read and execute
    // stay, so the purge can still list the folder and find the file that is due.
    ASSERT_TRUE(QFile::setPermissions(backup, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QStringList errors;
    TFilePurge purge({}, [&errors](const QString& line) { errors << line; });
    EXPECT_EQ(purge.DoPurge(dir.file(QStringLiteral("Company 1")), dir.file(QStringLiteral("LOGS")), 60, kNow), 0);
    // Write permission returns before the checks, since a failed ASSERT would leave the test early
    // with the folder still read-only.
    QFile::setPermissions(backup, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(purge.Undeleted(), QStringList{backup + QStringLiteral("/20200101pre.zip")});
    ASSERT_EQ(errors.size(), 1);
    // Only the start is compared, because the reason after the colon comes from the system.
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Cannot delete ") + backup + QStringLiteral("/20200101pre.zip: ")));
}

TEST(LogsPurge, Due)
{
    const QDateTime never = QDateTime(QDate(1899, 12, 29), QTime(0, 0)); // the stored -1
    struct Case {
        int days;
        QDateTime last;
        bool due;
    };
    // With -1 the purge is due just once, as long as no earlier one is recorded; an invalid time
    // counts as never. With 7 it is due after more than seven days, so exactly seven is too early.
    // With 0 it is not due even after 100 days.
    const Case cases[] = {
        {-1, never, true},           {-1, QDateTime(), true},           {-1, kNow.addDays(-400), false},
        {7, kNow.addDays(-3), false}, {7, kNow.addDays(-8), true},       {7, kNow.addDays(-7), false},
        {0, kNow.addDays(-100), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogsPurgeDue(c.days, c.last, kNow), c.due) << c.days << ' ' << c.last.toString().toStdString();
}


TEST(LogsPurge, DeletesOnlyLogFilesOfTheFolder)
{
    kyxtest::ScratchDir dir;
    // All four files are two days old, so age protects none of them. The name ending and the place
    // decide: a count of 1 leaves room only for Error.log, which shows that Backup.log~ stays too.
    for (const char* name : {"LOGS/Error.log", "LOGS/Backup.log~", "LOGS/notes.txt", "LOGS/old/Daily.log"}) {
        dir.write(QString::fromLatin1(name), "x");
        SetWritten(dir.file(QString::fromLatin1(name)), kNow.addDays(-2));
    }
    EXPECT_EQ(DeleteLogFiles(dir.file(QStringLiteral("LOGS")), kNow), 1);
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("LOGS/notes.txt"))));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("LOGS/old/Daily.log"))));
}

// The whole-folder purge of the first daily pass keeps the logs written today (the error and other logs of the
// day, the pass's own lines); logs last written before today go.
TEST(LogsPurge, TheDaysLogsStay)
{
    kyxtest::ScratchDir dir;
    // The border is midnight, not 24 hours. Overnight.log is only 14 hours and one minute old at
    // 14:00 but was written yesterday and goes, while Error.log, written one second after
    // midnight, stays.
    const struct {
        const char* name;
        QDateTime written;
        bool kept;
    } cases[] = {
        {"Error.log", QDateTime(kNow.date(), QTime(0, 0, 1)), true},
        {"Others.log", kNow.addSecs(-60), true},
        {"Overnight.log", QDateTime(kNow.date().addDays(-1), QTime(23, 59)), false},
        {"Backup.log", kNow.addDays(-30), false},
    };
    for (const auto& c : cases) {
        dir.write(QStringLiteral("LOGS/") + QString::fromLatin1(c.name), "x");
        SetWritten(dir.file(QStringLiteral("LOGS/") + QString::fromLatin1(c.name)), c.written);
    }
    EXPECT_EQ(DeleteLogFiles(dir.file(QStringLiteral("LOGS")), kNow), 2);
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(dir.file(QStringLiteral("LOGS/") + QString::fromLatin1(c.name))), c.kept) << c.name;
}

} // namespace
