#include "../AdminFixture.h"
#include "admin/backup/RestoreArchive.h"
#include "admin/backup/SqliteFiles.h"
#include "admin/backup/ZipMembers.h"
#include "support/TestClock.h"

#include <QFileInfo>
#include <QLockFile>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace
{
using admintest::DataRoot;
using kyx::admin::TZipArchive;
using kyx::admin::TZipRead;

// Makes an archive by hand: name -> bytes, with a manifest for company 1 naming every member but the key.
struct Crafted {
    QList<QPair<QString, QByteArray>> members;
    bool manifest = true;
    int companyId = 1;
    QStringList extraListed;
    QString linkName;
    bool storeManifest = false; // uncompressed, so that a test can alter its bytes in place

    void write(const QString& zipName) const
    {
        int error = 0;
        zip_t* zip = zip_open(QFile::encodeName(zipName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        TBackupManifest m;
        m.Program = kBackupProgram;
        m.Format = kBackupFormat;
        m.Created = kyxtest::kSetMoment;
        m.CompanyId = companyId;
        m.CompanyFolder = QStringLiteral("DATA/Company %1").arg(companyId);
        QList<QByteArray> keep; // the buffers must live until zip_close
        auto add = [&](const QString& name, const QByteArray& bytes) {
            keep << bytes;
            zip_source_t* s = zip_source_buffer(zip, keep.last().constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
            return zip_file_add(zip, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        };
        for (const auto& [name, bytes] : members) {
            const zip_int64_t index = add(name, bytes);
            if (name == linkName)
                zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                 (S_IFLNK | 0777u) << 16);
            if (name != QStringLiteral("FieldCipher.key"))
                m.Members << name;
        }
        m.Members << extraListed;
        if (manifest) {
            const zip_int64_t index = add(kBackupManifestName, m.ToText());
            if (storeManifest)
                zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
        zip_close(zip);
    }
};

class RestoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zipName = root.dir.file(QStringLiteral("archive.zip"));
        WriteBackupArchive(root.scope, zipName);
        original = root.rows();
        // What happened after the backup.
        admintest::exec(root.company(), QStringLiteral("UPDATE Regt SET TransactionStatus='X'; "
                                                       "INSERT INTO Regt VALUES(3, 'A3', 'I');"));
        admintest::exec(root.data(), QStringLiteral("UPDATE Company SET ControlNo = 150;"));
        changed = root.rows();
    }
    QStringList restoredNames;

    DataRoot root;
    QString zipName;
    QString original;
    QString changed;
};

TEST_F(RestoreTest, BringsBackTheRowsAndKeepsTheReplacedFiles)
{
    TRestoreOptions options;
    options.Restored = [this](const QString& m) { restoredNames << m; };
    const TRestoreOutcome outcome = RestoreBackupArchive(root.scope, zipName, options);
    EXPECT_EQ(root.rows(), original);
    EXPECT_FALSE(outcome.OtherFieldKey);
    EXPECT_EQ(restoredNames.size(), 4); // the key stays: it is the installation's own
    const QString kept = outcome.ReplacedFolder + QStringLiteral("/DATA/Company 1/Tables.sqlite");
    EXPECT_EQ(admintest::scalar(kept, QStringLiteral("SELECT count(*) FROM Regt")), QStringLiteral("3"));
    EXPECT_TRUE(IntegrityProblem(root.company()).isEmpty());
}

// A restore brings the day's report bundles back with the tables.
TEST(RestoreBundles, ReportBundlesComeBack)
{
    DataRoot root;
    const QString bundle = QStringLiteral("DATA/Company 1/Printer/20250122Complete.rpt");
    root.dir.write(bundle, "the day's complete report");
    const QString zipName = root.dir.file(QStringLiteral("archive.zip"));
    WriteBackupArchive(root.scope, zipName);
    ASSERT_TRUE(QFile::remove(root.dir.file(bundle)));
    TRestoreOptions options;
    QStringList restored;
    options.Restored = [&restored](const QString& m) { restored << m; };
    RestoreBackupArchive(root.scope, zipName, options);
    QFile back(root.dir.file(bundle));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("the day's complete report"));
    EXPECT_TRUE(restored.contains(QStringLiteral("20250122Complete.rpt")) || restored.contains(bundle))
        << restored.join(QLatin1Char(',')).toStdString();
}

TEST_F(RestoreTest, ADamagedLiveFileIsReplaced)
{
    root.dir.write(QStringLiteral("DATA/Company 1/Tables.sqlite"), "torn");
    RestoreBackupArchive(root.scope, zipName);
    EXPECT_EQ(root.rows(), original);
}

TEST_F(RestoreTest, ArchiveUnderAnotherFieldKeyWarns)
{
    root.dir.write(QStringLiteral("FieldCipher.key"), QByteArray(32, 'z'));
    EXPECT_TRUE(RestoreBackupArchive(root.scope, zipName).OtherFieldKey);
    EXPECT_EQ(root.dir.read(QStringLiteral("FieldCipher.key")), QByteArray(32, 'z'));
}

TEST_F(RestoreTest, AMissingKeyIsPutBack)
{
    QFile::remove(root.dir.file(QStringLiteral("FieldCipher.key")));
    RestoreBackupArchive(root.scope, zipName);
    EXPECT_EQ(root.dir.read(QStringLiteral("FieldCipher.key")), QByteArray(32, 'k'));
    // Read by the clerks' group, written by nobody but its owner, never read by other users.
    const auto refused = QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFileInfo(root.dir.file(QStringLiteral("FieldCipher.key"))).permissions() & refused);
    EXPECT_FALSE(QFileInfo(zipName).permissions() & refused); // the archive carries the key
    EXPECT_TRUE(QFileInfo(root.dir.file(QStringLiteral("FieldCipher.key"))).permissions() & QFileDevice::ReadGroup);
    EXPECT_TRUE(QFileInfo(zipName).permissions() & QFileDevice::ReadGroup);
}

TEST_F(RestoreTest, AFailurePartWayPutsEverythingBack)
{
    TRestoreOptions options;
    int swapped = 0;
    options.SwapHook = [&](const QString&) {
        if (++swapped == 2)
            throw std::runtime_error("killed");
    };
    EXPECT_THROW(RestoreBackupArchive(root.scope, zipName, options), std::runtime_error);
    EXPECT_EQ(root.rows(), changed);
    EXPECT_TRUE(IntegrityProblem(root.company()).isEmpty());
}

// The program dies between two files of the swap; the next start puts the replaced files back.
TEST_F(RestoreTest, AKillDuringTheSwapIsUndoneAtTheNextStart)
{
    TRestoreOptions options;
    int swapped = 0;
    options.SwapHook = [&](const QString&) {
        if (++swapped == 2)
            std::_Exit(3);
    };
    EXPECT_EXIT(RestoreBackupArchive(root.scope, zipName, options), ::testing::ExitedWithCode(3), "");
    EXPECT_NE(root.rows(), changed); // half restored: the data tables of one folder are back, the others not
    EXPECT_GE(FinishInterruptedRestore(root.scope.DataRoot), 2);
    EXPECT_EQ(root.rows(), changed);
    EXPECT_EQ(FinishInterruptedRestore(root.scope.DataRoot), 0);
    EXPECT_TRUE(QDir(root.dir.path()).entryList({QStringLiteral(".restore-*")}, QDir::Dirs | QDir::Hidden).isEmpty());
    // And a restore after that works as usual.
    RestoreBackupArchive(root.scope, zipName);
    EXPECT_EQ(root.rows(), original);
}

// Another workstation's restore in progress is neither undone at a start nor run over by a second restore.
TEST_F(RestoreTest, ARunningRestoreIsLeftAlone)
{
    QDir().mkpath(root.dir.file(QStringLiteral("RESTORE")));
    QLockFile running(root.dir.file(QStringLiteral("RESTORE/restore.lck")));
    ASSERT_TRUE(running.tryLock(0));
    root.dir.write(QStringLiteral(".restore-abc123/DATA/Tables.sqlite"), "being extracted");
    EXPECT_EQ(FinishInterruptedRestore(root.scope.DataRoot), 0);
    EXPECT_TRUE(QFileInfo::exists(root.dir.file(QStringLiteral(".restore-abc123/DATA/Tables.sqlite"))));
    TRestoreOptions options;
    options.LockWaitMs = 100;
    EXPECT_THROW(RestoreBackupArchive(root.scope, zipName, options), std::runtime_error);
    EXPECT_EQ(root.rows(), changed);
    running.unlock();
    FinishInterruptedRestore(root.scope.DataRoot);
    EXPECT_FALSE(QFileInfo::exists(root.dir.file(QStringLiteral(".restore-abc123"))));
}

// A start after no restore, or after one that finished, finds nothing to undo and writes nothing: no lock file,
// not even its folder (every start runs this before it opens a file).
TEST_F(RestoreTest, AStartWithNothingToUndoWritesNothing)
{
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    const QStringList before = QDir(root.dir.path()).entryList(all);
    EXPECT_EQ(FinishInterruptedRestore(root.scope.DataRoot), 0);
    EXPECT_EQ(QDir(root.dir.path()).entryList(all), before);
    EXPECT_FALSE(QFileInfo::exists(root.dir.file(QStringLiteral("RESTORE"))));
    EXPECT_EQ(root.rows(), changed);
}

TEST_F(RestoreTest, AnArchiveLargerThanTheFreeDiskChangesNothing)
{
    TRestoreOptions options;
    options.FreeSpace = [](const QString&) { return qint64(4096); };
    EXPECT_THROW(RestoreBackupArchive(root.scope, zipName, options), std::runtime_error);
    EXPECT_EQ(root.rows(), changed);
    EXPECT_TRUE(QDir(root.dir.path()).entryList({QStringLiteral(".restore-*")}, QDir::Dirs | QDir::Hidden).isEmpty());
}

TEST_F(RestoreTest, ALockHeldElsewhereRefusesAfterABoundedWait)
{
    TExclusiveFileLock other;
    QString why;
    ASSERT_TRUE(other.Acquire(root.company(), 100, why)) << why.toStdString();
    TRestoreOptions options;
    options.LockWaitMs = 200;
    EXPECT_THROW(RestoreBackupArchive(root.scope, zipName, options), std::runtime_error);
    other.Release();
    EXPECT_EQ(root.rows(), changed);
}

TEST_F(RestoreTest, ArchivesThatAreNotProvenChangeNothing)
{
    const QByteArray sqliteGarbage = QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x7f');
    const QByteArray good = root.dir.read(QStringLiteral("archive.zip"));
    struct Case {
        const char* what;
        Crafted archive;
        const char* says = nullptr; // part of the clerk's message, where it matters
    };
    const QList<QPair<QString, QByteArray>> fine = {{QStringLiteral("DATA/Company 1/Recover.txt"), "x"}};
    std::vector<Case> cases = {
        {"dot-dot", {{{QStringLiteral("DATA/../evil.txt"), "x"}}, true, 1, {}, {}}},
        {"absolute", {{{QStringLiteral("/tmp/evil.txt"), "x"}}, true, 1, {}, {}}},
        {"other company folder", {{{QStringLiteral("DATA/Company 2/Tables.sqlite"), "x"}}, true, 1, {}, {}}},
        {"no manifest", {fine, false, 1, {}, {}}},
        {"other company", {fine, true, 2, {}, {}}},
        {"listed member missing", {fine, true, 1, {QStringLiteral("DATA/Tables.sqlite")}, {}}},
        {"damaged database", {{{QStringLiteral("DATA/Company 1/Tables.sqlite"), sqliteGarbage}}, true, 1, {}, {}}},
        {"link", {fine, true, 1, {}, QStringLiteral("DATA/Company 1/Recover.txt")}},
        {"text under a database's name",
         {{{QStringLiteral("DATA/Company 1/Tables.sqlite"), "Control,Status\r\nA1,T\r\n"}}, true, 1, {}, {}},
         "DATA/Company 1/Tables.sqlite is not a database"},
        {"empty file under a database's name",
         {{{QStringLiteral("DATA/Tables.sqlite"), ""}}, true, 1, {}, {}},
         "DATA/Tables.sqlite is not a database"},
        // A workstation on its files would bring back none of its tables from the server's copy of them.
        {"the database server's tables",
         {{{kPgDumpMember, "PGDMP the server's tables"}, {QStringLiteral("DATA/Company 1/Recover.txt"), "x"}},
          true, 1, {}, {}},
         "a backup of the database server's tables"},
    };
    for (const Case& c : cases) {
        const QString crafted = root.dir.file(QStringLiteral("crafted.zip"));
        c.archive.write(crafted);
        try {
            RestoreBackupArchive(root.scope, crafted);
            ADD_FAILURE() << c.what << ": restored";
        } catch (const std::runtime_error& e) {
            if (c.says) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(c.says))) << e.what();
            }
        }
        EXPECT_EQ(root.rows(), changed) << c.what;
        EXPECT_EQ(root.dir.read(QStringLiteral("DATA/Company 1/Recover.txt")), QByteArray("A1=\r\n")) << c.what;
    }
    // Not a zip at all, and a truncated archive.
    root.dir.write(QStringLiteral("foreign.zip"), "PK\x03\x04 not really");
    EXPECT_THROW(RestoreBackupArchive(root.scope, root.dir.file(QStringLiteral("foreign.zip"))), std::runtime_error);
    root.dir.write(QStringLiteral("cut.zip"), good.left(good.size() / 2));
    EXPECT_THROW(RestoreBackupArchive(root.scope, root.dir.file(QStringLiteral("cut.zip"))), std::runtime_error);
    EXPECT_EQ(root.rows(), changed);
    EXPECT_FALSE(QFileInfo::exists(root.dir.file(QStringLiteral("evil.txt"))));
    EXPECT_EQ(root.dir.read(QStringLiteral("archive.zip")), good);
}

// Sets the uncompressed size that the local and central headers of member name record.
void recordSize(QByteArray& zip, const QByteArray& name, quint32 size)
{
    const struct {
        const char* signature;
        int sizeAt, nameLengthAt, nameAt;
    } headers[] = {{"PK\x03\x04", 22, 26, 30}, {"PK\x01\x02", 24, 28, 46}};
    for (const auto& h : headers) {
        for (qsizetype at = zip.indexOf(h.signature); at >= 0; at = zip.indexOf(h.signature, at + 4)) {
            const int nameLength = quint8(zip[at + h.nameLengthAt]) | quint8(zip[at + h.nameLengthAt + 1]) << 8;
            if (zip.mid(at + h.nameAt, nameLength) != name)
                continue;
            for (int i = 0; i < 4; ++i)
                zip[at + h.sizeAt + i] = char((size >> (8 * i)) & 0xff);
        }
    }
}

// An archive whose headers declare a few bytes but whose member unpacks to far more passes the free-space check;
// its extraction stops at the declared size, writes nothing beyond it, and says why.
TEST_F(RestoreTest, AMemberHoldingMoreThanItsHeadersDeclareStopsAtTheDeclaredSize)
{
    const QString member = QStringLiteral("DATA/Company 1/Recover.txt");
    Crafted{{{member, QByteArray(8 << 20, 'A')}}, true, 1, {}, {}}.write(root.dir.file(QStringLiteral("bomb.zip")));
    QByteArray bytes = root.dir.read(QStringLiteral("bomb.zip"));
    recordSize(bytes, member.toUtf8(), 4096);
    const QString bomb = root.dir.write(QStringLiteral("bomb.zip"), bytes);

    TZipArchive zip;
    int error = 0;
    zip.archive = zip_open(QFile::encodeName(bomb).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(zip.archive, nullptr) << error;
    const zip_int64_t index = zip_name_locate(zip.archive, member.toUtf8().constData(), 0);
    ASSERT_GE(index, 0);
    const QString target = root.dir.file(QStringLiteral("out/Recover.txt"));
    EXPECT_EQ(kyx::admin::ExtractZipMember(zip.archive, zip_uint64_t(index), 4096, target), TZipRead::Oversized);
    EXPECT_FALSE(QFileInfo::exists(target));

    TRestoreOptions options;
    options.FreeSpace = [](const QString&) { return qint64(17) << 20; }; // room for what the headers declare only
    try {
        RestoreBackupArchive(root.scope, bomb, options);
        ADD_FAILURE() << "restored";
    } catch (const std::runtime_error& e) {
        const QString told = QString::fromUtf8(e.what());
        EXPECT_TRUE(told.contains(QStringLiteral("more than the 4096 bytes its headers declare"))) << e.what();
    }
    EXPECT_EQ(root.dir.read(QStringLiteral("DATA/Company 1/Recover.txt")), QByteArray("A1=\r\n"));
    EXPECT_EQ(root.rows(), changed);
}

// A manifest whose bytes no longer match their CRC is damage, even when they still read as a manifest.
TEST_F(RestoreTest, AManifestAlteredAfterItsCrcIsRefused)
{
    Crafted archive{{{QStringLiteral("DATA/Company 1/Recover.txt"), "x"}}, true, 1, {}, {}, true};
    archive.write(root.dir.file(QStringLiteral("crafted.zip")));
    QByteArray bytes = root.dir.read(QStringLiteral("crafted.zip"));
    const qsizetype created = bytes.indexOf("Created=");
    ASSERT_GT(created, 0);
    bytes[created + 8] = bytes[created + 8] == '1' ? '2' : '1'; // another year, still a date
    root.dir.write(QStringLiteral("crafted.zip"), bytes);
    try {
        RestoreBackupArchive(root.scope, root.dir.file(QStringLiteral("crafted.zip")));
        ADD_FAILURE() << "restored";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The archive is damaged.");
    }
    EXPECT_EQ(root.dir.read(QStringLiteral("DATA/Company 1/Recover.txt")), QByteArray("A1=\r\n"));
    EXPECT_EQ(root.rows(), changed);
}

// The server's part of a restore as the restore drives it: what it was handed, and whether its apply fails.
struct FakeServerTables : IServerTablesRestore {
    const DataRoot* root = nullptr;
    bool applyFails = false;
    QByteArray proven;
    QByteArray reportWhenApplied;
    void Prove(const QString& dump) override
    {
        QFile file(dump);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        proven = file.readAll();
    }
    QStringList Apply() override
    {
        reportWhenApplied = root->dir.read(QStringLiteral("DATA/Company 1/Printer/20240101.ndr"));
        if (applyFails)
            throw std::runtime_error("The restore did not finish and nothing was changed: server gone");
        return {};
    }
};

class ServerRestoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tables.root = &root;
        options.ServerTables = &tables;
        Crafted{{{kPgDumpMember, "PGDMP the tables"},
                 {QStringLiteral("DATA/Company 1/Printer/20240101.ndr"), "the report as backed up"}},
                true, 1, {}, {}}
            .write(zipName);
    }
    QByteArray report() const { return root.dir.read(QStringLiteral("DATA/Company 1/Printer/20240101.ndr")); }

    DataRoot root;
    FakeServerTables tables;
    TRestoreOptions options;
    QString zipName = root.dir.file(QStringLiteral("server.zip"));
};

// The saved reports come back with the server's tables: placed first, then the tables applied; the server's copy
// never lands in the data folders.
TEST_F(ServerRestoreTest, TheSavedReportsArePlacedBeforeTheServersTablesAreApplied)
{
    RestoreBackupArchive(root.scope, zipName, options);
    EXPECT_EQ(tables.proven, QByteArray("PGDMP the tables"));
    EXPECT_EQ(tables.reportWhenApplied, QByteArray("the report as backed up"));
    EXPECT_EQ(report(), QByteArray("the report as backed up"));
    EXPECT_FALSE(QFileInfo::exists(root.dir.file(kPgDumpMember)));
    EXPECT_EQ(root.dir.read(QStringLiteral("FieldCipher.key")), QByteArray(32, 'k')) << "the installation's key stays";
}

// The server's transaction failed (the server went away): the replaced files go back, so that the reports and the
// tables stay of one time.
TEST_F(ServerRestoreTest, AFailureOnTheServerPutsTheReplacedFilesBack)
{
    tables.applyFails = true;
    EXPECT_THROW(RestoreBackupArchive(root.scope, zipName, options), std::runtime_error);
    EXPECT_EQ(tables.reportWhenApplied, QByteArray("the report as backed up"));
    EXPECT_EQ(report(), QByteArray("report"));
    EXPECT_FALSE(QFileInfo::exists(root.dir.file(QStringLiteral("RESTORE/swap.pending"))));
}

// Each kind of workstation refuses the other kind's archive before anything changes.
TEST_F(ServerRestoreTest, AnArchiveOfTheEmbeddedFilesIsRefusedOnTheServer)
{
    const QString embedded = root.dir.file(QStringLiteral("embedded.zip"));
    WriteBackupArchive(root.scope, embedded);
    const QString before = root.rows();
    Crafted{{{QStringLiteral("DATA/Company 1/Printer/20240101.ndr"), "no tables at all"}}, true, 1, {}, {}}.write(zipName);
    for (const QString& archive : {embedded, zipName}) {
        try {
            RestoreBackupArchive(root.scope, archive, options);
            ADD_FAILURE() << archive.toStdString() << ": restored";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("it cannot be restored here")) ||
                        QString::fromUtf8(e.what()).contains(QStringLiteral("no copy of the server's tables")))
                << e.what();
        }
        EXPECT_TRUE(tables.reportWhenApplied.isEmpty());
        EXPECT_EQ(report(), QByteArray("report"));
        EXPECT_EQ(root.rows(), before);
    }
}

} // namespace
