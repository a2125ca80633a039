/*
 * Tests the table cursor: moving, ordering, searching, filtering, editing and master-detail links,
 * first on five rows and then on a table too large for the rows a cursor holds at once. A record
 * is changed by Edit or Append, then field values, then Post; a failed Post keeps the record for
 * another try. Post compares with the values that Edit read, which is how changes made by other
 * cursors or workstations are found. Expected orders are written out for the small table and
 * computed by direct SQL for the large one.
 */
#include "DbTestFixture.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <sqlite3.h>

using namespace kyx::db;

namespace
{

class TableTest : public kyxtest::DbFixture
{
protected:
    // The rows are added out of key order, so a walk by Id cannot be right by accident. The
    // lower-case "bea" tells binary order from case-insensitive order, and Abe has no City, which
    // gives the NULL cases their row.
    void SetUp() override
    {
        DbFixture::SetUp();
        CreatePeople(*session);
        AddPerson(*session, 3, QStringLiteral("Cy"), QStringLiteral("Erie"));
        AddPerson(*session, 1, QStringLiteral("bea"), QStringLiteral("York"));
        AddPerson(*session, 2, QStringLiteral("Al"), QStringLiteral("Erie"));
        AddPerson(*session, 5, QStringLiteral("Dee"), QStringLiteral("York"));
        AddPerson(*session, 4, QStringLiteral("Abe"), QString());
    }

    // Each call makes an independent cursor in primary key order, so two calls on one session
    // behave like two windows on the same table.
    std::unique_ptr<Table> People(Session& s)
    {
        auto t = std::make_unique<Table>(&s, Session::dbData, QStringLiteral("People.db"));
        t->Open();
        return t;
    }

    // Walks from the first row and leaves the cursor on the last with Eof set; callers that need a
    // place must move there again.
    static QList<int> Ids(Dataset& ds)
    {
        QList<int> ids;
        for (ds.First(); !ds.Eof(); ds.Next())
            ids << ds.FieldByName(QStringLiteral("Id"))->AsInteger();
        return ids;
    }
};

TEST_F(TableTest, WalksInKeyOrderWithEofBofAndRecordNumbers)
{
    auto t = People(*session);
    EXPECT_TRUE(t->Bof());
    EXPECT_EQ(t->RecordCount(), 5);
    EXPECT_EQ(Ids(*t), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->RecNo(), 5); // Next at the end sets Eof without moving
    // Prior moves from row 5 to row 4 and clears Eof, because the failed Next had not moved the
    // cursor past the last row.
    t->Prior();
    EXPECT_FALSE(t->Eof());
    EXPECT_EQ(t->RecNo(), 4);
    t->Last();
    EXPECT_TRUE(t->Eof());
    // From row 5 only four steps back are possible, so MoveBy returns the distance really covered,
    // -4, and sets Bof.
    EXPECT_EQ(t->MoveBy(-10), -4);
    EXPECT_TRUE(t->Bof());
    // Record numbers count from 1 in the current order, so number 3 is Id 3.
    t->SetRecNo(3);
    EXPECT_EQ(t->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Cy"));
}

TEST_F(TableTest, IndexFieldNamesAndNamedIndexesChooseTheOrder)
{
    Table byCity(session.get(), Session::dbData, QStringLiteral("People"));
    // No city sorts first (4), then Erie with Al and Cy (2, 3), then York with Dee and bea (5, 1).
    byCity.SetIndexFieldNames(QStringLiteral("City;Name"));
    byCity.Open();
    EXPECT_EQ(Ids(byCity), (QList<int>{4, 2, 3, 5, 1})); // NULL first; "Dee" < "bea" in binary order
    Table byName(session.get(), Session::dbData, QStringLiteral("People"));
    byName.SetIndexName(QStringLiteral("ByName"));
    byName.Open();
    EXPECT_EQ(Ids(byName), (QList<int>{4, 2, 1, 3, 5})); // case-insensitive: Abe, Al, bea, Cy, Dee
    byName.Append();
    byName.FieldByName(QStringLiteral("Id"))->SetAsInteger(9);
    byName.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Bo"));
    byName.Post();
    EXPECT_EQ(byName.RecNo(), 4); // a posted row takes its place in the index order
    byName.Edit();
    byName.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Zed"));
    byName.Post();
    // "Bo" stood fourth, after Abe, Al and bea. As "Zed" it sorts behind Dee, so the row moves to
    // place 6 and the cursor goes with it.
    EXPECT_EQ(byName.RecNo(), 6);
    EXPECT_EQ(Ids(byName), (QList<int>{4, 2, 1, 3, 5, 9}));
}

TEST_F(TableTest, PostIsWrittenAndOtherCursorsSeeItAfterRefresh)
{
    auto a = People(*session);
    auto b = People(*session);
    a->Locate(QStringLiteral("Id"), 2);
    a->Edit();
    a->FieldByName(QStringLiteral("City"))->SetAsString(QStringLiteral("Reading"));
    a->FieldByName(QStringLiteral("Amount"))->SetAsCurrency(kyx::Currency::fromCents(1999));
    a->Post();
    b->Locate(QStringLiteral("Id"), 2);
    // Without Refresh, b is not promised to show what a has posted.
    b->Refresh();
    EXPECT_EQ(b->FieldByName(QStringLiteral("City"))->AsString(), QStringLiteral("Reading"));
    // Currency is stored as a whole number with four decimals: 1999 cents are 19.99, stored as
    // 199900.
    EXPECT_EQ(session->SelectValue(QStringLiteral("select Amount from People where Id = 2")).toLongLong(), 199900);
    b->Append();
    // Id 0 sorts before the existing keys, so the appended row lands at record number 1 and not at
    // the end.
    b->FieldByName(QStringLiteral("Id"))->SetAsInteger(0);
    b->Post();
    EXPECT_EQ(b->RecNo(), 1);
    // The other cursor keeps its count of 5 until it is refreshed, and then sees 6.
    EXPECT_EQ(a->RecordCount(), 5);
    a->Refresh();
    EXPECT_EQ(a->RecordCount(), 6);
    EXPECT_EQ(a->FieldByName(QStringLiteral("Id"))->AsInteger(), 2); // Refresh stays on the record
}

TEST_F(TableTest, TwoCursorsMergeDifferentFieldsAndRefuseAConflictingOne)
{
    auto a = People(*session);
    auto b = People(*session);
    // Both cursors stand on Id 1 and start editing before either posts, so b's original values are
    // already out of date when its turn comes.
    a->Edit();
    b->Edit();
    a->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Bea A"));
    b->FieldByName(QStringLiteral("City"))->SetAsString(QStringLiteral("Chester"));
    a->Post();
    b->Post(); // another field: both changes stay
    EXPECT_EQ(session->SelectValue(QStringLiteral("select Name || '/' || City from People where Id = 1")).toString(),
              QStringLiteral("Bea A/Chester"));
    a->Edit();
    b->Edit(); // Edit re-reads: b starts from a's saved values
    a->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("First"));
    b->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Second"));
    a->Post();
    // Both changed Name starting from "Bea A". The post finds "First" stored where it had read
    // "Bea A" and refuses, and the record stays in edit state so that nothing typed is lost.
    EXPECT_THROW(b->Post(), RecordChangedError);
    EXPECT_EQ(b->State(), dsEdit);
    // The pending edit is dropped first, so that the later Edit starts anew, reads the row again
    // and finds that it was deleted.
    b->Cancel();
    EXPECT_EQ(session->SelectValue(QStringLiteral("select Name from People where Id = 1")).toString(),
              QStringLiteral("First"));
    a->Delete();
    EXPECT_THROW(b->Edit(), RecordDeletedError);
}

TEST_F(TableTest, LocateFindsTheFirstMatchInOrderWithItsOptions)
{
    auto t = People(*session);
    // The order is by Id, so the start "A" finds Al (2) before Abe (4). Field names match in any
    // case, a null QString counts as NULL just like an empty QVariant, and the text "4" finds the
    // number 4. A percent sign is an ordinary character, not a wildcard, so it matches nothing
    // here.
    const struct {
        const char* fields;
        QVariant values;
        LocateOptions options;
        int id; // 0: not found
    } cases[] = {
        {"Name", QStringLiteral("Cy"), {}, 3},
        {"Name", QStringLiteral("cy"), {}, 0},
        {"Name", QStringLiteral("cy"), loCaseInsensitive, 3},
        {"Name", QStringLiteral("A"), loPartialKey, 2},
        {"name", QStringLiteral("b"), loPartialKey | loCaseInsensitive, 1},
        {"City;Name", QVariantList{QStringLiteral("York"), QStringLiteral("Dee")}, {}, 5},
        {"City", QVariant(), {}, 4},
        {"City", QString(), {}, 4},
        {"Id", QStringLiteral("4"), {}, 4},
        {"Name", QStringLiteral("'; DROP TABLE People; --"), {}, 0},
        {"Name", QStringLiteral("%"), loPartialKey | loCaseInsensitive, 0},
    };
    for (const auto& c : cases) {
        // The cursor is put on Id 5 before each search, because a search that finds nothing must
        // leave it where it was.
        t->Locate(QStringLiteral("Id"), 5);
        EXPECT_EQ(t->Locate(QString::fromUtf8(c.fields), c.values, c.options), c.id != 0) << c.fields;
        EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->AsInteger(), c.id != 0 ? c.id : 5) << c.fields;
    }
    t->SetFilter(QStringLiteral("City = 'Erie'"));
    t->SetFiltered(true);
    EXPECT_FALSE(t->Locate(QStringLiteral("Id"), 1)); // not among the visible rows
    EXPECT_TRUE(t->Locate(QStringLiteral("Id"), 3));
    // The name with DROP TABLE in it was searched for above; the table is still there because the
    // text was taken as a value and not as SQL.
    EXPECT_TRUE(session->TableExists(Session::dbData, QStringLiteral("People")));
}

// Locates of one kind in a row (the same fields, options and null values) each find their own value's row, and a
// filter or master set between them still narrows the search.
TEST_F(TableTest, LocatesOfOneKindInARowEachFindTheirOwnRow)
{
    auto t = People(*session);
    // Neighbouring cases share their fields and options but not their value, so a search that
    // reused the value or the result of the one before would give a wrong Id. The City;Name cases
    // also switch between a given city and NULL, which need different conditions.
    const struct {
        const char* fields;
        QVariant values;
        LocateOptions options;
        int id; // 0: not found
    } cases[] = {
        {"Name", QStringLiteral("Al"), {}, 2},
        {"Name", QStringLiteral("Dee"), {}, 5},
        {"Name", QStringLiteral("Zed"), {}, 0},
        {"Name", QStringLiteral("A"), loPartialKey, 2},
        {"Name", QStringLiteral("Ab"), loPartialKey, 4},
        {"Name", QStringLiteral("B"), loPartialKey | loCaseInsensitive, 1},
        {"Name", QStringLiteral("d"), loPartialKey | loCaseInsensitive, 5},
        {"City;Name", QVariantList{QStringLiteral("Erie"), QStringLiteral("Cy")}, {}, 3},
        {"City;Name", QVariantList{QVariant(), QStringLiteral("Abe")}, {}, 4},
        {"City;Name", QVariantList{QStringLiteral("York"), QStringLiteral("bea")}, {}, 1},
    };
    for (const auto& c : cases) {
        // The cursor is not reset between searches here, so each starts from wherever the last one
        // ended and must still look through the whole table.
        const bool found = t->Locate(QString::fromUtf8(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.id != 0) << c.fields << " " << c.values.toString().toStdString();
        if (found) {
            EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->AsInteger(), c.id) << c.fields;
        }
    }
    ASSERT_TRUE(t->Locate(QStringLiteral("Name"), QStringLiteral("Al")));
    t->SetFilter(QStringLiteral("City = 'York'"));
    t->SetFiltered(true);
    // The same kind of search has just run without a filter. Cy is in Erie and now hidden, Dee is
    // in York and still found; once the filter is off, Cy can be found again.
    EXPECT_FALSE(t->Locate(QStringLiteral("Name"), QStringLiteral("Cy")));
    EXPECT_TRUE(t->Locate(QStringLiteral("Name"), QStringLiteral("Dee")));
    t->SetFiltered(false);
    EXPECT_TRUE(t->Locate(QStringLiteral("Name"), QStringLiteral("Cy")));
}

// Going to a row by Locate reads it in the one statement that finds it, however far it is from the current row,
// when no other row matches (where several do, a second statement finds the first of them in the table's order).
TEST_F(TableTest, ALocateRunsOneStatement)
{
    KYX_SQLITE_ONLY("the statements are counted with the embedded engine's own trace");
    auto t = People(*session);
    // Reading Name and City here tells the table which columns are wanted, so later rows are
    // fetched with both. Otherwise the City read in the loop would need a statement of its own.
    ASSERT_EQ(t->FieldByName(QStringLiteral("Name"))->AsString() + t->FieldByName(QStringLiteral("City"))->AsString(),
              QStringLiteral("beaYork"));
    int statements = 0;
    // SQLite calls this as a statement starts to run. It takes a plain C function, so the lambda
    // captures nothing and gets the counter through the context pointer.
    sqlite3_trace_v2(
        session->Handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* count, void*, void*) {
            ++*static_cast<int*>(count);
            return 0;
        },
        &statements);
    for (const char* name : {"Dee", "bea", "Abe", "Cy"}) {
        statements = 0;
        ASSERT_TRUE(t->Locate(QStringLiteral("Name"), QString::fromUtf8(name)));
        EXPECT_EQ(t->FieldByName(QStringLiteral("Name"))->AsString(), QString::fromUtf8(name));
        // The value is not used; the read is there because it would raise the count if City had
        // not come with the row.
        t->FieldByName(QStringLiteral("City"))->AsString();
        EXPECT_EQ(statements, 1) << name;
    }
    // The callback is taken off while the counter still exists, since the session belongs to the
    // fixture and outlives this local variable.
    sqlite3_trace_v2(session->Handle(), 0, nullptr, nullptr);
}

// A Locate by exact values of all the columns of a unique index finds that one row; any other search of those
// columns (part of the index, the start of a text, any case) still finds the first match in the table's order,
// not the first the index holds.
TEST_F(TableTest, ALocateByAUniqueIndexFindsItsRowAndAnyOtherTheFirstInOrder)
{
    CreateTable(*session, Session::dbData, QStringLiteral("Plates.db"),
                {{QStringLiteral("Id"), ftInteger, 0, true},
                 {QStringLiteral("Region"), ftString, 4, false},
                 {QStringLiteral("Plate"), ftString, 8, false}},
                {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique},
                 {QStringLiteral("ByPlate"), QStringLiteral("Region;Plate"), ixUnique}});
    // In the index's order the plates of a region come otherwise than by Id.
    const struct {
        int id;
        const char* region;
        const char* plate;
    } plates[] = {{1, "WEST", "ZZ9"}, {2, "EAST", "K40"}, {3, "EAST", "b10"}, {4, "EAST", "B12"}, {5, "WEST", "A01"}};
    // The rows go in by direct SQL with numbered parameters, so the table object is not involved
    // until the searches start.
    for (const auto& p : plates)
        session->ExecSQL(QStringLiteral("insert into Plates.db (Id, Region, Plate) values (?1, ?2, ?3)"),
                         {p.id, QString::fromLatin1(p.region), QString::fromLatin1(p.plate)}, Session::dbData);
    Table t(session.get(), Session::dbData, QStringLiteral("Plates.db"));
    t.Open();
    const QString east = QStringLiteral("EAST");
    // EAST alone must give Id 2, the first by Id, although the index holds B12 (4) before K40 (2)
    // and b10 (3). The start "B" matches B12 only, so 4; the start "b" in any case matches both
    // b10 and B12, and 3 comes first by Id. Naming the key's columns in another order changes
    // nothing as long as the values follow the same order.
    const struct {
        const char* label;
        const char* fields;
        QVariant value;
        LocateOptions options;
        int id;
    } cases[] = {
        {"the whole unique key", "Region;Plate", QVariantList{east, QStringLiteral("B12")}, {}, 4},
        {"the whole key again", "Region;Plate", QVariantList{QStringLiteral("WEST"), QStringLiteral("A01")}, {}, 5},
        {"the key's columns in another order", "Plate;Region", QVariantList{QStringLiteral("K40"), east}, {}, 2},
        {"the primary key", "Id", 3, {}, 3},
        {"the key's first column", "Region", east, {}, 2},
        {"the key's first column, another value", "Region", QStringLiteral("WEST"), {}, 1},
        {"the start of a plate", "Region;Plate", QVariantList{east, QStringLiteral("B")}, loPartialKey, 4},
        {"the start of a plate, any case", "Region;Plate", QVariantList{east, QStringLiteral("b")},
         loPartialKey | loCaseInsensitive, 3},
        {"the whole key, any case", "Region;Plate", QVariantList{QStringLiteral("east"), QStringLiteral("k40")},
         loCaseInsensitive, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Starting on the last row shows that the search covers the table from its beginning and
        // not from the cursor onwards.
        t.Last();
        ASSERT_TRUE(t.Locate(QString::fromLatin1(c.fields), c.value, c.options));
        EXPECT_EQ(t.FieldByName(QStringLiteral("Id"))->AsInteger(), c.id);
    }
    // An exact search keeps to the case of the text: B12 is stored, b12 is not.
    EXPECT_FALSE(t.Locate(QStringLiteral("Region;Plate"), QVariantList{QStringLiteral("EAST"), QStringLiteral("b12")}));
}

// A table closed and opened again reads the columns it was read for with its rows, as it did before the close:
// reading one of them costs no statement of its own.
TEST_F(TableTest, AReopenedTableReadsTheColumnsItLearnedWithItsRows)
{
    KYX_SQLITE_ONLY("the statements are counted with the embedded engine's own trace");
    auto t = People(*session);
    // This first read is what the table has to remember: City belongs to the columns in use from
    // here on.
    ASSERT_EQ(t->FieldByName(QStringLiteral("City"))->AsString(), QStringLiteral("York"));
    int statements = 0;
    sqlite3_trace_v2(
        session->Handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* count, void*, void*) {
            ++*static_cast<int*>(count);
            return 0;
        },
        &statements);
    // The second round shows that the remembered columns last beyond a single reopening.
    for (int round = 0; round < 2; ++round) {
        t->Close();
        t->Open();
        // Reset after Open, because opening runs statements that are not what is being measured.
        statements = 0;
        EXPECT_EQ(t->FieldByName(QStringLiteral("City"))->AsString(), QStringLiteral("York"));
        EXPECT_EQ(statements, 0) << "round " << round;
    }
    sqlite3_trace_v2(session->Handle(), 0, nullptr, nullptr);
}

TEST_F(TableTest, BookmarksSurviveMovesAndRefreshes)
{
    auto t = People(*session);
    t->Locate(QStringLiteral("Id"), 4);
    const Bookmark mark = t->GetBookmark();
    t->First();
    t->Refresh();
    // The bookmark stands for the record and not its position, so it still leads to Id 4 after the
    // cursor has moved and the rows were read again.
    t->GotoBookmark(mark);
    EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->AsInteger(), 4);
    t->Delete();
    EXPECT_FALSE(t->BookmarkValid(mark));
    // Going to the bookmark of a deleted row throws and leaves the cursor alone, as the next check
    // on Id 5 confirms.
    EXPECT_THROW(t->GotoBookmark(mark), RecordDeletedError);
    EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->AsInteger(), 5); // Delete moves to the next record
}

TEST_F(TableTest, AFailedPostLeavesTheDataAsItWasAndTheRecordToFix)
{
    auto t = People(*session);
    t->Append();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("No id"));
    // Id is a required column and still empty, which is a different error from the duplicate key
    // below.
    EXPECT_THROW(t->Post(), RequiredFieldError);
    // Id 3 belongs to Cy. After this second failure the record is still being inserted with its
    // Name in place, so only the Id has to be corrected before the post succeeds.
    t->FieldByName(QStringLiteral("Id"))->SetAsInteger(3);
    try {
        t->Post();
        FAIL() << "a duplicate key was posted";
    } catch (const KeyViolationError& e) {
        EXPECT_EQ(e.table(), QStringLiteral("People"));
    }
    EXPECT_EQ(t->State(), dsInsert);
    t->FieldByName(QStringLiteral("Id"))->SetAsInteger(6);
    t->Post();
    // The five rows of the fixture and the one that was finally posted; the failed attempts left
    // nothing behind.
    EXPECT_EQ(session->SelectValue(QStringLiteral("select count(*) from People")).toInt(), 6);
}

// A text one character longer than its column is refused, whichever way it is set, with a message naming the
// table, the column and its width; the field keeps what it held, and a text that fits is kept whole.
TEST_F(TableTest, ATextLongerThanItsColumnIsRefusedNeverCut)
{
    auto t = People(*session);
    t->Locate(QStringLiteral("Id"), 1, {});
    t->Edit();
    Field* name = t->FieldByName(QStringLiteral("Name"));
    const QString fits(20, QLatin1Char('N'));
    // The column holds 20 characters, so this text of 21 tests the exact limit.
    const QString tooLong = fits + QLatin1Char('X');
    // These three setters are separate ways into the field, and each has to apply the width check
    // itself or through a shared path.
    const std::function<void()> setters[] = {[&] { name->SetAsString(tooLong); },
                                             [&] { name->SetValue(QVariant(tooLong)); },
                                             [&] { name->SetText(tooLong); }};
    for (const auto& set : setters) {
        try {
            set();
            FAIL() << "a text too long for its column was taken";
        } catch (const InvalidValueError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("A text of 21 characters does not fit column People.Name, which holds 20"));
            EXPECT_EQ(e.table(), QStringLiteral("People"));
        }
        // The refused text must not be left in the field, not even cut to size: it still holds the
        // value read by Edit.
        EXPECT_EQ(name->AsString(), QStringLiteral("bea"));
    }
    name->SetAsString(fits);
    t->Post();
    EXPECT_EQ(session->SelectValue(QStringLiteral("select Name from People where Id = 1")).toString(), fits);
}

// What a post compares to find another workstation's change is the value as it was read: every kind of value
// reads back as it was written, or the post would take its own record for one that someone else changed.
TEST_F(TableTest, AnEditOfEveryKindOfValuePostsAndAChangeElsewhereIsCaught)
{
    CreateTable(*session, Session::dbData, QStringLiteral("Kinds.db"),
                {{QStringLiteral("Id"), ftInteger, 0, true},
                 {QStringLiteral("Text"), ftString, 20, false},
                 {QStringLiteral("Real"), ftFloat, 0, false},
                 {QStringLiteral("Money"), ftCurrency, 0, false},
                 {QStringLiteral("Day"), ftDate, 0, false},
                 {QStringLiteral("Clock"), ftTime, 0, false},
                 {QStringLiteral("Stamp"), ftDateTime, 0, false},
                 {QStringLiteral("Flag"), ftBoolean, 0, false},
                 {QStringLiteral("Note"), ftMemo, 240, false},
                 {QStringLiteral("Empty"), ftString, 10, false}},
                {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique}});
    const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58, 987));
    // The values are ones that lose something easily: spaces at the end, a sum that binary
    // floating point cannot hold exactly, four decimals of money, milliseconds, midnight, a leap
    // day, a line break and accented letters. In each row the other workstation's value differs
    // from the edited one, since an equal value would be no change to detect.
    const struct {
        const char* field;
        QVariant first;  // as written before the edits
        QVariant edited; // as this workstation writes it
        QVariant other;  // as the other workstation writes it
    } kinds[] = {
        {"Text", QStringLiteral("ends in spaces  "), QStringLiteral("mine "), QStringLiteral("theirs")},
        {"Real", 0.1 + 0.2, 1.0 / 3.0, 2.5e-7},
        {"Money", QVariant::fromValue(kyx::Currency::fromRaw(123456789)), QVariant::fromValue(kyx::Currency::fromCents(1)),
         QVariant::fromValue(kyx::Currency::fromCents(-250))},
        {"Day", QDate(1999, 12, 31), QDate(2000, 1, 1), QDate(2024, 2, 29)},
        {"Clock", QTime(7, 8, 9, 123), QTime(0, 0), QTime(12, 0, 0, 1)},
        {"Stamp", stamp, stamp.addMSecs(1), stamp.addDays(-400)},
        {"Flag", true, false, true},
        {"Note", QStringLiteral("line one\nline two "), QStringLiteral("é ü"), QStringLiteral("theirs")},
        {"Empty", QVariant(), QStringLiteral("set"), QStringLiteral("theirs")},
    };
    const auto kindsTable = [](Session& s) {
        auto t = std::make_unique<Table>(&s, Session::dbData, QStringLiteral("Kinds.db"));
        t->Open();
        return t;
    };
    auto mine = kindsTable(*session);
    mine->Append();
    mine->FieldByName(QStringLiteral("Id"))->SetAsInteger(1);
    for (const auto& k : kinds)
        mine->FieldByName(QString::fromLatin1(k.field))->SetValue(k.first);
    mine->Post();
    auto elsewhere = OpenWorkstation();
    auto theirs = kindsTable(*elsewhere);
    for (const auto& k : kinds) {
        const QString field = QString::fromLatin1(k.field);
        // Brings in the row as the other workstation left it in the previous round, so each kind
        // of value starts from the stored state.
        mine->Refresh();
        mine->Edit();
        mine->FieldByName(field)->SetValue(k.edited);
        // No one else has changed the row at this point. An exception would mean that a value read
        // back differently from what was stored.
        EXPECT_NO_THROW(mine->Post()) << k.field;
        // Leaves edit state if the post failed, so that one bad kind of value does not spoil the
        // checks for the next.
        mine->Cancel();
        // The edit begins before the other workstation posts, so the values read here are the old
        // ones when this side posts.
        mine->Edit();
        theirs->Refresh();
        theirs->Edit();
        theirs->FieldByName(field)->SetValue(k.other);
        theirs->Post();
        mine->FieldByName(field)->SetValue(k.first);
        // The comparison is with the value that was read, not the one being written. For Flag both
        // sides write true, yet the post is refused because false was read and true is now stored.
        EXPECT_THROW(mine->Post(), RecordChangedError) << k.field;
        mine->Cancel();
        mine->Refresh();
        // With the refused edit cancelled and the row read again, this side must hold exactly what
        // the other workstation wrote.
        EXPECT_EQ(mine->FieldByName(field)->StoredValue(), theirs->FieldByName(field)->StoredValue()) << k.field;
    }
}

TEST_F(TableTest, MissingTablesAndFieldsAreNamed)
{
    Table missing(session.get(), Session::dbData, QStringLiteral("Nowhere.db"));
    EXPECT_THROW(missing.Open(), MissingTableError);
    // A failed Open must leave the table closed, not half open without columns.
    EXPECT_FALSE(missing.Active());
    auto t = People(*session);
    try {
        t->FieldByName(QStringLiteral("Nope"));
        FAIL();
    } catch (const MissingFieldError& e) {
        // Errors name the table without its .db ending, whichever way it was given when the table
        // was made.
        EXPECT_EQ(e.table(), QStringLiteral("People"));
        EXPECT_EQ(e.field(), QStringLiteral("Nope"));
    }
    // A field can be set only after Edit, Insert or Append; in browse state the assignment is
    // refused instead of being silently lost.
    EXPECT_THROW(t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("x")), NotEditingError);
}

TEST_F(TableTest, DetailFollowsItsMaster)
{
    CreateTable(*session, Session::dbTbls, QStringLiteral("Tabs"), {{QStringLiteral("TableName"), ftString, 40, false}},
                {{QString(), QStringLiteral("TableName"), ixPrimary}});
    CreateTable(*session, Session::dbTbls, QStringLiteral("Cols"),
                {{QStringLiteral("TableName"), ftString, 40, false}, {QStringLiteral("Field"), ftString, 40, false}},
                {{QString(), QStringLiteral("TableName;Field"), ixPrimary}});
    session->ExecSQL(QStringLiteral("insert into :TBLS:Tabs values ('Owner'), ('Regt')"));
    session->ExecSQL(QStringLiteral("insert into :TBLS:Cols values ('Owner','Id'), ('Owner','Name'), ('Regt','Id')"));
    Table tabs(session.get(), Session::dbTbls, QStringLiteral("Tabs"));
    // Locals are destroyed in reverse order, so the detail goes first, then the source it points
    // to, then the master.
    DataSource dsTabs(&tabs);
    Table cols(session.get(), Session::dbTbls, QStringLiteral("Cols"));
    cols.SetMasterSource(&dsTabs);
    // The detail shows the rows whose TableName equals the master's current one, and it follows
    // whenever the master moves.
    cols.SetMasterFields(QStringLiteral("TableName"));
    tabs.Open();
    cols.Open();
    // Owner has two columns listed and Regt one, so the count alone shows which master row is
    // being followed.
    EXPECT_EQ(cols.RecordCount(), 2);
    tabs.Next();
    EXPECT_EQ(cols.RecordCount(), 1);
    cols.Append();
    // Append fills the linking field from the master. Without it the new row would not belong to
    // Regt and would vanish from the detail once posted.
    EXPECT_EQ(cols.FieldByName(QStringLiteral("TableName"))->AsString(), QStringLiteral("Regt"));
    cols.FieldByName(QStringLiteral("Field"))->SetAsString(QStringLiteral("Control"));
    cols.Post();
    tabs.First();
    // Owner still has its two rows; the new one was added to Regt, which now has two as well.
    EXPECT_EQ(cols.RecordCount(), 2);
    tabs.Last();
    EXPECT_EQ(cols.RecordCount(), 2);
}

TEST_F(TableTest, AutoIncrementNumbersAreDrawnInsideTheWrite)
{
    CreateTable(*session, Session::dbData, QStringLiteral("Log"),
                {{QStringLiteral("Id"), ftAutoInc, 0, false}, {QStringLiteral("Text"), ftString, 10, false}},
                {{QString(), QStringLiteral("Id"), ixPrimary}});
    auto other = OpenWorkstation();
    Table mine(session.get(), Session::dbData, QStringLiteral("Log"));
    Table theirs(other.get(), Session::dbData, QStringLiteral("Log"));
    mine.Open();
    theirs.Open(); // opened before either posted: both see an empty table
    // The workstations take turns. Numbers worked out from what each saw when it opened the table
    // would both start at 1 and collide; drawn during the write they come out as 1, 2, 3.
    for (Table* t : {&mine, &theirs, &mine}) {
        t->Append();
        t->FieldByName(QStringLiteral("Text"))->SetAsString(QStringLiteral("x"));
        t->Post();
    }
    EXPECT_EQ(session->SelectValue(QStringLiteral("select group_concat(Id) from Log")).toString(),
              QStringLiteral("1,2,3"));
}

// A post takes the write lock of the database it writes only: another workstation writing another database does
// not hold it up, one writing the same database does (for the session's wait, then LockError).
TEST_F(TableTest, APostWaitsOnlyForTheDatabaseItWrites)
{
    CreateTable(*session, Session::dbTbls, QStringLiteral("Codes"), {{QStringLiteral("Code"), ftString, 4, false}}, {});
    auto other = OpenWorkstation();
    // With this lock mode the transaction locks only what its first write touches, so the insert
    // below holds the tables database and leaves the data database free.
    Transaction theirs(*other, QStringLiteral("theirs"), Transaction::Lock::ByFirstWrite);
    other->ExecSQL(QStringLiteral("insert into Codes (Code) values ('X')"), {}, Session::dbTbls);

    auto people = People(*session);
    // An update, an insert and a delete each have to get through while the other transaction is
    // open. The delete removes Id 6, which is the current row after its post, so the names end as
    // the five of the fixture with the first one edited.
    people->Edit();
    people->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Edited"));
    people->Post();
    people->Append();
    people->FieldByName(QStringLiteral("Id"))->SetAsInteger(6);
    people->Post();
    people->Delete();
    EXPECT_EQ(
        session->SelectValue(QStringLiteral("select group_concat(Name) from (select Name from People order by Id)"))
            .toString(),
        QStringLiteral("Edited,Al,Cy,Abe,Dee"));

    Table codes(session.get(), Session::dbTbls, QStringLiteral("Codes"));
    codes.Open();
    codes.Append();
    codes.FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("Y"));
    if (!kyxtest::OnServerEngine()) { // the embedded files lock the database written; the server, the rows written
        EXPECT_THROW(codes.Post(), LockError);
    }
    theirs.Commit();
    // The refused record is still being inserted, so once the other side has committed the same
    // post succeeds without entering it again. The two rows are X and Y.
    codes.Post();
    EXPECT_EQ(session->SelectValue(QStringLiteral("select count(*) from Codes"), {}, Session::dbTbls).toInt(), 2);
}

TEST_F(TableTest, EditOnAnEmptyTableInsertsAndCheckBrowseModeDropsUntouchedRecords)
{
    CreateTable(*session, Session::dbData, QStringLiteral("Empty"), {{QStringLiteral("A"), ftString, 5, false}}, {});
    Table t(session.get(), Session::dbData, QStringLiteral("Empty"));
    t.Open();
    EXPECT_TRUE(t.IsEmpty());
    // With no row to edit, Edit begins a new record.
    t.Edit();
    EXPECT_EQ(t.State(), dsInsert);
    // A new record in which no field was set is dropped on leaving it, so the table stays empty;
    // the one below has a value and is posted instead.
    t.CheckBrowseMode();
    EXPECT_EQ(t.RecordCount(), 0);
    t.Insert();
    t.FieldByName(QStringLiteral("A"))->SetAsString(QStringLiteral("kept"));
    t.CheckBrowseMode();
    EXPECT_EQ(t.RecordCount(), 1);
}

// A table of more rows than one batch holds, with repeated names, NULL names and names differing in case.
class TableBatchTest : public kyxtest::DbFixture
{
protected:
    static constexpr int kRows = 4000; // more than the window holds

    void SetUp() override
    {
        DbFixture::SetUp();
        CreateTable(*session, Session::dbData, QStringLiteral("Lots.db"),
                    {{QStringLiteral("Id"), ftInteger, 0, true},
                     {QStringLiteral("Name"), ftString, 20, false},
                     {QStringLiteral("Grp"), ftInteger, 0, false}},
                    {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique},
                     {QStringLiteral("ByName"), QStringLiteral("Name"), {}},
                     {QStringLiteral("ByNameCi"), QStringLiteral("Name"), ixCaseInsensitive},
                     {QStringLiteral("ByNameDesc"), QStringLiteral("Name"), ixDescending},
                     {QStringLiteral("ByGrpName"), QStringLiteral("Grp;Name"), {}}});
        // One transaction covers all the inserts. Without it each of the 4000 would be committed,
        // and synced to disk, on its own.
        Transaction tx(*session);
        for (int i = 1; i <= kRows; ++i) {
            // 37 and 101 have no common factor, so the numbers run through 0 to 100 in a scattered
            // order and each name number comes up about 40 times. Id 1 gives 37 and so "N037"; Id
            // 3 gives 111 % 101 = 10 and, being divisible by 3, the lower-case "n010". Every
            // seventh name is NULL.
            const int n = (i * 37) % 101;
            const QVariant name =
                i % 7 == 0 ? QVariant() : QVariant(QString::asprintf(i % 3 == 0 ? "n%03d" : "N%03d", n));
            // Grp is NULL for every fifth row and otherwise the remainder of Id by 4, so the index
            // on Grp and Name has both NULL groups and large equal ones.
            session->ExecSQL(QStringLiteral("insert into Lots.db (Id, Name, Grp) values (:Id, :Name, :Grp)"),
                             {i, name, i % 5 == 0 ? QVariant() : QVariant(i % 4)}, Session::dbData);
        }
        tx.Commit();
    }

    // The order is chosen before Open; with neither argument the table goes by its primary key.
    std::unique_ptr<Table> Lots(Session& s, const QString& fieldNames = {}, const QString& indexName = {})
    {
        auto t = std::make_unique<Table>(&s, Session::dbData, QStringLiteral("Lots.db"));
        if (!fieldNames.isEmpty())
            t->SetIndexFieldNames(fieldNames);
        if (!indexName.isEmpty())
            t->SetIndexName(indexName);
        t->Open();
        return t;
    }

    // Computes the order with plain SQL, independently of the table code under test. The rowid at
    // the end settles equal names, and is the rule the table's own order must follow too. The
    // sorted subquery feeds group_concat, which lists the Ids in that order.
    QList<int> Expected(const QString& orderBy, const QString& where = QStringLiteral("1"))
    {
        QList<int> out;
        const QString sql = QStringLiteral("select group_concat(Id) from (select Id from Lots where %1 order by %2, "
                                           "rowid)")
                                .arg(where, orderBy);
        for (const QString& id : session->SelectValue(sql, {}, Session::dbData).toString().split(QLatin1Char(',')))
            out << id.toInt();
        return out;
    }

    static int Id(Dataset& ds) { return int(ds.FieldByName(QStringLiteral("Id"))->AsInteger()); }

    // Steps through the table one row at a time, so a row skipped or repeated where two batches
    // meet shows up in the list.
    static QList<int> Forward(Dataset& ds)
    {
        QList<int> ids;
        for (ds.First(); !ds.Eof(); ds.Next())
            ids << Id(ds);
        return ids;
    }
};

TEST_F(TableBatchTest, EveryOrderWalksBothWaysAndFindsItsPlacesAcrossBatches)
{
    // Each orderBy says in SQL what the field names or the named index should mean. Equal names go
    // by ascending rowid even under the descending index.
    const struct {
        const char* fieldNames;
        const char* indexName;
        const char* orderBy;
    } cases[] = {
        {"", "", "Id"},
        {"Name", "", "Name"},
        {"Grp;Name", "", "Grp, Name"},
        {"", "ByNameCi", "Name collate nocase"},
        {"", "ByNameDesc", "Name desc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orderBy);
        auto t = Lots(*session, QString::fromLatin1(c.fieldNames), QString::fromLatin1(c.indexName));
        const QList<int> expected = Expected(QString::fromLatin1(c.orderBy));
        EXPECT_EQ(t->RecordCount(), kRows);
        EXPECT_EQ(Forward(*t), expected);
        // Prepending turns the backward walk into forward order, so both directions are compared
        // with the same list.
        QList<int> backward;
        for (t->Last(); !t->Bof(); t->Prior())
            backward.prepend(Id(*t));
        EXPECT_EQ(backward, expected);

        // places far from the cursor, reached through the index, keep their row numbers and neighbours
        t->First();
        t->MoveBy(9);
        const Bookmark tenth = t->GetBookmark();
        // The list counts from 0 and record numbers from 1, so expected[1399] is row 1400.
        ASSERT_TRUE(t->Locate(QStringLiteral("Id"), expected[1399]));
        EXPECT_EQ(t->RecNo(), 1400);
        t->Prior();
        EXPECT_EQ(Id(*t), expected[1398]);
        // Prior had gone to row 1399; two steps on lead to row 1401, which is expected[1400]. The
        // rows on both sides of a far jump must therefore be the right ones.
        t->MoveBy(2);
        EXPECT_EQ(Id(*t), expected[1400]);
        t->GotoBookmark(tenth);
        EXPECT_EQ(t->RecNo(), 10);
        EXPECT_EQ(Id(*t), expected[9]);
        t->SetRecNo(700);
        EXPECT_EQ(Id(*t), expected[699]);
        t->First();
        t->SetRecNo(3950); // farther than the window holds
        EXPECT_EQ(Id(*t), expected[3949]);
        // 3950 - 3900 = 50, a jump back over more rows than can be read step by step from the ones
        // at hand, and the number must still be exact.
        t->MoveBy(-3900);
        EXPECT_EQ(Id(*t), expected[49]);
        EXPECT_EQ(t->RecNo(), 50);
        t->Last();
        EXPECT_EQ(t->RecNo(), kRows);
    }
}

TEST_F(TableBatchTest, FiltersAndOnFilterRecordHoldAcrossBatches)
{
    auto t = Lots(*session, QStringLiteral("Name"));
    // This callback and the Filter text apply together: a row is visible only if both accept it,
    // just as the SQL for the expected list joins the two conditions with "and".
    t->OnFilterRecord = [](Dataset& ds, bool& accept) { accept = Id(ds) % 2 == 0; };
    t->SetFilter(QStringLiteral("Grp = 2"));
    t->SetFiltered(true);
    const QList<int> expected = Expected(QStringLiteral("Name"), QStringLiteral("Grp = 2 and Id % 2 = 0"));
    EXPECT_EQ(Forward(*t), expected);
    EXPECT_EQ(t->RecordCount(), expected.size());
    ASSERT_TRUE(t->Locate(QStringLiteral("Id"), expected.last()));
    // Numbers count visible rows only, so the last match has a number equal to their count.
    EXPECT_EQ(t->RecNo(), expected.size());
    EXPECT_FALSE(t->Locate(QStringLiteral("Id"), 3)); // there, but hidden by the filter
}

TEST_F(TableBatchTest, InsertsAndDeletesFarFromTheStartKeepTheRecordNumbers)
{
    auto t = Lots(*session, QStringLiteral("Name"));
    t->Last();
    t->Append();
    t->FieldByName(QStringLiteral("Id"))->SetAsInteger(kRows + 1);
    // "N050x" sorts directly after the rows named "N050", so the record posted from the end of the
    // table must move to the middle and get its number there.
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("N050x"));
    t->Post();
    const QList<int> expected = Expected(QStringLiteral("Name"));
    // The list index is from 0, hence the 1 added.
    EXPECT_EQ(t->RecNo(), expected.indexOf(kRows + 1) + 1);
    EXPECT_EQ(t->RecordCount(), kRows + 1);
    t->Next();
    // The row after the new one is noted, because deleting the new one must bring the cursor to
    // exactly that row.
    const int after = Id(*t);
    t->Prior();
    t->Delete();
    EXPECT_EQ(Id(*t), after);
    EXPECT_EQ(t->RecordCount(), kRows);
}

TEST_F(TableBatchTest, ARowAnotherWorkstationDeletedIsReportedByTableAndNothingIsWritten)
{
    auto t = Lots(*session);
    t->MoveBy(299); // Id 300, in the second batch
    auto other = OpenWorkstation();
    other->ExecSQL(QStringLiteral("delete from Lots where Id in (300, 301)"), {}, Session::dbData);

    // The unary plus turns each lambda into a plain function pointer. The two lambdas would
    // otherwise have different types and could not share one list.
    for (auto change : {+[](Dataset& ds) { ds.Edit(); }, +[](Dataset& ds) { ds.Delete(); }}) {
        try {
            change(*t);
            FAIL() << "a deleted row was changed";
        } catch (const RecordDeletedError& e) {
            EXPECT_EQ(e.table(), QStringLiteral("Lots"));
            EXPECT_TRUE(e.message().contains(QStringLiteral("Lots")));
        }
    }
    // Neither failed call may leave the table in edit state, or the Refresh below would meet a
    // half-started change.
    EXPECT_EQ(t->State(), dsBrowse);
    t->Refresh(); // the cursor goes to the row that took the deleted one's place
    // Ids 300 and 301 are both gone, so 302 has moved up to record number 300.
    EXPECT_EQ(Id(*t), 302);
    EXPECT_EQ(t->RecNo(), 300);
    // Only the two rows deleted by the other workstation are missing; the failed Delete here took
    // no other row with it.
    EXPECT_EQ(session->SelectValue(QStringLiteral("select count(*) from Lots"), {}, Session::dbData).toInt(),
              kRows - 2);
}

TEST_F(TableBatchTest, ATableRestructuredElsewhereIsReportedByTableWhenTheNextBatchIsRead)
{
    auto t = Lots(*session);
    EXPECT_EQ(t->FieldByName(QStringLiteral("Grp"))->AsInteger(), 1); // shown, so read with every batch
    auto other = OpenWorkstation();
    other->ExecSQL(QStringLiteral("alter table Lots rename column Grp to Team"), {}, Session::dbData);
    try {
        // Row 601 lies outside the batch already read, so the move has to read again and asks for
        // the column Grp, which no longer exists under that name.
        t->MoveBy(600);
        FAIL() << "rows were read from a table that changed its columns";
    } catch (const DbError& e) {
        EXPECT_EQ(e.table(), QStringLiteral("Lots"));
        EXPECT_TRUE(e.message().contains(QStringLiteral("Lots")));
    }
    EXPECT_EQ(t->State(), dsBrowse);
    // Every fifth of the 4000 rows has no group, so 4000 - 800 = 3200 remain, all still present
    // under the new column name.
    EXPECT_EQ(
        session->SelectValue(QStringLiteral("select count(*) from Lots where Team is not null"), {}, Session::dbData)
            .toInt(),
        kRows - kRows / 5);
}

TEST_F(TableBatchTest, RowsWrittenOrRolledBackOnThisConnectionShowWithoutRefresh)
{
    auto t = Lots(*session);
    // One Field pointer is kept for the whole test; it gives the value of whichever row the cursor
    // is on.
    Field* name = t->FieldByName(QStringLiteral("Name"));
    EXPECT_EQ(name->AsString(), QStringLiteral("N037")); // the batch around the cursor is now held
    // Row 2 is already in the batch held in memory, so the new name appears only if a write on the
    // same connection makes the table read its rows again.
    session->ExecSQL(QStringLiteral("update Lots set Name = 'Direct' where Id = 2"), {}, Session::dbData);
    t->Next();
    EXPECT_EQ(name->AsString(), QStringLiteral("Direct"));
    {
        Transaction tx(*session);
        session->ExecSQL(QStringLiteral("update Lots set Name = 'Undone' where Id = 3"), {}, Session::dbData);
        t->Next();
        EXPECT_EQ(name->AsString(), QStringLiteral("Undone"));
        // Goes back to row 2 so that the step after the rollback has to arrive at row 3 anew.
        t->Prior();
    } // rolled back
    t->Next();
    // Row 3 shows its original name again: the rollback, too, must discard the rows held in
    // memory, or "Undone" would still be shown.
    EXPECT_EQ(name->AsString(), QStringLiteral("n010"));
}

} // namespace
