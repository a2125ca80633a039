// Copying and moving records between open tables: common fields only, never the source's auto-increment id,
// the source record deleted only once the destination record is stored, and nothing changed on a closed table.
#include "admin/RecUtils.h"

#include "../platform/db/DbTestFixture.h"
#include "AdminFixture.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"

#include <gtest/gtest.h>

namespace
{

using namespace kyx::db;

// Two tables that share ID, Control and Status, while each has a column the other lacks. Copying
// has to match fields by name and leave OnlyLive and OnlyArchive out.
class RecUtilsTest : public kyxtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        CreateTable(*session, Session::dbCompany, QStringLiteral("Live.db"),
                    {{QStringLiteral("ID"), ftAutoInc, 0, false},
                     {QStringLiteral("Control"), ftString, 8, false},
                     {QStringLiteral("Status"), ftString, 1, false},
                     {QStringLiteral("OnlyLive"), ftString, 10, false}},
                    {{QString(), QStringLiteral("ID"), ixPrimary | ixUnique}});
        // The unique index on Control exists on this side only. It is what makes the archive
        // refuse a record whose control number it already holds.
        CreateTable(*session, Session::dbCompany, QStringLiteral("Archive.db"),
                    {{QStringLiteral("ID"), ftAutoInc, 0, false},
                     {QStringLiteral("Control"), ftString, 8, false},
                     {QStringLiteral("Status"), ftString, 1, false},
                     {QStringLiteral("OnlyArchive"), ftString, 10, false}},
                    {{QString(), QStringLiteral("ID"), ixPrimary | ixUnique},
                     {QStringLiteral("ByControl"), QStringLiteral("Control"), ixUnique}});
        // Explicit ids well above the archive's make it visible whether an id was carried over or
        // newly given.
        session->ExecSQL(QStringLiteral("insert into Live.db (ID, Control, Status, OnlyLive) values (7, 'A1', 'C', 'x'), (8, 'A2', 'C', 'y')"),
                         {}, Session::dbCompany);
        // A2 is also in Live.db, with status C there and P here, so an unwanted overwrite would
        // show in the status.
        session->ExecSQL(QStringLiteral("insert into Archive.db (ID, Control, Status) values (1, 'A2', 'P')"), {},
                         Session::dbCompany);
        liveTable = std::make_unique<Table>(session.get(), Session::dbCompany, QStringLiteral("Live.db"));
        archiveTable = std::make_unique<Table>(session.get(), Session::dbCompany, QStringLiteral("Archive.db"));
        live().Open();
        archive().Open();
    }
    // Gives a table as one string, each row as ID:ControlStatus, so row 7 with A1 and C reads
    // 7:A1C. The inner select sorts by ID to keep the text stable. It queries the database and not
    // the open table objects, so a change must have been posted to appear.
    QString rows(const char* table)
    {
        return session
            ->SelectValue(QStringLiteral("select group_concat(ID || ':' || Control || Status, ',') from (select * from %1 order by ID)")
                              .arg(QLatin1String(table)),
                          {}, Session::dbCompany)
            .toString();
    }

    void TearDown() override
    {
        // The tables were built on the session's bare pointer, so they are released while the
        // session still exists.
        liveTable.reset();
        archiveTable.reset();
    }

    std::unique_ptr<Table> liveTable, archiveTable;
    Table& live() { return *liveTable; }
    Table& archive() { return *archiveTable; }
    TRecUtils utils;
};

TEST_F(RecUtilsTest, MoveAppendCopiesTheCommonFieldsUnderANewIdAndThenDeletesTheSource)
{
    // Record 7 with A1, a control number the archive does not have yet.
    live().First();
    utils.MoveAppendRecord(live(), archive());
    EXPECT_EQ(rows("Live.db"), QStringLiteral("8:A2C"));
    EXPECT_EQ(rows("Archive.db"), QStringLiteral("1:A2P,2:A1C")); // numbered by the archive, not 7
}

TEST_F(RecUtilsTest, ASourceIsKeptWhenItsCopyCannotBeStored)
{
    live().Last(); // A2: the archive already holds that control number
    EXPECT_THROW(utils.MoveAppendRecord(live(), archive()), DbError);
    // The refused record is still pending in the archive table after the exception; cancelling
    // drops it before the rows are compared.
    archive().Cancel();
    EXPECT_EQ(rows("Live.db"), QStringLiteral("7:A1C,8:A2C"));
    EXPECT_EQ(rows("Archive.db"), QStringLiteral("1:A2P"));
}

TEST_F(RecUtilsTest, CopyOverwritesTheCurrentDestinationRecord)
{
    live().First();
    archive().First();
    // The destination keeps its own id: 1:A2P becomes 1:A1C, and the source row stays. Both tables
    // must stand on the intended record first, hence the two First calls.
    utils.CopyRecord(live(), archive());
    EXPECT_EQ(rows("Archive.db"), QStringLiteral("1:A1C"));
    EXPECT_EQ(rows("Live.db"), QStringLiteral("7:A1C,8:A2C"));
}

TEST_F(RecUtilsTest, EveryOperationOnAClosedTableRaisesItsTextAndChangesNothing)
{
    using Op = void (TRecUtils::*)(Dataset&, Dataset&);
    // All six operations have the same signature, so one loop can call them through a member
    // pointer, each paired with the exact text it must raise.
    const std::pair<Op, const char*> ops[] = {
        {&TRecUtils::CopyRecord, "Cannot copy when source or destination table is closed"},
        {&TRecUtils::AppendRecord, "Cannot append when source or destination table is closed"},
        {&TRecUtils::InsertRecord, "Cannot insert when source or destination table is closed"},
        {&TRecUtils::MoveRecord, "Cannot move when source or destination table is closed"},
        {&TRecUtils::MoveAppendRecord, "Cannot move/append when source or destination table is closed"},
        {&TRecUtils::MoveInsertRecord, "Cannot move/insert when source or destination table is closed"}};
    // Only the destination is closed; the source stays open, which shows that one closed table is
    // enough for a refusal.
    archive().Close();
    for (const auto& [op, text] : ops) {
        try {
            (utils.*op)(live(), archive());
            // Reached when the operation returned without raising.
            ADD_FAILURE() << text;
        } catch (const DbError& e) {
            EXPECT_STREQ(e.what(), text);
        }
        // Still browsing means that the check came before any edit or insert was begun on the open
        // table.
        EXPECT_EQ(live().State(), dsBrowse);
    }
    EXPECT_EQ(rows("Live.db"), QStringLiteral("7:A1C,8:A2C"));
    EXPECT_EQ(rows("Archive.db"), QStringLiteral("1:A2P"));
}

} // namespace

namespace
{

// Works with two company folders instead of two open tables: TRecUtils gets the session and is
// told by path which folder to read and which to write.
class RecUtilsTablesTest : public kyxtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        other = dir.file(QStringLiteral("DATA/Company 2"));
        QDir().mkpath(other);
        // The unique index on Control is there to be copied; the test proves its presence by
        // provoking a duplicate.
        CreateTable(*session, Session::dbCompany, QStringLiteral("Live.db"),
                    {{QStringLiteral("ID"), ftAutoInc, 0, false},
                     {QStringLiteral("Control"), ftString, 8, false},
                     {QStringLiteral("Status"), ftString, 1, false}},
                    {{QString(), QStringLiteral("ID"), ixPrimary | ixUnique},
                     {QStringLiteral("ByControl"), QStringLiteral("Control"), ixUnique}});
        session->ExecSQL(QStringLiteral("insert into Live.db (ID, Control, Status) values (7, 'A1', 'C'), (8, 'A2', 'P')"),
                         {}, Session::dbCompany);
    }
    // Read straight from the folder's file, past the session under test.
    QString rows(const QString& folder, const char* table)
    {
        // SQLite opens the file directly here, so the table goes by its plain name, Live, without
        // the .db that the session's calls use. Changes the session has not committed would not be
        // seen.
        return admintest::scalar(QDir(folder).filePath(Session::DatabaseFileName),
                                 QStringLiteral("select group_concat(ID || ':' || Control || Status, ',') from (select * from %1 order by ID)")
                                     .arg(QLatin1String(table)));
    }

    QString other;
};

TEST_F(RecUtilsTablesTest, ATableIsCopiedWithItsIndexesAndRowsThenAppendedToThenDeleted)
{
    TRecUtils utils(session.get());
    // Taken before the copy to show afterwards that the session has the same databases open as at
    // the start.
    const QStringList before = session->DatabaseNames();
    utils.CopyTable(company, QStringLiteral("Live.db"), QStringLiteral("Copy.db"), other);
    // Copying a whole table keeps the ids, unlike appending records below.
    EXPECT_EQ(rows(other, "Copy"), QStringLiteral("7:A1C,8:A2P"));
    EXPECT_EQ(session->DatabaseNames(), before); // the folders it opened are closed again
    // The unique index came along: appending the same rows again is refused with the folders named.
    try {
        // A1 and A2 are already in the copy, so the index on Control refuses them; new ids would
        // not help.
        utils.CopyAllRecords(company, QStringLiteral("Live.db"), QStringLiteral("Copy.db"), other);
        ADD_FAILURE() << "duplicate rows were appended";
    } catch (const DbError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("While copying record from ") + company))
            << e.what();
    }
    // After these two statements one source row is left, 8:A3P, whose control number the copy does
    // not hold, so the append can succeed.
    session->ExecSQL(QStringLiteral("delete from Live.db where ID = 7"), {}, Session::dbCompany);
    session->ExecSQL(QStringLiteral("update Live.db set Control = 'A3' where ID = 8"), {}, Session::dbCompany);
    EXPECT_EQ(rows(company, "Live"), QStringLiteral("8:A3P"));
    utils.CopyAllRecords(company, QStringLiteral("Live.db"), QStringLiteral("Copy.db"), other);
    // Source id 8 is taken in the copy by A2, and the new row gets 9, the next free number there.
    EXPECT_EQ(rows(other, "Copy"), QStringLiteral("7:A1C,8:A2P,9:A3P")); // numbered by the destination
    utils.DeleteTable(other, QStringLiteral("Copy.db"));
    // The table is gone after the first call, so deleting it again must raise an error and not
    // pass quietly.
    EXPECT_THROW(utils.DeleteTable(other, QStringLiteral("Copy.db")), DbError);
    EXPECT_THROW(utils.CopyTable(company, QStringLiteral("Missing.db"), QStringLiteral("X.db"), other), DbError);
}

} // namespace
