// Round trips to the server per operation, counted by the engine: over a loopback network each one costs more than
// the work most operations do, so the count of each is held here and a change that adds one shows.
// Every operation runs once before it is counted: the statements it prepares and the shapes the engine learns on
// first use are the cost of the first time only.
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/db/pg/PgCursor.h"
#include "platform/db/pg/PgEngine.h"
#include "support/PgTestCluster.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

// More than the first page of a result, so that a list is longer than what its first screen reads.
constexpr int kRowsRoundTrips = PgCursor::kFirstPage * 2 + 10;

QString CodeOf(int id)
{
    return QStringLiteral("C%1").arg(id, 5, 10, QLatin1Char('0'));
}

class PgRoundTripsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        cluster = kyxtest::PgTestCluster::Shared(&why);
        if (!cluster)
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("roundtrips")));
        session = std::make_unique<Session>(
            std::make_unique<PgEngine>(cluster->Options(QStringLiteral("roundtrips"))));
        QDir(root.path()).mkpath(QStringLiteral("DATA"));
        session->OpenDatabase(Session::dbData, root.filePath(QStringLiteral("DATA")));
        session->ExecSQL(QStringLiteral("drop table if exists Deals"), {}, Session::dbData);
        CreateTable(*session, Session::dbData, QStringLiteral("Deals.db"),
                    {{QStringLiteral("Id"), ftInteger, 0, true},
                     {QStringLiteral("Code"), ftString, 8, false},
                     {QStringLiteral("Status"), ftString, 1, false},
                     {QStringLiteral("Owner"), ftString, 20, false}},
                    {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique},
                     {QStringLiteral("ByCode"), QStringLiteral("Code"), ixUnique},
                     {QStringLiteral("ByOwner"), QStringLiteral("Owner"), IndexOptions()}});
        Transaction tx(*session);
        for (int id = 1; id <= kRowsRoundTrips; ++id)
            session->ExecSQL(QStringLiteral("insert into Deals.db (Id, Code, Status, Owner) values (?1, ?2, ?3, ?4)"),
                             {id, CodeOf(id), QString(QLatin1Char("PTE"[id % 3])),
                              QStringLiteral("OWNER %1").arg((id * 37) % kRowsRoundTrips, 4, 10, QLatin1Char('0'))},
                             Session::dbData);
        tx.Commit();
    }

    const PgEngine& Engine() const { return dynamic_cast<const PgEngine&>(session->GetEngine()); }

    // The round trips of the operation's second run.
    quint64 RoundTripsOf(const std::function<void()>& operation)
    {
        operation();
        const quint64 before = Engine().RoundTrips();
        operation();
        return Engine().RoundTrips() - before;
    }

    // A list of the deals as a clerk opens it: its first screen of rows read.
    QString OpenList(const QString& where, const QString& order)
    {
        Query q(session.get(), Session::dbData,
                QStringLiteral("select Code, Status, Owner from Deals %1 order by %2").arg(where, order));
        q.Open();
        for (int i = 0; i < 40 && !q.Eof(); ++i)
            q.Next();
        return q.FieldByName(QStringLiteral("Code"))->AsString();
    }

    // What the server wrote to its log since offset bytes of it.
    QByteArray ServerLogFrom(qint64 offset) const
    {
        QFile log(cluster->Folder() + QStringLiteral("/server.log"));
        if (!log.open(QIODevice::ReadOnly) || !log.seek(offset))
            return {};
        return log.readAll();
    }
    qint64 ServerLogSize() const { return QFileInfo(cluster->Folder() + QStringLiteral("/server.log")).size(); }

    kyxtest::PgTestCluster* cluster = nullptr;
    QTemporaryDir root;
    std::unique_ptr<Session> session;
};

} // namespace

TEST_F(PgRoundTripsTest, EachOperationTakesItsKnownNumberOfRoundTrips)
{
    struct Case {
        const char* name;
        std::function<void()> operation;
        quint64 roundTrips;
    };
    int posted = 0;
    const Case cases[] = {
        // the first page by a limited statement (the table check of the statement's translation was kept)
        {"a list's open", [this] { EXPECT_EQ(OpenList({}, QStringLiteral("Code")), CodeOf(41)); }, 1},
        {"a list's open filtered",
         [this] { EXPECT_FALSE(OpenList(QStringLiteral("where Status = 'P'"), QStringLiteral("Code")).isEmpty()); }, 1},
        {"a list's open in another order",
         [this] { EXPECT_FALSE(OpenList({}, QStringLiteral("Owner")).isEmpty()); }, 1},
        // its first batch (its columns and indexes were kept)
        {"a table's open",
         [this] {
             Table t(session.get(), Session::dbData, QStringLiteral("Deals.db"));
             t.SetIndexName(QStringLiteral("ByCode"));
             t.Open();
             EXPECT_EQ(t.FieldByName(QStringLiteral("Code"))->AsString(), CodeOf(1));
         },
         1},
        // the table's open, the Locate, the row read again for the edit, and the write: the transaction begun, the
        // update with its savepoint (one round trip), the commit
        {"a row located and posted",
         [this, &posted] {
             Table t(session.get(), Session::dbData, QStringLiteral("Deals.db"));
             t.Open();
             ASSERT_TRUE(t.Locate(QStringLiteral("Code"), CodeOf(kRowsRoundTrips / 2)));
             t.Edit();
             t.FieldByName(QStringLiteral("Owner"))->SetAsString(QStringLiteral("POSTED %1").arg(++posted));
             t.Post();
         },
         6},
        // the first page read whole, the cursor declared after it (one round trip), its next page,
        // and its transaction ended
        {"a statement read past its first page",
         [this] {
             Statement reader(*session, session->Translate(QStringLiteral("select Id from Deals.db order by Id"),
                                                           Session::dbData)
                                            .Sql);
             int read = 0;
             while (reader.Step())
                 EXPECT_EQ(reader.ColumnInt64(0), ++read);
             EXPECT_EQ(read, kRowsRoundTrips);
         },
         4},
        // a result of exactly a page, as a page of rows read by their keys is: read whole by the first statement,
        // with no cursor declared after it to find that nothing follows
        {"a statement whose result is exactly a page",
         [this] {
             Statement reader(*session, session->Translate(QStringLiteral("select Id from Deals.db where Id <= %1")
                                                               .arg(PgCursor::kFirstPage),
                                                           Session::dbData)
                                            .Sql);
             int read = 0;
             while (reader.Step())
                 ++read;
             EXPECT_EQ(read, PgCursor::kFirstPage);
         },
         1},
        // the transaction begun, the write with its savepoint (one round trip), the commit (the table check of the
        // statement's translation was kept)
        {"a write in a transaction",
         [this] {
             Transaction tx(*session);
             session->ExecSQL(QStringLiteral("update Deals.db set Status = 'X' where Id = 1"), {}, Session::dbData);
             tx.Commit();
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RoundTripsOf(c.operation), c.roundTrips);
    }
}

// A statement's columns (a list reads the name, type and origin of each, 257 of them for the registration list)
// are read with one look at what other workstations said, not one per column: a look is a system call.
TEST_F(PgRoundTripsTest, AStatementsColumnsAreReadWithOneLookAtOtherWorkstations)
{
    const QString sql = session->Translate(QStringLiteral("select * from Deals.db"), Session::dbData).Sql;
    {
        Statement warm(*session, sql); // the description kept on the connection, as for a list opened before
        ASSERT_EQ(warm.ColumnCount(), 4);
    }
    Statement reader(*session, sql);
    const quint64 before = Engine().Hearings();
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(reader.ColumnCount(), 4);
        for (int c = 0; c < reader.ColumnCount(); ++c) {
            EXPECT_FALSE(reader.ColumnName(c).isEmpty());
            EXPECT_FALSE(reader.ColumnDeclaredType(c).isEmpty());
        }
    }
    EXPECT_EQ(Engine().Hearings() - before, 1u);
    // After a run and a reset the next look hears them again.
    ASSERT_TRUE(reader.Step());
    reader.Reset();
    const quint64 afterRun = Engine().Hearings();
    EXPECT_EQ(reader.ColumnName(0), QStringLiteral("Id"));
    EXPECT_EQ(reader.ColumnName(1), QStringLiteral("Code"));
    EXPECT_EQ(Engine().Hearings() - afterRun, 1u);
}

// Where a result's columns come from (their declared types and names as the dictionary gave them) is read from the
// catalogue once for the whole table, not once a column: the registration list's 257 columns took 257 round trips.
TEST_F(PgRoundTripsTest, TheSourcesOfAResultsColumnsAreReadWithOneRoundTripATable)
{
    session->ExecSQL(QStringLiteral("select 1"), {}, Session::dbData); // anything the engine learns of the tables
    const QString sql =
        session->Translate(QStringLiteral("select Owner, Status, Code, Id from Deals.db"), Session::dbData).Sql;
    Statement reader(*session, sql);
    ASSERT_EQ(reader.ColumnCount(), 4);
    const quint64 before = Engine().RoundTrips();
    QStringList seen;
    for (int c = 0; c < reader.ColumnCount(); ++c)
        seen << reader.Origin(c).Column + u':' + reader.ColumnDeclaredType(c);
    EXPECT_LE(Engine().RoundTrips() - before, 1u);
    EXPECT_EQ(seen.join(u' '), QStringLiteral("owner:VARCHAR(20) status:VARCHAR(1) code:VARCHAR(8) id:INTEGER"));
}

// A statement the layer writes for a Locate or a page numbers its placeholders from the first: a number its text
// never uses has no type the server could find, so the server would refuse the prepare (an error in its log) and
// the engine prepare it once more, typed by the bound value: a round trip more for every new statement.
TEST_F(PgRoundTripsTest, NewLocateAndPageStatementsArePreparedAtTheFirstTry)
{
    struct Case {
        const char* name;
        QString search; // the list's search text in the owner, if any
        std::function<void(Query&)> operation;
        quint64 roundTrips; // of the operation's first run on the connection
    };
    const auto locate = [](const QString& column, const QString& value) {
        return [column, value](Query& q) { ASSERT_TRUE(q.Locate(column, value)); };
    };
    const auto readWhole = [](Query& q) {
        while (!q.Eof())
            q.Next();
    };
    const Case cases[] = {
        // the jump prepared with its description (one round trip), run, and its row read
        {"a Locate in a list in its order", {}, locate(QStringLiteral("Code"), CodeOf(kRowsRoundTrips - 3)), 3},
        {"a Locate in a searched list", QStringLiteral("OWNER 0"),
         locate(QStringLiteral("Status"), QStringLiteral("E")), 3},
        // the next page's statement prepared with its description and run, its full page of rows read by their
        // keys in one statement (no cursor declared after it to find that nothing follows), the last page run and
        // its rows read
        {"a list read past its first page", {}, readWhole, 5},
        {"a searched list read past its first page", QStringLiteral("OWNER"), readWhole, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Query q(session.get(), Session::dbData, QStringLiteral("select Code, Status, Owner from Deals"));
        q.SetOrderBy(QStringLiteral("Owner"));
        q.SetSearch(QStringLiteral("Owner"), c.search);
        q.Open();
        ASSERT_EQ(q.SearchApplied(), !c.search.isEmpty());
        const qint64 logged = ServerLogSize();
        const quint64 before = Engine().RoundTrips();
        c.operation(q);
        EXPECT_EQ(Engine().RoundTrips() - before, c.roundTrips);
        const QByteArray log = ServerLogFrom(logged);
        EXPECT_FALSE(log.contains("ERROR")) << log.toStdString();
    }
}

// The insert that draws a row's number puts the draw in the number's place and binds the other fields: their
// placeholders close up over it, wherever the number stands among the fields.
TEST_F(PgRoundTripsTest, AnInsertThatDrawsTheNumberIsPreparedAtTheFirstTry)
{
    CreateTable(*session, Session::dbData, QStringLiteral("Notes.db"),
                {{QStringLiteral("Text"), ftString, 10, false},
                 {QStringLiteral("Id"), ftAutoInc, 0, false},
                 {QStringLiteral("Note"), ftString, 10, false}},
                {{QString(), QStringLiteral("Id"), ixPrimary}});
    Table notes(session.get(), Session::dbData, QStringLiteral("Notes.db"));
    notes.Open();
    const auto add = [&notes](const QString& text, const QString& note) {
        notes.Append();
        notes.FieldByName(QStringLiteral("Text"))->SetAsString(text);
        notes.FieldByName(QStringLiteral("Note"))->SetAsString(note);
        notes.Post();
    };
    const qint64 logged = ServerLogSize();
    add(QStringLiteral("first"), QStringLiteral("one"));
    add(QStringLiteral("second"), QStringLiteral("two"));
    const QByteArray log = ServerLogFrom(logged);
    EXPECT_FALSE(log.contains("ERROR")) << log.toStdString();
    Query stored(session.get(), Session::dbData, QStringLiteral("select Text, Id, Note from Notes order by Id"));
    stored.Open();
    QStringList rows;
    for (; !stored.Eof(); stored.Next())
        rows << QStringList{stored.Fields(0)->AsString(), stored.Fields(1)->AsString(), stored.Fields(2)->AsString()}
                    .join(QLatin1Char('|'));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("first|1|one"), QStringLiteral("second|2|two")}));
}

// A workstation's first open of a table learns where each result column comes from with one question for the whole
// table: a wide table (the registration table has 257 columns) opens with as many round trips as a narrow one.
TEST_F(PgRoundTripsTest, AFirstOpenAsksForATablesColumnsOnce)
{
    struct Case {
        const char* table;
        int columns;
    };
    const Case cases[] = {{"Narrow.db", 3}, {"Wide.db", 60}};
    std::vector<quint64> counts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        FieldDefList fields{{QStringLiteral("Id"), ftInteger, 0, true}};
        for (int i = 1; i < c.columns; ++i)
            fields.push_back({QStringLiteral("Note%1").arg(i), ftString, 10, false});
        const QString table = QString::fromLatin1(c.table);
        CreateTable(*session, Session::dbData, table, fields, {{QString(), QStringLiteral("Id"), ixPrimary}});
        session->ExecSQL(QStringLiteral("insert into %1 (Id, Note1) values (1, 'first')").arg(table), {},
                         Session::dbData);
        // Another workstation, which has not looked at the table yet.
        Session fresh(std::make_unique<PgEngine>(cluster->Options(QStringLiteral("roundtrips"))));
        fresh.OpenDatabase(Session::dbData, root.filePath(QStringLiteral("DATA")));
        const auto& engine = dynamic_cast<const PgEngine&>(fresh.GetEngine());
        const quint64 before = engine.RoundTrips();
        Query q(&fresh, Session::dbData, QStringLiteral("select * from %1").arg(table));
        q.Open();
        ASSERT_EQ(q.FieldCount(), c.columns);
        EXPECT_EQ(q.FieldByName(QStringLiteral("Note1"))->AsString(), QStringLiteral("first"));
        EXPECT_EQ(q.FieldByName(QStringLiteral("Note1"))->Size(), 10);
        counts.push_back(engine.RoundTrips() - before);
    }
    EXPECT_EQ(counts.front(), counts.back());
}
