// Locate on an ordered or searched result that is read a page at a time: the row found must be the first match in
// the order the clerk sees, and the rows around it, its number and the whole walk must be those of one plain
// ORDER BY read, however far past the rows read the row lies.
#include "DbTestFixture.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/SqliteTrace.h"

#include <algorithm>
#include <iterator>
#include <sqlite3.h>
#include <functional>

using namespace kyx::db;

namespace
{

constexpr int kRows = 3000;

class QueryLocateTest : public kyxtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        CreatePeople(*session);
        Transaction tx(*session);
        // Ids out of rowid order; names with many ties; every eleventh name missing.
        for (int i = 1; i <= kRows; ++i)
            session->ExecSQL(QStringLiteral("insert into People.db (Id, Name, City) values (?1, ?2, ?3)"),
                             {(i * 7) % kRows + 1,
                              i % 11 == 0 ? QVariant() : QVariant(QStringLiteral("N%1").arg((i * 37) % 50, 2, 10,
                                                                                              QLatin1Char('0'))),
                              QStringLiteral("C%1").arg(i % 13)},
                             Session::dbData);
        tx.Commit();
    }

    // The Ids (and names) in the order of one plain read.
    struct Row {
        int id;
        QString name; // "<null>" for none
    };
    // byCity: the name's ties ordered by the city before the rowid.
    std::vector<Row> PlainOrder(bool descending, const QString& search = {}, bool byCity = false)
    {
        QString sql = QStringLiteral("select Id, Name from People.db");
        if (!search.isEmpty())
            sql += QStringLiteral(" where instr(Name, :Text) > 0");
        const QString direction = descending ? QStringLiteral(" desc") : QString();
        Query plain(session.get(), Session::dbData,
                    sql + QStringLiteral(" order by Name%1, %2rowid")
                              .arg(direction, byCity ? QStringLiteral("City") + direction + QStringLiteral(", ")
                                                     : QString()));
        if (!search.isEmpty())
            plain.ParamByName(QStringLiteral("Text"))->SetAsString(search);
        plain.Open();
        std::vector<Row> rows;
        for (; !plain.Eof(); plain.Next())
            rows.push_back({plain.FieldByName(QStringLiteral("Id"))->AsInteger(), NameOf(plain)});
        return rows;
    }

    static QString NameOf(Dataset& ds)
    {
        Field* name = ds.FieldByName(QStringLiteral("Name"));
        return name->IsNull() ? QStringLiteral("<null>") : name->AsString();
    }

    static int IdOf(Dataset& ds) { return ds.FieldByName(QStringLiteral("Id"))->AsInteger(); }

    static std::vector<int> Walk(Dataset& ds)
    {
        std::vector<int> ids;
        for (ds.First(); !ds.Eof(); ds.Next())
            ids.push_back(IdOf(ds));
        return ids;
    }

    static std::vector<int> Ids(const std::vector<Row>& rows)
    {
        std::vector<int> ids;
        for (const Row& r : rows)
            ids.push_back(r.id);
        return ids;
    }
};

// Where the row sought stands in the plain order.
enum class Pick { Middle, LastNull, FirstOfTie, Last, NotInSearch };

TEST_F(QueryLocateTest, TheRowFoundStandsWhereAPlainReadHasItWithItsNeighbours)
{
    const struct {
        const char* label;
        bool descending;
        const char* search;
        Pick pick;
    } cases[] = {
        {"ascending", false, "", Pick::Middle},
        {"descending", true, "", Pick::Middle},
        {"a tie in the order column, by name", false, "", Pick::FirstOfTie},
        {"a tie in the order column, descending", true, "", Pick::FirstOfTie},
        {"a null in the order column", false, "", Pick::LastNull},
        {"a null in the order column, descending", true, "", Pick::LastNull},
        {"the last row", false, "", Pick::Last},
        {"the last row, descending", true, "", Pick::Last},
        {"searched, many rows found", false, "N", Pick::Middle},
        {"searched, few rows found", true, "N4", Pick::Middle},
        {"the row left out by the search", false, "N1", Pick::NotInSearch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString search = QString::fromLatin1(c.search);
        const std::vector<Row> expected = PlainOrder(c.descending, search);
        ASSERT_GT(expected.size(), 300u);
        Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db"));
        q.SetOrderBy(QStringLiteral("Name"), c.descending);
        q.SetSearch(QStringLiteral("Name"), search);
        q.Open();
        ASSERT_EQ(q.SearchApplied(), !search.isEmpty());
        const int before = IdOf(q);
        std::size_t at = expected.size() * 2 / 3;
        QString field = QStringLiteral("Id");
        QVariant value;
        switch (c.pick) {
        case Pick::Middle:
            value = expected[at].id;
            break;
        case Pick::Last:
            at = expected.size() - 1;
            value = expected[at].id;
            break;
        case Pick::LastNull:
            at = c.descending ? expected.size() - 1 : 0;
            while (!c.descending && expected[at + 1].name == QLatin1String("<null>"))
                ++at;
            ASSERT_EQ(expected[at].name, QStringLiteral("<null>"));
            value = expected[at].id;
            break;
        case Pick::FirstOfTie:
            field = QStringLiteral("Name");
            value = expected[at].name;
            while (at > 0 && expected[at - 1].name == expected[at].name)
                --at;
            break;
        case Pick::NotInSearch:
            value = PlainOrder(false, QStringLiteral("N2")).back().id;
            break;
        }
        if (c.pick == Pick::NotInSearch) {
            EXPECT_FALSE(q.Locate(field, value));
            EXPECT_EQ(IdOf(q), before); // the cursor stays
            EXPECT_EQ(Walk(q), Ids(expected));
            continue;
        }
        ASSERT_TRUE(q.Locate(field, value));
        EXPECT_EQ(IdOf(q), expected[at].id);
        EXPECT_EQ(q.RecNo(), int(at) + 1);
        if (at + 1 < expected.size()) {
            q.Next();
            EXPECT_EQ(IdOf(q), expected[at + 1].id);
            q.Prior();
        }
        q.Prior();
        EXPECT_EQ(IdOf(q), expected[at - 1].id);
        EXPECT_EQ(q.RecordCount(), int(expected.size()));
        EXPECT_EQ(Walk(q), Ids(expected));
    }
}


// A list that shows the row found with the screenful before it (its number, then a walk back) reads the rows it
// shows, not every row between the rows read and the row found; the rows it shows and the whole walk are still
// those of one plain read, wherever the row stands.
TEST_F(QueryLocateTest, AWalkBackFromTheRowFoundReadsOnlyTheRowsItPasses)
{
    KYX_SQLITE_ONLY("the rows read are counted with the embedded engine's own trace");
    constexpr int kBack = 100;
    const struct {
        const char* label;
        bool descending;
        const char* search;
        double at;   // where the row found stands, as a part of the order
        bool few;    // the rows read stay few: the rows passed over lie in one part of the order (values or nulls)
        bool byCity; // ordered by terms: the name, then the city
    } cases[] = {
        {"descending, the middle", true, "", 0.5, true, false},
        {"ascending, searched (no nulls)", false, "N", 0.5, true, false},
        {"descending, searched", true, "N", 0.8, true, false},
        {"descending, the last row (a null)", true, "", 1.0, false, false},
        {"descending, among the nulls", true, "", 0.95, false, false},
        {"ascending, past the nulls", false, "", 0.7, false, false},
        {"by name and city, descending, the middle", true, "", 0.5, true, true},
        {"by name and city, ascending, searched", false, "N", 0.6, true, true},
        {"by name and city, descending, among the nulls", true, "", 0.95, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString search = QString::fromLatin1(c.search);
        const std::vector<Row> expected = PlainOrder(c.descending, search, c.byCity);
        Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db"));
        q.SetOrderBy(QStringLiteral("Name"), c.descending,
                     c.byCity ? QStringList{QStringLiteral("\"Name\""), QStringLiteral("\"City\"")} : QStringList());
        q.SetSearch(QStringLiteral("Name"), search);
        q.Open();
        const std::size_t at = std::min(expected.size() - 1, std::size_t(double(expected.size()) * c.at));
        ASSERT_GT(at, std::size_t(1200)) << "the row found stands far past the rows read at open";
        int rowsRead = 0;
        {
            RowsGiven given(*session);
            ASSERT_TRUE(q.Locate(QStringLiteral("Id"), expected[at].id));
            EXPECT_EQ(q.RecNo(), int(at) + 1);
            for (int back = 1; back <= kBack; ++back) {
                q.Prior();
                ASSERT_EQ(IdOf(q), expected[at - std::size_t(back)].id) << back;
            }
            EXPECT_EQ(q.RecNo(), int(at) + 1 - kBack);
            rowsRead = given.Count();
        }
        if (c.few) {
            EXPECT_LT(rowsRead, 5 * kBack); // each row passed, and a batch of their places
        }
        EXPECT_EQ(q.RecordCount(), int(expected.size()));
        EXPECT_EQ(Walk(q), Ids(expected));
    }
}

// Rows another workstation deletes or adds between the row found and the rows read move the gap's rows: the walk
// back from the row found then still shows each row once, none left out.
TEST_F(QueryLocateTest, RowsChangedElsewhereBeforeTheRowFoundShowOnceOnTheWalkBack)
{
    const std::vector<Row> expected = PlainOrder(true);
    Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db"));
    q.SetOrderBy(QStringLiteral("Name"), true);
    q.Open();
    const std::size_t at = 2000;
    ASSERT_TRUE(q.Locate(QStringLiteral("Id"), expected[at].id));
    ASSERT_EQ(q.RecNo(), int(at) + 1); // the gap's rows counted before the change
    auto other = OpenWorkstation();
    other->ExecSQL(QStringLiteral("delete from People.db where Id = ?1"), {expected[at - 10].id}, Session::dbData);
    other->ExecSQL(QStringLiteral("delete from People.db where Id = ?1"), {expected[900].id}, Session::dbData);
    std::vector<int> left = Ids(expected);
    left.erase(left.begin() + std::ptrdiff_t(at) - 10);
    left.erase(left.begin() + 900);
    const auto found = std::find(left.begin(), left.end(), expected[at].id);
    std::vector<int> walked;
    for (int back = 0; back < 1500; ++back) {
        q.Prior();
        walked.push_back(IdOf(q));
    }
    EXPECT_EQ(walked, std::vector<int>(std::make_reverse_iterator(found), std::make_reverse_iterator(found) + 1500));
    EXPECT_EQ(Walk(q), left);
}

// Rows added elsewhere after the open come with the next open: counted before the row found or not (the count
// leaves out the rows past those there at the open only when there are any), its number and the walk back are those
// of the rows there at the open.
TEST_F(QueryLocateTest, RowsAddedElsewhereAfterTheOpenStayOutOfTheRowFoundsNumber)
{
    for (const int added : {0, 3}) {
        SCOPED_TRACE(added);
        const std::vector<Row> expected = PlainOrder(false);
        Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db"));
        q.SetOrderBy(QStringLiteral("Name"));
        q.Open();
        auto other = OpenWorkstation();
        for (int i = 0; i < added; ++i) // names before every other, and none
            other->ExecSQL(QStringLiteral("insert into People.db (Id, Name, City) values (?1, ?2, 'X')"),
                           {kRows + 1 + i, i % 2 ? QVariant(QStringLiteral("A")) : QVariant()}, Session::dbData);
        const std::size_t at = 2000;
        ASSERT_TRUE(q.Locate(QStringLiteral("Id"), expected[at].id));
        EXPECT_EQ(q.RecNo(), int(at) + 1);
        std::vector<int> walked;
        for (int back = 0; back < 100; ++back) {
            q.Prior();
            walked.push_back(IdOf(q));
        }
        const std::vector<int> ids = Ids(expected);
        EXPECT_EQ(walked, std::vector<int>(ids.rbegin() + std::ptrdiff_t(ids.size() - at),
                                           ids.rbegin() + std::ptrdiff_t(ids.size() - at) + 100));
        other->ExecSQL(QStringLiteral("delete from People.db where Id > ?1"), {kRows}, Session::dbData);
    }
}

// Two rows found one after the other, the second before the first in the order: both keep their place, and a
// bookmark on the first still leads there.
TEST_F(QueryLocateTest, ARowFoundBeforeTheRowFoundLastKeepsBothInPlace)
{
    const std::vector<Row> expected = PlainOrder(false);
    Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db"));
    q.SetOrderBy(QStringLiteral("Name"), false);
    q.Open();
    ASSERT_TRUE(q.Locate(QStringLiteral("Id"), expected[2500].id));
    const Bookmark far = q.GetBookmark();
    ASSERT_TRUE(q.Locate(QStringLiteral("Id"), expected[1200].id));
    EXPECT_EQ(IdOf(q), expected[1200].id);
    q.Next();
    EXPECT_EQ(IdOf(q), expected[1201].id);
    ASSERT_TRUE(q.BookmarkValid(far));
    q.GotoBookmark(far);
    EXPECT_EQ(IdOf(q), expected[2500].id);
    EXPECT_EQ(q.RecNo(), 2501);
    q.Prior();
    EXPECT_EQ(IdOf(q), expected[2499].id);
    EXPECT_EQ(Walk(q), Ids(expected));
}

// Locates one after the other, nobody moving in between: each row found keeps its bookmark, which leads back to
// it in its place, whichever way the rows lie from each other.
TEST_F(QueryLocateTest, EachRowOfASeriesOfLocatesKeepsItsBookmark)
{
    const std::vector<Row> expected = PlainOrder(true);
    Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db"));
    q.SetOrderBy(QStringLiteral("Name"), true);
    q.Open();
    const std::size_t positions[] = {2900, 700, 1500, 2999, 300, 1501, 2000};
    std::vector<Bookmark> marks;
    for (std::size_t at : positions) {
        ASSERT_TRUE(q.Locate(QStringLiteral("Id"), expected[at].id));
        ASSERT_EQ(IdOf(q), expected[at].id);
        marks.push_back(q.GetBookmark());
    }
    for (std::size_t i = std::size(positions); i-- > 0;) {
        ASSERT_TRUE(q.BookmarkValid(marks[i]));
        q.GotoBookmark(marks[i]);
        EXPECT_EQ(IdOf(q), expected[positions[i]].id);
        EXPECT_EQ(q.RecNo(), int(positions[i]) + 1);
    }
    EXPECT_EQ(Walk(q), Ids(expected));
}

// The rows between the rows read and the row found show the values they have when they are reached; a row deleted
// meanwhile by another workstation is not shown twice and the walk still ends.
TEST_F(QueryLocateTest, RowsPassedOverByALocateShowTheirValuesWhenReached)
{
    const std::vector<Row> expected = PlainOrder(false);
    Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db"));
    q.SetOrderBy(QStringLiteral("Name"), false);
    q.Open();
    ASSERT_TRUE(q.Locate(QStringLiteral("Id"), expected[2000].id));
    auto other = OpenWorkstation();
    other->ExecSQL(QStringLiteral("update People.db set City = 'MOVED' where Id = ?1"), {expected[1000].id},
                   Session::dbData);
    other->ExecSQL(QStringLiteral("delete from People.db where Id = ?1"), {expected[500].id}, Session::dbData);
    std::vector<int> left = Ids(expected);
    left.erase(left.begin() + 500);
    q.First();
    q.MoveBy(999);
    EXPECT_EQ(IdOf(q), expected[1000].id);
    EXPECT_EQ(q.FieldByName(QStringLiteral("City"))->AsString(), QStringLiteral("MOVED"));
    EXPECT_EQ(Walk(q), left);
}

// A cached edit waits in the query: Locate still finds the first match in the order the clerk sees.
TEST_F(QueryLocateTest, WithCachedChangesTheLocateSearchesTheRowsAsShown)
{
    const std::vector<Row> expected = PlainOrder(false);
    Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db"));
    q.SetOrderBy(QStringLiteral("Name"), false);
    q.SetCachedUpdates(true);
    q.Open();
    q.Edit();
    q.FieldByName(QStringLiteral("City"))->SetAsString(QStringLiteral("CACHED"));
    q.Post();
    ASSERT_TRUE(q.Locate(QStringLiteral("City"), QStringLiteral("CACHED")));
    EXPECT_EQ(IdOf(q), expected[0].id);
    ASSERT_TRUE(q.Locate(QStringLiteral("Id"), expected[2200].id));
    EXPECT_EQ(q.RecNo(), 2201);
}

// A result read in rowid order, no order asked for: the row found is the first match in that order, with the rows
// around it, its number and the walk of one plain read, whether it lies among the rows read or far past them.
enum class Before { Nothing, PartWalk, WholeWalk };

TEST_F(QueryLocateTest, UnorderedTheRowFoundStandsWhereAPlainReadHasIt)
{
    const QString sql = QStringLiteral("select * from People.db");
    std::vector<Row> expected;
    {
        Query plain(session.get(), Session::dbData, sql);
        plain.Open();
        for (; !plain.Eof(); plain.Next())
            expected.push_back({IdOf(plain), NameOf(plain)});
    }
    ASSERT_EQ(expected.size(), std::size_t(kRows));
    std::size_t named = 1700;
    while (expected[named].name == QLatin1String("<null>"))
        ++named;
    const auto firstOf = [&](const QString& name) {
        std::size_t at = 0;
        while (expected[at].name != name)
            ++at;
        return at;
    };
    const struct {
        const char* label;
        Before before;
        const char* field;
        QVariant value;
        std::size_t at; // kRows: not found
    } cases[] = {
        {"far past the rows read", Before::Nothing, "Id", expected[2400].id, 2400},
        {"among the rows read at open", Before::Nothing, "Id", expected[100].id, 100},
        {"a tie: the first in the result's order", Before::Nothing, "Name", expected[named].name,
         firstOf(expected[named].name)},
        {"a null: the first null", Before::Nothing, "Name", QVariant(), firstOf(QStringLiteral("<null>"))},
        {"the last row", Before::Nothing, "Id", expected.back().id, expected.size() - 1},
        {"no such row", Before::Nothing, "Id", kRows + 50, std::size_t(kRows)},
        {"after a walk past the first rows, ahead", Before::PartWalk, "Id", expected[2800].id, 2800},
        {"after a walk past the first rows, behind", Before::PartWalk, "Id", expected[600].id, 600},
        {"after a walk to the end", Before::WholeWalk, "Id", expected[1500].id, 1500},
        {"after a walk to the end, not found", Before::WholeWalk, "Id", 0, std::size_t(kRows)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Query q(session.get(), Session::dbData, sql);
        q.Open();
        if (c.before == Before::PartWalk)
            q.MoveBy(1400);
        else if (c.before == Before::WholeWalk)
            q.Last();
        const int before = IdOf(q);
        if (c.at == std::size_t(kRows)) {
            EXPECT_FALSE(q.Locate(QString::fromLatin1(c.field), c.value));
            EXPECT_EQ(IdOf(q), before); // the cursor stays
            EXPECT_EQ(Walk(q), Ids(expected));
            continue;
        }
        ASSERT_TRUE(q.Locate(QString::fromLatin1(c.field), c.value));
        EXPECT_EQ(IdOf(q), expected[c.at].id);
        const Bookmark found = q.GetBookmark();
        EXPECT_EQ(q.RecNo(), int(c.at) + 1);
        if (c.at + 1 < expected.size()) {
            q.Next();
            EXPECT_EQ(IdOf(q), expected[c.at + 1].id);
            q.Prior();
        }
        if (c.at > 0) {
            q.Prior();
            EXPECT_EQ(IdOf(q), expected[c.at - 1].id);
        }
        EXPECT_EQ(q.RecordCount(), kRows);
        EXPECT_EQ(Walk(q), Ids(expected));
        ASSERT_TRUE(q.BookmarkValid(found));
        q.GotoBookmark(found);
        EXPECT_EQ(IdOf(q), expected[c.at].id);
    }
}

// The rows a Locate passes over on a result read in rowid order are not read by it: a row changed meanwhile by
// another workstation shows its new values when the walk comes to it.
TEST_F(QueryLocateTest, UnorderedRowsPassedOverShowTheirValuesWhenReached)
{
    Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db"));
    q.Open();
    const std::vector<int> ids = Walk(q);
    const int passed = ids[1000];
    q.Close();
    q.Open();
    ASSERT_TRUE(q.Locate(QStringLiteral("Id"), ids.back()));
    q.First();
    auto other = OpenWorkstation();
    other->ExecSQL(QStringLiteral("update People.db set City = 'MOVED' where Id = ?1"), {passed}, Session::dbData);
    q.MoveBy(1000);
    ASSERT_EQ(IdOf(q), passed);
    EXPECT_EQ(q.FieldByName(QStringLiteral("City"))->AsString(), QStringLiteral("MOVED"));
}

// A row the query itself inserted and wrote at once is found by a Locate, ordered or not.
TEST_F(QueryLocateTest, ARowInsertedThroughTheQueryIsFound)
{
    for (const bool ordered : {false, true}) {
        SCOPED_TRACE(ordered ? "ordered" : "unordered");
        Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db"));
        if (ordered)
            q.SetOrderBy(QStringLiteral("Name"), false);
        q.SetRequestLive(true);
        q.Open();
        q.Append();
        q.FieldByName(QStringLiteral("Id"))->SetAsInteger(kRows + 1 + int(ordered));
        q.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("N25"));
        const QString city = ordered ? QStringLiteral("NEW2") : QStringLiteral("NEW1");
        q.FieldByName(QStringLiteral("City"))->SetAsString(city);
        q.Post();
        q.First();
        ASSERT_TRUE(q.Locate(QStringLiteral("City"), city));
        EXPECT_EQ(IdOf(q), kRows + 1 + int(ordered));
    }
}

// One open query, Locates of several kinds one after the other (the same kind twice in a row, then another): each
// finds the first match in the order of a plain read, whatever kind of search came before it, and shows the
// columns read since.
TEST_F(QueryLocateTest, ASeriesOfLocatesOfSeveralKindsFindsTheFirstMatchOfEach)
{
    struct Person {
        int id;
        QVariant name;
        QString city;
    };
    for (const bool ordered : {true, false}) {
        SCOPED_TRACE(ordered ? "ordered by name" : "in the table's order");
        Query plain(session.get(), Session::dbData,
                    QStringLiteral("select Id, Name, City from People.db") +
                        (ordered ? QStringLiteral(" order by Name, rowid") : QString()));
        plain.Open();
        std::vector<Person> rows;
        for (; !plain.Eof(); plain.Next())
            rows.push_back({IdOf(plain), plain.FieldByName(QStringLiteral("Name"))->Value(),
                            plain.FieldByName(QStringLiteral("City"))->AsString()});
        using Match = std::function<bool(const Person&)>;
        const auto idIs = [](int id) -> Match { return [id](const Person& p) { return p.id == id; }; };
        const auto nameIs = [](const QVariant& name) -> Match {
            return [name](const Person& p) { return p.name == name && p.name.isNull() == name.isNull(); };
        };
        const auto nameStarts = [](const QString& start) -> Match {
            return [start](const Person& p) { return p.name.toString().startsWith(start); };
        };
        const auto cityIs = [](const QString& city) -> Match {
            return [city](const Person& p) { return p.city == city; };
        };
        const Match nobody = [](const Person&) { return false; };
        const QString n13 = QStringLiteral("N13");
        const QString c4 = QStringLiteral("C4");
        const struct {
            const char* label;
            const char* fields;
            QVariant value;
            LocateOptions options;
            Match matches;
        } cases[] = {
            {"by id, far down", "Id", rows[2400].id, {}, idIs(rows[2400].id)},
            {"by id again, near the top", "Id", rows[100].id, {}, idIs(rows[100].id)},
            {"by a name nobody has", "Name", QStringLiteral("N99"), {}, nobody},
            {"by a name", "Name", QStringLiteral("N07"), {}, nameIs(QStringLiteral("N07"))},
            {"by no name", "Name", QVariant(), {}, nameIs(QVariant())},
            {"by a name again", "Name", QStringLiteral("N31"), {}, nameIs(QStringLiteral("N31"))},
            {"by the start of a name, any case", "Name", QStringLiteral("n4"), loPartialKey | loCaseInsensitive,
             nameStarts(QStringLiteral("N4"))},
            {"by another start, any case", "Name", QStringLiteral("n2"), loPartialKey | loCaseInsensitive,
             nameStarts(QStringLiteral("N2"))},
            {"by the start of a name", "Name", QStringLiteral("N1"), loPartialKey, nameStarts(QStringLiteral("N1"))},
            {"by a city", "City", QStringLiteral("C7"), {}, cityIs(QStringLiteral("C7"))},
            {"by a name and a city",
             "Name;City",
             QVariantList{n13, c4},
             {},
             [&](const Person& p) { return nameIs(n13)(p) && cityIs(c4)(p); }},
            {"by an id nobody has", "Id", kRows + 50, {}, nobody},
            {"by id once more", "Id", rows[1500].id, {}, idIs(rows[1500].id)},
        };
        Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db"));
        if (ordered)
            q.SetOrderBy(QStringLiteral("Name"), false);
        q.Open();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            const auto match = std::find_if(rows.begin(), rows.end(), c.matches);
            const int before = IdOf(q);
            const bool found = q.Locate(QString::fromLatin1(c.fields), c.value, c.options);
            ASSERT_EQ(found, match != rows.end());
            if (!found) {
                EXPECT_EQ(IdOf(q), before); // the cursor stays
                continue;
            }
            EXPECT_EQ(IdOf(q), match->id);
            EXPECT_EQ(q.FieldByName(QStringLiteral("City"))->AsString(), match->city);
        }
        std::vector<int> ids;
        for (const Person& p : rows)
            ids.push_back(p.id);
        EXPECT_EQ(Walk(q), ids);
    }
}

// A list's search by one key, row after row, runs the one statement of that kind of search with new values: after
// the first Locates made it, the session neither prepares it again nor looks its text up among its statements.
TEST_F(QueryLocateTest, AWalkOfLocatesByOneKeyTakesItsStatementWithoutLookingItUp)
{
    const std::vector<Row> expected = PlainOrder(false);
    Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db"));
    q.SetOrderBy(QStringLiteral("Name"), false);
    q.Open();
    const auto locate = [&](std::size_t at) {
        ASSERT_TRUE(q.Locate(QStringLiteral("Id"), expected[at].id));
        EXPECT_EQ(IdOf(q), expected[at].id);
    };
    locate(2000);
    locate(2500);
    const qint64 before = session->StatementLookups();
    for (std::size_t at = 400; at < expected.size(); at += 97)
        locate(at);
    EXPECT_EQ(session->StatementLookups(), before);
    EXPECT_EQ(Walk(q), Ids(expected));
}

// The fields a Locate names are those of the query as it stands: a query opened again over other columns finds
// by its new fields, and a key whose values do not match its names is refused every time.
TEST_F(QueryLocateTest, ALocateNamesTheFieldsOfTheQueryAsItStands)
{
    const std::vector<Row> expected = PlainOrder(false);
    const Row& sought = *std::find_if(expected.begin() + 1234, expected.end(),
                                      [](const Row& r) { return r.name != QLatin1String("<null>"); });
    Query q(session.get(), Session::dbData, QStringLiteral("select Id, Name from People.db"));
    for (const char* sql : {"select Id, Name from People.db", "select City, Name, Id from People.db",
                            "select Name, Id from People.db"}) {
        SCOPED_TRACE(sql);
        q.Close();
        q.SetSQL(QString::fromLatin1(sql));
        q.SetOrderBy(QStringLiteral("Name"), false);
        q.Open();
        ASSERT_TRUE(q.Locate(QStringLiteral("Name;Id"), QVariantList{sought.name, sought.id}));
        EXPECT_EQ(IdOf(q), sought.id);
        EXPECT_EQ(NameOf(q), sought.name);
        ASSERT_TRUE(q.Locate(QStringLiteral("Id"), expected[10].id));
        EXPECT_EQ(IdOf(q), expected[10].id);
        EXPECT_THROW(q.Locate(QStringLiteral("Name;Id"), sought.id), DbError);
        EXPECT_THROW(q.Locate(QStringLiteral("Id"), QVariantList{sought.id, sought.id}), DbError);
        EXPECT_THROW(q.Locate(QStringLiteral("Born"), sought.id), MissingFieldError);
    }
}

} // namespace
