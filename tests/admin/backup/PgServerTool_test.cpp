// The server's client programs as the backup runs them: on a thread of their own through the program's waiter,
// with the password in a file that no kill can leave behind; and the work folders a killed backup left, cleared
// while a running backup's stays.
#include "admin/backup/PgServer.h"
#include "admin/backup/BackupWorkFolder.h"
#include "platform/wait/ExchangeWaiter.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace
{

// Records what it was asked to wait for, and waits.
class RecordingWaiter : public kyx::IExchangeWaiter
{
public:
    QStringList asked;
    void Wait(const kyx::TExchangeInfo& info, const QFuture<void>& done) override
    {
        asked << info.what;
        QFuture<void> waited = done;
        waited.waitForFinished();
    }
};

class TempFolder
{
public:
    explicit TempFolder(const QString& folder) : m_saved(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TempFolder() { qputenv("TMPDIR", m_saved); }

private:
    QByteArray m_saved;
};

} // namespace

TEST(PgServerTool, RunsThroughTheWaiterWithThePasswordOnNoDisk)
{
    kyxtest::ScratchDir dir;
    // A stand-in for pg_dump: what it finds of the password, and what the temp folder holds meanwhile.
    const QString tool = dir.write(QStringLiteral("bin/pg_dump"), "#!/bin/sh\nprintf '%s\\n' \"$PGPASSFILE\"\n"
                                                                  "cat \"$PGPASSFILE\"\nls -A \"$TMPDIR\"\n");
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QDir().mkpath(dir.file(QStringLiteral("tmp")));
    const TempFolder temp(dir.file(QStringLiteral("tmp")));

    TPgServer server;
    server.BinDir = dir.file(QStringLiteral("bin"));
    server.Password = QStringLiteral("pa:ss\\word");
    RecordingWaiter waiter;
    kyx::SetExchangeWaiter(&waiter);
    const QThread* ranOn = nullptr;
    const TPgToolRun run = RunPgTool(server, QStringLiteral("pg_dump"), {}, 60000, [&] { ranOn = QThread::currentThread(); });
    kyx::SetExchangeWaiter(nullptr);

    ASSERT_TRUE(run.Ok) << run.Errors.toStdString();
    EXPECT_EQ(waiter.asked, QStringList{QStringLiteral("Waiting for the database server's pg_dump")});
    EXPECT_NE(ranOn, QCoreApplication::instance()->thread());
    const QStringList lines = QString::fromUtf8(run.Output).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << run.Output.toStdString(); // the file's path, its line, an empty temp folder
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("/proc/self/fd/"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("*:*:*:*:pa\\:ss\\\\word"));
    EXPECT_EQ(lines[2], QString());
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("tmp"))).isEmpty());
}

TEST(PgServerTool, TheSweepClearsTheWorkFoldersNoRunningBackupHolds)
{
    kyxtest::ScratchDir dir;
    const QString parent = BackupWorkParent(dir.path());
    EXPECT_EQ(SweepBackupWorkFolders(parent), 0); // no folder yet
    auto running = std::make_unique<TBackupWorkFolder>(parent, kPgBackupWork);
    ASSERT_TRUE(running->isValid());
    dir.write(QStringLiteral("TEMP/kyx-pgbackup-Left01/Server.pgdump"), "a dump of a killed backup");
    dir.write(QStringLiteral("TEMP/kyx-pgrestore-Left02/restore.sql"), "a script of a killed restore");
    dir.write(QStringLiteral("TEMP/Backup.part/keep"), "not a work folder");

    EXPECT_EQ(SweepBackupWorkFolders(parent), 2);
    EXPECT_EQ(QDir(parent).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2); // the running one's, the other
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("TEMP/Backup.part/keep"))));
    QFile dump(running->filePath(QStringLiteral("Server.pgdump")));
    EXPECT_TRUE(dump.open(QIODevice::WriteOnly)) << "the running backup's folder was swept";
    dump.close();
    running.reset();
    EXPECT_EQ(QDir(parent).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Backup.part")});
}
