/*
 * Checks the backup from the choice of files to the finished zip, on a temporary folder made by
 * DataRoot. Members are collected, the databases are copied as snapshots into a work folder, and
 * these are compressed into the archive together with a manifest. The tests read the archive back
 * with libzip and open a packed database with SQLite to see which state it holds. Others make the
 * backup fail, through a damaged or locked database, and check that an earlier archive survives
 * and nothing temporary remains.
 */
#include "../AdminFixture.h"
#include "admin/backup/BackupArchive.h"
#include "admin/backup/SqliteFiles.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <zip.h>

namespace
{
using admintest::DataRoot;

// Returns the names in the order they are stored, or an empty list when the archive does not open.
// zip_discard fits a read-only look, since it closes without writing anything.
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

// Unpacks one member into memory. A missing archive or member, or a read shorter than the recorded
// size, gives an empty array, so a caller never gets part of a file.
QByteArray memberBytes(const QString& zipName, const QString& name)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(zipName).constData(), ZIP_RDONLY, &error);
    QByteArray bytes;
    zip_stat_t stat;
    if (zip && zip_stat(zip, name.toUtf8().constData(), 0, &stat) == 0) {
        bytes.resize(static_cast<qsizetype>(stat.size));
        zip_file_t* file = zip_fopen(zip, name.toUtf8().constData(), 0);
        if (!file || zip_fread(file, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
            bytes.clear();
        if (file)
            zip_fclose(file);
    }
    if (zip)
        zip_discard(zip);
    return bytes;
}

// Hidden entries are included so that a leftover work file cannot escape the check by its name.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(BackupMembers, ThreeGroupsRelativeToTheDataRootWithoutSubFolders)
{
    DataRoot root;
    QStringList names;
    for (const TBackupMember& m : CollectBackupMembers(root.scope))
        names << m.Name + (m.IsDatabase ? QStringLiteral(" [db]") : QString());
    // The names are relative to the data root and come in a fixed order: shared database, company
    // files, Printer reports, key file. Databases are marked because they are packed from a
    // snapshot and not from the live file.
    EXPECT_EQ(names, (QStringList{QStringLiteral("DATA/Tables.sqlite [db]"),
                                  QStringLiteral("DATA/Company 1/Recover.txt"),
                                  QStringLiteral("DATA/Company 1/Tables.sqlite [db]"),
                                  QStringLiteral("DATA/Company 1/Printer/20240101.ndr"),
                                  QStringLiteral("FieldCipher.key")}));
}

// The day's report bundles travel with the saved reports; files of other kinds in the printer folder do not.
TEST(BackupMembers, ReportBundlesOfThePrinterFolderAreTaken)
{
    DataRoot root;
    root.dir.write(QStringLiteral("DATA/Company 1/Printer/20250122Complete.rpt"), "bundle");
    // The upper-case extension must be accepted, and the member keeps the spelling it has on disk.
    root.dir.write(QStringLiteral("DATA/Company 1/Printer/20250122DebitSummary.RPT"), "bundle");
    // Same kind of file one folder deeper; it must be absent from the expected list, as Printer is
    // read without its subfolders.
    root.dir.write(QStringLiteral("DATA/Company 1/Printer/old/20240101Complete.rpt"), "bundle");
    QStringList printer;
    for (const TBackupMember& m : CollectBackupMembers(root.scope))
        if (m.Name.contains(QStringLiteral("/Printer/")))
            printer << m.Name;
    EXPECT_EQ(printer, (QStringList{QStringLiteral("DATA/Company 1/Printer/20240101.ndr"),
                                    QStringLiteral("DATA/Company 1/Printer/20250122Complete.rpt"),
                                    QStringLiteral("DATA/Company 1/Printer/20250122DebitSummary.RPT")}));
}

TEST(BackupMembers, CompanyFolderOutsideDataIsRefused)
{
    DataRoot root;
    // A folder next to DATA cannot be expressed as a member below DATA, so collecting must stop
    // with an exception.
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
    // A name passes only if its place and its kind both fit. A report is fine directly in Company
    // 1's Printer folder, but not in old below it nor under Company 2. Names that could point
    // outside the data root, through "..", a leading slash, a drive or a backslash, are refused,
    // and so are "." and empty path parts.
    const Case cases[] = {
        {"DATA/Tables.sqlite", true},
        {"DATA/Company 1/Tables.sqlite", true},
        {"DATA/Company 1/Printer/a.NDR", true},
        {"DATA/Company 1/Printer/20250122Complete.rpt", true},
        {"DATA/Company 1/Printer/20250122DebitSummary.RPT", true},
        {"DATA/Company 1/Printer/old/20250122Complete.rpt", false},
        {"DATA/Company 2/Printer/20250122Complete.rpt", false},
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
    // The archive is written into the company's own Backup folder, which already holds an older
    // one; neither may turn up as a member.
    const QString zipName = root.dir.file(QStringLiteral("DATA/Company 1/Backup/20240331pre.zip"));
    QStringList compressed;
    TBackupOptions options;
    options.Compressed = [&](const QString& m) { compressed << m; };
    WriteBackupArchive(root.scope, zipName, options);
    const QStringList names = memberNames(zipName);
    EXPECT_EQ(names.last(), kBackupManifestName);
    // The callback reports the five collected members; the manifest, stored last, is not reported.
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
    // The file vanishes between two runs to the same name, so the second archive must be built
    // afresh and not updated in place.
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
    // The explicit length keeps the NUL that ends SQLite's 16-byte header string. The file looks
    // like a database at first, and reading it then fails.
    root.dir.write(QStringLiteral("DATA/Company 1/Tables.sqlite"), QByteArray("SQLite format 3\0", 16) + "garbage");
    TBackupOptions options;
    // A work folder of its own lets the test see leftovers. The shared database comes before the
    // company's in member order, so its snapshot may already exist when the damaged one fails.
    options.WorkFolder = root.dir.file(QStringLiteral("work"));
    QDir().mkpath(options.WorkFolder);
    EXPECT_THROW(WriteBackupArchive(root.scope, zipName, options), std::runtime_error);
    EXPECT_EQ(root.dir.read(QStringLiteral("out/backup.zip")), before);
    EXPECT_FALSE(QFileInfo::exists(zipName + QStringLiteral(".part")));
    EXPECT_EQ(entriesOf(options.WorkFolder), QStringList()) << "the snapshot of DATA is not left behind";
}

// Another workstation's open write transaction stays out of the archive, and the workstation can commit while the
// archive is compressed: only the snapshots, not the compression, hold up writers.
TEST(BackupArchive, HoldsTheCommittedStateOfEachDatabase)
{
    DataRoot root;
    // The seconds are even on purpose: zip's classic time field counts in steps of two seconds, so
    // an odd value would not come back equal.
    const QDateTime changed(QDate(2020, 1, 2), QTime(3, 4, 6));
    {
        // The time is set before the writer opens the database, and the block closes the file
        // again.
        QFile live(root.company());
        ASSERT_TRUE(live.open(QIODevice::ReadWrite) && live.setFileTime(changed, QFileDevice::FileModificationTime));
    }
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(root.company()).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once but still lets others read. The open
    // transaction adds A9 and changes the statuses to X, so either one would show up in the
    // archive if uncommitted data got in.
    ASSERT_EQ(sqlite3_exec(writer,
                           "BEGIN IMMEDIATE; INSERT INTO Regt VALUES(9, 'A9', 'I'); "
                           "UPDATE Regt SET TransactionStatus = 'X';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const QString zipName = root.dir.file(QStringLiteral("out/backup.zip"));
    TBackupOptions options;
    options.BusyMs = 200;
    options.WorkFolder = root.dir.file(QStringLiteral("work"));
    QDir().mkpath(options.WorkFolder);
    // -1 means the callback never ran, 0 that the commit was refused, 1 that it went through.
    int commits = -1;
    // Commits at the first progress report, while the archive is still being written. The writer
    // has no busy timeout, so a read lock still held by the backup would make the commit fail at
    // once and not just wait.
    options.Written = [&](double) {
        if (commits < 0)
            commits = sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK ? 1 : 0;
    };
    WriteBackupArchive(root.scope, zipName, options);
    sqlite3_close(writer);
    EXPECT_EQ(commits, 1) << "the writer's commit waited for the compression";
    EXPECT_EQ(entriesOf(options.WorkFolder), QStringList());

    const QString copy = root.dir.file(QStringLiteral("copy.sqlite"));
    // SQLite needs a file to open, so the packed bytes are written out first.
    root.dir.write(QStringLiteral("copy.sqlite"), memberBytes(zipName, QStringLiteral("DATA/Company 1/Tables.sqlite")));
    EXPECT_TRUE(IntegrityProblem(copy).isEmpty());
    // Two rows with their old statuses: the state before the transaction, even though it was
    // committed before the archive was complete.
    EXPECT_EQ(admintest::scalar(copy, QStringLiteral("SELECT group_concat(Control || TransactionStatus, ',') FROM "
                                                     "(SELECT * FROM Regt ORDER BY ID)")),
              QStringLiteral("A1T,A2P"));
    // Two original rows plus A9 show that the commit did reach the live database.
    EXPECT_EQ(admintest::scalar(root.company(), QStringLiteral("SELECT count(*) FROM Regt")), QStringLiteral("3"));

    // The member carries the live file's time, not the snapshot's.
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(zipName).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(zip, nullptr);
    zip_stat_t stat;
    ASSERT_EQ(zip_stat(zip, "DATA/Company 1/Tables.sqlite", 0, &stat), 0);
    // The commit may touch the live file during compression, so its time has to be noted before
    // that.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(qint64(stat.mtime)), changed);
    zip_discard(zip);
}

TEST(BackupArchive, AWriterHoldingADatabaseRefusesAfterABoundedWait)
{
    DataRoot root;
    // Holds the company database for the whole test. With BusyMs at 200 the backup gives up after
    // a short wait, and no archive may appear under the final name.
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
    // The second name contains a space and an equals sign, so reading a line back must not cut the
    // value at a later equals sign.
    m.Members = {QStringLiteral("DATA/Tables.sqlite"), QStringLiteral("DATA/Company 3/a b=c.txt")};
    TBackupManifest back;
    ASSERT_TRUE(TBackupManifest::FromText(m.ToText(), back));
    EXPECT_EQ(back.Members, m.Members);
    EXPECT_EQ(back.Created, m.Created);
    EXPECT_FALSE(TBackupManifest::FromText("Program=OTHER\nFormat=1\nCompanyId=1\nCompanyFolder=x\n", back));
    EXPECT_FALSE(TBackupManifest::FromText("garbage", back));
}

} // namespace
