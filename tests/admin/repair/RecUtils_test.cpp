// Copying and moving records between open tables: common fields only, never the source's auto-increment id,
// the source record deleted only once the destination record is stored, and nothing changed on a closed table.
#include "admin/repair/RecUtils.h"

#include "../../platform/db/DbTestFixture.h"
#include "../AdminFixture.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{

using namespace kyx::db;

// Runs the record, table and column operations of TRecUtils on small tables and compares the rows
// left afterwards. Three fixtures divide the work: this one holds two open tables with some
// columns in common, the second copies whole tables into another company's folder, and the third
// changes the structure of a table that is open at the time. Rows are read by SQL as short texts
// such as 7:A1C, for id, control number and status, so the result does not hang on the position or
// state of a table object. Refusals are expected as DbError.
class RecUtilsTest : public kyxtest::DbFixture
{
protected:
    void SetUp() override
    {
        // Has to come first: the session used by the statements below is the base fixture's.
        DbFixture::SetUp();
        CreateTable(*session, Session::dbCompany, QStringLiteral("Live.db"),
                    {{QStringLiteral("ID"), ftAutoInc, 0, false},
                     {QStringLiteral("Control"), ftString, 8, false},
                     {QStringLiteral("Status"), ftString, 1, false},
                     {QStringLiteral("OnlyLive"), ftString, 10, false}},
                    {{QString(), QStringLiteral("ID"), ixPrimary | ixUnique}});
        // Each table has a column the other lacks, so a copy has to match fields by name. The
        // unique index on Control exists here but not on Live, which lets a test make the archive
        // refuse a record that Live holds.
        CreateTable(*session, Session::dbCompany, QStringLiteral("Archive.db"),
                    {{QStringLiteral("ID"), ftAutoInc, 0, false},
                     {QStringLiteral("Control"), ftString, 8, false},
                     {QStringLiteral("Status"), ftString, 1, false},
                     {QStringLiteral("OnlyArchive"), ftString, 10, false}},
                    {{QString(), QStringLiteral("ID"), ixPrimary | ixUnique},
                     {QStringLiteral("ByControl"), QStringLiteral("Control"), ixUnique}});
        // The ids 7 and 8 tell an id carried over from Live from one numbered by the archive,
        // which is at 1. A2 is in both tables and provokes the index clash.
        session->ExecSQL(QStringLiteral("insert into Live.db (ID, Control, Status, OnlyLive) values (7, 'A1', 'C', 'x'), (8, 'A2', 'C', 'y')"),
                         {}, Session::dbCompany);
        session->ExecSQL(QStringLiteral("insert into Archive.db (ID, Control, Status) values (1, 'A2', 'P')"), {},
                         Session::dbCompany);
        liveTable = std::make_unique<Table>(session.get(), Session::dbCompany, QStringLiteral("Live.db"));
        archiveTable = std::make_unique<Table>(session.get(), Session::dbCompany, QStringLiteral("Archive.db"));
        // Opened after the inserts, so that First() and Last() in the tests land on these rows.
        live().Open();
        archive().Open();
    }
    // Gives one text for the whole table, ordered by id: Live starts as 7:A1C,8:A2C. OnlyLive and
    // OnlyArchive do not appear in it. A null in one of the three columns would make that row's
    // text null, as || does in SQL.
    QString rows(const char* table)
    {
        return admintest::joined(*session,
                                 QStringLiteral("select ID || ':' || Control || Status from %1 order by ID").arg(QLatin1String(table)),
                                 Session::dbCompany);
    }

    void TearDown() override
    {
        // The tables were given a plain pointer to the session, so they are released while it
        // still exists.
        liveTable.reset();
        archiveTable.reset();
    }

    std::unique_ptr<Table> liveTable, archiveTable;
    Table& live() { return *liveTable; }
    Table& archive() { return *archiveTable; }
    TRecUtils utils{nullptr}; // the record operations work on the tables alone
};

TEST_F(RecUtilsTest, MoveAppendCopiesTheCommonFieldsUnderANewIdAndThenDeletesTheSource)
{
    // The first record is 7:A1C, whose control number the archive does not hold yet.
    live().First();
    utils.MoveAppendRecord(live(), archive());
    EXPECT_EQ(rows("Live.db"), QStringLiteral("8:A2C"));
    EXPECT_EQ(rows("Archive.db"), QStringLiteral("1:A2P,2:A1C")); // numbered by the archive, not 7
}

TEST_F(RecUtilsTest, ASourceIsKeptWhenItsCopyCannotBeStored)
{
    live().Last(); // A2: the archive already holds that control number
    // The source is deleted only after the copy is posted, so the clash on A2 ends the move before
    // Live is touched.
    EXPECT_THROW(utils.MoveAppendRecord(live(), archive()), DbError);
    // Drops the copy that could not be stored, so that it does not stay pending in the archive
    // table.
    archive().Cancel();
    EXPECT_EQ(rows("Live.db"), QStringLiteral("7:A1C,8:A2C"));
    EXPECT_EQ(rows("Archive.db"), QStringLiteral("1:A2P"));
}

TEST_F(RecUtilsTest, CopyOverwritesTheCurrentDestinationRecord)
{
    // Both tables need a current record here: A1C from Live goes over A2P in the archive. The
    // archive's record keeps its own id, so 1:A2P becomes 1:A1C.
    live().First();
    archive().First();
    utils.CopyRecord(live(), archive());
    EXPECT_EQ(rows("Archive.db"), QStringLiteral("1:A1C"));
    EXPECT_EQ(rows("Live.db"), QStringLiteral("7:A1C,8:A2C"));
}

TEST_F(RecUtilsTest, EveryOperationOnAClosedTableRaisesItsTextAndChangesNothing)
{
    using Op = void (TRecUtils::*)(Dataset&, Dataset&);
    // The operations share one signature, so a pointer to member lets a single loop cover them,
    // each with its own text.
    const std::pair<Op, const char*> ops[] = {
        {&TRecUtils::CopyRecord, "Cannot copy when source or destination table is closed"},
        {&TRecUtils::AppendRecord, "Cannot append when source or destination table is closed"},
        {&TRecUtils::InsertRecord, "Cannot insert when source or destination table is closed"},
        {&TRecUtils::MoveRecord, "Cannot move when source or destination table is closed"},
        {&TRecUtils::MoveAppendRecord, "Cannot move/append when source or destination table is closed"},
        {&TRecUtils::MoveInsertRecord, "Cannot move/insert when source or destination table is closed"}};
    // One closed table is enough for a refusal. The source stays open, so the loop can check that
    // it was left alone.
    archive().Close();
    for (const auto& [op, text] : ops) {
        try {
            (utils.*op)(live(), archive());
            // Reached only if nothing was thrown; without it a missing refusal would pass
            // unnoticed.
            ADD_FAILURE() << text;
        } catch (const DbError& e) {
            EXPECT_STREQ(e.what(), text);
        }
        // Browse state means that no edit or insert was begun on the source and left open.
        EXPECT_EQ(live().State(), dsBrowse);
    }
    EXPECT_EQ(rows("Live.db"), QStringLiteral("7:A1C,8:A2C"));
    EXPECT_EQ(rows("Archive.db"), QStringLiteral("1:A2P"));
}

} // namespace

namespace
{

// Covers the operations that take folders and table names instead of open tables: the source is in
// the fixture's company folder and the copies go to a second one.
class RecUtilsTablesTest : public kyxtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        other = dir.file(QStringLiteral("DATA/Company 2"));
        // Only the empty folder is made, so a table found there later can only come from the
        // operations under test.
        QDir().mkpath(other);
        // The unique index on Control is there to be copied along; the test proves its arrival by
        // a refused duplicate.
        CreateTable(*session, Session::dbCompany, QStringLiteral("Live.db"),
                    {{QStringLiteral("ID"), ftAutoInc, 0, false},
                     {QStringLiteral("Control"), ftString, 8, false},
                     {QStringLiteral("Status"), ftString, 1, false}},
                    {{QString(), QStringLiteral("ID"), ixPrimary | ixUnique},
                     {QStringLiteral("ByControl"), QStringLiteral("Control"), ixUnique}});
        session->ExecSQL(QStringLiteral("insert into Live.db (ID, Control, Status) values (7, 'A1', 'C'), (8, 'A2', 'P')"),
                         {}, Session::dbCompany);
    }
    // Read past the session under test: straight from the folder's file, or on the database server through a
    // connection of its own.
    QString rows(const QString& folder, const char* table)
    {
        if (kyxtest::OnServerEngine()) {
            // A local session, so its connection ends with this call and does not linger while the
            // next operation runs.
            Session reader;
            reader.OpenDatabase(QStringLiteral("folder"), folder);
            return admintest::joined(reader, QStringLiteral("select ID || ':' || Control || Status from %1 order by ID")
                                                 .arg(QLatin1String(table)),
                                     QStringLiteral("folder"));
        }
        // group_concat joins the rows as they reach it, so the ordering is done in the inner
        // select.
        return admintest::scalar(QDir(folder).filePath(Session::DatabaseFileName),
                                 QStringLiteral("select group_concat(ID || ':' || Control || Status, ',') from (select * from %1 order by ID)")
                                     .arg(QLatin1String(table)));
    }

    QString other;
};

TEST_F(RecUtilsTablesTest, ATableIsCopiedWithItsIndexesAndRowsThenAppendedToThenDeleted)
{
    // Needs the session, unlike the nullptr in the other fixtures, because these calls are given
    // no open table to take one from.
    TRecUtils utils(session.get());
    const QStringList before = session->DatabaseNames();
    // A copy of a whole table keeps the ids 7 and 8, whereas appending to an existing table
    // numbers the rows anew.
    utils.CopyTable(company, QStringLiteral("Live.db"), QStringLiteral("Copy.db"), other);
    EXPECT_EQ(rows(other, "Copy"), QStringLiteral("7:A1C,8:A2P"));
    EXPECT_EQ(session->DatabaseNames(), before); // the folders it opened are closed again
    // The unique index came along: appending the same rows again is refused with the folders named.
    try {
        utils.CopyAllRecords(company, QStringLiteral("Live.db"), QStringLiteral("Copy.db"), other);
        ADD_FAILURE() << "duplicate rows were appended";
    } catch (const DbError& e) {
        // Only the start of the text is fixed here, up to and including the source folder.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("While copying record from ") + company))
            << e.what();
    }
    session->ExecSQL(QStringLiteral("delete from Live.db where ID = 7"), {}, Session::dbCompany);
    // Live is left with one row, 8:A3P. Its control number is new to the copy but its id 8 is
    // taken there, so the append below can only succeed by giving it a new id, 9.
    session->ExecSQL(QStringLiteral("update Live.db set Control = 'A3' where ID = 8"), {}, Session::dbCompany);
    EXPECT_EQ(rows(company, "Live"), QStringLiteral("8:A3P"));
    utils.CopyAllRecords(company, QStringLiteral("Live.db"), QStringLiteral("Copy.db"), other);
    EXPECT_EQ(rows(other, "Copy"), QStringLiteral("7:A1C,8:A2P,9:A3P")); // numbered by the destination
    utils.DeleteTable(other, QStringLiteral("Copy.db"));
    // The second call must fail, which also shows that the first one really removed the table.
    EXPECT_THROW(utils.DeleteTable(other, QStringLiteral("Copy.db")), DbError);
    EXPECT_THROW(utils.CopyTable(company, QStringLiteral("Missing.db"), QStringLiteral("X.db"), other), DbError);
}

} // namespace

namespace
{

// Column lengths, defaults and compacting of a table, with the table open while the operation runs.
class RecUtilsStructureTest : public kyxtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // Live again, now with a second string column, so that one call can change two columns.
        CreateTable(*session, Session::dbCompany, QStringLiteral("Live.db"),
                    {{QStringLiteral("ID"), ftAutoInc, 0, false},
                     {QStringLiteral("Control"), ftString, 8, false},
                     {QStringLiteral("Status"), ftString, 1, false},
                     {QStringLiteral("Note"), ftString, 20, false}},
                    {{QString(), QStringLiteral("ID"), ixPrimary | ixUnique},
                     {QStringLiteral("ByControl"), QStringLiteral("Control"), ixUnique}});
        // A2345678 fills all eight characters of Control and so decides how far that column may
        // shrink. Note is left out and stays null in both rows.
        session->ExecSQL(QStringLiteral("insert into Live.db (ID, Control, Status) values (7, 'A1', 'C'), (8, 'A2345678', 'P')"),
                         {}, Session::dbCompany);
        table = std::make_unique<Table>(session.get(), Session::dbCompany, QStringLiteral("Live.db"));
        table->Open();
    }
    // Released while the session, to which the table was given a plain pointer, still exists.
    void TearDown() override { table.reset(); }
    // Looks the field up at each call, since a structure change reopens the table and a pointer
    // kept from before might no longer be valid.
    Field* field(const char* name) { return table->FindField(QLatin1String(name)); }
    QString rows()
    {
        return admintest::joined(*session, QStringLiteral("select ID || ':' || Control || Status from Live order by ID"),
                                 Session::dbCompany);
    }
    // Asks the database for the column's declared length instead of trusting the open table's
    // fields; -1 means that there is no such column.
    int size(const char* column)
    {
        for (const FieldDef& f : TableColumns(*session, Session::dbCompany, QStringLiteral("Live.db")))
            if (f.Name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0) // the server's names are lower case
                return f.Size;
        return -1;
    }
    static QString Text(const DbError& e) { return QString::fromUtf8(e.what()); }

    std::unique_ptr<Table> table;
    TRecUtils utils{nullptr}; // the structure operations work through the table's own session
};

TEST_F(RecUtilsStructureTest, ALongerColumnKeepsRowsIndexesAndDefaultsAndTheTableReopens)
{
    utils.SetStringFieldDefault({field("Status")}, {QStringLiteral("I")});
    // Fields and lengths pair up by position: Control goes to 12 and Note to 30 in the same call.
    utils.ChangeStringFieldLength({field("Control"), field("Note")}, {12, 30});
    EXPECT_TRUE(table->Active());
    EXPECT_EQ(size("Control"), 12);
    EXPECT_EQ(size("Note"), 30);
    EXPECT_EQ(rows(), QStringLiteral("7:A1C,8:A2345678P"));
    EXPECT_EQ(utils.GetStringFieldDefault(*field("Status")), QStringLiteral("I"));
    // The re-opened table's field takes the new length: twelve characters are stored whole.
    table->Append();
    field("Control")->SetAsString(QStringLiteral("B23456789012"));
    field("Status")->SetAsString(QStringLiteral("T"));
    table->Post();
    EXPECT_EQ(rows(), QStringLiteral("7:A1C,8:A2345678P,9:B23456789012T"));
    // The unique index came through the restructure.
    EXPECT_THROW(session->ExecSQL(QStringLiteral("insert into Live.db (ID, Control) values (10, 'A1')"), {},
                                  Session::dbCompany),
                 DbError);
}

TEST_F(RecUtilsStructureTest, ShorteningBelowAStoredValueIsRefusedAndLeavesTheTableAsItWas)
{
    try {
        // A2345678 needs eight characters, so four would cut it; the call has to refuse and not
        // shorten the value.
        utils.ChangeStringFieldLength({field("Control")}, {4});
        ADD_FAILURE() << "a stored value was cut";
    } catch (const DbError& e) {
        // Only the beginning and the end of the text are fixed; the reason reported in between is
        // left open.
        EXPECT_TRUE(Text(e).startsWith(QStringLiteral("BDE Error: "))) << e.what();
        EXPECT_TRUE(Text(e).endsWith(QStringLiteral(" String field length not changed"))) << e.what();
    }
    EXPECT_TRUE(table->Active());
    EXPECT_EQ(size("Control"), 8);
    EXPECT_EQ(rows(), QStringLiteral("7:A1C,8:A2345678P"));
    // No working table of this name may be left behind by the refused change.
    EXPECT_FALSE(session->TableExists(Session::dbCompany, QStringLiteral("Live$restructure")));
    // Down to the longest stored value is allowed.
    utils.ChangeStringFieldLength({field("Control")}, {8});
    // Like the call before it, this asks for the length the column already has, which must pass
    // without touching the rows.
    utils.ChangeStringFieldLength({field("Status")}, {1});
    EXPECT_EQ(rows(), QStringLiteral("7:A1C,8:A2345678P"));
}

TEST_F(RecUtilsStructureTest, DefaultsAreStoredReadBackAndUsedByRowsThatLeaveTheColumnOut)
{
    EXPECT_EQ(utils.GetStringFieldDefault(*field("Status")), QString());
    // The quote, the colon and the question mark all have a meaning in SQL, so this value only
    // comes back whole if it is handled as plain text.
    utils.SetStringFieldDefault({field("Status"), field("Note")}, {QStringLiteral("R"), QStringLiteral("O'Neil: ?1")});
    EXPECT_EQ(utils.GetStringFieldDefault(*field("Status")), QStringLiteral("R"));
    EXPECT_EQ(utils.GetStringFieldDefault(*field("Note")), QStringLiteral("O'Neil: ?1"));
    // Names neither Status nor Note, because a default applies only to a column the insert leaves
    // out.
    session->ExecSQL(QStringLiteral("insert into Live.db (ID, Control) values (20, 'Z1')"), {}, Session::dbCompany);
    // Both defaults are checked in one text, R followed by O'Neil: ?1; if either were missing, the
    // null would blank the whole result.
    EXPECT_EQ(session->SelectValue(QStringLiteral("select Status || Note from Live.db where ID = 20"), {}, Session::dbCompany)
                  .toString(),
              QStringLiteral("RO'Neil: ?1"));
    // An empty value removes the default.
    utils.SetStringFieldDefault({field("Note")}, {QString()});
    EXPECT_EQ(utils.GetStringFieldDefault(*field("Note")), QString());
    // Removing the default of Note must leave that of Status in place.
    EXPECT_EQ(utils.GetStringFieldDefault(*field("Status")), QStringLiteral("R"));
}

TEST_F(RecUtilsStructureTest, FieldsThatAreNotStringFieldsOfOneTableAreRefusedWithTheirTexts)
{
    Query query(session.get(), Session::dbCompany, QStringLiteral("select * from Live.db"));
    query.Open();
    // A second table object on the same table: its Control field has the same name and origin as
    // the fixture's but belongs to another dataset, and that is what the last case depends on.
    Table other(session.get(), Session::dbCompany, QStringLiteral("Live.db"));
    other.Open();
    Field* queryField = query.FindField(QStringLiteral("Control"));
    Field* otherField = other.FindField(QStringLiteral("Control"));
    struct Case {
        QList<Field*> fields;
        // How many lengths or defaults are passed along; the first case gives two for one field.
        qsizetype values;
        const char* length;
        const char* defaults;
    };
    // One list serves both calls, as they refuse the same misuses, each with its own text. A case
    // breaks a single rule, so the text shows which check stopped it.
    const QList<Case> cases = {
        {{field("Control")}, 2, "Array size mismatch between 'field' and 'newLen'",
         "Array size mismatch between 'field' and 'newVal'"},
        {{field("ID")}, 1, "Can only change length of a string field", "Can only change field defaults for a string field"},
        {{queryField}, 1, "Can only change length of fields in a TTable",
         "Can only change field defaults for fields of a TTable"},
        {{field("Control"), otherField}, 2, "Can only change length of fields from the same dataset",
         "Can only change field defaults for fields from the same dataset"},
    };
    for (const Case& c : cases) {
        try {
            // The constructor makes that many entries of 10, so apart from the first case the
            // sizes match and a later check has to refuse.
            utils.ChangeStringFieldLength(c.fields, QList<int>(c.values, 10));
            ADD_FAILURE() << c.length;
        } catch (const DbError& e) {
            EXPECT_EQ(Text(e), QLatin1String(c.length));
        }
        try {
            utils.SetStringFieldDefault(c.fields, QStringList(c.values, QStringLiteral("X")));
            ADD_FAILURE() << c.defaults;
        } catch (const DbError& e) {
            EXPECT_EQ(Text(e), QLatin1String(c.defaults));
        }
    }
    // Any call that had changed Control before refusing would show as 10 here.
    EXPECT_EQ(size("Control"), 8);
    try {
        // The getter takes a single field, so neither the size check nor the same-dataset check
        // applies to it; the two that remain are tried here and below.
        utils.GetStringFieldDefault(*field("ID"));
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_EQ(Text(e), QStringLiteral("Can only get field defaults for a string field"));
    }
    try {
        utils.GetStringFieldDefault(*queryField);
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_EQ(Text(e), QStringLiteral("Can only get field defaults for fields of a TTable"));
    }
}

TEST_F(RecUtilsStructureTest, CompactingDropsTheSpaceOfDeletedRowsAndKeepsTheRest)
{
    KYX_SQLITE_ONLY("the space compacting gives back is measured on the data folder's file");
    const QString big(2000, QLatin1Char('x'));
    // Ids 100 to 399 make 300 rows of 2000 characters, about 600,000 bytes against the two short
    // rows that stay.
    for (int i = 100; i < 400; ++i)
        session->ExecSQL(QStringLiteral("insert into Live.db (ID, Control, Note) values (:ID, :Control, :Note)"),
                         {i, QStringLiteral("C%1").arg(i), big}, Session::dbCompany);
    // In SQLite a delete normally frees pages inside the file without shrinking it, so the size
    // taken next is still the large one.
    session->ExecSQL(QStringLiteral("delete from Live.db where ID >= 100"), {}, Session::dbCompany);
    const QString file = QDir(company).filePath(Session::DatabaseFileName);
    const qint64 before = QFileInfo(file).size();
    utils.CompactTable(*table);
    // A quarter leaves room for the schema and the remaining rows: a file of 600,000 bytes has to
    // fall below 150,000.
    EXPECT_LT(QFileInfo(file).size(), before / 4);
    EXPECT_TRUE(table->Active());
    EXPECT_EQ(rows(), QStringLiteral("7:A1C,8:A2345678P"));
    table->Close();
    utils.CompactTable(*table);
    EXPECT_FALSE(table->Active()); // a closed table stays closed
}

} // namespace
