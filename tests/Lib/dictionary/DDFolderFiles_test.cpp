// The stamp of a database file's definitions changes with every change to its tables and indexes, stays with rows
// written, and is refused where the file alone cannot tell; a file is found whatever the case of its name.
#include "Lib/dictionary/DDFolderFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace
{

// A connection of the test's own to a database file.
class Db
{
public:
    explicit Db(const QString& file) { EXPECT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &m_db), SQLITE_OK); }
    ~Db() { sqlite3_close(m_db); }
    void Exec(const char* sql) const
    {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    int SchemaVersion() const
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(m_db, "PRAGMA schema_version", -1, &s, nullptr);
        sqlite3_step(s);
        const int version = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        return version;
    }

private:
    sqlite3* m_db = nullptr;
};

QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes over the file's bytes as they stand (the file keeps its inode, as a copy over it would).
void OverwriteInPlace(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class SchemaStampTest : public ::testing::Test
{
protected:
    kyxtest::ScratchDir dir;
    QString file = dir.file(QStringLiteral("Tables.sqlite"));

    void SetUp() override
    {
        Db db(file);
        db.Exec("PRAGMA journal_mode=DELETE;"
                "CREATE TABLE Owner (Id INTEGER PRIMARY KEY, Name TEXT, Favorite TEXT);"
                "CREATE INDEX ixName ON Owner (Name);"
                "CREATE TABLE Regt (Id INTEGER PRIMARY KEY, Control TEXT);"
                "INSERT INTO Owner (Name) VALUES ('ONE'), ('TWO');");
    }
};

} // namespace

TEST_F(SchemaStampTest, RowsLeaveItAsItIsAndEveryChangeOfADefinitionChangesIt)
{
    struct Case {
        const char* name;
        const char* sql;
        bool changes;
    };
    const Case cases[] = {
        {"rows added", "INSERT INTO Owner (Name) SELECT Name || 'X' FROM Owner", false},
        {"many rows added (the file grows by pages)",
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
         "INSERT INTO Regt (Control) SELECT printf('%08d', i) FROM n",
         false},
        {"rows changed", "UPDATE Owner SET Favorite = 'Y'", false},
        {"rows deleted (pages freed)", "DELETE FROM Regt", false},
        {"a table created", "CREATE TABLE Lookup (Code TEXT)", true},
        {"a table dropped", "DROP TABLE Lookup", true},
        {"a column added", "ALTER TABLE Regt ADD COLUMN Fee1 NUMERIC", true},
        {"a column dropped", "ALTER TABLE Owner DROP COLUMN Favorite", true},
        {"an index dropped", "DROP INDEX ixName", true},
        {"an index made", "CREATE UNIQUE INDEX ixControl ON Regt (Control)", true},
        {"a table renamed", "ALTER TABLE Regt RENAME TO Regt2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = DDSchemaStamp(file);
        ASSERT_FALSE(before.isEmpty());
        Db(file).Exec(c.sql);
        const QString after = DDSchemaStamp(file);
        ASSERT_FALSE(after.isEmpty());
        EXPECT_EQ(after != before, c.changes);
    }
}

// Another database written over the file, whose definitions differ although the engine counted as many changes to
// them: the schema cookie and the inode alone would take it for the file it replaced.
TEST_F(SchemaStampTest, AnotherDatabaseWithTheSameSchemaCookieWrittenOverTheFileChangesIt)
{
    const QString other = dir.file(QStringLiteral("other.sqlite"));
    ASSERT_TRUE(QFile::copy(file, other));
    int version = 0;
    {
        Db db(other);
        version = db.SchemaVersion();
        db.Exec("DROP INDEX ixName");
        db.Exec(QStringLiteral("PRAGMA schema_version = %1").arg(version).toUtf8().constData());
        ASSERT_EQ(db.SchemaVersion(), version);
    }
    ASSERT_EQ(Db(file).SchemaVersion(), version);
    const QString before = DDSchemaStamp(file);
    OverwriteInPlace(file, ReadAll(other));
    const QString after = DDSchemaStamp(file);
    ASSERT_FALSE(after.isEmpty());
    EXPECT_NE(after, before);
}

TEST_F(SchemaStampTest, ACopyOfTheFileIsAnotherFile)
{
    const QString copy = dir.file(QStringLiteral("copy/Tables.sqlite"));
    QDir().mkpath(dir.file(QStringLiteral("copy")));
    ASSERT_TRUE(QFile::copy(file, copy));
    EXPECT_NE(DDSchemaStamp(copy), DDSchemaStamp(file));
    // moved, it stays the same file
    const QString stamp = DDSchemaStamp(copy);
    const QString moved = dir.file(QStringLiteral("moved.sqlite"));
    ASSERT_TRUE(QFile::rename(copy, moved));
    EXPECT_EQ(DDSchemaStamp(moved), stamp);
}

TEST_F(SchemaStampTest, AFileThatCannotTellAloneHasNoStamp)
{
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"no file", [&] { ASSERT_TRUE(QFile::remove(file)); }},
        {"an empty file", [&] { OverwriteInPlace(file, {}); }},
        {"not a database", [&] { OverwriteInPlace(file, QByteArray(8192, 'x')); }},
        {"a folder", [&] {
             ASSERT_TRUE(QFile::remove(file));
             ASSERT_TRUE(QDir().mkpath(file));
         }},
        // the newest definitions may be in the log, not in the file
        {"a write-ahead log", [&] { Db(file).Exec("PRAGMA journal_mode=WAL; CREATE TABLE Later (A TEXT)"); }},
        // what a crashed write left: the file may hold half a change until the journal rolls it back
        {"a journal left by a crashed write",
         [&] { dir.write(QStringLiteral("Tables.sqlite-journal"), QByteArray(4096, '\x01')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* leftover : {"-journal", "-wal", "-shm", ""})
            QFile::remove(file + QLatin1String(leftover));
        QDir().rmdir(file);
        SetUp();
        ASSERT_FALSE(DDSchemaStamp(file).isEmpty());
        c.make();
        EXPECT_TRUE(DDSchemaStamp(file).isEmpty());
    }
}

TEST(DDFindFile, FindsTheFileWhateverTheCaseOfItsNameOrFolder)
{
    kyxtest::ScratchDir dir;
    const QString file = dir.write(QStringLiteral("UPDATES/Owner.CSV"), "x");
    const QString folder = dir.file(QStringLiteral("UPDATES"));
    EXPECT_EQ(DDFindFile(folder, QStringLiteral("Owner.CSV")), file);
    EXPECT_EQ(DDFindFile(folder + u'/', QStringLiteral("owner.csv")), file);
    EXPECT_EQ(DDFindFile(dir.file(QStringLiteral("updates")), QStringLiteral("OWNER.csv")), file);
    EXPECT_TRUE(DDFindFile(folder, QStringLiteral("Regt.csv")).isEmpty());
    EXPECT_TRUE(DDFindFile(dir.file(QStringLiteral("missing")), QStringLiteral("Owner.csv")).isEmpty());
}
