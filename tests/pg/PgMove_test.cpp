// Moving a workstation's embedded files onto the server: every company's tables arrive with their values
// exact, and a move that cannot finish leaves the server database empty.
#include "admin/backup/PgMove.h"
#include "platform/db/pg/PgEngine.h"
#include "support/PgTestCluster.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

// Makes DATA/<folder>/Tables.sqlite with the statements given.
void MakeDatabase(const QString& file, const char* sql)
{
    // SQLite creates a missing file but not a missing folder, so the folder has to exist before
    // the open.
    QDir().mkpath(QFileInfo(file).absolutePath());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    // Runs all the statements in turn and stops at the first that fails. On a file that already
    // exists they add to what it holds, which the failing-move test uses to put a bad row on top
    // of a good database.
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    // The message was allocated by SQLite and has to go back through its own free, which accepts
    // null when nothing failed.
    sqlite3_free(error);
    sqlite3_close(db);
}

// 65535 is the top of an unsigned 16-bit number and too large for the server's signed smallint.
// PLATE holds both a NULL and a 0, so a move that confused them would show.
const char* const kShared =
    "CREATE TABLE CtrlNum (Name VARCHAR(10) NOT NULL, NextNo INTEGER, Spare UNSIGNED SMALLINT, PRIMARY KEY (Name));"
    "INSERT INTO CtrlNum VALUES ('DEAL', 41, 65535), ('PLATE', NULL, 0);"
    // A contains-index of the embedded files (an FTS5 table and its own tables) stays behind.
    "CREATE VIRTUAL TABLE \"CtrlNum$ixName$s\" USING fts5(Name, content='CtrlNum', tokenize='trigram');"
    "INSERT INTO \"CtrlNum$ixName$s\"(\"CtrlNum$ixName$s\") VALUES ('rebuild');";
// The first row carries values that are easily damaged on the way: a doubled quote that stands for
// one apostrophe, a real line break, tab and backslash, and bytes that begin with zero. The second
// row is nearly all NULL, and the second table has no rows at all.
const char* const kCompany1 =
    "CREATE TABLE Deals (DealNo AUTOINC NOT NULL, Owner VARCHAR(30), Fee CURRENCY, Tax BCD(4), Issued DATE,"
    " Stamp DATETIME, AtTime TIME, Paid BOOLEAN, Rate FLOAT, Notes MEMO TEXT(240), Pic GRAPHIC BLOB(0),"
    " PRIMARY KEY (DealNo));"
    "INSERT INTO Deals VALUES (1, 'ANNE O''HARA', 355000, -5, '2026-01-31', '2026-01-31T09:15:00', '09:15:00', 1,"
    " 0.1, 'line one\nline\ttwo \\ end', x'00ff10'),"
    " (2, NULL, 120000, 0, NULL, NULL, NULL, 0, 2.5, NULL, NULL);"
    "CREATE TABLE Empty (K INTEGER);";
// The same table name as in company 1 but with fewer columns, so the two can only arrive intact if
// each company has its own schema.
const char* const kCompany2 = "CREATE TABLE Deals (DealNo AUTOINC NOT NULL, Fee CURRENCY, PRIMARY KEY (DealNo));"
                              "INSERT INTO Deals VALUES (7, 10000);";

class PgMoveTest : public ::testing::Test {
protected:
    // Has to run before anything else in a test: Query and the links use the cluster, database
    // name and server options set here.
    void Prepare(kyxtest::PgTestCluster* cluster)
    {
        m_cluster = cluster;
        // One database per test, named after it. PostgreSQL keeps 63 bytes of a name and the
        // prefix takes five, so a test name has 58 to itself.
        m_db = QStringLiteral("move_%1").arg(
            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower());
        QString why;
        ASSERT_TRUE(cluster->CreateDatabase(m_db, &why)) << why.toStdString();
        MakeDatabase(m_root.file(QStringLiteral("DATA/Tables.sqlite")), kShared);
        MakeDatabase(m_root.file(QStringLiteral("DATA/Company 1/Tables.sqlite")), kCompany1);
        MakeDatabase(m_root.file(QStringLiteral("DATA/Company 2/Tables.sqlite")), kCompany2);
        // Not a company folder: its file stays behind.
        MakeDatabase(m_root.file(QStringLiteral("DATA/Company 1 20260101-000000/Tables.sqlite")), kCompany2);
        m_server = {cluster->SocketDir(), cluster->Port(), m_db, kyxtest::PgTestCluster::Role(), {}};
    }
    // A refused statement comes back as text beginning with "error: ", so a test can expect a
    // refusal, and an unexpected one shows its reason in the failed comparison.
    std::string Query(const char* sql) const
    {
        QString out;
        QString why;
        if (!m_cluster->Sql(m_db, QString::fromUtf8(sql), &out, &why))
            return "error: " + why.toStdString();
        return out.toStdString();
    }

    kyxtest::PgTestCluster* m_cluster = nullptr;
    kyxtest::ScratchDir m_root;
    QString m_db;
    kyx::db::PgConnectionOptions m_server;
};

} // namespace

TEST_F(PgMoveTest, EveryCompanysTablesArriveWithTheirValuesExact)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    Prepare(cluster);
    TPgLink link(m_server);
    const QList<TPgMovedTable> moved = MoveDataRootToServer(m_root.path(), link);
    QStringList names;
    for (const TPgMovedTable& t : moved)
        names << QStringLiteral("%1.%2=%3").arg(t.Schema, t.Table).arg(t.Rows);
    // The whole list is compared, so a table of the search index or of the dated folder would show
    // here as an extra entry.
    EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(),
              "data.CtrlNum=2 company_1.Deals=2 company_1.Empty=0 company_2.Deals=1");
    // The server engine's own tables: the row number first, money in ten-thousandths, Booleans 0 and 1.
    EXPECT_EQ(Query("SELECT * FROM data.ctrlnum ORDER BY 1;"), "1|DEAL|41|65535\n2|PLATE||0");
    EXPECT_EQ(Query("SELECT * FROM company_1.deals ORDER BY 1;"),
              "1|1|ANNE O'HARA|355000|-5|2026-01-31|2026-01-31 09:15:00|09:15:00|1|0.1|line one\nline\ttwo \\ "
              "end|\\x00ff10\n"
              "2|2||120000|0||||0|2.5||");
    // Twelve types for eleven declared columns, as the row number comes first. Positive attnum
    // leaves out the server's system columns, and atttypmod supplies the (3) of the time types.
    EXPECT_EQ(Query("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = "
                    "'company_1.deals'::regclass AND attnum > 0 ORDER BY attnum;"),
              "bigint\nbigint\ntext\nbigint\nbigint\ndate\ntimestamp(3) without time zone\n"
              "time(3) without time zone\nsmallint\ndouble precision\ntext\nbytea");
    EXPECT_EQ(Query("SELECT sum(fee) FROM company_2.deals;"), "10000");
    EXPECT_NE(Query("INSERT INTO company_1.deals(dealno) VALUES (1);").find("duplicate key"), std::string::npos)
        << "the primary key came along";

    // The program finds the moved tables by the names it knows them by, as it looks for them.
    kyx::db::PgEngine engine(m_server);
    engine.Connect();
    for (const auto& [schema, table] : {std::pair{"data", "CtrlNum"}, std::pair{"company_1", "Deals"}}) {
        const auto exists = engine.Prepare(engine.TableExistsSql(QString::fromUtf8(schema)), {});
        exists->Bind(1, QString::fromUtf8(table));
        EXPECT_TRUE(exists->Step()) << schema << "." << table;
    }
    // Quoted names keep their case in PostgreSQL, so "Deals" would not match the table stored as
    // deals unless the engine maps it.
    const auto owner =
        engine.Prepare(QStringLiteral("SELECT \"Owner\" FROM \"company_1\".\"Deals\" WHERE \"DealNo\" = ?1"), {});
    owner->Bind(1, 1);
    ASSERT_TRUE(owner->Step());
    EXPECT_EQ(owner->Column(0).toString(), QStringLiteral("ANNE O'HARA"));
}

TEST_F(PgMoveTest, ADatabaseThatIsNotEmptyIsRefusedAndLeftAsItWas)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    Prepare(cluster);
    ASSERT_EQ(Query("CREATE TABLE public.mine(x int); INSERT INTO mine VALUES (5);"), "");
    TPgLink link(m_server);
    EXPECT_THROW(MoveDataRootToServer(m_root.path(), link), std::runtime_error);
    // string_agg over no rows gives NULL, printed as nothing, so an empty answer means that
    // neither schema exists.
    EXPECT_EQ(Query("SELECT string_agg(nspname, ',') FROM pg_namespace WHERE nspname IN ('data', 'company_1');"), "");
    EXPECT_EQ(Query("SELECT x FROM mine;"), "5");
}

TEST_F(PgMoveTest, AMoveThatCannotFinishLeavesTheServerEmpty)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    Prepare(cluster);
    struct Case {
        const char* what;
        const char* sql; // run on company 2's file before the move
    };
    // SQLite accepts all three: it keeps text in a numeric column and allows NULL in a key that is
    // not an INTEGER one. The values are therefore stored without complaint and fail only in the
    // move.
    const Case cases[] = {
        {"text in a money column", "INSERT INTO Deals VALUES (8, 'twelve dollars');"},
        {"a date the server cannot read", "CREATE TABLE Visits (Day DATE); INSERT INTO Visits VALUES ('31/01/2026');"},
        {"a key column without a value", "CREATE TABLE Pairs (K VARCHAR(5), PRIMARY KEY (K)); INSERT INTO Pairs VALUES (NULL);"},
    };
    for (const Case& c : cases) {
        const QString file = m_root.file(QStringLiteral("DATA/Company 2/Tables.sqlite"));
        // Each case starts from a new file, otherwise the bad row of the case before would still
        // be there and could be what stops the move.
        QFile::remove(file);
        MakeDatabase(file, kCompany2);
        MakeDatabase(file, c.sql);
        TPgLink link(m_server);
        EXPECT_THROW(MoveDataRootToServer(m_root.path(), link), std::runtime_error) << c.what;
        // The next case relies on this too: schemas left behind would make its move throw because
        // the database is not empty, whatever its own bad value did.
        EXPECT_EQ(Query("SELECT count(*) FROM pg_namespace WHERE nspname IN ('data', 'company_1', 'company_2');"), "0")
            << c.what;
    }
}
