// The private server the pg suites stand on: it answers on its socket and on loopback, keeps other roles behind
// their passwords, and comes back after a sudden stop with what it had committed.
#include "support/PgTestCluster.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using kyxtest::PgTestCluster;

// Every test goes through the helper's own calls and checks their effect from outside: text
// printed by psql, its exit code, or a path on disk. The first three take their cluster from
// KYX_PG_CLUSTER_OR_SKIP. The last one starts a cluster of its own, so that its Stop ends no
// server another test stands on. Calls that take &why leave their reason there for the failure
// message.
TEST(PgTestCluster, AnswersOnItsSocketAndOnLoopback)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    EXPECT_TRUE(QFileInfo::exists(cluster->SocketDir() + QStringLiteral("/.s.PGSQL.%1").arg(cluster->Port())));
    QString out;
    QString why;
    ASSERT_TRUE(cluster->Sql(QStringLiteral("postgres"), QStringLiteral("SELECT current_user, 6*7;"), &out, &why))
        << why.toStdString();
    EXPECT_EQ(out, QStringLiteral("kyx_test|42"));
    EXPECT_TRUE(cluster->TcpConninfo().contains(QStringLiteral("host=127.0.0.1 port=%1").arg(cluster->Port())));
}

TEST(PgTestCluster, OtherRolesNeedTheirPassword)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    QString why;
    // A role belongs to the whole server and not to one database, so a clerk left by an earlier
    // run on the same cluster is dropped before it is created.
    ASSERT_TRUE(cluster->Sql(QStringLiteral("postgres"),
                             QStringLiteral("DROP ROLE IF EXISTS clerk; CREATE ROLE clerk LOGIN PASSWORD 'Secret1';"),
                             nullptr, &why))
        << why.toStdString();
    const QString psql = cluster->BinDir() + QStringLiteral("/psql");
    struct Case {
        const char* password;
        bool accepted;
    };
    // No password and a wrong one must both be refused. The right one shows that the refusals come
    // from the password and not from the role or the address.
    for (const Case& c : {Case{"", false}, Case{"wrong", false}, Case{"Secret1", true}}) {
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), QLatin1String(c.password));
        proc.setProcessEnvironment(env);
        // With -w psql never prompts: a missing password ends it with an error instead of leaving
        // it waiting for input. With -X no start-up file of the user's changes the run.
        proc.start(psql, {QStringLiteral("-X"), QStringLiteral("-w"), QStringLiteral("-At"), QStringLiteral("-d"),
                          QStringLiteral("host=127.0.0.1 port=%1 dbname=postgres user=clerk").arg(cluster->Port()),
                          QStringLiteral("-c"), QStringLiteral("SELECT 1")});
        ASSERT_TRUE(proc.waitForFinished(30000));
        EXPECT_EQ(proc.exitCode() == 0, c.accepted) << "password '" << c.password << "'";
    }
}

TEST(PgTestCluster, ComesBackAfterASuddenStopWithWhatWasCommitted)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    QString why;
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("kept"), &why)) << why.toStdString();
    ASSERT_TRUE(cluster->Sql(QStringLiteral("kept"), QStringLiteral("CREATE TABLE t(n int); INSERT INTO t VALUES (7);"),
                             nullptr, &why))
        << why.toStdString();
    ASSERT_TRUE(cluster->Kill(&why)) << why.toStdString();
    // The query has to fail here, otherwise the 7 read further down could come from a server that
    // never stopped.
    EXPECT_FALSE(cluster->Sql(QStringLiteral("kept"), QStringLiteral("SELECT 1;")));
    ASSERT_TRUE(cluster->Restart(&why)) << why.toStdString();
    QString out;
    ASSERT_TRUE(cluster->Sql(QStringLiteral("kept"), QStringLiteral("SELECT sum(n) FROM t;"), &out, &why))
        << why.toStdString();
    EXPECT_EQ(out, QStringLiteral("7"));
}

TEST(PgTestCluster, StopRemovesTheFolder)
{
    if (PgTestCluster::FindBinDir().isEmpty())
        GTEST_SKIP() << "no PostgreSQL server binaries";
    PgTestCluster own;
    QString why;
    ASSERT_TRUE(own.Start(&why)) << why.toStdString();
    // The path is taken while the server runs, so the last check does not depend on what Folder()
    // returns after Stop.
    const QString folder = own.Folder();
    ASSERT_TRUE(QFileInfo::exists(folder));
    own.Stop();
    EXPECT_FALSE(own.IsRunning());
    EXPECT_FALSE(QFileInfo::exists(folder));
}
