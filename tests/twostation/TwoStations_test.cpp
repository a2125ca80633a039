// Two clerks' workstations at once, each a program of its own on its own data root, both on one database server:
// deals keyed side by side keep every control number and every deal once, a deal held at one workstation is
// refused at the other with the clerk's message until it is let go, a backup taken while the other workstation
// keys restores to one consistent state, and the daily pass runs at one workstation while the other is told so.
#include "StationProcess.h"
#include "admin/backup/PgBackup.h"
#include "framework/cCompany.h"
#include "support/PgTestCluster.h"
#include "support/TestClock.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QSet>
#include <QSysInfo>

#include <gtest/gtest.h>
#include <memory>

using twostation::StationProcess;

namespace
{

struct Deal {
    QString id;
    QString control;
};

// The deals a key command said it posted, in order.
QList<Deal> DealsOf(const QStringList& lines)
{
    QList<Deal> deals;
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("deal ")))
            deals << Deal{line.section(u' ', 1, 1), line.section(u' ', 2, 2)};
    return deals;
}

class TwoStations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bool missing = false;
        cluster = kyxtest::PgTestCluster::Shared(&why, &missing);
        if (!cluster && missing && !kyxtest::PgTestCluster::Required())
            GTEST_SKIP() << "no private PostgreSQL server: " << why.toStdString();
        ASSERT_NE(cluster, nullptr) << why.toStdString();
        database = twostation::TestDatabaseName();
        ASSERT_TRUE(cluster->CreateDatabase(database, &why)) << why.toStdString();
        first = std::make_unique<StationProcess>(*cluster, database);
        second = std::make_unique<StationProcess>(*cluster, database);
        // Both start at once: the dictionary makes the tables once, the other workstation waits for it.
        first->Send(QStringLiteral("open"));
        second->Send(QStringLiteral("open"));
        first->Finish(QStringLiteral("open"));
        second->Finish(QStringLiteral("open"));
        ASSERT_FALSE(HasFailure());
        ASSERT_EQ(Sql(QStringLiteral("INSERT INTO data.company (id, name1, compm1, useautocontrol) "
                                     "VALUES (1, 'Acme', '%1', '1'); SELECT count(*) FROM data.company;")
                          .arg(twostation::kFirstControl)),
                  QStringLiteral("1"));
    }

    QString Sql(const QString& sql, const QString& in = {})
    {
        QString out;
        EXPECT_TRUE(cluster->Sql(in.isEmpty() ? database : in, sql, &out, &why)) << why.toStdString();
        return out;
    }

    // What the clerk at the other workstation is told about a deal this one holds.
    static QString InUse(const QString& control, const StationProcess& holder)
    {
        return QStringLiteral("Control %1 is in use at %2 (process %3); it was left alone. Try again when that "
                              "workstation has finished with it.")
            .arg(control, QSysInfo::machineHostName())
            .arg(holder.Pid());
    }

    QString why;
    kyxtest::PgTestCluster* cluster = nullptr;
    QString database;
    std::unique_ptr<StationProcess> first, second;
};

} // namespace

TEST_F(TwoStations, DealsKeyedAtBothWorkstationsAtOnceKeepEveryControlNumberAndEveryDealOnce)
{
    // The second clerk keys a deal in the morning, the first one keys sixty more before the second keys again;
    // then both key side by side.
    constexpr int kEach = 500;
    constexpr int kMorning = 60;
    QStringList saidSecond = second->Do(QStringLiteral("key 1 BERT"));
    QStringList saidFirst = first->Do(QStringLiteral("key %1 ANNE").arg(kMorning));
    first->Send(QStringLiteral("key %1 ANNE").arg(kEach));
    second->Send(QStringLiteral("key %1 BERT").arg(kEach - 1));
    saidFirst << first->Finish(QStringLiteral("key"));
    saidSecond << second->Finish(QStringLiteral("key"));

    QSet<QString> controls, ids;
    for (const auto& [said, count] : {std::pair{saidFirst, kEach + kMorning}, std::pair{saidSecond, kEach}}) {
        const QList<Deal> deals = DealsOf(said);
        ASSERT_EQ(deals.size(), count);
        for (const Deal& deal : deals) {
            controls.insert(deal.control);
            ids.insert(deal.id);
        }
    }
    constexpr int kAll = 2 * kEach + kMorning;
    EXPECT_EQ(controls.size(), kAll) << "a control number was handed to two deals";
    EXPECT_EQ(ids.size(), kAll) << "an id was handed to two deals";
    // On the server: each clerk's deals once each, under the numbers the workstations were given.
    EXPECT_EQ(Sql(QStringLiteral("SELECT own1lastname, count(*), count(DISTINCT control) FROM company_1.regt "
                                 "GROUP BY own1lastname ORDER BY own1lastname"))
                  .toStdString(),
              QStringLiteral("ANNE|%1|%1\nBERT|%2|%2").arg(kEach + kMorning).arg(kEach).toStdString());
    const QStringList stored = Sql(QStringLiteral("SELECT control FROM company_1.regt ORDER BY control")).split(u'\n');
    EXPECT_TRUE(QSet<QString>(stored.begin(), stored.end()) == controls) << "the stored deals are the keyed ones";
    EXPECT_EQ(Sql(QStringLiteral("SELECT compm1 FROM data.company WHERE id = 1")).toStdString(),
              twostation::ControlAfter(kAll).toStdString())
        << "the company's counter moved once per deal";
}

TEST_F(TwoStations, ADealHeldAtOneWorkstationIsRefusedAtTheOtherUntilItIsLetGo)
{
    first->Do(QStringLiteral("key 2 ANNE"));
    const QString control = twostation::ControlAfter(0);
    EXPECT_EQ(first->Do(QStringLiteral("lock ") + control), QStringList{QStringLiteral("held")});

    EXPECT_EQ(second->Do(QStringLiteral("lock ") + control),
              QStringList{QStringLiteral("refused ") + InUse(control, *first)});
    EXPECT_EQ(second->Do(QStringLiteral("lock ") + twostation::ControlAfter(1)), QStringList{QStringLiteral("held")})
        << "the other deal stays free";
    second->Do(QStringLiteral("release"));
    EXPECT_EQ(first->Do(QStringLiteral("lock ") + twostation::ControlAfter(1)), QStringList{QStringLiteral("held")})
        << "a deal let go is free for the next workstation";

    first->Do(QStringLiteral("release"));
    EXPECT_EQ(second->Do(QStringLiteral("lock ") + control), QStringList{QStringLiteral("held")});
    EXPECT_EQ(first->Do(QStringLiteral("lock ") + control),
              QStringList{QStringLiteral("refused ") + InUse(control, *second)});
}

TEST_F(TwoStations, ABackupTakenWhileTheOtherWorkstationKeysRestoresToOneConsistentState)
{
    constexpr int kKeyed = 300;
    second->Send(QStringLiteral("key %1 BERT").arg(kKeyed));
    QStringList said;
    while (DealsOf(said).size() < 20) {
        const QString line = second->Line();
        ASSERT_FALSE(line.isEmpty() || line == u"ok" || line.startsWith(QStringLiteral("failed"))) << line.toStdString();
        said << line;
    }
    const QString zip = first->Root() + QStringLiteral("/Backup/company1.zip");
    first->Do(QStringLiteral("backup ") + zip);
    said << second->Finish(QStringLiteral("key"));
    const QList<Deal> keyed = DealsOf(said);
    ASSERT_EQ(keyed.size(), kKeyed);

    // Restored into a database of its own, the live one keeps keying.
    const QString copy = database + QStringLiteral("_restored");
    ASSERT_TRUE(cluster->CreateDatabase(copy, &why)) << why.toStdString();
    TPgServer server;
    static_cast<kyx::db::PgConnectionOptions&>(server) = cluster->Options(copy);
    server.BinDir = cluster->BinDir();
    TPgLink workstation(server); // a workstation's first connection readies the database, as at a program start
    ASSERT_NO_THROW(RestorePgBackupArchive(
        server, TBackupScope{first->Root(), first->Root() + QStringLiteral("/DATA/Company 1"), 1}, zip));

    const QStringList restored =
        Sql(QStringLiteral("SELECT control FROM company_1.regt ORDER BY id"), copy).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(restored.size(), 20) << "the deals keyed before the backup began are in it";
    QStringList keyedFirst;
    for (qsizetype i = 0; i < restored.size() && i < keyed.size(); ++i)
        keyedFirst << keyed.at(i).control;
    EXPECT_EQ(restored, keyedFirst) << "the archive holds the deals keyed up to one moment, none half-written";
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM company_1.regt WHERE own1lastname = 'BERT' AND vehvin LIKE "
                                 "'BERT%'"),
                  copy),
              QString::number(restored.size()));
    // The counter and the deals are of the same moment: at most the number the dialog had just reserved for a
    // deal not posted yet lies between them.
    const QString counter = Sql(QStringLiteral("SELECT compm1 FROM data.company WHERE id = 1"), copy);
    EXPECT_TRUE(counter == twostation::ControlAfter(int(restored.size())) ||
                counter == twostation::ControlAfter(int(restored.size()) + 1))
        << counter.toStdString() << " after " << restored.size() << " deals";
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM company_1.regt")), QString::number(kKeyed))
        << "the live database was left alone";
}

TEST_F(TwoStations, TheDailyPassRunsAtOneWorkstationWhileTheOtherIsToldItRunsThere)
{
    first->Send(QStringLiteral("daily"));
    QString running;
    QStringList firstSaid;
    while ((running = first->Line()) != u"pass running") {
        ASSERT_FALSE(running.isEmpty() || running == u"ok" || running.startsWith(QStringLiteral("failed")))
            << running.toStdString();
        firstSaid << running;
    }
    EXPECT_EQ(second->Do(QStringLiteral("daily")),
              QStringList{QStringLiteral("log Daily processing postponed: the daily processing is running at %1 "
                                         "(process %2)")
                              .arg(QSysInfo::machineHostName())
                              .arg(first->Pid())});
    second->Do(QStringLiteral("key 3 BERT")); // the clerk there works on meanwhile

    first->Send(QStringLiteral("go on"));
    firstSaid << first->Finish(QStringLiteral("daily"));
    EXPECT_TRUE(firstSaid.contains(QStringLiteral("log Start daily processing"))) << firstSaid.join(u'\n').toStdString();
    EXPECT_EQ(Sql(QStringLiteral("SELECT lastdateprocessed FROM data.dailypass")),
              kyxtest::kSetMoment.date().toString(Qt::ISODate));
    const QString day = kyxtest::kSetMoment.date().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(QDir(first->Root() + QStringLiteral("/DATA/Company 1/Backup"))
                  .entryList({QStringLiteral("*.zip")})
                  .join(u' ')
                  .toStdString(),
              (day + QStringLiteral("post.zip ") + day + QStringLiteral("pre.zip")).toStdString())
        << "the pass took its backups before and after";

    EXPECT_EQ(second->Do(QStringLiteral("daily")),
              QStringList{QStringLiteral("log Daily processing already done today at another workstation")});
}

TEST_F(TwoStations, ADealWhoseSaveFailedIsDroppedAndTheNextDealIsStoredAlone)
{
    // The server refuses the first deal it is given (a sequence is not undone with the refused row): the next
    // one it takes.
    Sql(QStringLiteral("CREATE SEQUENCE company_1.refusals; "
                       "CREATE FUNCTION company_1.refuse_first() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "IF nextval('company_1.refusals') = 1 THEN RAISE EXCEPTION 'the server refused the deal'; "
                       "END IF; RETURN NEW; END $$; "
                       "CREATE TRIGGER refuse_first BEFORE INSERT ON company_1.regt FOR EACH ROW "
                       "EXECUTE FUNCTION company_1.refuse_first();"));
    first->Send(QStringLiteral("key 1 LOST"));
    QString ended;
    const QStringList lost = first->Until(ended);
    EXPECT_TRUE(ended.startsWith(QStringLiteral("failed ")) && ended.contains(QStringLiteral("refused the deal")))
        << ended.toStdString() << "\n" << lost.join(u'\n').toStdString();
    const QList<Deal> kept = DealsOf(first->Do(QStringLiteral("key 1 KEPT")));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(Sql(QStringLiteral("SELECT own1lastname || '|' || control || '|' || id FROM company_1.regt")).trimmed(),
              QStringLiteral("KEPT|%1|%2").arg(kept.first().control, kept.first().id))
        << "the refused deal was stored after all, or the kept one not as it was said";
}
