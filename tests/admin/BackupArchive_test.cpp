/*
 * Runs the backup writer on a temporary data folder built by DataRoot and checks the result on
 * disk. The tests follow the path of a backup: CollectBackupMembers picks the files,
 * IsAllowedMemberName judges a member name, WriteBackupArchive packs the files and adds a
 * manifest, and TBackupManifest turns that manifest into text and back. The archives are opened
 * again with libzip, so the names are checked by a reader independent of the writer. The failure
 * tests expect an exception and then look at what is left on disk.
 */
#include "admin/BackupArchive.h"
#include "AdminFixture.h"
#include "admin/SqliteFiles.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <zip.h>

namespace
{
using admintest::DataRoot;

// Lists the entries in archive order, which lets a caller check what was written last. An archive
// that cannot be opened gives an empty list; zip_discard closes it without writing.
QStringList memberNames(const QString& zipName)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(zipName).constData(), ZIP_RDONLY, &error);
    QStringList names;
    if (!zip)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        names << QString::fromUtf8(zip_get_name(zip, static_cast<zip_uint64_t>(i), 0));
    zip_discard(zip);
    return names;
}

TEST(BackupMembers, ThreeGroupsRelativeToTheDataRootWithoutSubFolders)
{
    DataRoot root;
    QStringList names;
    for (const TBackupMember& m : CollectBackupMembers(root.scope))
        names << m.Name + (m.IsDatabase ? QStringLiteral(" [db]") : QString());
    // The order is part of the expectation: the shared database, the company folder's own files,
    // its Printer reports, then the key file.
    EXPECT_EQ(names, (QStringList{QStringLiteral("DATA/Tables.sqlite [db]"),
                                  QStringLiteral("DATA/Company 1/Recover.txt"),
                                  QStringLiteral("DATA/Company 1/Tables.sqlite [db]"),
                                  QStringLiteral("DATA/Company 1/Printer/20240101.ndr"),
                                  QStringLiteral("FieldCipher.key")}));
}

TEST(BackupMembers, CompanyFolderOutsideDataIsRefused)
{
    DataRoot root;
    // This folder sits beside DATA, so it has no member name of the form DATA/...
    root.scope.CompanyFolder = root.dir.file(QStringLiteral("elsewhere"));
    EXPECT_THROW(CollectBackupMembers(root.scope), std::runtime_error);
}

TEST(BackupMembers, AllowedNames)
{
    const QString company = QStringLiteral("DATA/Company 1");
    struct Case {
        const char* name;
        bool ok;
    };
    // The extension is compared without regard to case (a.NDR passes), but the database name must
    // match in full, so Tables.sqlite-journal is refused. Another company's folder fails even with
    // a valid file name, as do absolute, drive, backslash, "." and ".." forms.
    const Case cases[] = {
        {"DATA/Tables.sqlite", true},
        {"DATA/Company 1/Tables.sqlite", true},
        {"DATA/Company 1/Printer/a.NDR", true},
        {"FieldCipher.key", true},
        {"XOQBackup.manifest", true},
        {"DATA/Company 1/Printer/a.txt", false},
        {"DATA/Company 2/Tables.sqlite", false},
        {"DATA/Company 1/Backup/x.zip", false},
        {"DATA/../etc/passwd", false},
        {"/etc/passwd", false},
        {"C:/DATA/Tables.sqlite", false},
        {"DATA\\Tables.sqlite", false},
        {"DATA/./Tables.sqlite", false},
        {"DATA//Tables.sqlite", false},
        {"DATA/Tables.sqlite-journal", false},
        {"other.txt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAllowedMemberName(QString::fromLatin1(c.name), company), c.ok) << c.name;
}

TEST(BackupArchive, WritesSnapshotsAndAManifest)
{
    DataRoot root;
    const QString zipName = root.dir.file(QStringLiteral("DATA/Company 1/Backup/20240331pre.zip"));
    QStringList compressed;
    TBackupOptions options;
    options.Compressed = [&](const QString& m) { compressed << m; };
    WriteBackupArchive(root.scope, zipName, options);
    const QStringList names = memberNames(zipName);
    EXPECT_EQ(names.last(), kBackupManifestName);
    // One call for each of the five members DataRoot provides; the manifest entry adds none.
    EXPECT_EQ(compressed.size(), 5);
    EXPECT_FALSE(QFileInfo::exists(zipName + QStringLiteral(".part")));
    EXPECT_EQ(QDir(root.dir.file(QStringLiteral("DATA/Company 1/Backup"))).entryList(QDir::AllEntries | QDir::Hidden |
                                                                                   QDir::NoDotAndDotDot).size(),
              2); // the old archive and the new one: no work folder left behind
}

TEST(BackupArchive, AnExistingArchiveIsReplacedWhole)
{
    DataRoot root;
    const QString zipName = root.dir.file(QStringLiteral("out/backup.zip"));
    WriteBackupArchive(root.scope, zipName);
    // Had the second run added to the old archive, this member would still be in it.
    QFile::remove(root.dir.file(QStringLiteral("DATA/Company 1/Recover.txt")));
    WriteBackupArchive(root.scope, zipName);
    EXPECT_FALSE(memberNames(zipName).contains(QStringLiteral("DATA/Company 1/Recover.txt")));
}

TEST(BackupArchive, AFailureLeavesThePreviousArchive)
{
    DataRoot root;
    const QString zipName = root.dir.file(QStringLiteral("out/backup.zip"));
    WriteBackupArchive(root.scope, zipName);
    const QByteArray before = root.dir.read(QStringLiteral("out/backup.zip"));
    // The length 16 keeps the header's closing NUL, so the file starts like a database but has no
    // usable content after that.
    root.dir.write(QStringLiteral("DATA/Company 1/Tables.sqlite"), QByteArray("SQLite format 3\0", 16) + "garbage");
    EXPECT_THROW(WriteBackupArchive(root.scope, zipName), std::runtime_error);
    EXPECT_EQ(root.dir.read(QStringLiteral("out/backup.zip")), before);
    EXPECT_FALSE(QFileInfo::exists(zipName + QStringLiteral(".part")));
}

TEST(BackupArchive, AWriterHoldingADatabaseRefusesAfterABoundedWait)
{
    DataRoot root;
    // The lock lasts until the test ends, so it covers the whole backup attempt.
    TExclusiveFileLock writer;
    QString why;
    ASSERT_TRUE(writer.Acquire(root.company(), 100, why));
    TBackupOptions options;
    options.BusyMs = 200;
    EXPECT_THROW(WriteBackupArchive(root.scope, root.dir.file(QStringLiteral("b.zip")), options), std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(root.dir.file(QStringLiteral("b.zip"))));
}

TEST(BackupManifest, RoundTripAndRefusals)
{
    TBackupManifest m;
    m.Program = kBackupProgram;
    m.Format = kBackupFormat;
    m.Created = QDateTime(QDate(2024, 3, 31), QTime(1, 2, 3));
    m.CompanyId = 3;
    m.CompanyFolder = QStringLiteral("DATA/Company 3");
    m.FieldKeySha256 = QStringLiteral("ab");
    // The second name holds a space and an equals sign, the character that separates key from
    // value in the manifest text.
    m.Members = {QStringLiteral("DATA/Tables.sqlite"), QStringLiteral("DATA/Company 3/a b=c.txt")};
    TBackupManifest back;
    ASSERT_TRUE(TBackupManifest::FromText(m.ToText(), back));
    EXPECT_EQ(back.Members, m.Members);
    EXPECT_EQ(back.Created, m.Created);
    EXPECT_FALSE(TBackupManifest::FromText("Program=OTHER\nFormat=1\nCompanyId=1\nCompanyFolder=x\n", back));
    EXPECT_FALSE(TBackupManifest::FromText("garbage", back));
}

} // namespace
