/*
 * Drives the schema functions against a live session and judges them by what the database then
 * reports: definitions go in through CreateTable and come back through TableColumns, TableIndexes
 * and TableNames, while rows and refusals are checked with plain SQL and expected exceptions. The
 * tests reach the database through the fixture's session. EveryType supplies a table wide enough
 * to cover the field types, and several tests build on the People table instead. The later tests
 * combine the steps: a table rebuilt inside a transaction, and an index over computed terms that
 * must survive a rename.
 */
#include "DbTestFixture.h"
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

using namespace kyx::db;

namespace
{

class SchemaTest : public kyxtest::DbFixture
{
};

// One field per type, named after its type, so index definitions can refer to columns such as
// ftInteger. Sizes and flags vary with the type's number: a sized type numbered 3 gets size 13 and
// true, one numbered 4 gets 14 and false, so a mix-up between columns shows. Types without a
// length carry size 0.
FieldDefList EveryType()
{
    FieldDefList fields;
    // Relies on the enumerators running without a gap from ftString to kLastFieldType.
    for (int t = ftString; t <= kLastFieldType; ++t) {
        const auto type = static_cast<FieldType>(t);
        const bool sized = type == ftString || IsMemoType(type) || IsBlobType(type) || type == ftBCD;
        fields << FieldDef{FieldTypeName(type), type, sized ? 10 + t : 0, t % 3 == 0};
    }
    return fields;
}

TEST_F(SchemaTest, ColumnsAndIndexesReadBackAsCreated)
{
    const IndexDefList indexes{{QString(), QStringLiteral("ftInteger"), ixPrimary | ixUnique},
                               {QStringLiteral("ByName"), QStringLiteral("ftString;ftDate"), ixCaseInsensitive},
                               {QStringLiteral("Newest"), QStringLiteral("ftDateTime"), ixUnique | ixDescending}};
    CreateTable(*session, Session::dbCompany, QStringLiteral("Every.db"), EveryType(), indexes);
    // Created as Every.db, asked for as every and Every.DB: neither letter case nor the extension
    // matters in a lookup, and the listed name has the extension removed.
    EXPECT_EQ(TableColumns(*session, Session::dbCompany, QStringLiteral("every")), EveryType());
    EXPECT_EQ(TableIndexes(*session, Session::dbCompany, QStringLiteral("Every.DB")), indexes);
    EXPECT_EQ(TableNames(*session, Session::dbCompany), QStringList{QStringLiteral("Every")});
}

TEST_F(SchemaTest, CreateReplacesRenameKeepsRowsAndIndexesDropAndEmpty)
{
    CreatePeople(*session);
    AddPerson(*session, 1, QStringLiteral("Ann"), {});
    RenameTable(*session, Session::dbData, QStringLiteral("People.db"), QStringLiteral("Persons.db"));
    EXPECT_FALSE(session->TableExists(Session::dbData, QStringLiteral("People")));
    EXPECT_EQ(session->SelectValue(QStringLiteral("select Name from Persons")).toString(), QStringLiteral("Ann"));
    const IndexDefList indexes = TableIndexes(*session, Session::dbData, QStringLiteral("Persons"));
    // Stops the test here on a wrong count, since the next line reads the second element.
    ASSERT_EQ(indexes.size(), 2);
    EXPECT_EQ(indexes[1].Name, QStringLiteral("ByName"));
    CreatePeople(*session); // the old name is free again, index names do not collide
    // Persons still exists, so the rename must be refused; unlike CreateTable, it does not replace
    // a table already there.
    EXPECT_THROW(RenameTable(*session, Session::dbData, QStringLiteral("People"), QStringLiteral("Persons")), DbError);

    EmptyTable(*session, Session::dbData, QStringLiteral("Persons"));
    EXPECT_EQ(session->SelectValue(QStringLiteral("select count(*) from Persons")).toInt(), 0);
    // Persons exists with its old columns; a count of one afterwards shows that it was replaced,
    // not kept or extended.
    CreateTable(*session, Session::dbData, QStringLiteral("Persons"), {{QStringLiteral("Only"), ftInteger, 0, false}},
                {});
    EXPECT_EQ(TableColumns(*session, Session::dbData, QStringLiteral("Persons")).size(), 1);
    DropTable(*session, Session::dbData, QStringLiteral("Persons"));
    EXPECT_THROW(DropTable(*session, Session::dbData, QStringLiteral("Persons")), MissingTableError);
    EXPECT_THROW(TableColumns(*session, Session::dbData, QStringLiteral("Persons")), MissingTableError);
}

TEST_F(SchemaTest, RefusesFaultyDefinitionsAndCreatesNothing)
{
    const FieldDefList two{{QStringLiteral("A"), ftInteger, 0, false}, {QStringLiteral("B"), ftString, 5, false}};
    // In order: no fields at all, two names that differ only in letter case, a field of unknown
    // type, an index on a column C the table lacks, and two primary indexes.
    const struct {
        FieldDefList fields;
        IndexDefList indexes;
    } cases[] = {
        {{}, {}},
        {{{QStringLiteral("A"), ftInteger, 0, false}, {QStringLiteral("a"), ftString, 5, false}}, {}},
        {{{QStringLiteral("A"), ftUnknown, 0, false}}, {}},
        {two, {{QStringLiteral("X"), QStringLiteral("C"), {}}}},
        {two, {{QString(), QStringLiteral("A"), ixPrimary}, {QString(), QStringLiteral("B"), ixPrimary}}},
    };
    for (const auto& c : cases)
        EXPECT_THROW(CreateTable(*session, Session::dbData, QStringLiteral("Bad"), c.fields, c.indexes), DbError);
    EXPECT_FALSE(session->TableExists(Session::dbData, QStringLiteral("Bad")));
}

TEST_F(SchemaTest, ARestructureInsideOneTransactionIsUndoneWhole)
{
    CreatePeople(*session);
    AddPerson(*session, 1, QStringLiteral("Ann"), QStringLiteral("York"));
    // Widens a column by building a second table, copying the rows and swapping the names. The old
    // table has to be dropped before the rename, which refuses a name in use. Without Commit, the
    // end of the lambda destroys tx and must undo the steps together.
    auto rebuild = [&](bool commit) {
        Transaction tx(*session, QStringLiteral("People"));
        FieldDefList wider = TableColumns(*session, Session::dbData, QStringLiteral("People"));
        wider[1].Size = 40;
        // The indexes are read while People still exists, and the new table takes the same index
        // names beside it.
        CreateTable(*session, Session::dbData, QStringLiteral("__rebuild_People"), wider,
                    TableIndexes(*session, Session::dbData, QStringLiteral("People")));
        // select * pairs columns by position, which holds because only a size was changed, not the
        // order.
        session->ExecSQL(QStringLiteral("insert into __rebuild_People select * from People"));
        DropTable(*session, Session::dbData, QStringLiteral("People"));
        RenameTable(*session, Session::dbData, QStringLiteral("__rebuild_People"), QStringLiteral("People"));
        if (commit)
            tx.Commit();
    };
    rebuild(false);
    // Size 20 again and no leftover table: creating, dropping and renaming were rolled back along
    // with the rows.
    EXPECT_EQ(TableColumns(*session, Session::dbData, QStringLiteral("People"))[1].Size, 20);
    EXPECT_FALSE(session->TableExists(Session::dbData, QStringLiteral("__rebuild_People")));
    rebuild(true);
    EXPECT_EQ(TableColumns(*session, Session::dbData, QStringLiteral("People"))[1].Size, 40);
    EXPECT_EQ(TableIndexes(*session, Session::dbData, QStringLiteral("People")).size(), 2);
    EXPECT_EQ(session->SelectValue(QStringLiteral("select Name from People")).toString(), QStringLiteral("Ann"));
}

TEST_F(SchemaTest, IndexOptionsAreEnforced)
{
    CreateTable(*session, Session::dbData, QStringLiteral("Codes"), {{QStringLiteral("Code"), ftString, 5, false}},
                {{QStringLiteral("ByCode"), QStringLiteral("Code"), ixUnique | ixCaseInsensitive}});
    session->ExecSQL(QStringLiteral("insert into Codes values ('abc')"));
    // Only both options together refuse this: to a unique index that minds letter case, 'abc' and
    // 'ABC' are two different keys.
    EXPECT_THROW(session->ExecSQL(QStringLiteral("insert into Codes values ('ABC')")), KeyViolationError);
}

} // namespace

// An index of terms (an order computed from several columns) reads back as it was declared, whatever commas,
// quotes and parentheses its terms hold, keeps working after a rename, and is used by SQLite for that order.
TEST_F(SchemaTest, AnIndexOfTermsReadsBackAsDeclaredAndServesItsOrder)
{
    const FieldDefList fields{{QStringLiteral("Id"), ftInteger, 0, false},
                              {QStringLiteral("Kind"), ftString, 4, false},
                              {QStringLiteral("Last"), ftString, 20, false},
                              {QStringLiteral("First"), ftString, 20, false}};
    // Semicolons part the terms, while commas belong to them: the first case has two terms, the
    // iif call and First. The second puts a comma and parentheses inside a string literal, and the
    // third mixes a plain column with a computed one.
    const IndexDefList cases[] = {
        {{QStringLiteral("BySort"), QStringLiteral("iif(Kind GLOB 'L*',First,Last);First"),
          ixExpression | ixCaseInsensitive}},
        {{QStringLiteral("ByText"), QStringLiteral("trim(ifnull(\"Last\", ', (x)'));substr(First, 1, 2)"),
          ixExpression | ixDescending}},
        {{QStringLiteral("Mixed"), QStringLiteral("Last;lower(First)"), ixExpression}},
    };
    for (const IndexDefList& indexes : cases) {
        CreateTable(*session, Session::dbCompany, QStringLiteral("Sorted"), fields, indexes);
        EXPECT_EQ(TableIndexes(*session, Session::dbCompany, QStringLiteral("Sorted")), indexes)
            << indexes.first().Fields.toStdString();
        RenameTable(*session, Session::dbCompany, QStringLiteral("Sorted"), QStringLiteral("Moved"));
        EXPECT_EQ(TableIndexes(*session, Session::dbCompany, QStringLiteral("Moved")), indexes);
        DropTable(*session, Session::dbCompany, QStringLiteral("Moved"));
    }
    KYX_SQLITE_ONLY("the plan the embedded engine makes for the order");
    CreateTable(*session, Session::dbCompany, QStringLiteral("Sorted"), fields, cases[0]);
    // SQLite takes an index on expressions only where the query repeats the same expression and
    // collation, so both terms are spelled as in cases[0], with NOCASE for ixCaseInsensitive.
    Statement explain(*session, QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM Sorted ORDER BY "
                                               "iif(Kind GLOB 'L*',First,Last) COLLATE NOCASE, First COLLATE NOCASE"));
    QString plan;
    // Column 3 of each plan row is its readable detail text.
    while (explain.Step())
        plan += explain.Column(3).toString() + u';';
    EXPECT_TRUE(plan.contains(QLatin1String("USING INDEX Sorted$BySort"))) << plan.toStdString();
    // SQLite reports a separate sort as a temporary B-tree. Naming the index is not enough, as it
    // could serve the first term and leave the second to be sorted.
    EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << plan.toStdString();
}
