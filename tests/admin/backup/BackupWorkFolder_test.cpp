// What a killed backup leaves (its work folder with whole copies of the databases, a part-written archive beside
// the clerk's target) goes at the next start or the next backup; a backup running right now in another process
// keeps its own. The backups here run in a program of their own, killed at a point as a clerk's program may be.
#include "../AdminFixture.h"
#include "admin/backup/BackupWorkFolder.h"
#include "admin/backup/uBackupRestore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <zip.h>

namespace
{
using admintest::DataRoot;

// The backing-up program, stopped at a point ("copied", "compressing"): killed there, or held there.
struct BackupChild {
    QProcess process;
    void Start(const DataRoot& root, const QString& zipName, const char* point, const char* action)
    {
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kyx_backup_child"),
                      {root.dir.path(), zipName, QString::fromLatin1(point), QString::fromLatin1(action)});
    }
    QString FirstLine()
    {
        QDeadlineTimer deadline(60000);
        while (!process.canReadLine() && !deadline.hasExpired() && process.state() != QProcess::NotRunning)
            process.waitForReadyRead(200);
        return QString::fromUtf8(process.readLine()).trimmed();
    }
    bool Finished()
    {
        process.waitForFinished(60000);
        return process.state() == QProcess::NotRunning;
    }
};

// A company database large enough that its archive is compressed in several steps.
void Enlarge(const DataRoot& root)
{
    admintest::exec(root.company(), QStringLiteral("CREATE TABLE Bulk(b BLOB);"
                                                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                   "WHERE i < 400) INSERT INTO Bulk SELECT randomblob(8192) FROM n;"));
}

QStringList Entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The zip library's temporary copies of a target's part-written archive.
QStringList Parts(const QString& target)
{
    const QFileInfo info(target);
    return Entries(info.absolutePath())
        .filter(QRegularExpression(QStringLiteral("^%1\\.part\\.[^.]{6}$").arg(QRegularExpression::escape(info.fileName()))));
}

bool IsArchive(const QString& zipName)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(zipName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    const bool manifest = zip && zip_name_locate(zip, "XOQBackup.manifest", 0) >= 0;
    if (zip)
        zip_discard(zip);
    return manifest;
}

TEST(BackupWorkFolder, AKilledBackupsLeftoversGoAtTheNextStartWhileARunningOnesStay)
{
    DataRoot root;
    Enlarge(root);
    const QString temp = BackupWorkParent(root.dir.path());
    // Another process of the installation is backing up right now.
    const QString runningTarget = root.dir.file(QStringLiteral("Clerk/Saved/today.zip"));
    BackupChild running;
    running.Start(root, runningTarget, "compressing", "wait");
    ASSERT_EQ(running.FirstLine(), QStringLiteral("at compressing"));
    const QStringList runningFolder = Entries(temp);
    ASSERT_EQ(runningFolder.size(), 1);
    ASSERT_EQ(Parts(runningTarget).size(), 1);

    // A backup killed while it compressed, beside an archive of the day before and the clerk's own files (one
    // named as the zip library names its temporary files).
    const QString killedTarget = root.dir.file(QStringLiteral("Clerk/Other/today.zip"));
    root.dir.write(QStringLiteral("Clerk/Other/today.zip"), "yesterday's archive");
    root.dir.write(QStringLiteral("Clerk/Other/other.zip.part.ABCDEF"), "not this program's");
    root.dir.write(QStringLiteral("Clerk/Other/today.zip.part.notes"), "the clerk's");
    const QStringList clerks = Entries(QFileInfo(killedTarget).absolutePath());
    BackupChild killed;
    killed.Start(root, killedTarget, "compressing", "die");
    ASSERT_EQ(killed.FirstLine(), QStringLiteral("at compressing"));
    ASSERT_TRUE(killed.Finished());
    EXPECT_EQ(killed.process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(Entries(temp).size(), 2) << "its copies of the databases are left behind";
    EXPECT_EQ(Parts(killedTarget).size(), 1) << "its part-written archive is left behind";
    EXPECT_EQ(root.dir.read(QStringLiteral("Clerk/Other/today.zip")), QByteArray("yesterday's archive"));

    // The start clears what the killed one left, and only that.
    EXPECT_EQ(SweepBackupWorkFolders(temp), 1);
    EXPECT_EQ(Entries(temp), runningFolder);
    EXPECT_EQ(Entries(QFileInfo(killedTarget).absolutePath()), clerks);
    EXPECT_EQ(Parts(runningTarget).size(), 1);

    // The running backup was not disturbed.
    running.process.write("go on\n");
    running.process.closeWriteChannel();
    EXPECT_EQ(running.FirstLine(), QStringLiteral("done"));
    ASSERT_TRUE(running.Finished());
    EXPECT_EQ(running.process.exitCode(), 0);
    EXPECT_TRUE(IsArchive(runningTarget));
    EXPECT_TRUE(Entries(temp).isEmpty()) << Entries(temp).join(u',').toStdString();
    EXPECT_EQ(Entries(QFileInfo(runningTarget).absolutePath()), QStringList{QStringLiteral("today.zip")});
}

// The next backup clears what a killed one left before it makes its own copies, wherever it was killed.
TEST(BackupWorkFolder, TheNextBackupClearsAKilledOnesLeftovers)
{
    for (const char* point : {"copied", "compressing"}) {
        DataRoot root;
        Enlarge(root);
        const QString target = root.dir.file(QStringLiteral("DATA/Company 1/Backup/20260901pre.zip"));
        BackupChild child;
        child.Start(root, target, point, "die");
        ASSERT_EQ(child.FirstLine(), QStringLiteral("at ") + QLatin1String(point));
        ASSERT_TRUE(child.Finished());
        const QString temp = BackupWorkParent(root.dir.path());
        ASSERT_EQ(Entries(temp).size(), 1) << point;

        TAdminEnvironment env;
        env.KillAll = env.CloseData = env.ReopenData = [] { return true; };
        const TAdminResult result = TBackupRestore(env, root.scope).DoBackup(target);
        ASSERT_TRUE(result.Ok) << result.Message.toStdString();
        EXPECT_TRUE(Entries(temp).isEmpty()) << point << ": " << Entries(temp).join(u',').toStdString();
        EXPECT_EQ(Entries(QFileInfo(target).absolutePath()),
                  (QStringList{QStringLiteral("20240101pre.zip"), QStringLiteral("20260901pre.zip")}))
            << point;
    }
}

} // namespace
