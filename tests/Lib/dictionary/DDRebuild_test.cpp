// Rebuilding one table: what happens to each old row and value.
#include "Lib/dictionary/DDRebuild.h"
#include "StatementRows.h"
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

// Builds one column of a layout. The size stays 0 for the types the tests give no width, such as
// ftInteger and ftCurrency.
FieldDef F(const char* name, FieldType type, int size = 0)
{
    return FieldDef{QString::fromLatin1(name), type, size, false};
}

// Each test gets its own fixture object, so its own directory and session. The usual path is to
// create an old Owner table, fill it by SQL, pass a Request to DDRebuildTable, then compare the
// stored rows and the log lines of the result.
class RebuildTest : public ::testing::Test
{
protected:
    // Declared before session, so it is destroyed after it: the session goes first, then the
    // directory its database was opened in.
    kyxtest::ScratchDir dir;
    Session session;
    QString db;

    void SetUp() override
    {
        session.OpenDatabase(Session::dbData, dir.path());
        db = Session::dbData;
    }

    // The old Owner table: Id, Name, Migration, Favorite.
    void OldOwners(const QString& rows)
    {
        CreateTable(
            session, db, QStringLiteral("Owner"),
            {F("Id", ftInteger), F("Name", ftString, 20), F("Migration", ftString, 1), F("Favorite", ftString, 1)},
            {IndexDef{{}, QStringLiteral("Id"), ixPrimary}});
        // The rows are pasted in as SQL text, so one call can insert several, NULLs included. The
        // four values follow the column order named here.
        session.ExecSQL(QStringLiteral("INSERT INTO Owner (Id, Name, Migration, Favorite) VALUES ") + rows, {}, db);
    }

    // A restructure request with no update file. Tests change single members of it: the update
    // file, the indexes, the encipher callback or the step hook.
    TDDRebuildRequest Request(const FieldDefList& fields)
    {
        TDDRebuildRequest r;
        r.Database = db;
        // The request names the table with its .db ending, while the tests create and read it as
        // plain Owner; both must lead to the same table.
        r.Table = QStringLiteral("Owner.db");
        r.Layout.Fields = fields;
        r.Layout.Indexes = {IndexDef{{}, QStringLiteral("Id"), ixPrimary}};
        // An existing table is refused with a DbError when this is false, as a later test checks.
        r.CopyOver = true;
        return r;
    }

    // The four old columns plus Phone, so a rebuilt table has five columns and an untouched one
    // four.
    FieldDefList OwnerFields()
    {
        return {F("Id", ftInteger), F("Name", ftString, 20), F("Migration", ftString, 1), F("Favorite", ftString, 1),
                F("Phone", ftString, 15)};
    }

    // Reads the stored rows back, one string for each, cells joined by '|' and NULL shown as
    // nothing. The order by Id makes the expected lists independent of the order of copying, but
    // needs a table with an Id column.
    QStringList Rows(const QString& columns)
    {
        Statement s(session, QStringLiteral("SELECT %1 FROM %2.\"Owner\" ORDER BY Id")
                                 .arg(columns, QuoteIdent(session.Schema(db))));
        return ddtest::StatementRows(s);
    }

    // Looks for a part of a line, so the words around the expected text don't matter.
    static bool Has(const QStringList& lines, const QString& text)
    {
        for (const QString& l : lines) {
            if (l.contains(text))
                return true;
        }
        return false;
    }
};

} // namespace

TEST_F(RebuildTest, APlainRestructureKeepsEveryRowWhateverItsMigrationMark)
{
    // One row without the mark and one with 'Y': with no update file the mark decides nothing, and
    // both are copied.
    OldOwners(QStringLiteral("(1, 'VENDOR', NULL, NULL), (2, 'MINE', 'Y', NULL)"));
    const TDDRebuildResult r = DDRebuildTable(session, Request(OwnerFields()));
    EXPECT_EQ(r.Copied, 2);
    EXPECT_EQ(Rows(QStringLiteral("Id, Name")), (QStringList{"1|VENDOR", "2|MINE"}));
}

TEST_F(RebuildTest, UpdateRowsReplaceTheVendorRowsAndKeepTheClerksRows)
{
    // 1: a vendor row the update supplies again; 2: the clerk's row equal to an update row (it becomes a
    // favourite); 3: the clerk's row whose id the update took (it moves to a free id); 4: a vendor row not in
    // the update (not kept: the update is the vendor's whole list).
    OldOwners(QStringLiteral("(1, 'BANK A', NULL, NULL), (2, 'BANK B', 'Y', NULL), (3, 'MY BANK', 'Y', NULL), "
                             "(4, 'GONE BANK', NULL, NULL)"));
    // BANK B comes back under 5 instead of 2, so the comparison that finds the clerk's row equal
    // to it can't include the id.
    const QString update =
        dir.write(QStringLiteral("UPDATES/Owner.csv"), "Id,Name\n1,\"BANK A\"\n5,\"BANK B\"\n3,\"BANK C\"\n");
    TDDRebuildRequest request = Request(OwnerFields());
    request.UpdateFile = update;
    const TDDRebuildResult r = DDRebuildTable(session, request);
    // The update's ids 1, 3 and 5 stay as they are. MY BANK loses 3 to BANK C and gets 6, one past
    // the highest, and the clerk's BANK B survives only as the Y on row 5.
    EXPECT_EQ(Rows(QStringLiteral("Id, Name, Favorite")),
              (QStringList{"1|BANK A|", "3|BANK C|", "5|BANK B|Y", "6|MY BANK|"}));
    EXPECT_EQ(r.SkippedEqual, 1);
    EXPECT_EQ(r.Renumbered, 1);
    EXPECT_TRUE(Has(r.LogLines, QStringLiteral("got new ids, their ids were taken: 3")));
    EXPECT_TRUE(Has(r.LogLines, QStringLiteral("kept 2 of the 4 old rows")));
}

TEST_F(RebuildTest, WithoutAMigrationFieldAnOldRowWhoseIdAnUpdateRowHoldsIsLeftOutAndLogged)
{
    CreateTable(session, db, QStringLiteral("Owner"), {F("Id", ftInteger), F("Name", ftString, 20)},
                {IndexDef{{}, QStringLiteral("Id"), ixPrimary}});
    session.ExecSQL(QStringLiteral("INSERT INTO Owner VALUES (1, 'OLD ONE'), (2, 'TWO')"), {}, db);
    // With no Migration column in either layout, nothing marks a row as the clerk's, so the id
    // alone decides: 1 goes to the update's row, while 2 is free and its old row is copied.
    TDDRebuildRequest request = Request({F("Id", ftInteger), F("Name", ftString, 20)});
    request.UpdateFile = dir.write(QStringLiteral("Owner.csv"), "Id,Name\n1,\"NEW ONE\"\n");
    const TDDRebuildResult r = DDRebuildTable(session, request);
    EXPECT_EQ(Rows(QStringLiteral("Id, Name")), (QStringList{"1|NEW ONE", "2|TWO"}));
    EXPECT_TRUE(Has(r.LogLines, QStringLiteral("1 old row(s) not copied, their ids are held by update rows: 1")));
}

TEST_F(RebuildTest, ValuesFollowTheirFieldsNewTypeAndWidthAndLossesAreLogged)
{
    CreateTable(session, db, QStringLiteral("Owner"),
                {F("Id", ftInteger), F("Name", ftString, 20), F("Amount", ftFloat), F("Dropped", ftString, 5)},
                {IndexDef{{}, QStringLiteral("Id"), ixPrimary}});
    session.ExecSQL(QStringLiteral("INSERT INTO Owner VALUES (1, 'ABCDEFGHIJ', 12.5, 'x')"), {}, db);
    // Name shrinks from 20 to 4 characters, Amount goes from float to currency, and Dropped has no
    // place in the new layout.
    TDDRebuildRequest request = Request({F("Id", ftInteger), F("Name", ftString, 4), F("Amount", ftCurrency)});
    const TDDRebuildResult r = DDRebuildTable(session, request);
    // Currency is stored as a whole number of ten-thousandths: 12.5 * 10000 = 125000. The ten
    // letters of the name are cut to the first four.
    EXPECT_EQ(Rows(QStringLiteral("Id, Name, Amount")), QStringList{"1|ABCD|125000"});
    EXPECT_TRUE(Has(r.LogLines, QStringLiteral("1 value(s) of Name cut to 4 characters")));
    EXPECT_TRUE(Has(r.LogLines, QStringLiteral("field Dropped is no longer in the table")));
}

TEST_F(RebuildTest, RowsWithEmptyOrRepeatedIdsGetFreeIdsWhileTheOthersAreCopiedWhole)
{
    // An old table without a primary key: 5 'A' and 2 are copied as they are (2's name cut), the empty id and
    // the second 5 get the next free ids.
    CreateTable(session, db, QStringLiteral("Owner"), {F("Id", ftInteger), F("Name", ftString, 20)}, {});
    session.ExecSQL(QStringLiteral("INSERT INTO Owner VALUES (5, 'A'), (NULL, 'B'), (5, 'C'), (2, 'LONGNAME')"), {}, db);
    const TDDRebuildResult r = DDRebuildTable(session, Request({F("Id", ftInteger), F("Name", ftString, 4)}));
    EXPECT_EQ(r.Copied, 4);
    // CopiedBySet counts the rows that went over with their own ids, 5 'A' and 2; Copied also
    // includes the two that were renumbered.
    EXPECT_EQ(r.CopiedBySet, 2);
    // The highest id is 5, so B gets 6 and C gets 7, in the order they were inserted.
    EXPECT_EQ(Rows(QStringLiteral("Id, Name")), (QStringList{"2|LONG", "5|A", "6|B", "7|C"}));
    EXPECT_TRUE(Has(r.LogLines, QStringLiteral("1 value(s) of Name cut to 4 characters")));
    EXPECT_TRUE(Has(r.LogLines, QStringLiteral("got new ids, their ids were taken: 5")));
}

TEST_F(RebuildTest, OldRowsWithoutIdsGetIdsAfterTheHighest)
{
    CreateTable(session, db, QStringLiteral("Owner"), {F("Name", ftString, 20)}, {});
    session.ExecSQL(QStringLiteral("INSERT INTO Owner VALUES ('A'), ('B')"), {}, db);
    // The field is spelled ID while the key from Request says Id, so the rebuild has to match the
    // two without regard to case. With no old ids to start from, numbering begins at 1.
    DDRebuildTable(session, Request({F("ID", ftInteger), F("Name", ftString, 20)}));
    EXPECT_EQ(Rows(QStringLiteral("ID, Name")), (QStringList{"1|A", "2|B"}));
}

TEST_F(RebuildTest, EncipheredFieldsAreEncipheredOnCopyOnlyWhenNotEmpty)
{
    CreateTable(session, db, QStringLiteral("Owner"), {F("Id", ftInteger), F("Own1ID", ftMemo, 240)},
                {IndexDef{{}, QStringLiteral("Id"), ixPrimary}});
    session.ExecSQL(QStringLiteral("INSERT INTO Owner VALUES (1, 'C123'), (2, NULL), (3, 'v2:done')"), {}, db);
    TDDRebuildRequest request = Request({F("Id", ftInteger), F("Own1ID", ftMemo, 240), F("Other", ftString, 5)});
    request.Layout.EncryptedFields = {QStringLiteral("Own1ID")};
    // A value that already carries the v2: prefix comes back unchanged, so copying it doesn't
    // encipher it twice. An empty value would come back as a bare "v2:", which is why the rebuild
    // must not pass it through: row 2 is expected to stay empty.
    request.Encipher = [](const QString& v) {
        return v.startsWith(QLatin1String("v2:")) ? v : QStringLiteral("v2:") + v;
    };
    DDRebuildTable(session, request);
    EXPECT_EQ(Rows(QStringLiteral("Id, Own1ID")), (QStringList{"1|v2:C123", "2|", "3|v2:done"}));
}

TEST_F(RebuildTest, AValueOfAKeyFieldThatNoLongerFitsFailsTheRebuildAndKeepsTheTable)
{
    CreateTable(session, db, QStringLiteral("Owner"), {F("Id", ftString, 5), F("Name", ftString, 20)},
                {IndexDef{{}, QStringLiteral("Id"), ixPrimary}});
    session.ExecSQL(QStringLiteral("INSERT INTO Owner VALUES ('A1', 'X')"), {}, db);
    // 'A1' can't become an integer. In an ordinary field a loss is cut and logged, but a changed
    // key would break the row's identity, so the whole rebuild fails.
    EXPECT_THROW(DDRebuildTable(session, Request({F("Id", ftInteger), F("Name", ftString, 20)})), DbError);
    EXPECT_EQ(Rows(QStringLiteral("Id, Name")), QStringList{"A1|X"});
    // The work table must be gone too, not just the old table kept.
    EXPECT_FALSE(session.TableExists(db, DDWorkTableName(QStringLiteral("Owner"))));
}

TEST_F(RebuildTest, AFailureAtAnyStepLeavesTheOldTable)
{
    // The hook throws at each named step in turn. At "replaced" the new table has already taken
    // the old one's place, so that round shows the replacement itself being undone.
    for (const char* failAt : {"created", "copied", "replaced"}) {
        OldOwners(QStringLiteral("(1, 'ONE', NULL, NULL)"));
        TDDRebuildRequest request = Request(OwnerFields());
        request.StepHook = [&](const QString& step) {
            if (step == QLatin1String(failAt))
                throw std::runtime_error("fault");
        };
        EXPECT_THROW(DDRebuildTable(session, request), std::runtime_error) << failAt;
        // Four columns mean the old table; the rebuilt one would have five, with Phone.
        EXPECT_EQ(TableColumns(session, db, QStringLiteral("Owner")).size(), 4) << failAt;
        EXPECT_EQ(Rows(QStringLiteral("Id, Name")), QStringList{"1|ONE"}) << failAt;
        // Clears the table so the next round starts again from a single row.
        DropTable(session, db, QStringLiteral("Owner"));
    }
}

TEST_F(RebuildTest, AnExistingTableIsNeverRebuiltWithoutItsRows)
{
    OldOwners(QStringLiteral("(1, 'ONE', NULL, NULL)"));
    TDDRebuildRequest request = Request(OwnerFields());
    request.CopyOver = false;
    EXPECT_THROW(DDRebuildTable(session, request), DbError);
    EXPECT_EQ(Rows(QStringLiteral("Id, Name")), QStringList{"1|ONE"});
}

TEST_F(RebuildTest, AutoIncrementFieldsAreNumberedAfterTheHighestWhenEmpty)
{
    CreateTable(session, db, QStringLiteral("Owner"), {F("Name", ftString, 20)}, {});
    session.ExecSQL(QStringLiteral("INSERT INTO Owner VALUES ('OLD')"), {}, db);
    TDDRebuildRequest request = Request({F("Station", ftAutoInc), F("Name", ftString, 20)});
    // Replaces the Id key from Request, since this layout has no Id field.
    request.Layout.Indexes = {IndexDef{{}, QStringLiteral("Station"), ixPrimary}};
    // One update row brings a number, 7, and the other leaves it empty.
    request.UpdateFile = dir.write(QStringLiteral("Owner.csv"), "Station,Name\n7,FIRST\n,SECOND\n");
    DDRebuildTable(session, request);
    // Rows can't be used here, because it sorts by Id.
    Statement s(session, QStringLiteral("SELECT Station, Name FROM Owner ORDER BY Station"));
    QStringList rows;
    while (s.Step())
        rows << s.Column(0).toString() + QLatin1Char('|') + s.Column(1).toString();
    // The 7 from the file is not kept: numbering runs from 1, first through the update's rows in
    // file order, then on to the old row.
    EXPECT_EQ(rows, (QStringList{"1|FIRST", "2|SECOND", "3|OLD"}));
}

// A table rebuilt with its rows (a restructure, a repair) gets its contains-index back, holding the rows copied
// over; the old table's index goes with the old table, one whose layout no longer declares it too.
TEST_F(RebuildTest, ARebuiltTableGetsItsContainsIndexBackWithTheRowsCopiedOver)
{
    const IndexDef contains{QStringLiteral("ixNameContains"), QStringLiteral("Name"), ixContains};
    const IndexDef phoneContains{QStringLiteral("ixPhoneContains"), QStringLiteral("Phone"), ixContains};
    OldOwners(QStringLiteral("(1, 'SMITH JOHN', NULL, NULL), (2, 'JONES', NULL, NULL)"));
    CreateIndex(session, db, QStringLiteral("Owner"), contains);
    // Phone is added to the old table only so that it can carry an index the new layout doesn't
    // declare.
    session.ExecSQL(QStringLiteral("ALTER TABLE Owner ADD COLUMN Phone VARCHAR(15)"), {}, db);
    CreateIndex(session, db, QStringLiteral("Owner"), phoneContains);
    TDDRebuildRequest request = Request(OwnerFields());
    // Of the two contains-indexes, just the one on Name is requested; the one on Phone has to
    // vanish with the old table.
    request.Layout.Indexes << contains;
    DDRebuildTable(session, request);
    const IndexDefList indexes = TableIndexes(session, db, QStringLiteral("Owner"));
    EXPECT_TRUE(indexes.contains(contains));
    EXPECT_FALSE(indexes.contains(phoneContains));
    if (kyxtest::OnServerEngine())
        return; // the rest looks at the embedded files' own tables of the index
    // The inner double quotes make MITH one FTS5 string. It sits inside SMITH, so a hit proves
    // both that parts of words are found and that the copied row was indexed.
    Statement found(session, QStringLiteral("SELECT rowid FROM \"main\".\"Owner$ixNameContains\"('\"MITH\"')"));
    EXPECT_EQ(ddtest::StatementRows(found), QStringList{"1"});
    // Anything left behind by the old table's indexes, the Phone one included, would raise this
    // count.
    Statement tables(session, QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE name LIKE 'Owner$%'"));
    EXPECT_EQ(ddtest::StatementRows(tables), QStringList{"7"}); // the index, FTS5's three tables, three triggers
}
