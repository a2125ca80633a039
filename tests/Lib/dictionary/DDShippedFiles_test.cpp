// The program folder's files at each start: one that did not change is not read again, and one that did is
// taken in even when its size and modification time stayed the same.
#include "DictionaryFixture.h"
#include "platform/ini/IniFile.h"
#include "support/TestClock.h"

#include <QDateTime>
#include <fcntl.h>
#include <sys/stat.h>

using namespace ddtest;

namespace
{

class DDShippedFiles : public DictionaryFixture
{
protected:
    kyxtest::FixedClock clock;

    QString Shipped() const { return folders.ShippedPath + QStringLiteral("/reference/Lookup.csv"); }
    QString Installed() const { return folders.TblsPath + QStringLiteral("Lookup.csv"); }

    // Rewrites the file in place (same inode) and puts its modification time back, as an edit within one tick
    // of the file system's clock would leave it.
    static void RewriteKeepingTime(const QString& path, const QByteArray& text)
    {
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_EQ(f.size(), text.size());
            f.write(text);
        }
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }

    // The program's clock at the last change of either file (written "a moment ago"), or the given seconds later.
    void SetClockToLastChange(int secondsLater = 0)
    {
        QDateTime last;
        for (const QString& path : {Shipped(), Installed()}) {
            const QFileInfo info(path);
            for (const QDateTime& at : {info.lastModified(), info.metadataChangeTime()})
                if (at.isValid() && (!last.isValid() || at > last))
                    last = at;
        }
        ASSERT_TRUE(last.isValid());
        clock.set(last.addSecs(secondsLater));
    }

    QByteArray Read(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(DDShippedFiles, AShippedFileChangedInPlaceWithItsSizeAndTimeIsInstalledAtTheNextStart)
{
    folders.ShippedPath = dir.path() + QStringLiteral("/prog");
    Write(Shipped(), "TableName,Code\nSTATE,PA\n");
    SetClockToLastChange();
    ASSERT_TRUE(Start()) << errors.join(u'\n').toStdString();
    ASSERT_EQ(Read(Installed()), QByteArray("TableName,Code\nSTATE,PA\n"));
    // Files written a moment ago are always compared in full, so no look at them is kept; once settled, a start
    // keeps its look at them and the next one finds nothing changed.
    SetClockToLastChange();
    ASSERT_TRUE(Start()) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(kyx::IniFile(folders.TblsPath + QStringLiteral("Shipped.ini"))
                    .readString(QStringLiteral("Checked"), QStringLiteral("Lookup.csv"))
                    .isEmpty());
    SetClockToLastChange(3);
    ASSERT_TRUE(Start()) << errors.join(u'\n').toStdString();
    const kyx::IniFile record(folders.TblsPath + QStringLiteral("Shipped.ini"));
    EXPECT_FALSE(record.readString(QStringLiteral("Checked"), QStringLiteral("Lookup.csv")).isEmpty());
    ASSERT_TRUE(Start()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(infos.filter(QStringLiteral("Installed Lookup.csv")).size(), 1) << "installed once, at the first start";

    infos.clear();
    RewriteKeepingTime(Shipped(), "TableName,Code\nSTATE,NJ\n");
    SetClockToLastChange(3); // settled again: only the look at the file can tell the change
    ASSERT_TRUE(Start()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(Read(Installed()), QByteArray("TableName,Code\nSTATE,NJ\n"));
    EXPECT_TRUE(LogHas(infos, QStringLiteral("Installed Lookup.csv"))) << infos.join(u'\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(DDShippedFiles, AShippedListIsPutInPlaceOnceAndTheSitesOwnCopyIsKept)
{
    folders.ShippedPath = dir.path() + QStringLiteral("/prog");
    const QString shipped = folders.ShippedPath + QStringLiteral("/TBLS/DUQDirectImportExtn.txt");
    const QString installed = folders.TblsPath + QStringLiteral("DUQDirectImportExtn.txt");
    Write(shipped, "DUQDealImportType=SIM,DUQDealImportDesc=SAMPLE,Extn=SIM\r\n");
    ASSERT_TRUE(Start()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(Read(installed), QByteArray("DUQDealImportType=SIM,DUQDealImportDesc=SAMPLE,Extn=SIM\r\n"));
    // The site lists its own dealer systems; a later start, also of a newer program, leaves them.
    Write(installed, "DUQDealImportType=ADP,DUQDealImportDesc=OUR DMS,Extn=ADP\r\n");
    Write(shipped, "DUQDealImportType=SIM,DUQDealImportDesc=SAMPLE 2,Extn=SIM\r\n");
    ASSERT_TRUE(Start()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(Read(installed), QByteArray("DUQDealImportType=ADP,DUQDealImportDesc=OUR DMS,Extn=ADP\r\n"));
    EXPECT_EQ(infos.filter(QStringLiteral("Installed DUQDirectImportExtn.txt")).size(), 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}
