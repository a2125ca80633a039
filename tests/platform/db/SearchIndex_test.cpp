#include "DbTestFixture.h"
#include "platform/db/Query.h"
#include "platform/db/SearchIndex.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "support/SqliteTrace.h"

#include <QRegularExpression>
#include <sqlite3.h>

using namespace kyx::db;

namespace
{

const QString kTable = QStringLiteral("Deals");
const IndexDef kContains{QStringLiteral("ixNameContains"), QStringLiteral("Name"), ixContains};

class SearchIndexTest : public kyxtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        CreateTable(*session, Session::dbData, kTable,
                    {{QStringLiteral("Id"), ftInteger, 0, true}, {QStringLiteral("Name"), ftString, 40, false}},
                    {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique}, kContains});
    }

    void Add(int id, const QVariant& name)
    {
        session->ExecSQL(QStringLiteral("insert into Deals (Id, Name) values (?1, ?2)"), {id, name}, Session::dbData);
    }

    // The ids the query finds for text, narrowed by the search.
    QStringList Searched(const QString& text, const QString& order = QString())
    {
        Query q(session.get(), Session::dbData, QStringLiteral("select * from Deals.db"));
        q.SetOrderBy(order, false);
        q.SetSearch(QStringLiteral("Name"), text);
        q.Open();
        EXPECT_TRUE(q.SearchApplied()) << text.toStdString();
        return Ids(q);
    }

    // The ids of the rows whose name holds text, as the plain record filter finds them.
    QStringList Plain(const QString& text, const QString& order = QString())
    {
        Query q(session.get(), Session::dbData,
                QStringLiteral("select * from Deals.db order by ") + (order.isEmpty() ? QStringLiteral("Id") : order) +
                    QStringLiteral(", Id"));
        q.OnFilterRecord = [&](Dataset& row, bool& accept) {
            accept = row.FieldByName(QStringLiteral("Name"))->AsString().contains(text, Qt::CaseSensitive);
        };
        q.SetFiltered(true);
        q.Open();
        return Ids(q);
    }

    static QStringList Ids(Query& q)
    {
        QStringList ids;
        for (q.First(); !q.Eof(); q.Next())
            ids << q.FieldByName(QStringLiteral("Id"))->AsString();
        return ids;
    }

    QString Schema() { return session->Schema(Session::dbData); }

    // The contains-indexes' own tables on the embedded files; on the server, the indexes noted as contains-indexes.
    QStringList IndexTables()
    {
        if (kyxtest::OnServerEngine()) {
            Statement list(*session, QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c JOIN "
                                                    "pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE "
                                                    "n.nspname = lower(?1) AND c.relkind = 'i' AND "
                                                    "?2 = ANY (string_to_array(obj_description(c.oid, "
                                                    "'pg_class'), E'\\n')) "
                                                    "ORDER BY c.relname"));
            list.Bind(1, Schema());
            list.Bind(2, kPgContainsNote);
            QStringList names;
            while (list.Step())
                names << list.Column(0).toString();
            return names;
        }
        Statement list(*session, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' ORDER BY name")
                                     .arg(QuoteIdent(Schema())));
        QStringList names;
        while (list.Step()) {
            if (IsSearchIndexTable(list.Column(0).toString()))
                names << list.Column(0).toString();
        }
        return names;
    }
};

const char* const kNames[] = {"SMITH JOHN", "smith john", "SMITHSON",   "O'NEIL",  "O\"BRIEN", "100% COTTON",
                              "A_B CO",     "AB",         "Müller KG", "MÜLLER",  "ZZ",       "N\" OR \"X",
                              "SMITH*",     "NEAR(AB)",   "%_%",        "",        "  SMITH  "};

// Every text the clerk may type: letter case, one and two characters (no trigram), quotes, LIKE's % and _,
// the full-text syntax's own characters and words, letters beyond ASCII, blanks.
TEST_F(SearchIndexTest, FindsExactlyTheRowsThePlainFilterFinds)
{
    {
        Transaction tx(*session);
        int id = 0;
        for (int round = 0; round < 3; ++round) {
            for (const char* name : kNames)
                Add(++id, QString::fromUtf8(name));
            Add(++id, QVariant());
        }
        tx.Commit();
    }
    const char* texts[] = {"SMITH", "smith", "MIT", "MI",   "S",    "O'N",   "O\"B",    "\"",      "0% C",
                           "%",     "_",     "A_B", "%_%",  "ÜLL",  "üll",   "ller K",  "N\" OR",  "H*",
                           "*",     "NEAR(", "OR",  "AND",  "  SM", "TH  ",  "JOHN",    "XYZ",     "smith john"};
    for (const char* t : texts) {
        const QString text = QString::fromUtf8(t);
        EXPECT_EQ(Searched(text), Plain(text)) << t;
        EXPECT_EQ(Searched(text, QStringLiteral("Name")), Plain(text, QStringLiteral("Name"))) << t;
    }
}

// On either engine the index's own condition, with the column's own test, finds exactly the rows the plain filter
// finds: letter case, quotes, LIKE's "%", "_" and escape, the full-text syntax, letters beyond ASCII, blanks.
TEST_F(SearchIndexTest, TheIndexConditionOnEitherEngineFindsWhatThePlainFilterFinds)
{
    int id = 0;
    for (const char* name : kNames)
        Add(++id, QString::fromUtf8(name));
    Add(++id, QString::fromUtf8("A\\_B"));
    Add(++id, QVariant());
    const char* texts[] = {"SMITH", "smith", "MIT", "O'N", "O\"B", "0% C", "%_%", "A_B", "\\_B", "ÜLL", "üll",
                           "ller K", "N\" OR", "NEAR(", "TH*", "  SM", "TH  ", "XYZ", "smith john"};
    for (const char* t : texts) {
        const QString text = QString::fromUtf8(t);
        const QString index = SearchIndexFor(*session, Schema(), kTable, QStringLiteral("Name"), text);
        ASSERT_FALSE(index.isEmpty()) << t;
        Statement found(*session, QStringLiteral("SELECT Id, Name FROM %1.Deals WHERE %2 ORDER BY Id")
                                      .arg(QuoteIdent(Schema()), SearchIndexCondition(index, QStringLiteral("rowid"),
                                                                                      QStringLiteral("?1"))));
        found.Bind(1, text);
        QStringList ids;
        while (found.Step()) {
            if (found.Column(1).toString().contains(text, Qt::CaseSensitive))
                ids << found.Column(0).toString();
        }
        EXPECT_EQ(ids, Plain(text)) << t;
    }
}

TEST_F(SearchIndexTest, ThreeCharactersOrMoreAreLookedUpInTheIndex)
{
    Add(1, QStringLiteral("SMITH"));
    const struct {
        const char* text;
        bool indexed;
    } cases[] = {{"SMI", true}, {"SM", false}, {"S", false}, {"ÜLL", true}, {"ÜL", false}};
    for (const auto& c : cases)
        EXPECT_EQ(!SearchIndexFor(*session, Schema(), kTable, QStringLiteral("Name"), QString::fromUtf8(c.text))
                       .isEmpty(),
                  c.indexed)
            << c.text;
    EXPECT_TRUE(SearchIndexFor(*session, Schema(), kTable, QStringLiteral("Id"), QStringLiteral("123")).isEmpty());
    if (kyxtest::OnServerEngine())
        return; // the server keeps its index itself: nothing makes it forget a row
    // An index that no longer knows the row shows that the search reads it.
    session->ExecSQL(QStringLiteral("insert into \"Deals$ixNameContains\"(\"Deals$ixNameContains\") values "
                                    "('delete-all')"),
                     {}, Session::dbData);
    EXPECT_EQ(Searched(QStringLiteral("SMI")), QStringList());
    EXPECT_EQ(Searched(QStringLiteral("SM")), QStringList{QStringLiteral("1")});
}

// A table larger than the look the search takes at its first rows: names that most rows hold, names only rows far
// past the start hold, names a few rows hold here and there. Every text finds what the plain filter finds, in the
// same order, unordered and ordered, whichever way the query decides to read the rows.
TEST_F(SearchIndexTest, ALargeTableFindsWhatThePlainFilterFindsAtAnyShareOfRows)
{
    {
        Transaction tx(*session);
        for (int id = 1; id <= 5000; ++id) {
            if (id > 4800)
                Add(id, QStringLiteral("FARAWAY %1").arg(id));
            else if (id % 97 == 0)
                Add(id, QVariant());
            else
                Add(id, QStringLiteral("%1 %2").arg(id % 3 == 0 ? QStringLiteral("SMITH") : QStringLiteral("JONES"))
                            .arg(id % 1000));
        }
        tx.Commit();
    }
    for (const char* t : {"SMITH", "S", "JONES 1", "SMITH 99", "FARAWAY", "FARAWAY 49", "ONE", "H 1", "XYZ"}) {
        const QString text = QString::fromUtf8(t);
        EXPECT_EQ(Searched(text), Plain(text)) << t;
        EXPECT_EQ(Searched(text, QStringLiteral("Name")), Plain(text, QStringLiteral("Name"))) << t;
    }
}


// The rows a search finds come a page at a time, each page with one statement whatever the number of its rows: a
// statement a row would take and give back the file's read lock for every row shown. The rows stay those of the
// plain filter, in its order.
TEST_F(SearchIndexTest, APageOfRowsFoundIsReadWithOneStatement)
{
    KYX_SQLITE_ONLY("the statements run are counted with the embedded engine's own trace");
    {
        Transaction tx(*session);
        for (int id = 1; id <= 2000; ++id)
            Add(id, QStringLiteral("%1 %2").arg(id % 2 ? QStringLiteral("SMITH") : QStringLiteral("JONES")).arg(id));
        tx.Commit();
    }
    const struct {
        const char* text;
        const char* order;
    } cases[] = {{"S", ""}, {"SMITH", ""}, {"SMITH", "Name"}, {"SMITH 1", "Name"}, {"JONES 19", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.order);
        Query q(session.get(), Session::dbData, QStringLiteral("select * from Deals.db"));
        q.SetOrderBy(QString::fromLatin1(c.order), false);
        q.SetSearch(QStringLiteral("Name"), QString::fromLatin1(c.text));
        QStringList run;
        {
            StatementsRun statements(*session);
            q.Open();
            run = statements.Texts();
        }
        EXPECT_TRUE(q.SearchApplied());
        // The whole rows of the first page (the open's other statements read row ids, names and counts).
        EXPECT_EQ(run.filter(QRegularExpression(QStringLiteral("^SELECT \\* "))).size(), 1)
            << run.join(u'\n').toStdString();
        EXPECT_EQ(Ids(q), Plain(QString::fromLatin1(c.text), QString::fromLatin1(c.order)));
    }
}

// A search that finds a row in every few is read by walking the table: an index that lost its rows shows it.
TEST_F(SearchIndexTest, ASearchMostRowsMeetIsReadWithoutTheIndex)
{
    {
        Transaction tx(*session);
        for (int id = 1; id <= 600; ++id)
            Add(id, QStringLiteral("%1 %2").arg(id % 2 ? QStringLiteral("SMITH") : QStringLiteral("JONES")).arg(id));
        tx.Commit();
    }
    KYX_SQLITE_ONLY("the server keeps its index itself: nothing makes it forget a row");
    session->ExecSQL(QStringLiteral("insert into \"Deals$ixNameContains\"(\"Deals$ixNameContains\") values "
                                    "('delete-all')"),
                     {}, Session::dbData);
    EXPECT_EQ(Searched(QStringLiteral("SMITH")).size(), 300);
    EXPECT_EQ(Searched(QStringLiteral("SMITH"), QStringLiteral("Name")).size(), 300);
    EXPECT_EQ(Searched(QStringLiteral("SMITH 59")), QStringList()); // a few rows: the index, which lost them
}

// On the server too, a text most rows hold is read by walking the order, which stops at the first page: the index
// would hand over every row holding it, each fetched whole and sorted before the first page came. A text few rows
// hold is still looked up in the index. The server counts the index's scans of the transaction.
TEST_F(SearchIndexTest, OnTheServerOnlyATextFewRowsHoldIsLookedUpInTheIndex)
{
    if (!kyxtest::OnServerEngine())
        GTEST_SKIP() << "the embedded files' way is shown by an index that lost its rows";
    {
        Transaction tx(*session);
        for (int id = 1; id <= 600; ++id)
            Add(id, QStringLiteral("%1 %2").arg(id % 2 ? QStringLiteral("SMITH") : QStringLiteral("JONES")).arg(id));
        tx.Commit();
    }
    const QStringList indexes = IndexTables();
    ASSERT_EQ(indexes.size(), 1);
    const QString index = QuoteIdent(Schema().toLower()) + QLatin1Char('.') + QuoteIdent(indexes.first());
    const struct {
        const char* text;
        const char* order;
        bool indexed;
    } cases[] = {{"SMITH", "", false}, {"SMITH", "Name", false}, {"SMITH 59", "", true}, {"SMITH 59", "Name", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.order);
        const QString text = QString::fromLatin1(c.text);
        Transaction tx(*session);
        // A table this small is cheaper to read whole or along its row ids: the planner is kept to the bitmap
        // scans, so that a statement naming the index looks it up.
        for (const char* plan : {"SET LOCAL enable_seqscan = off", "SET LOCAL enable_indexscan = off"})
            session->ExecSQL(QString::fromLatin1(plan), {}, Session::dbData);
        const QStringList found = Searched(text, QString::fromLatin1(c.order));
        Statement scans(*session, QStringLiteral("SELECT pg_stat_get_xact_numscans(to_regclass(?1))"));
        scans.Bind(1, index);
        ASSERT_TRUE(scans.Step());
        EXPECT_EQ(scans.ColumnInt64(0) > 0, c.indexed);
        tx.Commit();
        EXPECT_EQ(found, Plain(text, QString::fromLatin1(c.order)));
    }
}

// Rows inserted, edited (the name, the id), deleted after the index was made, and a table filled before it.
TEST_F(SearchIndexTest, KeepsInStepWithEveryChangeOfTheTable)
{
    DropTable(*session, Session::dbData, kTable);
    CreateTable(*session, Session::dbData, kTable,
                {{QStringLiteral("Id"), ftInteger, 0, true}, {QStringLiteral("Name"), ftString, 40, false}},
                {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique}});
    for (int id = 1; id <= 6; ++id)
        Add(id, QStringLiteral("JONES %1").arg(id));
    CreateIndex(*session, Session::dbData, kTable, kContains); // an existing installation's next start
    EXPECT_EQ(Searched(QStringLiteral("JONES")), Plain(QStringLiteral("JONES")));
    session->ExecSQL(QStringLiteral("update Deals set Name = 'SMITH 2' where Id = 2"), {}, Session::dbData);
    session->ExecSQL(QStringLiteral("update Deals set Name = NULL where Id = 3"), {}, Session::dbData);
    session->ExecSQL(QStringLiteral("update Deals set Id = 60 where Id = 6"), {}, Session::dbData);
    session->ExecSQL(QStringLiteral("delete from Deals where Id = 4"), {}, Session::dbData);
    Add(7, QStringLiteral("JONES-SMITH"));
    for (const char* t : {"JONES", "SMITH", "NES 6", "NES 3", "NES 4", "ES-S"}) {
        const QString text = QString::fromUtf8(t);
        EXPECT_EQ(Searched(text), Plain(text)) << t;
    }
    EXPECT_EQ(Searched(QStringLiteral("NES 6")), QStringList{QStringLiteral("60")});
    if (kyxtest::OnServerEngine())
        return; // the full-text table's own check is the embedded engine's
    Statement check(*session, QStringLiteral("INSERT INTO %1.\"Deals$ixNameContains\"(\"Deals$ixNameContains\", rank) "
                                             "VALUES ('integrity-check', 1)")
                                  .arg(QuoteIdent(Schema())));
    EXPECT_NO_THROW(check.Exec());
}

// The dictionary's check compares the indexes read back with its own: a complete index reads back as it was
// declared; one whose triggers are gone reads back as missing, so the check makes it again.
TEST_F(SearchIndexTest, ReadsBackAsDeclaredOnlyWhileComplete)
{
    const IndexDefList indexes = TableIndexes(*session, Session::dbData, kTable);
    EXPECT_TRUE(indexes.contains(kContains));
    KYX_SQLITE_ONLY("the full-text table and the triggers that keep it in step are the embedded engine's; the "
                    "server's index is kept by the server");
    EXPECT_EQ(IndexTables().size(), 4); // the index and FTS5's own three
    session->ExecSQL(QStringLiteral("drop trigger \"Deals$ixNameContains$au\""), {}, Session::dbData);
    EXPECT_FALSE(TableIndexes(*session, Session::dbData, kTable).contains(kContains));
    CreateIndex(*session, Session::dbData, kTable, kContains);
    EXPECT_TRUE(TableIndexes(*session, Session::dbData, kTable).contains(kContains));
}

TEST_F(SearchIndexTest, GoesWithItsTableAndFollowsARename)
{
    Add(1, QStringLiteral("SMITH"));
    RenameTable(*session, Session::dbData, kTable, QStringLiteral("Deals2"));
    EXPECT_TRUE(TableIndexes(*session, Session::dbData, QStringLiteral("Deals2")).contains(kContains));
    EXPECT_EQ(IndexTables().filter(QStringLiteral("Deals$"), Qt::CaseInsensitive), QStringList());
    EXPECT_EQ(IndexTables().size(), kyxtest::OnServerEngine() ? 1 : 4);
    session->ExecSQL(QStringLiteral("update Deals2 set Name = 'JONES' where Id = 1"), {}, Session::dbData);
    EXPECT_FALSE(SearchIndexFor(*session, Schema(), QStringLiteral("Deals2"), QStringLiteral("Name"),
                                QStringLiteral("JON"))
                     .isEmpty());
    Query q(session.get(), Session::dbData, QStringLiteral("select * from Deals2.db"));
    q.SetSearch(QStringLiteral("Name"), QStringLiteral("JON"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    q.Close();
    DropTable(*session, Session::dbData, QStringLiteral("Deals2"));
    EXPECT_EQ(IndexTables(), QStringList());
}

TEST(SearchIndexNames, OnlyTheIndexAndItsOwnTablesAreSearchIndexTables)
{
    const struct {
        const char* name;
        bool own;
    } cases[] = {{"Regt", false},          {"RegtPg", false},       {"__rebuild_Regt", false},
                 {"Regt$ixNameContains", true}, {"Regt$ixNameContains_data", true}, {"Regt$ixNameContains_idx", true},
                 {"Regt$ixNameContains_config", true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsSearchIndexTable(QString::fromLatin1(c.name)), c.own) << c.name;
}

} // namespace
