// What a workstation keeps of the shapes of the server's tables (the columns of its statements, a table's key and
// indexes, whether a table is there) is let go when another workstation changes a table: the other tells it through
// the server when its change commits, and a transaction that waited for a lock reads the shapes anew.
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/db/pg/PgPipeline.h"
#include "support/PgTestCluster.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

// A workstation: a data root of its own and a session on the shared server database.
struct WorkstationKeptShapes {
    QTemporaryDir dir;
    std::unique_ptr<Session> session;

    explicit WorkstationKeptShapes(const PgConnectionOptions& options)
    {
        QDir(dir.path()).mkpath(QStringLiteral("DATA"));
        session = std::make_unique<Session>(std::make_unique<PgEngine>(options));
        session->OpenDatabase(Session::dbData, dir.filePath(QStringLiteral("DATA")));
    }
    PgEngine& Engine() const { return dynamic_cast<PgEngine&>(session->GetEngine()); }
};

// The deals table as it was first made, and as a newer layout makes it anew: a field more, keyed by its code.
void MakeFirstLayout(Session& s)
{
    CreateTable(s, Session::dbData, QStringLiteral("Deals.db"),
                {{QStringLiteral("Id"), ftInteger, 0, true}, {QStringLiteral("Code"), ftString, 8, false}},
                {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique}});
    s.ExecSQL(QStringLiteral("insert into Deals.db (Id, Code) values (1, 'C1')"), {}, Session::dbData);
}

void MakeNewerLayout(Session& s)
{
    CreateTable(s, Session::dbData, QStringLiteral("Deals.db"),
                {{QStringLiteral("Id"), ftInteger, 0, false},
                 {QStringLiteral("Code"), ftString, 8, true},
                 {QStringLiteral("Owner"), ftString, 20, false}},
                {{QString(), QStringLiteral("Code"), ixPrimary | ixUnique},
                 {QStringLiteral("ByOwner"), QStringLiteral("Owner"), IndexOptions()}});
    s.ExecSQL(QStringLiteral("insert into Deals.db (Id, Code, Owner) values (1, 'C1', 'ADAMS')"), {},
              Session::dbData);
}

QStringList Names(const FieldDefList& fields)
{
    QStringList names;
    for (const FieldDef& f : fields)
        names << f.Name;
    return names;
}

class PgKeptShapesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        kyxtest::PgTestCluster* cluster = kyxtest::PgTestCluster::Shared(&why);
        if (!cluster)
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("keptshapes")));
        first = std::make_unique<WorkstationKeptShapes>(cluster->Options(QStringLiteral("keptshapes")));
        second = std::make_unique<WorkstationKeptShapes>(cluster->Options(QStringLiteral("keptshapes")));
        first->session->ExecSQL(QStringLiteral("drop table if exists Deals"), {}, Session::dbData);
        first->session->ExecSQL(QStringLiteral("drop table if exists Later"), {}, Session::dbData);
        MakeFirstLayout(*first->session);
    }

    // The first workstation's look at the deals table in its first layout: its round trips.
    quint64 Look()
    {
        const quint64 before = first->Engine().RoundTrips();
        Query q(first->session.get(), Session::dbData, QStringLiteral("select * from Deals"));
        q.Open();
        EXPECT_EQ(q.FieldCount(), 2);
        Table t(first->session.get(), Session::dbData, QStringLiteral("Deals.db"));
        t.Open();
        EXPECT_EQ(t.FieldCount(), 2);
        EXPECT_EQ(first->Engine().PrimaryKeyColumns(QStringLiteral("data"), QStringLiteral("deals")),
                  QStringList{QStringLiteral("id")});
        EXPECT_FALSE(first->session->TableExists(Session::dbData, QStringLiteral("Later.db")));
        return first->Engine().RoundTrips() - before;
    }

    std::unique_ptr<WorkstationKeptShapes> first;
    std::unique_ptr<WorkstationKeptShapes> second;
};

} // namespace

TEST_F(PgKeptShapesTest, ATableAnotherWorkstationMadeAnewIsSeenInItsNewShape)
{
    Look();
    Look();
    MakeNewerLayout(*second->session);
    CreateTable(*second->session, Session::dbData, QStringLiteral("Later.db"),
                {{QStringLiteral("Id"), ftInteger, 0, true}}, {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique}});

    EXPECT_EQ(first->Engine().PrimaryKeyColumns(QStringLiteral("data"), QStringLiteral("deals")),
              QStringList{QStringLiteral("code")});
    EXPECT_TRUE(first->session->TableExists(Session::dbData, QStringLiteral("Later.db")));
    Query q(first->session.get(), Session::dbData, QStringLiteral("select * from Deals"));
    q.Open();
    ASSERT_EQ(q.FieldCount(), 3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Owner"))->AsString(), QStringLiteral("ADAMS"));
    Table t(first->session.get(), Session::dbData, QStringLiteral("Deals.db"));
    t.SetIndexName(QStringLiteral("ByOwner"));
    t.Open();
    ASSERT_EQ(t.FieldCount(), 3);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Owner"))->AsString(), QStringLiteral("ADAMS"));
}

// This workstation's own restructure lets go of what it kept at once: a statement of a text it read before, kept by
// the session, gives the new columns.
TEST_F(PgKeptShapesTest, ATableThisWorkstationMadeAnewIsSeenInItsNewShape)
{
    Look();
    Look();
    const QString sql = first->session->Translate(QStringLiteral("select * from Deals.db"), Session::dbData).Sql;
    {
        Statement before(*first->session, sql);
        ASSERT_EQ(before.ColumnCount(), 2);
    }
    MakeNewerLayout(*first->session);
    Statement after(*first->session, sql);
    ASSERT_EQ(after.ColumnCount(), 3);
    EXPECT_EQ(after.ColumnName(2), QStringLiteral("Owner"));
    ASSERT_TRUE(after.Step());
    EXPECT_EQ(after.Column(2).toString(), QStringLiteral("ADAMS"));
    Table t(first->session.get(), Session::dbData, QStringLiteral("Deals.db"));
    t.SetIndexName(QStringLiteral("ByOwner"));
    t.Open();
    ASSERT_EQ(t.FieldCount(), 3);
    EXPECT_EQ(first->Engine().PrimaryKeyColumns(QStringLiteral("data"), QStringLiteral("deals")),
              QStringList{QStringLiteral("code")});
}

TEST_F(PgKeptShapesTest, AChangeTheOtherWorkstationTookBackLeavesWhatWasKept)
{
    Look();
    const quint64 kept = Look();
    {
        Transaction tx(*second->session);
        MakeNewerLayout(*second->session);
        // no commit: the change is taken back
    }
    EXPECT_EQ(Look(), kept);
}

TEST_F(PgKeptShapesTest, ATransactionThatWaitedForTheStructureLockReadsTheShapeAnew)
{
    Look();
    Look();
    Transaction tx(*first->session);
    // read inside the transaction before the lock: as it was when the transaction began
    EXPECT_EQ(Names(TableColumns(*first->session, Session::dbData, QStringLiteral("Deals.db"))),
              (QStringList{QStringLiteral("Id"), QStringLiteral("Code")}));
    MakeNewerLayout(*second->session); // committed while the first workstation's transaction goes on
    LockTableStructure(*first->session, Session::dbData, QStringLiteral("Deals.db"));
    EXPECT_EQ(Names(TableColumns(*first->session, Session::dbData, QStringLiteral("Deals.db"))),
              (QStringList{QStringLiteral("Id"), QStringLiteral("Code"), QStringLiteral("Owner")}));
    tx.Commit();
}

TEST(PgKeptShapes, OnlyReadsOfTheShapesOfTablesAreKept)
{
    struct Case {
        const char* sql;
        bool kept;
    };
    const Case cases[] = {
        {"SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_catalog.pg_attribute a JOIN "
         "pg_catalog.pg_class c ON c.oid = a.attrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE "
         "n.nspname = $1 AND c.relname = $2 ORDER BY a.attnum",
         true},
        {"SELECT ic.relname FROM pg_catalog.pg_index x JOIN pg_catalog.pg_class ic ON ic.oid = x.indexrelid CROSS "
         "JOIN LATERAL generate_series(1, x.indnkeyatts) AS k(n) LEFT JOIN pg_catalog.pg_collation co ON co.oid = "
         "x.indcollation[k.n - 1] WHERE x.indrelid = $1",
         true},
        // not the catalogue, or not only it
        {"SELECT code FROM data.deals WHERE id = $1", false},
        {"SELECT 1 FROM pg_catalog.pg_class c, data.deals d WHERE c.relname = 'deals'", false},
        {"SELECT 1 FROM pg_catalog.pg_class c JOIN \"data\".\"deals\" d ON true", false},
        {"SELECT 1 FROM pg_catalog.pg_class WHERE relname = (SELECT code FROM data.deals LIMIT 1)", false},
        {"SELECT pg_try_advisory_lock(42)", false},
        // parts of the catalogue that change without a change of a table
        {"SELECT a.application_name FROM pg_catalog.pg_locks l JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid",
         false},
        {"SELECT reltuples FROM pg_catalog.pg_class WHERE relname = $1", false},
        {"SELECT relname, now() FROM pg_catalog.pg_class", false},
        {"SELECT relname FROM pg_catalog.pg_class FOR UPDATE", false},
        {"DELETE FROM pg_catalog.pg_description", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(pg::ReadsTableShapesOnly(QByteArray(c.sql)), c.kept);
    }
}
