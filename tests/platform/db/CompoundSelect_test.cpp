// A compound select's columns take the declared type and origin of its first branch, on both engines: money
// and dates read through a UNION (as the activity reports read them) keep their types.
#include "DbTestFixture.h"
#include "platform/db/Query.h"
#include "platform/db/Statement.h"

using namespace kyx::db;

namespace
{

// Gives both databases a People table of the same shape, so that a union can cross them: Ann, Bob
// and Cy in dbData, Zed alone in dbCompany.
class CompoundSelectTest : public kyxtest::DbFixture
{
protected:
    void SetUp() override
    {
        // Must come first, since it opens the session the tables are created in.
        DbFixture::SetUp();
        CreateSamplePeople(3);
        CreatePeople(*session, Session::dbCompany);
        // Bob and Cy keep a null Born; Ann's date is the one the first branch delivers.
        session->ExecSQL(QStringLiteral("update People set Born = :Born where Id = 1"), {QStringLiteral("1990-05-17")},
                         Session::dbData);
        // Amounts are written raw with four decimals, so 70000 is 7.0000.
        session->ExecSQL(QStringLiteral("insert into :COMPANY:People.db (Id, Name, Amount, Born) values "
                                        "(9, 'Zed', 70000, '2001-12-31')"));
    }

    // Statement is given the engine's own SQL, so the alias and table names are translated first.
    // Query is handed the untranslated text.
    QString EngineSql(const QString& sql) { return session->Translate(sql, Session::dbData).Sql; }
};

TEST_F(CompoundSelectTest, MoneyAndDatesReadThroughAUnionKeepTheirTypes)
{
    struct Case {
        const char* what;
        const char* sql;
        QVariant city; // the one parameter, when the statement has one
    };
    // Each statement yields two rows with Ann first, because Zed, "Zz total" and Bob all sort
    // after her.
    const Case cases[] = {
        {"two tables", "select Name, Amount, Born from People where Id = 1 union all "
                       "select Name, Amount, Born from :COMPANY:People.db order by Name", {}},
        {"totals and nulls in the later branch",
         "select Name, Amount, Born from People where Id = 1 union all "
         "select 'Zz total', sum(Amount), NULL from People order by Name", {}},
        {"a parameter only the later branch uses",
         "select Name, Amount, Born from People where Id = 1 union "
         "select Name, Amount, Born from People where City = :City and Id = 2 order by Name", QStringLiteral("Erie")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Query q(session.get(), Session::dbData, QString::fromLatin1(c.sql));
        // A case without a parameter leaves city as an invalid QVariant and skips the binding.
        if (c.city.isValid())
            q.ParamByName(QStringLiteral("City"))->SetValue(c.city);
        q.Open();
        ASSERT_EQ(q.RecordCount(), 2);
        Field* amount = q.FieldByName(QStringLiteral("Amount"));
        Field* born = q.FieldByName(QStringLiteral("Born"));
        EXPECT_EQ(amount->DataType(), ftCurrency);
        EXPECT_EQ(born->DataType(), ftDate);
        q.First();
        EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Ann"));
        EXPECT_EQ(amount->AsCurrency().raw(), 100000); // 10.0000, not 100,000
        EXPECT_EQ(born->AsDate(), QDate(1990, 5, 17));
        q.Next();
        EXPECT_NE(amount->AsCurrency().raw(), 0);
        // The second rows hold raw 70000 (Zed), 125001 (100000 + 25000 + 1, the total) and 25000
        // (Bob). An amount scaled by 10000 a second time would leave this range.
        EXPECT_LT(amount->AsCurrency().raw(), 200000);
    }
}

TEST_F(CompoundSelectTest, ColumnsTakeTheTypeAndOriginOfTheFirstBranch)
{
    const QString first = QStringLiteral("select 'RG' as Source, Amount, Born, Amount + 1 as More from People");
    const QString later = QStringLiteral(" union all select 'RP', 2, NULL, Amount from :COMPANY:People.db");
    // The first branch on its own is the reference the compound is compared with, so the test
    // needs no type names of either engine.
    Statement alone(*session, EngineSql(first));
    Statement compound(*session, EngineSql(first + later));
    ASSERT_EQ(compound.ColumnCount(), 4);
    for (int column = 0; column < 4; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(compound.ColumnDeclaredType(column), alone.ColumnDeclaredType(column));
        EXPECT_EQ(compound.Origin(column).Table, alone.Origin(column).Table);
        EXPECT_EQ(compound.Origin(column).Column, alone.Origin(column).Column);
    }
    // an expression of the first branch stays untyped, whatever the later branches hold
    EXPECT_TRUE(compound.ColumnDeclaredType(0).isEmpty());
    EXPECT_TRUE(compound.ColumnDeclaredType(3).isEmpty());
    // The comparison above would also pass if both statements reported nothing. Amount and Born
    // must therefore be filled, although the later branch offers a plain 2 and a NULL for them.
    EXPECT_FALSE(compound.ColumnDeclaredType(1).isEmpty());
    EXPECT_FALSE(compound.Origin(2).Column.isEmpty());
}

} // namespace
