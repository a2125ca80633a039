// The suites' own server database: the sessions a test process makes share one database of the process's own,
// each test finds it empty, and it goes with the process (a crashed process's with the next one that starts).
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "support/PgTestCluster.h"
#include "support/ServerTestDatabase.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <cstdio>
#include <unistd.h>

using namespace kyx::db;

namespace
{

// Puts the embedded engine back however the test ends.
struct InstalledServer {
    ~InstalledServer() { kyxtest::RemoveTestEngine(); }
};

std::unique_ptr<Session> OpenData(const kyxtest::ScratchDir& root)
{
    QDir().mkpath(root.file(QStringLiteral("DATA")));
    auto session = std::make_unique<Session>();
    session->OpenDatabase(Session::dbData, root.file(QStringLiteral("DATA")));
    return session;
}

int DatabasesNamed(const kyxtest::PgTestCluster& cluster, const QString& name)
{
    QString count;
    EXPECT_TRUE(cluster.Sql(QStringLiteral("postgres"),
                            QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = '%1';").arg(name), &count));
    return count.toInt();
}

} // namespace

TEST(ServerTestDatabase, TheSessionsOfATestProcessShareADatabaseOfItsOwnThatGoesWithIt)
{
    if (kyxtest::OnServerEngine())
        GTEST_SKIP() << "this suite installs the server engine itself";
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    QString why;
    EXPECT_FALSE(kyxtest::InstallTestEngine({QStringLiteral("pg"), QStringLiteral("nosuchkey=1")}, &why));
    EXPECT_FALSE(why.isEmpty());
    InstalledServer installed;
    ASSERT_TRUE(kyxtest::InstallTestEngine({QStringLiteral("pg"), cluster->Conninfo()}, &why))
        << why.toStdString();

    kyxtest::ScratchDir rootA, rootB;
    auto a = OpenData(rootA);
    ASSERT_EQ(a->GetEngine().EngineKind(), Engine::Kind::Postgres);
    const QString name = kyxtest::ServerTestDatabaseName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^kyx_t_%1_[0-9a-f]+$").arg(::getpid())).match(name).hasMatch())
        << name.toStdString();
    a->ExecSQL(QStringLiteral("create table :DATA:People.db (Id integer)"));
    a->ExecSQL(QStringLiteral("insert into :DATA:People.db (Id) values (1)"));
    // Another session of the process, on another data root, is on the same database.
    auto b = OpenData(rootB);
    EXPECT_EQ(b->SelectValue(QStringLiteral("select count(*) from :DATA:People.db")).toInt(), 1);

    // The next test starts without the tables of this one, though a session of it is still open.
    a.reset();
    kyxtest::ClearServerTestDatabase();
    EXPECT_FALSE(b->TableExists(Session::dbData, QStringLiteral("People.db")));

    // At the end the database goes, its open connections with it, and sessions are on the embedded files again.
    kyxtest::RemoveTestEngine();
    EXPECT_EQ(DatabasesNamed(*cluster, name), 0);
    EXPECT_EQ(Session().GetEngine().EngineKind(), Engine::Kind::Sqlite);
}

TEST(ServerTestDatabase, TheDatabaseOfATestProcessThatIsGoneIsDroppedByTheNext)
{
    if (kyxtest::OnServerEngine())
        GTEST_SKIP() << "this suite installs the server engine itself";
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    QProcess finished;
    finished.start(QStringLiteral("true"));
    ASSERT_TRUE(finished.waitForStarted());
    const qint64 gonePid = finished.processId();
    ASSERT_TRUE(finished.waitForFinished());
    const QString gone = QStringLiteral("kyx_t_%1_dead").arg(gonePid);
    const QString running = QStringLiteral("kyx_t_%1_alive").arg(::getpid());
    ASSERT_TRUE(cluster->CreateDatabase(gone));
    ASSERT_TRUE(cluster->CreateDatabase(running));

    InstalledServer installed;
    QString why;
    ASSERT_TRUE(kyxtest::InstallTestEngine({QStringLiteral("pg"), cluster->Conninfo()}, &why))
        << why.toStdString();
    EXPECT_EQ(DatabasesNamed(*cluster, gone), 1) << "nothing is made before a session asks";
    kyxtest::ScratchDir root;
    auto session = OpenData(root);
    EXPECT_EQ(DatabasesNamed(*cluster, gone), 0);
    EXPECT_EQ(DatabasesNamed(*cluster, running), 1);
    session.reset();
    kyxtest::RemoveTestEngine();
    ASSERT_TRUE(cluster->Sql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE \"%1\";").arg(running)));
}

// Run by the next test as a test process of its own, on the server engine.
TEST(ServerTestDatabase, FailingChild)
{
    if (qEnvironmentVariableIsEmpty("KYX_TEST_FAILING_CHILD"))
        GTEST_SKIP() << "run by AFailingTestProcessLeavesNoDatabaseBehind";
    kyxtest::ScratchDir root;
    auto session = OpenData(root);
    session->ExecSQL(QStringLiteral("create table :DATA:Left.db (Id integer)"));
    std::printf("server database: %s\n", qPrintable(kyxtest::ServerTestDatabaseName()));
    ADD_FAILURE() << "this test fails on purpose";
}

TEST(ServerTestDatabase, AFailingTestProcessLeavesNoDatabaseBehind)
{
    if (kyxtest::OnServerEngine())
        GTEST_SKIP() << "this suite installs the server engine itself";
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KYX_TEST_ENGINE"), QStringLiteral("pg"));
    env.insert(QStringLiteral("KYX_TEST_PG_CONNINFO"), cluster->Conninfo());
    env.insert(QStringLiteral("KYX_TEST_FAILING_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ServerTestDatabase.FailingChild")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 1) << output.toStdString();
    const auto made = QRegularExpression(QStringLiteral("server database: (kyx_t_\\d+_[0-9a-f]+)")).match(output);
    ASSERT_TRUE(made.hasMatch()) << output.toStdString();
    EXPECT_EQ(DatabasesNamed(*cluster, made.captured(1)), 0);
}
