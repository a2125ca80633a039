// Filter expressions give the same rows whether SQLite evaluates them (tables) or the dataset does (queries).
#include "DbTestFixture.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

using namespace kyx::db;

namespace
{

// The expected Ids rest on two of the five people in particular: 4 has just a lower-case name, so
// its other fields are null, and 5 has an apostrophe in its name.
class FilterExpressionTest : public kyxtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        CreateSamplePeople(3);
        session->ExecSQL(QStringLiteral("insert into People (Id, Name) values (4, 'ann')"));
        AddPerson(*session, 5, QStringLiteral("O'Neil"), QStringLiteral("Erie"), 1000000);
    }

    // Walks the rows the filter lets through, in the dataset's own order, and leaves the cursor at
    // the end.
    static QList<int> Ids(Dataset& ds)
    {
        QList<int> ids;
        for (ds.First(); !ds.Eof(); ds.Next())
            ids << ds.FieldByName(QStringLiteral("Id"))->AsInteger();
        return ids;
    }
};

TEST_F(FilterExpressionTest, TablesAndQueriesAgreeOnEveryExpression)
{
    // Row 4 has no city, so it matches City = '' but not City <> 'York', yet not (City = 'York')
    // brings it in. A "not" binds to the one comparison after it: not City = 'York' leaves 2, 4
    // and 5, and the second "not" then takes out 5. A trailing star matches by beginning, unless
    // foNoPartialCompare makes it an ordinary character.
    const struct {
        const char* expression;
        FilterOptions options;
        QList<int> ids;
    } cases[] = {
        {"City = 'York'", {}, {1, 3}},
        {"City <> 'York'", {}, {2, 5}},
        {"City = ''", {}, {4}},
        {"City <> ''", {}, {1, 2, 3, 5}},
        {"City is null", {}, {4}},
        {"City IS NOT NULL", {}, {1, 2, 3, 5}},
        {"Name = 'A*'", {}, {1}},
        {"Name = 'A*'", foCaseInsensitive, {1, 4}},
        {"Name = 'A*'", foNoPartialCompare, {}},
        {"Name <> 'A*'", {}, {2, 3, 4, 5}},
        {"Name = 'ann'", {}, {4}},
        {"Name = 'ann'", foCaseInsensitive, {1, 4}},
        {"Amount > 2.5", {}, {1, 5}},
        {"Amount >= 2.50", {}, {1, 2, 5}},
        {"Amount < 1", {}, {3}},
        {"Id >= 2 and Id <= 4", {}, {2, 3, 4}},
        {"City = 'York' or Id = 5", {}, {1, 3, 5}},
        {"not (City = 'York')", {}, {2, 4, 5}},
        {"not City = 'York' and not Id = 5", {}, {2, 4}},
        {"[Name] = 'O''Neil'", {}, {5}},
        {"\"City\" = 'Erie' and (Amount > 3 or Amount < 3)", {}, {2, 5}},
        {"Id = Id", {}, {1, 2, 3, 4, 5}},
        {"Name = 'x''; DROP TABLE People; --'", {}, {}},
        {"Born is null", {}, {1, 2, 3, 4, 5}},
        {"Id <> 3", {}, {1, 2, 4, 5}},
    };
    Table table(session.get(), Session::dbData, QStringLiteral("People"));
    Query query(session.get(), Session::dbData, QStringLiteral("select * from People order by Id"));
    table.Open();
    query.Open();
    for (Dataset* ds : {static_cast<Dataset*>(&table), static_cast<Dataset*>(&query)}) {
        ds->SetFiltered(true);
        for (const auto& c : cases) {
            // Options are set for each case, empty ones too, so none carries over from the case
            // before.
            ds->SetFilterOptions(c.options);
            ds->SetFilter(QString::fromUtf8(c.expression));
            EXPECT_EQ(Ids(*ds), c.ids) << c.expression << (ds == &table ? " (table)" : " (query)");
            EXPECT_EQ(ds->RecordCount(), c.ids.size());
        }
    }
    // The quoted DROP TABLE text was compared as a value, so all five rows are still there.
    EXPECT_EQ(session->SelectValue(QStringLiteral("select count(*) from People")).toInt(), 5);
}

TEST_F(FilterExpressionTest, FaultyExpressionsAreRefusedWithTheirCause)
{
    Table table(session.get(), Session::dbData, QStringLiteral("People"));
    table.Open();
    table.SetFiltered(true);
    // SetFilter itself must throw, before any row is read: a missing value, an open quote, an open
    // parenthesis, two comparisons without a joining word, an unknown operator, a missing field.
    for (const char* bad : {"City =", "City = 'York", "(Id = 1", "Id = 1 Id = 2", "Id ~ 1", "= 3"})
        EXPECT_THROW(table.SetFilter(QString::fromUtf8(bad)), FilterSyntaxError) << bad;
    EXPECT_THROW(table.SetFilter(QStringLiteral("Nope = 1")), MissingFieldError);
    // Well formed and naming a real field, but the value does not convert to that field's type.
    EXPECT_THROW(table.SetFilter(QStringLiteral("Id = 'abc'")), InvalidValueError);
    table.SetFilter(QStringLiteral("Id = 2"));
    EXPECT_THROW(table.SetFilter(QStringLiteral("Nope = 1")), MissingFieldError);
    EXPECT_EQ(table.Filter(), QStringLiteral("Id = 2")); // the previous filter stays in force
    EXPECT_EQ(table.RecordCount(), 1);
}

} // namespace
