// The dataset layer's session on the database server: schemas for the databases, translated statements,
// transactions, errors as the layer's types, and a row lock of another workstation reported after the wait.
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/db/pg/PgEngine.h"
#include "support/PgTestCluster.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

PgConnectionOptions Options(const kyxtest::PgTestCluster& cluster, const QString& database)
{
    PgConnectionOptions o;
    o.Host = cluster.SocketDir();
    o.Port = cluster.Port();
    o.Database = database;
    o.User = kyxtest::PgTestCluster::Role();
    return o;
}

// A workstation's data root: the folders the databases are named by (the server keeps the data).
struct Root {
    QTemporaryDir dir;
    QString Folder(const QString& name) const
    {
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name);
    }
    std::unique_ptr<Session> Open(const PgConnectionOptions& options, int company = 7) const
    {
        auto session = std::make_unique<Session>(std::make_unique<PgEngine>(options));
        session->OpenDatabase(Session::dbTbls, Folder(QStringLiteral("TBLS")));
        session->OpenDatabase(Session::dbData, Folder(QStringLiteral("DATA")));
        session->OpenDatabase(Session::dbCompany, Folder(QStringLiteral("DATA/Company %1").arg(company)));
        return session;
    }
};

int Count(Session& s, const QString& table)
{
    return s.SelectValue(QStringLiteral("select count(*) from ") + table).toInt();
}

} // namespace

TEST(PgEngine, TheDatabasesAreSchemasOfOneServerDatabase)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("schemas")));
    Root root;
    auto s = root.Open(Options(*cluster, QStringLiteral("schemas")));
    EXPECT_EQ(s->Schema(Session::dbTbls), QStringLiteral("tbls"));
    EXPECT_EQ(s->Schema(Session::dbData), QStringLiteral("data"));
    EXPECT_EQ(s->Schema(Session::dbCompany), QStringLiteral("company_7"));

    s->ExecSQL(QStringLiteral("create table :COMPANY:People.db (Id integer primary key, \"Name\" text)"));
    s->ExecSQL(QStringLiteral("insert into :COMPANY:People.db (Id, Name) values (:Id, :Name)"),
               {1, QStringLiteral("O'Brien")});
    EXPECT_TRUE(s->TableExists(Session::dbCompany, QStringLiteral("PEOPLE.DB")));
    EXPECT_FALSE(s->TableExists(Session::dbData, QStringLiteral("People.db")));
    EXPECT_EQ(s->SelectValue(QStringLiteral("select name from People where id = :id"), {1}, Session::dbCompany),
              QVariant(QStringLiteral("O'Brien")));
    // Another workstation, on its own data root, sees the same rows.
    Root other;
    auto t = other.Open(Options(*cluster, QStringLiteral("schemas")));
    EXPECT_EQ(Count(*t, QStringLiteral(":COMPANY:People.db")), 1);
    // Another company is another schema.
    s->OpenDatabase(Session::dbCompany, root.Folder(QStringLiteral("DATA/Company 8")));
    EXPECT_EQ(s->Schema(Session::dbCompany), QStringLiteral("company_8"));
    EXPECT_FALSE(s->TableExists(Session::dbCompany, QStringLiteral("People.db")));
}

TEST(PgEngine, TransactionsSavepointsAndErrorsBehaveAsOnTheEmbeddedFiles)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("work")));
    Root root;
    auto s = root.Open(Options(*cluster, QStringLiteral("work")));
    s->ExecSQL(QStringLiteral("create table :DATA:Deal.db (Id integer primary key, Owner text not null)"));
    const QString insert = QStringLiteral("insert into :DATA:Deal.db (Id, Owner) values (:Id, :Owner)");
    {
        Transaction outer(*s);
        s->ExecSQL(insert, {1, QStringLiteral("kept")});
        {
            Transaction inner(*s);
            s->ExecSQL(insert, {2, QStringLiteral("undone")});
        }
        outer.Commit();
    }
    {
        Transaction undone(*s);
        s->ExecSQL(insert, {3, QStringLiteral("undone")});
    }
    EXPECT_EQ(Count(*s, QStringLiteral(":DATA:Deal.db")), 1);
    EXPECT_THROW(s->ExecSQL(insert, {1, QStringLiteral("twice")}), KeyViolationError);
    EXPECT_THROW(s->ExecSQL(insert, {4, QVariant()}), RequiredFieldError);
    EXPECT_THROW(s->SelectValue(QStringLiteral("select * from :DATA:Missing.db")), MissingTableError);
    try {
        s->ExecSQL(QStringLiteral("insert or replace into :DATA:Deal.db (Id, Owner) values (1, 'x')"));
        ADD_FAILURE() << "a statement the server cannot run was run";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("insert or replace"))) << e.message().toStdString();
    }
    EXPECT_EQ(s->SelectValue(QStringLiteral("select Owner from :DATA:Deal.db where Id = 1")),
              QVariant(QStringLiteral("kept")));
}

TEST(PgEngine, ARowLockOfAnotherWorkstationIsWaitedOnThenReported)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("locks")));
    Root first;
    Root second;
    auto a = first.Open(Options(*cluster, QStringLiteral("locks")));
    auto b = second.Open(Options(*cluster, QStringLiteral("locks")));
    a->ExecSQL(QStringLiteral("create table :DATA:Deal.db (Id integer primary key, Owner text)"));
    a->ExecSQL(QStringLiteral("insert into :DATA:Deal.db (Id, Owner) values (1, 'a')"));
    b->SetBusyTimeout(200);
    Transaction holder(*a, QStringLiteral("Deal"));
    a->ExecSQL(QStringLiteral("update :DATA:Deal.db set Owner = 'held' where Id = 1"));
    try {
        Transaction waiter(*b, QStringLiteral("Deal"));
        b->ExecSQL(QStringLiteral("update :DATA:Deal.db set Owner = 'b' where Id = 1"));
        ADD_FAILURE() << "the locked row was written";
    } catch (const LockError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("locked by another workstation"))) << e.message().toStdString();
    }
    holder.Commit();
    b->ExecSQL(QStringLiteral("update :DATA:Deal.db set Owner = 'b' where Id = 1"));
    EXPECT_EQ(a->SelectValue(QStringLiteral("select Owner from :DATA:Deal.db")), QVariant(QStringLiteral("b")));
}

TEST(PgEngine, AWrongPasswordIsReportedWithoutThePassword)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("tellers")));
    ASSERT_TRUE(cluster->Sql(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS teller; "
                                                                        "CREATE ROLE teller LOGIN PASSWORD 'Right1'; "
                                                                        "ALTER DATABASE tellers OWNER TO teller;")));
    PgConnectionOptions o = Options(*cluster, QStringLiteral("tellers"));
    o.Host = QStringLiteral("127.0.0.1");
    o.User = QStringLiteral("teller");
    o.Password = QStringLiteral("Wrong'\\pass");
    Root root;
    try {
        root.Open(o);
        ADD_FAILURE() << "logged on with a wrong password";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot connect to the database server"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(o.Password));
    }
    o.Password = QStringLiteral("Right1");
    EXPECT_NO_THROW(root.Open(o));
}
