// A workstation on the server when the server goes away and comes back: the next read and the next transaction
// go on without a restart of the program; a change cut off half-way fails plainly and leaves nothing of itself;
// a statement the server does not finish in time is given up with a word.
#include "admin/backup/PgServer.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/db/pg/PgEngine.h"
#include "PgDealsFixture.h"
#include "support/PgTestCluster.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

class PgReconnect : public kyxtest::PgDealsFixture
{
protected:
    static void Bounce(kyxtest::PgTestCluster& cluster)
    {
        QString why;
        ASSERT_TRUE(cluster.Kill(&why)) << why.toStdString();
        ASSERT_TRUE(cluster.Restart(&why)) << why.toStdString();
    }
};

} // namespace

TEST_F(PgReconnect, AfterTheServerCameBackTheNextReadAndTransactionGoOn)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("comes_back")));
    auto s = Open(cluster->Options(QStringLiteral("comes_back")));
    s->ExecSQL(QStringLiteral("create table Deals (Id integer primary key)"));
    Insert(*s, 1);

    Bounce(*cluster);
    EXPECT_EQ(Ids(*s), QStringList{QStringLiteral("1")});

    Bounce(*cluster);
    {
        Transaction tx(*s, QStringLiteral("Saving the deal"));
        Insert(*s, 2);
        tx.Commit();
    }
    EXPECT_EQ(Ids(*s), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(PgReconnect, AChangeTheLossCutOffFailsPlainlyAndLeavesNothingOfItself)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("cut_off")));
    auto s = Open(cluster->Options(QStringLiteral("cut_off")));
    s->ExecSQL(QStringLiteral("create table Deals (Id integer primary key)"));
    Insert(*s, 1);
    {
        Transaction tx(*s, QStringLiteral("Saving the deal"));
        Insert(*s, 2);
        Bounce(*cluster);
        try {
            Insert(*s, 3);
            ADD_FAILURE() << "a write on a lost connection passed";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("cannot be reached"))) << e.message().toStdString();
        }
        // Nor may the rest of the transaction be taken for saved.
        try {
            tx.Commit();
            ADD_FAILURE() << "the commit of a lost transaction passed";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("nothing of it was saved"))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(Ids(*s), QStringList{QStringLiteral("1")});
    {
        Transaction tx(*s, QStringLiteral("Saving the deal again"));
        Insert(*s, 2);
        Insert(*s, 3);
        tx.Commit();
    }
    EXPECT_EQ(Ids(*s), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

TEST_F(PgReconnect, AStatementTheServerDoesNotFinishInTimeIsGivenUpWithAWord)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("slow")));
    PgConnectionOptions options = cluster->Options(QStringLiteral("slow"));
    options.StatementTimeoutSeconds = 1;
    auto s = Open(options);
    try {
        s->SelectValue(QStringLiteral("select pg_sleep(5)"));
        ADD_FAILURE() << "the slow statement was waited on to its end";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("did not answer within 1 seconds"))) << e.message().toStdString();
    }
    EXPECT_EQ(s->SelectValue(QStringLiteral("select 2")).toInt(), 2);
    // The administration's own connection (a table's rebuild, its check) is not held to the clerk's limit.
    TPgLink link(options);
    EXPECT_NO_THROW(link.Exec(QStringLiteral("select pg_sleep(2)")));
}
