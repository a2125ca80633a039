// The working folders of plug-in calls: a start settles what an ended program left and never touches a call
// that is running.
#include "integration/ImportPluginStage.h"
#include "support/SmallFilesystem.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using kyxtest::ScratchDir;

namespace
{

class PluginCallsFolderTest : public ::testing::Test
{
protected:
    // A call folder as a program ended at once after making it leaves it, with what it had written.
    QString leftCall(const QString& name, const QStringList& files)
    {
        for (const QString& file : files)
            root.write(QStringLiteral("PluginCalls/%1/%2").arg(name, file), QByteArray());
        const QString folder = root.file(QStringLiteral("PluginCalls/") + name);
        QDir().mkpath(folder);
        return folder;
    }

    // The folder of a call whose plug-in took the dealer file (renamed its copy to ".done") and added a deal to
    // the buffer, kept as a program ended right after the plug-in returned would have left it.
    void leaveReturnedCall(const QString& company, const QString& dealerFile)
    {
        TPluginStage call(root.path());
        QString why;
        ASSERT_TRUE(call.Prepare(company, {dealerFile}, why)) << why.toStdString();
        const QString copy = call.StagedFiles().first();
        ASSERT_TRUE(QFile::rename(copy, copy + QStringLiteral(".done")));
        root.write(QDir(root.path()).relativeFilePath(call.CompanyFolder() + QStringLiteral("FBuffer.txt")),
                   "imp_Control=7,imp_Buyer1LastName=LATE\r\n");
        const QString from = QDir::cleanPath(call.CompanyFolder() + QStringLiteral(".."));
        const QString to = leftCall(QStringLiteral("kyx-plugin-call-left01"), {QStringLiteral("returned")});
        QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            const QString target = to + file.mid(from.size());
            QDir().mkpath(QFileInfo(target).path());
            ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
        }
    }

    ScratchDir root;
};

// A program ended while it was taking its call's lock could leave an empty lock file naming no process; the
// next start must still see the call as ended, not running, or the folder stays for good.
TEST_F(PluginCallsFolderTest, CallsCutShortAtOnceAreClearedWhateverTheyHold)
{
    const QString bare = leftCall(QStringLiteral("kyx-plugin-call-bare01"), {});
    const QString emptyLock = leftCall(QStringLiteral("kyx-plugin-call-lock01"), {QStringLiteral("call.lock")});
    EXPECT_EQ(TakeUpInterruptedPluginCalls(root.path()), 2);
    EXPECT_FALSE(QFileInfo::exists(bare));
    EXPECT_FALSE(QFileInfo::exists(emptyLock));
}

TEST_F(PluginCallsFolderTest, ARunningCallIsLeftAloneAndGoesWithItsCall)
{
    const QString ended = leftCall(QStringLiteral("kyx-plugin-call-ended1"), {QStringLiteral("call.lock")});
    QString running;
    {
        TPluginStage call(root.path());
        QString why;
        ASSERT_TRUE(call.Prepare(QString(), {}, why)) << why.toStdString();
        running = QDir::cleanPath(call.CompanyFolder() + QStringLiteral(".."));
        ASSERT_TRUE(QFileInfo(running).isDir());
        ASSERT_TRUE(running.startsWith(PluginCallsFolder(root.path())));
        EXPECT_EQ(TakeUpInterruptedPluginCalls(root.path()), 1) << "the ended call only";
        EXPECT_TRUE(QFileInfo(running).isDir()) << "a running call is not settled";
        EXPECT_FALSE(QFileInfo::exists(ended));
    }
    EXPECT_FALSE(QFileInfo::exists(running)) << "a call's folder goes with it";
    EXPECT_EQ(TakeUpInterruptedPluginCalls(root.path()), 0);
}

// A call finished by a later start adds its deals and marks its dealer file done, but only the file it copied:
// a new file of the same name that the dealer's system delivered meanwhile holds deals not imported yet.
TEST_F(PluginCallsFolderTest, ALateFinishTreatsOnlyTheDealerFileItCopied)
{
    for (const bool redelivered : {false, true}) {
        SCOPED_TRACE(redelivered ? "a new file of the same name" : "the file it copied");
        ScratchDir dms;
        const QString company = root.file(QStringLiteral("company")) + u'/';
        QDir().mkpath(company);
        QFile::remove(company + QStringLiteral("FBuffer.txt"));
        const QString dealerFile = dms.write(QStringLiteral("deals.csv"), "imp_Control\r\n7\r\n");
        leaveReturnedCall(company, dealerFile);
        if (redelivered)
            dms.write(QStringLiteral("deals.csv"), "imp_Control\r\n8\r\n");
        EXPECT_EQ(TakeUpInterruptedPluginCalls(root.path()), 1);
        EXPECT_EQ(root.read(QStringLiteral("company/FBuffer.txt")),
                  QByteArray("imp_Control=7,imp_Buyer1LastName=LATE\r\n"));
        EXPECT_EQ(QFileInfo::exists(dealerFile), redelivered);
        EXPECT_EQ(QFileInfo::exists(dealerFile + QStringLiteral(".done")), !redelivered);
        if (redelivered) {
            EXPECT_EQ(dms.read(QStringLiteral("deals.csv")), QByteArray("imp_Control\r\n8\r\n"));
        }
    }
}

// The disk of the company's buffer fills while the plug-in's lines are added: the clerk hears that the disk is
// full, and the buffer keeps exactly the lines it had.
TEST_F(PluginCallsFolderTest, AFullDiskWhileTheLinesAreAddedIsSaidAsAFullDisk)
{
    const QString company = root.file(QStringLiteral("company")) + u'/';
    kyxtest::SmallFilesystem fs(company);
    if (!fs.mounted())
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << fs.why().toStdString() << ")";
    root.write(QStringLiteral("company/FBuffer.txt"), "imp_Control=1\r\n");
    TPluginStage call(root.path());
    QString why;
    ASSERT_TRUE(call.Prepare(company, {}, why)) << why.toStdString();
    QByteArray added = "imp_Control=1\r\n";
    for (int i = 2; added.size() < 12000; ++i)
        added += "imp_Control=" + QByteArray::number(i) + ",imp_Buyer1LastName=PLUGIN\r\n";
    root.write(QDir(root.path()).relativeFilePath(call.CompanyFolder() + QStringLiteral("FBuffer.txt")), added);
    // Room for the buffer's lock file and no more: the lines fill what the buffer's last page has left.
    root.write(QStringLiteral("company/spare"), "x");
    fs.fill();
    ASSERT_TRUE(QFile::remove(company + QStringLiteral("spare")));
    EXPECT_FALSE(call.Commit(why));
    EXPECT_EQ(why.toStdString(),
              (company + QStringLiteral("FBuffer.txt cannot be written: the disk is full")).toStdString());
    EXPECT_EQ(root.read(QStringLiteral("company/FBuffer.txt")), QByteArray("imp_Control=1\r\n"));
}

} // namespace
