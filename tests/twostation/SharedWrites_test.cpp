// Every write two workstations can make to the same thing at once, one row each: what the first workstation
// does, what the second does beside it (both at once, or while the first is held where it works), and the counts
// on the stored rows and on what each workstation said: nothing lost, nothing stored twice, and the workstation
// that was refused told so in the clerk's words. Each row runs on a server database of its own.
// The posting of a day (the journey PostingTwoStations) and the template editor (tests/integration/gui,
// TemplateEditor) are proved in their own suites: they need the DMS peer and the editor's windows, which this
// workstation program has not.
#include "StationProcess.h"
#include "framework/cCompany.h"
#include "support/PgTestCluster.h"
#include "support/TestClock.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSysInfo>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

using twostation::StationProcess;

namespace
{

// What each workstation said in a row: the first one's command, the second one's, and the second one's command
// once the first has let go.
struct Said {
    QStringList first, second, secondAfter;
};

std::string Text(const QStringList& lines)
{
    return lines.join(u'\n').toStdString();
}

int DealsSaid(const QStringList& lines)
{
    int deals = 0;
    for (const QString& line : lines)
        deals += line.startsWith(QStringLiteral("deal ")) ? 1 : 0;
    return deals;
}

// The two workstations of a row on a database of their own, both signed on to company 1 where the row asks it.
struct Pair {
    kyxtest::PgTestCluster* cluster = nullptr;
    QString database;
    kyxtest::ScratchDir scratch;
    std::unique_ptr<StationProcess> first, second;
    QString zip; // the second workstation's backup, when the row takes one

    QString Sql(const QString& sql)
    {
        QString out, why;
        EXPECT_TRUE(cluster->Sql(database, sql, &out, &why)) << why.toStdString();
        return out;
    }

    // A workstation's data root as the program names it (a folder XOQKYX), its INI naming the row's database.
    QString Root(const QString& station) { return twostation::StationRoot(scratch, *cluster, database, station); }

    // The stored deals of a clerk's tag: "<count>|<distinct controls>|<distinct ids>".
    QString Stored(const QString& table, const QString& tag)
    {
        return Sql(QStringLiteral("SELECT count(*) || '|' || count(DISTINCT control) || '|' || count(DISTINCT id) "
                                  "FROM company_1.%1 WHERE own1lastname = '%2'")
                       .arg(table, tag));
    }

    QString Controls(const QString& table)
    {
        return Sql(QStringLiteral("SELECT COALESCE(string_agg(control, ',' ORDER BY control), '') FROM company_1.%1")
                       .arg(table));
    }

    // How the workstations name each other.
    static QString Named(const StationProcess& station)
    {
        return QStringLiteral("%1 (process %2)").arg(QSysInfo::machineHostName()).arg(station.Pid());
    }
};

enum class TStart {
    AtOnce, // both commands sent together
    Held,   // the second's while the first stands at a "go on" point, which it then passes
    After   // the second's once the first's has ended holding what it took, which "release" gives up
};

struct SharedWrite {
    const char* name;
    void (*prepare)(Pair&);
    TStart start;
    QString first;
    QString heldAt;      // how the line begins that the first workstation stands at (TStart::Held)
    QString second;      // "<zip>" stands for the second workstation's backup
    QString secondAfter; // nothing when empty
    void (*count)(Pair&, const Said&);
};

void PrintTo(const SharedWrite& row, std::ostream* out)
{
    *out << row.name;
}

// --- numbering: both key deals at once -----------------------------------------------------------------------

constexpr int kKeyedEach = 30;

void PrepareNothing(Pair&) {}

void CountNumbering(Pair& pair, const Said& said)
{
    QSet<QString> controls, ids;
    int deals = 0;
    for (const QStringList& lines : {said.first, said.second})
        for (const QString& line : lines)
            if (line.startsWith(QStringLiteral("deal "))) {
                ++deals;
                ids.insert(line.section(u' ', 1, 1));
                controls.insert(line.section(u' ', 2, 2));
            }
    EXPECT_EQ(deals, 2 * kKeyedEach) << "each workstation keys every deal it was asked to";
    EXPECT_EQ(controls.size(), 2 * kKeyedEach) << "a control number was handed to two deals";
    EXPECT_EQ(ids.size(), 2 * kKeyedEach) << "an id was handed to two deals";
    const QString each = QStringLiteral("%1|%1|%1").arg(kKeyedEach);
    EXPECT_EQ(pair.Stored(QStringLiteral("regt"), QStringLiteral("ANNE")), each);
    EXPECT_EQ(pair.Stored(QStringLiteral("regt"), QStringLiteral("BERT")), each);
    const QStringList stored = pair.Controls(QStringLiteral("regt")).split(u',');
    EXPECT_TRUE(QSet<QString>(stored.begin(), stored.end()) == controls) << "the stored deals are the keyed ones";
    EXPECT_EQ(pair.Sql(QStringLiteral("SELECT compm1 FROM data.company WHERE id = 1")),
              twostation::ControlAfter(2 * kKeyedEach))
        << "the company's counter moved once per deal";
}

// --- a deal: held at the first, refused at the second until let go -----------------------------------------

void PrepareTwoDeals(Pair& pair)
{
    pair.first->Do(QStringLiteral("key 2 ANNE"));
}

void CountDeal(Pair& pair, const Said& said)
{
    EXPECT_EQ(said.first, QStringList{QStringLiteral("held")});
    EXPECT_EQ(said.second, QStringList{QStringLiteral("refused Control %1 is in use at %2; it was left alone. Try "
                                                      "again when that workstation has finished with it.")
                                           .arg(twostation::kFirstControl, Pair::Named(*pair.first))});
    EXPECT_EQ(said.secondAfter, QStringList{QStringLiteral("held")}) << "the deal let go is the second one's";
    EXPECT_EQ(pair.Stored(QStringLiteral("regt"), QStringLiteral("ANNE")), QStringLiteral("2|2|2"));
}

// --- the daily pass: running at the first, postponed at the second -----------------------------------------

QStringList Backups(const StationProcess& station)
{
    return QDir(station.Root() + QStringLiteral("/DATA/Company 1/Backup")).entryList({QStringLiteral("*.zip")});
}

void CountDaily(Pair& pair, const Said& said)
{
    EXPECT_EQ(said.second,
              QStringList{QStringLiteral("log Daily processing postponed: the daily processing is running at %1")
                              .arg(Pair::Named(*pair.first))});
    EXPECT_EQ(said.first.count(QStringLiteral("log Start daily processing")), 1) << Text(said.first);
    EXPECT_EQ(said.secondAfter,
              QStringList{QStringLiteral("log Daily processing already done today at another workstation")});
    EXPECT_EQ(pair.Sql(QStringLiteral("SELECT count(*) || '|' || max(lastdateprocessed) FROM data.dailypass")),
              QStringLiteral("1|") + kyxtest::kSetMoment.date().toString(Qt::ISODate))
        << "one pass day stored";
    EXPECT_EQ(Backups(*pair.first).size(), 2) << "the pass took its backups before and after";
    EXPECT_EQ(Backups(*pair.second), QStringList{}) << "the postponed pass took none";
}

// --- the restore: refused beside a signed-on workstation that keys ------------------------------------------

constexpr int kKeyedBeforeRestore = 5;
constexpr int kKeyedBesideRestore = 20;

// Both signed on; the second's backup is taken before the first keys, so a restore would take those deals away.
void PrepareRestore(Pair& pair)
{
    EXPECT_EQ(pair.second->Do(QStringLiteral("signon")), QStringList{QStringLiteral("signed on")});
    pair.zip = pair.second->Root() + QStringLiteral("/Backup/company1.zip");
    pair.second->Do(QStringLiteral("backup ") + pair.zip);
    EXPECT_EQ(pair.first->Do(QStringLiteral("signon")), QStringList{QStringLiteral("signed on")});
    pair.first->Do(QStringLiteral("key %1 ANNE").arg(kKeyedBeforeRestore));
}

void CountRestore(Pair& pair, const Said& said)
{
    EXPECT_EQ(said.second,
              QStringList{QStringLiteral("refused The restore did not start: other workstations are signed on to "
                                         "the data: %1. The restore would take their work away; nothing was "
                                         "restored. Restore when they have signed off.")
                              .arg(Pair::Named(*pair.first))});
    EXPECT_EQ(DealsSaid(said.first), kKeyedBesideRestore) << Text(said.first);
    EXPECT_EQ(pair.Stored(QStringLiteral("regt"), QStringLiteral("ANNE")),
              QStringLiteral("%1|%1|%1").arg(kKeyedBeforeRestore + kKeyedBesideRestore))
        << "every deal the first workstation keyed is there";
}

// --- the daily maintenance beside a deal held at the other workstation -------------------------------------

constexpr int kMaintained = 12;
const QString kHeldFinished = twostation::ControlAfter(2);
const QString kOpen = twostation::ControlAfter(kMaintained - 1);

// Every deal finished the day before the pass but the last, which is still open.
void PrepareFinishedDeals(Pair& pair)
{
    pair.first->Do(QStringLiteral("key %1 ANNE").arg(kMaintained));
    pair.Sql(QStringLiteral("UPDATE company_1.regt SET transactionstatus = CASE WHEN control = '%1' THEN 'O' ELSE "
                            "'T' END, dmvdate = '%2'")
                 .arg(kOpen, kyxtest::kSetMoment.date().addDays(-1).toString(Qt::ISODate)));
}

void CountMaintenance(Pair& pair, const Said& said)
{
    EXPECT_EQ(said.first, QStringList{QStringLiteral("held")});
    EXPECT_EQ(said.second, (QStringList{QStringLiteral("log Control %1 is in use at %2: it is left for the next pass.")
                                            .arg(kHeldFinished, Pair::Named(*pair.first)),
                                        QStringLiteral("archived %1").arg(kMaintained - 2)}));
    EXPECT_EQ(said.secondAfter, QStringList{QStringLiteral("archived 1")}) << "the next pass moved the deal let go";
    EXPECT_EQ(pair.Controls(QStringLiteral("regt")), kOpen) << "the open deal stays";
    EXPECT_EQ(pair.Stored(QStringLiteral("regtpg"), QStringLiteral("ANNE")),
              QStringLiteral("%1|%1|%1").arg(kMaintained - 1))
        << "every finished deal archived once";
}

// --- the import: both workstations import the same DMS export ----------------------------------------------

constexpr int kImported = 20;

QString ImportedControl(int d)
{
    return QStringLiteral("IMP%1").arg(d, 3, 10, QLatin1Char('0'));
}

// Both signed on, each with the same export in its DMS folder.
void PrepareOneExport(Pair& pair)
{
    QByteArray csv = "Control,Name,Year,Amount,Date,VIN,X\r\n";
    for (int d = 0; d < kImported; ++d)
        csv += ImportedControl(d).toLatin1() + ",BUYER,2021,1,01012026,V,q\r\n";
    for (StationProcess* station : {pair.first.get(), pair.second.get()}) {
        EXPECT_EQ(station->Do(QStringLiteral("signon")), QStringList{QStringLiteral("signed on")});
        ASSERT_TRUE(QDir().mkpath(station->Root() + QStringLiteral("/DMS")));
        for (const auto& [name, bytes] : {std::pair{QStringLiteral("/DMS/deals.csv"), csv},
                                          std::pair{QStringLiteral("/deals.map"), twostation::kDealsMap},
                                          std::pair{QStringLiteral("/deals.xsl"), twostation::kDealsStyle}}) {
            QFile file(station->Root() + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
    }
}

// The second imports while the first stands at its pick list: the deals are the second's, and the first is told.
void CountImport(Pair& pair, const Said& said)
{
    QStringList controls;
    for (int d = 0; d < kImported; ++d)
        controls << ImportedControl(d);
    EXPECT_EQ(said.second,
              (QStringList{QStringLiteral("picking %1").arg(kImported), QStringLiteral("imported %1").arg(kImported)}));
    EXPECT_EQ(said.first, (QStringList{QStringLiteral("told These deals were stored in the registrations at another "
                                                      "workstation:\\n\\n") +
                                           controls.join(QStringLiteral(", ")),
                                       QStringLiteral("imported 0")}));
    EXPECT_EQ(pair.Controls(QStringLiteral("regt")), controls.join(u',')) << "each deal stored once";
    EXPECT_EQ(pair.Controls(QStringLiteral("regtimport")), QString()) << "no deal left staged to be stored again";
}

QString Lock(const QString& control)
{
    return QStringLiteral("lock ") + control;
}

const SharedWrite kSharedWrites[] = {
    {"Numbering",
     PrepareNothing,
     TStart::AtOnce,
     QStringLiteral("key %1 ANNE").arg(kKeyedEach),
     {},
     QStringLiteral("key %1 BERT").arg(kKeyedEach),
     {},
     CountNumbering},
    {"ADeal",
     PrepareTwoDeals,
     TStart::After,
     Lock(twostation::kFirstControl),
     {},
     Lock(twostation::kFirstControl),
     Lock(twostation::kFirstControl),
     CountDeal},
    {"TheDailyPass", PrepareNothing, TStart::Held, QStringLiteral("daily"), QStringLiteral("pass running"),
     QStringLiteral("daily"), QStringLiteral("daily"), CountDaily},
    {"TheRestore",
     PrepareRestore,
     TStart::AtOnce,
     QStringLiteral("key %1 ANNE").arg(kKeyedBesideRestore),
     {},
     QStringLiteral("restore <zip>"),
     {},
     CountRestore},
    {"TheMaintenanceBesideAHeldDeal",
     PrepareFinishedDeals,
     TStart::After,
     Lock(kHeldFinished),
     {},
     QStringLiteral("maintain"),
     QStringLiteral("maintain"),
     CountMaintenance},
    {"TheImport",
     PrepareOneExport,
     TStart::Held,
     QStringLiteral("import"),
     QStringLiteral("picking"),
     QStringLiteral("import"),
     {},
     CountImport},
};

class SharedWrites : public ::testing::TestWithParam<SharedWrite>
{
protected:
    void SetUp() override
    {
        QString why;
        bool missing = false;
        pair.cluster = kyxtest::PgTestCluster::Shared(&why, &missing);
        if (!pair.cluster && missing && !kyxtest::PgTestCluster::Required())
            GTEST_SKIP() << "no private PostgreSQL server: " << why.toStdString();
        ASSERT_NE(pair.cluster, nullptr) << why.toStdString();
        pair.database = QStringLiteral("sharedwrites_") + QString::fromLatin1(GetParam().name).toLower();
        ASSERT_TRUE(pair.cluster->CreateDatabase(pair.database, &why)) << why.toStdString();
        pair.first = std::make_unique<StationProcess>(pair.Root(QStringLiteral("first")));
        pair.second = std::make_unique<StationProcess>(pair.Root(QStringLiteral("second")));
        pair.first->Send(QStringLiteral("open"));
        pair.second->Send(QStringLiteral("open"));
        pair.first->Finish(QStringLiteral("open"));
        pair.second->Finish(QStringLiteral("open"));
        ASSERT_FALSE(HasFailure());
        ASSERT_EQ(pair.Sql(QStringLiteral("INSERT INTO data.company (id, name1, compm1, useautocontrol) "
                                          "VALUES (1, 'Acme', '%1', '1'); SELECT count(*) FROM data.company;")
                               .arg(twostation::kFirstControl)),
                  QStringLiteral("1"));
    }

    // The first workstation's lines up to the one it is held at.
    void UpTo(const QString& heldAt, QStringList& said)
    {
        for (QString line; !(line = pair.first->Line()).startsWith(heldAt);) {
            ASSERT_FALSE(line.isEmpty() || line == u"ok" || line.startsWith(QStringLiteral("failed")))
                << line.toStdString() << "\n"
                << Text(said);
            said << line;
        }
    }

    // The second workstation's command to its end. Where it too reaches the first one's "go on" point, it was
    // not stopped there: it says so among its lines and is let go on at once, so that the row fails without
    // waiting on a workstation that waits for the suite.
    QStringList Second(const QString& command, const QString& heldAt)
    {
        pair.second->Send(command);
        QStringList lines;
        QString line;
        while (!(line = pair.second->Line()).isEmpty() && line != u"ok" &&
               !line.startsWith(QStringLiteral("failed "))) {
            lines << line;
            if (!heldAt.isEmpty() && line.startsWith(heldAt))
                pair.second->Send(QStringLiteral("go on"));
        }
        EXPECT_EQ(line.toStdString(), "ok") << command.toStdString() << "\n" << Text(lines);
        return lines;
    }

    Said Run(const SharedWrite& row)
    {
        Said said;
        const QString& first = row.first;
        const QString second = QString(row.second).replace(QStringLiteral("<zip>"), pair.zip);
        pair.first->Send(first);
        if (row.start == TStart::Held)
            UpTo(row.heldAt, said.first);
        if (row.start == TStart::After)
            said.first = pair.first->Finish(first);
        said.second = Second(second, row.heldAt);
        if (row.start == TStart::Held)
            pair.first->Send(QStringLiteral("go on"));
        if (row.start == TStart::After)
            pair.first->Do(QStringLiteral("release"));
        else
            said.first << pair.first->Finish(first);
        if (!row.secondAfter.isEmpty())
            said.secondAfter = pair.second->Do(row.secondAfter);
        return said;
    }

    Pair pair;
};

} // namespace

TEST_P(SharedWrites, NothingLostNothingTwiceAndTheOtherTold)
{
    const SharedWrite& row = GetParam();
    row.prepare(pair);
    ASSERT_FALSE(HasFailure());
    const Said said = Run(row);
    ASSERT_FALSE(HasFailure()) << "first:\n" << Text(said.first) << "\nsecond:\n" << Text(said.second);
    row.count(pair, said);
}

INSTANTIATE_TEST_SUITE_P(Pairs, SharedWrites, ::testing::ValuesIn(kSharedWrites),
                         [](const ::testing::TestParamInfo<SharedWrite>& row) { return std::string(row.param.name); });
