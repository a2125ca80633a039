// An empty integer key on the database server: it takes the table's highest value + 1 and an explicit key is kept,
// as on the embedded files (the cases run on both); the draw holds the same lock as every other draw from the table,
// so workstations inserting at once never get one number; a table made before the server numbered its key gets the
// draw at the dictionary's next start, and a move gives it to the tables it fills.
#include "Lib/dictionary/DictionaryFixture.h"
#include "Lib/dictionary/uDMDataDictionary.h"
#include "admin/backup/PgMove.h"
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/db/WorkstationLocks.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/db/pg/PgSchema.h"
#include "platform/db/sqlite/SqliteEngine.h"
#include "support/PgTestCluster.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

std::unique_ptr<Session> OpenServerKeyDraw(const kyxtest::PgTestCluster& cluster, const QString& database,
                                           const QString& root)
{
    auto session = std::make_unique<Session>(std::make_unique<PgEngine>(cluster.Options(database)));
    QDir(root).mkpath(QStringLiteral("DATA/Company 3"));
    session->OpenDatabase(Session::dbData, root + QStringLiteral("/DATA"));
    session->OpenDatabase(Session::dbCompany, root + QStringLiteral("/DATA/Company 3"));
    return session;
}

// The embedded files a move starts from, whichever engine the suites otherwise run on.
std::unique_ptr<Session> OpenEmbeddedKeyDraw(const QString& root)
{
    auto session = std::make_unique<Session>(std::make_unique<SqliteEngine>(QStringLiteral("keydraw-embedded")));
    QDir(root).mkpath(QStringLiteral("DATA/Company 3"));
    session->OpenDatabase(Session::dbData, root + QStringLiteral("/DATA"));
    session->OpenDatabase(Session::dbCompany, root + QStringLiteral("/DATA/Company 3"));
    return session;
}

const FieldDefList kRegtFields = {{QStringLiteral("Id"), ftInteger, 0, false},
                                  {QStringLiteral("Control"), ftString, 12, false}};
const IndexDefList kIdKey = {{QString(), QStringLiteral("Id"), IndexOptions(ixPrimary | ixUnique)}};

// The ids in order.
QString Ids(Session& s, const QString& table, const QString& database = Session::dbCompany)
{
    QStringList ids;
    Statement rows(s, QStringLiteral("SELECT %1 FROM %2.%3 ORDER BY %1")
                          .arg(QuoteIdent(QStringLiteral("Id")), QuoteIdent(s.Schema(database)),
                               QuoteIdent(table)));
    while (rows.Step())
        ids << (rows.ColumnIsNull(0) ? QStringLiteral("null") : rows.Column(0).toString());
    return ids.join(QLatin1Char(','));
}

const QString kWithoutId = QStringLiteral("insert into :COMPANY:Regt.db (Control) values ('x')");

QString WithId(const char* id)
{
    return QStringLiteral("insert into :COMPANY:Regt.db (Id, Control) values (%1, 'x')").arg(QLatin1String(id));
}

// The statements the program writes, on both engines: the server numbers as the embedded files do.
TEST(PgKeyDraw, AnEmptyKeyTakesTheHighestPlusOneAndAnExplicitOneIsKeptOnBothEngines)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("keydraw")));
    QTemporaryDir root;
    auto server = OpenServerKeyDraw(*cluster, QStringLiteral("keydraw"), root.filePath(QStringLiteral("server")));
    auto embedded = OpenEmbeddedKeyDraw(root.filePath(QStringLiteral("embedded")));
    struct KeyCase {
        const char* why;
        QStringList inserts;
        const char* ids;
    };
    const KeyCase cases[] = {
        {"empty keys in an empty table", {kWithoutId, kWithoutId}, "1,2"},
        {"an explicit key is kept", {WithId("7")}, "7"},
        {"explicit, then empty: one above it", {WithId("40"), kWithoutId}, "40,41"},
        {"an explicit null is an empty key", {WithId("5"), WithId("null")}, "5,6"},
        {"an explicit key below the highest is kept, the next empty one goes above the highest",
         {kWithoutId, WithId("10"), WithId("3"), kWithoutId}, "1,3,10,11"},
        {"the rows of one statement each get their own",
         {WithId("2"), QStringLiteral("insert into :COMPANY:Regt.db (Control) select Control from :COMPANY:Regt.db "
                                      "union all select 'y'")},
         "2,3,4"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.why);
        for (Session* s : {server.get(), embedded.get()}) {
            SCOPED_TRACE(s == server.get() ? "server" : "embedded files");
            CreateTable(*s, Session::dbCompany, QStringLiteral("Regt.db"), kRegtFields, kIdKey);
            for (const QString& sql : c.inserts)
                s->ExecSQL(sql);
            EXPECT_EQ(Ids(*s, QStringLiteral("Regt")), QLatin1String(c.ids));
        }
    }
    // A row the clerk's screen appends without its key posts, and the engine numbers it: the key is no field a row
    // must be given first, on the server as on the embedded files.
    for (Session* s : {server.get(), embedded.get()}) {
        SCOPED_TRACE(s == server.get() ? "server" : "embedded files");
        CreateTable(*s, Session::dbCompany, QStringLiteral("Regt.db"), kRegtFields, kIdKey);
        s->ExecSQL(WithId("4"));
        Table regt(s, Session::dbCompany, QStringLiteral("Regt.db"));
        regt.Open();
        EXPECT_FALSE(regt.FieldByName(QStringLiteral("Id"))->Required());
        regt.Append();
        regt.FieldByName(QStringLiteral("Control"))->SetAsString(QStringLiteral("posted"));
        EXPECT_NO_THROW(regt.Post());
        EXPECT_EQ(Ids(*s, QStringLiteral("Regt")), QStringLiteral("4,5"));
    }
    // A key of another integer type is not numbered on the embedded files: nor is it on the server.
    const FieldDefList smallKey = {{QStringLiteral("Id"), ftSmallint, 0, false}, {QStringLiteral("Control"), ftString, 12, false}};
    EXPECT_EQ(PgKeyDrawColumn(smallKey, kIdKey), QString());
    EXPECT_EQ(PgKeyDrawColumn({{QStringLiteral("Id"), ftAutoInc, 0, false}}, kIdKey), QStringLiteral("Id"));
    EXPECT_EQ(PgKeyDrawColumn(kRegtFields, {{QString(), QStringLiteral("Id;Control"), IndexOptions(ixPrimary)}}), QString());
}

// The server's draw and the layer's own (LockDraw, the Table's counter) hold one lock: while another workstation
// draws, an insert with an empty key waits for it (and gives up after the session's wait).
TEST(PgKeyDraw, TheDrawWaitsForADrawAnotherWorkstationHolds)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("keydrawlock")));
    QTemporaryDir root;
    auto mine = OpenServerKeyDraw(*cluster, QStringLiteral("keydrawlock"), root.path());
    auto theirs = OpenServerKeyDraw(*cluster, QStringLiteral("keydrawlock"), root.path());
    CreateTable(*mine, Session::dbCompany, QStringLiteral("Regt.db"), kRegtFields, kIdKey);
    mine->SetBusyTimeout(300);
    {
        Transaction drawing(*theirs, QStringLiteral("Regt"));
        LockDraw(*theirs, Session::dbCompany, QStringLiteral("Regt.db"));
        EXPECT_THROW(mine->ExecSQL(kWithoutId), LockError);
        drawing.Commit();
    }
    mine->ExecSQL(kWithoutId);
    {
        // The other way round: a row numbered by the server holds the draw until its transaction ends.
        Transaction inserting(*mine, QStringLiteral("Regt"));
        mine->ExecSQL(kWithoutId);
        theirs->SetBusyTimeout(300);
        Transaction drawing(*theirs, QStringLiteral("Regt"));
        EXPECT_THROW(LockDraw(*theirs, Session::dbCompany, QStringLiteral("Regt.db")), LockError);
        inserting.Commit();
    }
    EXPECT_EQ(Ids(*mine, QStringLiteral("Regt")), QStringLiteral("1,2"));
}

// Two other workstations insert rows with empty keys as fast as they can while this one posts through a Table,
// whose counter field it draws itself: every row is written, the numbers run 1..n without a gap or a repeat.
TEST(PgKeyDraw, WorkstationsInsertingAtOnceGetDistinctNumbers)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    const QString db = QStringLiteral("keydrawrace");
    ASSERT_TRUE(cluster->CreateDatabase(db));
    QTemporaryDir root;
    auto mine = OpenServerKeyDraw(*cluster, db, root.path());
    mine->SetBusyTimeout(30000);
    CreateTable(*mine, Session::dbCompany, QStringLiteral("Log.db"),
                {{QStringLiteral("Id"), ftAutoInc, 0, false}, {QStringLiteral("Text"), ftString, 10, false}}, kIdKey);
    constexpr int kEach = 300;
    QByteArray script = "SET lock_timeout = 30000;\n";
    for (int i = 0; i < kEach; ++i)
        script += i % 3 == 0 ? "BEGIN; INSERT INTO company_3.log (text) VALUES ('a'), ('b'); COMMIT;\n"
                             : "INSERT INTO company_3.log (text) VALUES ('c');\n";
    const int perScript = kEach + (kEach + 2) / 3;
    QList<QProcess*> others;
    for (int n = 0; n < 2; ++n) {
        auto* psql = new QProcess;
        psql->start(cluster->BinDir() + QStringLiteral("/psql"),
                    {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                     QStringLiteral("-d"), cluster->Conninfo(db)});
        ASSERT_TRUE(psql->waitForStarted());
        psql->write(script);
        psql->closeWriteChannel();
        others << psql;
    }
    Table log(mine.get(), Session::dbCompany, QStringLiteral("Log.db"));
    log.Open();
    constexpr int kMine = 150;
    for (int i = 0; i < kMine; ++i) {
        log.Append();
        log.FieldByName(QStringLiteral("Text"))->SetAsString(QStringLiteral("mine"));
        log.Post();
    }
    for (QProcess* psql : std::as_const(others)) {
        EXPECT_TRUE(psql->waitForFinished(120000));
        EXPECT_EQ(psql->exitCode(), 0) << psql->readAllStandardError().toStdString();
        delete psql;
    }
    const int total = kMine + 2 * perScript;
    EXPECT_EQ(mine->SelectValue(QStringLiteral("select count(*) from :COMPANY:Log.db")).toInt(), total);
    EXPECT_EQ(mine->SelectValue(QStringLiteral("select count(distinct Id) from :COMPANY:Log.db")).toInt(), total);
    EXPECT_EQ(mine->SelectValue(QStringLiteral("select max(Id) from :COMPANY:Log.db")).toInt(), total);
}

// A database whose tables were made before the server numbered keys: the dictionary's next start gives each key
// its draw, once; the start after that finds nothing to add.
TEST(PgKeyDraw, TheDictionaryGivesATableMadeBeforeItsDrawAtTheNextStart)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    const QString db = QStringLiteral("keydrawdictionary");
    ASSERT_TRUE(cluster->CreateDatabase(db));
    QTemporaryDir dir;
    const TDDFolders folders = ddtest::DataRootWithSmallDictionary(dir.path() + QStringLiteral("/XOQKYX/"));
    Session session(std::make_unique<PgEngine>(cluster->Options(db)));
    session.OpenDatabase(Session::dbData, folders.DataPath);
    QStringList infos, errors;
    const auto start = [&] {
        infos.clear();
        TDDHost host;
        host.Log = [&](const QString& line) { infos << line; };
        host.LogError = [&](const QString& line) { errors << line; };
        host.ActiveCompanyId = [] { return 1; };
        TdmDataDictionary module(&session, folders, host);
        return module.DataModuleCreate();
    };
    ASSERT_TRUE(start()) << errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(PgKeyDrawOf(session, QStringLiteral("data"), QStringLiteral("owner")), QStringLiteral("id"));
    // Company's key is a small integer, which the embedded files do not number either.
    EXPECT_EQ(PgKeyDrawOf(session, QStringLiteral("data"), QStringLiteral("company")), QString());

    ASSERT_TRUE(cluster->Sql(db, QStringLiteral("DROP TRIGGER kyx_key_draw ON data.owner")));
    EXPECT_THROW(session.ExecSQL(QStringLiteral("insert into :DATA:Owner.db (Name) values ('Smith')")), DbError);
    ASSERT_TRUE(start()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(infos.filter(QStringLiteral("numbers an empty key of Owner")).size(), 1)
        << infos.join(QLatin1Char('\n')).toStdString();
    session.ExecSQL(QStringLiteral("insert into :DATA:Owner.db (Id, Name) values (4, 'Jones')"));
    session.ExecSQL(QStringLiteral("insert into :DATA:Owner.db (Name) values ('Smith')"));
    EXPECT_EQ(session.SelectValue(QStringLiteral("select Id from :DATA:Owner.db where Name = 'Smith'")).toInt(), 5);

    ASSERT_TRUE(start()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(infos.filter(QStringLiteral("numbers an empty key")).size(), 0) << infos.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.filter(QStringLiteral("empty key")).isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// A move fills each table before it gives the key its draw: the moved keys stay, the next empty one goes above.
TEST(PgKeyDraw, AMovedTableNumbersAboveItsMovedKeys)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    const QString db = QStringLiteral("keydrawmove");
    ASSERT_TRUE(cluster->CreateDatabase(db));
    QTemporaryDir root;
    {
        auto embedded = OpenEmbeddedKeyDraw(root.path());
        CreateTable(*embedded, Session::dbData, QStringLiteral("Owner.db"), kRegtFields, kIdKey);
        embedded->ExecSQL(QStringLiteral("insert into :DATA:Owner.db (Id, Control) values (12, 'a')"));
        embedded->ExecSQL(QStringLiteral("insert into :DATA:Owner.db (Id, Control) values (30, 'b')"));
    }
    {
        TPgLink link(cluster->Options(db));
        MoveDataRootToServer(root.path(), link, {});
    }
    auto moved = OpenServerKeyDraw(*cluster, db, root.path());
    moved->ExecSQL(QStringLiteral("insert into :DATA:Owner.db (Control) values ('c')"));
    EXPECT_EQ(Ids(*moved, QStringLiteral("Owner"), Session::dbData), QStringLiteral("12,30,31"));
}

} // namespace
