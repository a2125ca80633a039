// A query over a server table: opened, ordered, read past its first batch and searched by Locate, as a list
// screen does on the embedded files. The server's plans never offer rowid order, so the results are read as they
// stand, and its table keys come from the server's catalogue.
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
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

constexpr int kRowsQuery = 700; // more than a query reads when it opens

std::unique_ptr<Session> OpenServerQuery(const kyxtest::PgTestCluster& cluster, const QString& database,
                                         const QTemporaryDir& root)
{
    const PgConnectionOptions o = cluster.Options(database);
    auto session = std::make_unique<Session>(std::make_unique<PgEngine>(o));
    QDir(root.path()).mkpath(QStringLiteral("DATA"));
    session->OpenDatabase(Session::dbData, root.filePath(QStringLiteral("DATA")));
    return session;
}

// The name of the row with Id id: every name differs, so that the order has no ties.
QString NameOfQuery(int id)
{
    return QStringLiteral("N%1").arg((id * 37) % kRowsQuery, 4, 10, QLatin1Char('0'));
}

} // namespace

TEST(PgQuery, AQueryOverAServerTableOpensSortsReadsOnAndLocates)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("queries")));
    QTemporaryDir root;
    auto s = OpenServerQuery(*cluster, QStringLiteral("queries"), root);
    CreateTable(*s, Session::dbData, QStringLiteral("People.db"),
                {{QStringLiteral("Id"), ftInteger, 0, true},
                 {QStringLiteral("Name"), ftString, 20, false},
                 {QStringLiteral("City"), ftString, 20, false}},
                {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique},
                 {QStringLiteral("ByName"), QStringLiteral("Name"), IndexOptions()}});
    {
        Transaction tx(*s);
        for (int id = 1; id <= kRowsQuery; ++id)
            s->ExecSQL(QStringLiteral("insert into People.db (Id, Name, City) values (:Id, :Name, :City)"),
                       {id, NameOfQuery(id), QStringLiteral("C%1").arg(id % 9)}, Session::dbData);
        tx.Commit();
    }
    EXPECT_EQ(s->GetEngine().PrimaryKeyColumns(s->Schema(Session::dbData), QStringLiteral("People")),
              QStringList{QStringLiteral("id")});
    EXPECT_EQ(s->GetEngine().QueryPlan(QStringLiteral("select * from data.people where id > ?1"), {5}),
              QList<Engine::PlanStep>{Engine::PlanStep::OtherRead});

    Query q(s.get(), Session::dbData, QStringLiteral("select * from People.db where City <> :Skip"));
    q.ParamByName(QStringLiteral("Skip"))->SetAsString(QStringLiteral("none"));
    q.SetOrderBy(QStringLiteral("Name"), true);
    q.Open();
    EXPECT_EQ(q.RecordCount(), kRowsQuery);
    QStringList names;
    for (; !q.Eof(); q.Next())
        names << q.FieldByName(QStringLiteral("Name"))->AsString();
    ASSERT_EQ(names.size(), kRowsQuery);
    for (int i = 0; i < kRowsQuery; ++i)
        EXPECT_EQ(names[i], QStringLiteral("N%1").arg(kRowsQuery - 1 - i, 4, 10, QLatin1Char('0'))) << i;

    // Locate goes to the row however far down the order it stands, its neighbours those of the order.
    q.First();
    int far = 1;
    while (NameOfQuery(far) != names[600])
        ++far;
    ASSERT_TRUE(q.Locate(QStringLiteral("Id"), far));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), names[600]);
    EXPECT_EQ(q.RecNo(), 601);
    q.Prior();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), names[599]);
    EXPECT_FALSE(q.Locate(QStringLiteral("Id"), kRowsQuery + 5));
}
