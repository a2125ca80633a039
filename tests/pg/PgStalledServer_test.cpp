// A workstation on the server when the server stops where it stands (every process of it stopped, as on a hung
// host): its connections stay open and nothing answers on them, so that no time-out of the server's ever fires.
// The statement waiting is given up with a word instead of freezing the workstation, nothing of the change under
// way is kept, and the work goes on once the server runs again. A server merely at work on a long statement is
// waited on.
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/db/pg/PgEngine.h"
#include "PgDealsFixture.h"
#include "support/PgTestCluster.h"

#include <QDir>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

// The server stopped for as long as the object lives, and never longer than a minute: a workstation that waits on
// it regardless is let go then, so that the test fails instead of hanging.
class StoppedServer
{
public:
    explicit StoppedServer(kyxtest::PgTestCluster& cluster) : m_cluster(cluster)
    {
        QString why;
        m_stopped = m_cluster.Pause(&why);
        EXPECT_TRUE(m_stopped) << why.toStdString();
        m_watch = std::thread([this] {
            std::unique_lock<std::mutex> hold(m_mutex);
            if (!m_done.wait_for(hold, std::chrono::seconds(60), [this] { return m_resumed; }))
                ResumeLocked();
        });
    }
    ~StoppedServer() { Resume(); }
    StoppedServer(const StoppedServer&) = delete;
    StoppedServer& operator=(const StoppedServer&) = delete;

    void Resume()
    {
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            ResumeLocked();
        }
        m_done.notify_all();
        if (m_watch.joinable())
            m_watch.join();
    }

private:
    void ResumeLocked()
    {
        if (m_resumed)
            return;
        m_resumed = true;
        QString why;
        if (m_stopped && !m_cluster.Resume(&why))
            ADD_FAILURE() << why.toStdString();
    }

    kyxtest::PgTestCluster& m_cluster;
    bool m_stopped = false;
    bool m_resumed = false;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::thread m_watch;
};

class PgStalledServer : public kyxtest::PgDealsFixture
{
protected:
    // The limits shortened so that the test need not wait twenty seconds and more.
    static PgConnectionOptions Impatient(PgConnectionOptions options)
    {
        options.AnswerSeconds = 1;
        options.ConnectTimeoutSeconds = 2;
        return options;
    }
};

} // namespace

TEST_F(PgStalledServer, AStoppedServerIsGivenUpWithAWordAndNothingOfTheChangeIsKept)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("stalled")));
    auto s = Open(Impatient(cluster->Options(QStringLiteral("stalled"))));
    s->ExecSQL(QStringLiteral("create table Deals (Id integer primary key)"));
    Insert(*s, 1);
    {
        Transaction tx(*s, QStringLiteral("Saving the deal"));
        Insert(*s, 2);
        StoppedServer stopped(*cluster);
        try {
            Insert(*s, 3);
            ADD_FAILURE() << "the write waited until the server ran again";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("does not answer"))) << e.message().toStdString();
        }
        EXPECT_THROW(tx.Commit(), DbError) << "the commit of the transaction the server was given up in passed";
        // While the server stays stopped, the next read fails too (it finds no server to connect to).
        EXPECT_THROW(Ids(*s), DbError);
        stopped.Resume();
    }
    EXPECT_EQ(Ids(*s), QStringList{QStringLiteral("1")}) << "a change of the cut-off transaction was kept";
    {
        Transaction tx(*s, QStringLiteral("Saving the deal again"));
        Insert(*s, 2);
        Insert(*s, 3);
        tx.Commit();
    }
    EXPECT_EQ(Ids(*s), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

TEST_F(PgStalledServer, AServerAtWorkOnALongStatementIsWaitedOn)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("at_work")));
    auto s = Open(Impatient(cluster->Options(QStringLiteral("at_work"))));
    EXPECT_EQ(s->SelectValue(QStringLiteral("select 7 from pg_sleep(3)")).toInt(), 7);
}
