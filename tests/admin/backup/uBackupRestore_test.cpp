/*
 * Runs backups and restores through TBackupRestore against a temporary data root and checks what
 * the rest of the program is asked to do, in what order, and what is logged. FakeProgram stands in
 * for the program: its callbacks note their names and return set answers, so a test can make a
 * step refuse. RecordingProgress does the same for the progress form. Restore tests first make a
 * real archive with DoBackup, or write a file that is no archive, and then compare the rows before
 * and after.
 */
#include "../AdminFixture.h"
#include "admin/backup/uBackupRestore.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{
using admintest::DataRoot;

// Records what the command asked of the program, in order.
struct FakeProgram {
    // These are the answers of KillAll and CloseData. They are read when the callback runs, so a
    // test may set them after construction and before the command.
    bool windowsClose = true;
    bool dataCloses = true;
    QStringList calls;
    // One entry per log line: the type as a number, a star when a time stamp is asked for, then
    // the text. "0* Backup started" is type 0 with a stamp, and "0 DATA/..." is type 0 without
    // one.
    QStringList log;

    TAdminEnvironment environment()
    {
        // The callbacks keep a pointer to this object, so it must outlive the TBackupRestore that
        // holds them. The tests declare the program before the work for that reason.
        TAdminEnvironment env;
        env.KillAll = [this] { calls << QStringLiteral("KillAll"); return windowsClose; };
        env.CloseData = [this] { calls << QStringLiteral("CloseData"); return dataCloses; };
        env.ReopenData = [this] { calls << QStringLiteral("ReopenData"); return true; };
        env.CheckDictionary = [this] { calls << QStringLiteral("CheckDictionary"); return true; };
        env.ReloadCompany = [this] { calls << QStringLiteral("ReloadCompany"); return true; };
        env.Log = [this](TLogType type, TMsgDlgType, const QString& text, bool stamp) {
            // The last two values go in through one arg call, so a percent sign and digit inside
            // the logged text is not taken for a place marker.
            log << QStringLiteral("%1%2 %3").arg(type).arg(stamp ? QStringLiteral("*") : QString(), text);
        };
        return env;
    }
};

TEST(BackupRestore, BackupClosesWindowsFirstAndReopensTheData)
{
    DataRoot root;
    FakeProgram program;
    TBackupRestore work(program.environment(), root.scope);
    const QString zipName = root.dir.file(QStringLiteral("b.zip"));
    const TAdminResult result = work.DoBackup(zipName);
    ASSERT_TRUE(result.Ok) << result.Message.toStdString();
    // The full list is compared, so an extra call fails the test as much as a missing one. A
    // backup does not check the dictionary or reload the company, which a restore does.
    EXPECT_EQ(program.calls, (QStringList{QStringLiteral("KillAll"), QStringLiteral("CloseData"),
                                          QStringLiteral("ReopenData")}));
    EXPECT_EQ(program.log.first(), QStringLiteral("0* Backup started"));
    EXPECT_TRUE(program.log.contains(QStringLiteral("0 DATA/Company 1/Tables.sqlite was compressed.")));
    EXPECT_EQ(program.log.last(), QStringLiteral("0* Backup Completed Successfully to ") + zipName);
    // The snapshots are made on the data root's disk and gone afterwards.
    const QDir temp(QDir(root.scope.DataRoot).filePath(QStringLiteral("TEMP")));
    // The folder itself stays and only its contents must go. Hidden entries are listed too, so a
    // leftover with a leading dot would also be found.
    EXPECT_TRUE(temp.exists());
    EXPECT_TRUE(temp.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(BackupRestore, RefusalsAndFailuresAreReportedAndTheDataComesBack)
{
    struct Case {
        const char* what;
        bool windowsClose;
        bool dataCloses;
        bool missingEnvironment;
        // The callbacks expected, in order. The list shows how far the command got before it
        // stopped.
        QStringList calls;
    };
    // When a window refuses, nothing has been closed yet, so ReopenData is not expected. When
    // CloseData refuses, it is expected, since some of the data may already be closed by then.
    const Case cases[] = {
        {"a window refuses", false, true, false, {QStringLiteral("KillAll")}},
        {"a dataset refuses", true, false, false,
         {QStringLiteral("KillAll"), QStringLiteral("CloseData"), QStringLiteral("ReopenData")}},
        {"nothing registered", true, true, true, {}},
    };
    for (const Case& c : cases) {
        // Each case gets its own root and program, so neither calls nor an archive from the case
        // before can affect the checks.
        DataRoot root;
        FakeProgram program;
        program.windowsClose = c.windowsClose;
        program.dataCloses = c.dataCloses;
        // A default environment has no callbacks set. The command has to report this as a failed
        // result with a message and not call an empty function.
        TBackupRestore work(c.missingEnvironment ? TAdminEnvironment{} : program.environment(), root.scope);
        const QString zipName = root.dir.file(QStringLiteral("b.zip"));
        const TAdminResult result = work.DoBackup(zipName);
        EXPECT_FALSE(result.Ok) << c.what;
        EXPECT_FALSE(result.Message.isEmpty()) << c.what;
        EXPECT_FALSE(QFileInfo::exists(zipName)) << c.what;
        EXPECT_EQ(program.calls, c.calls) << c.what;
    }
    // A failure while writing: told, logged, and the data reopened.
    DataRoot root;
    FakeProgram program;
    // The length of 16 is given because the header ends in a zero byte, which a plain C string
    // would drop. The file thus begins like a real database but has nothing usable after it, so
    // the failure comes after the windows and data have been closed.
    root.dir.write(QStringLiteral("DATA/Tables.sqlite"), QByteArray("SQLite format 3\0", 16) + "torn");
    TBackupRestore work(program.environment(), root.scope);
    const TAdminResult result = work.DoBackup(root.dir.file(QStringLiteral("b.zip")));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(program.calls.last(), QStringLiteral("ReopenData"));
    // The last log line must not be the success line, whatever the failure text says.
    EXPECT_FALSE(program.log.last().contains(QStringLiteral("Completed")));
}

TEST(BackupRestore, RestoreChecksTheDictionaryReloadsTheCompanyAndWarns)
{
    DataRoot root;
    FakeProgram program;
    TBackupRestore work(program.environment(), root.scope);
    const QString zipName = root.dir.file(QStringLiteral("b.zip"));
    ASSERT_TRUE(work.DoBackup(zipName).Ok);
    const QString before = root.rows();
    // This change is made after the backup, so the rows can only equal the earlier ones if the
    // restore really put the archive's data back.
    admintest::exec(root.data(), QStringLiteral("UPDATE Company SET ControlNo = 999"));
    // Drops the calls made by the backup, so that the list below holds those of the restore alone.
    program.calls.clear();
    const TAdminResult result = work.DoRestore(zipName);
    ASSERT_TRUE(result.Ok) << result.Message.toStdString();
    EXPECT_EQ(root.rows(), before);
    // The dictionary check and the company reload come after ReopenData, as both are to work on
    // the restored data.
    EXPECT_EQ(program.calls, (QStringList{QStringLiteral("KillAll"), QStringLiteral("CloseData"),
                                          QStringLiteral("ReopenData"), QStringLiteral("CheckDictionary"),
                                          QStringLiteral("ReloadCompany")}));
    // A successful restore still carries a warning, and the first one tells the user which state
    // the data went back to.
    EXPECT_TRUE(result.Warnings.first().contains(QStringLiteral("The data is now as it was on")));
    EXPECT_TRUE(program.log.contains(QStringLiteral("1 DATA/Company 1/Tables.sqlite was restored.")));
    // Restore lines are logged with type 1, backup lines with type 0. The completion line is not
    // the last one here: the note on what was kept follows it.
    EXPECT_TRUE(program.log.contains(QStringLiteral("1* Restore Completed Successfully from ") + zipName));
    EXPECT_TRUE(program.log.last().contains(QStringLiteral("were kept in")));
}

// Records what the progress form is told.
struct RecordingProgress : IBackupProgress {
    QStringList calls;
    // Starts at a value no real share can have, so a run that never reports a share cannot pass
    // for a finished one.
    double lastShare = -1;
    void Begin(bool backup, const QString&) override { calls << (backup ? QStringLiteral("begin backup") : QStringLiteral("begin restore")); }
    void Member(const QString& name, int index, int count) override
    {
        calls << QStringLiteral("%1 %2/%3").arg(name).arg(index).arg(count);
    }
    void Written(double share) override { lastShare = share; }
    void End() override { calls << QStringLiteral("end"); }
};

TEST(BackupRestore, TheProgressFormHearsEveryMemberAndTheEndOnEveryPath)
{
    DataRoot root;
    FakeProgram program;
    RecordingProgress progress;
    TBackupRestore work(program.environment(), root.scope);
    work.SetProgress(&progress);
    const QString zipName = root.dir.file(QStringLiteral("b.zip"));
    ASSERT_TRUE(work.DoBackup(zipName).Ok);
    EXPECT_EQ(progress.calls.first(), QStringLiteral("begin backup"));
    // The space after the name is the one Member puts before the index, so a longer file name that
    // starts the same way does not match.
    const QStringList company = progress.calls.filter(QStringLiteral("DATA/Company 1/Tables.sqlite "));
    ASSERT_EQ(company.size(), 1) << progress.calls.join(QLatin1Char(',')).toStdString();
    // "name index/count", the count being every member taken in hand
    EXPECT_TRUE(company.first().endsWith(QStringLiteral("/%1").arg(progress.calls.size() - 2)));
    EXPECT_EQ(progress.calls.last(), QStringLiteral("end"));
    // The last share reported must be the whole, so the form does not stop short of full.
    EXPECT_DOUBLE_EQ(progress.lastShare, 1.0);

    progress.calls.clear();
    ASSERT_TRUE(work.DoRestore(zipName).Ok);
    EXPECT_EQ(progress.calls.first(), QStringLiteral("begin restore"));
    EXPECT_EQ(progress.calls.last(), QStringLiteral("end"));

    progress.calls.clear();
    root.dir.write(QStringLiteral("foreign.zip"), "not a zip");
    EXPECT_FALSE(work.DoRestore(root.dir.file(QStringLiteral("foreign.zip"))).Ok);
    // No member is named for an archive that cannot be read, but the end must still come, or the
    // form would stay open after the failure.
    EXPECT_EQ(progress.calls, (QStringList{QStringLiteral("begin restore"), QStringLiteral("end")}));
}

TEST(BackupRestore, AForeignArchiveChangesNothing)
{
    DataRoot root;
    FakeProgram program;
    root.dir.write(QStringLiteral("foreign.zip"), "not a zip");
    TBackupRestore work(program.environment(), root.scope);
    const QString before = root.rows();
    const TAdminResult result = work.DoRestore(root.dir.file(QStringLiteral("foreign.zip")));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(root.rows(), before);
    // The dictionary check belongs to a restore that went through. After a refused archive the
    // data is only reopened, as the next line expects.
    EXPECT_FALSE(program.calls.contains(QStringLiteral("CheckDictionary")));
    EXPECT_EQ(program.calls.last(), QStringLiteral("ReopenData"));
}

} // namespace
