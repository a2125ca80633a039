/*
 * Runs the selection window's queries on a scratch database with an owner and a lienholder table,
 * to see which rows a typed filter finds and in what order. A statement takes its SQL, sort column
 * and favourites setting from the preset of its type; PrepareMaintQuery joins it with the filter,
 * and SortBy changes column or direction between two runs. The fixture opens the database before
 * it creates and fills the tables, and names() reads the result back in the order of the query.
 * The parsing of the column settings is checked on its own, without a database.
 */
#include "screens/rules/MaintSelectQuery.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using kyx::db::Session;

namespace
{
QStringList L(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* t : texts)
        out << QString::fromLatin1(t);
    return out;
}

class MaintSelectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.OpenDatabase(Session::dbData, dir.path());
        session.ExecSQL(QStringLiteral("CREATE TABLE Owner (Id INTEGER PRIMARY KEY, Name VARCHAR(45), City VARCHAR(20))"), {},
                        Session::dbData);
        session.ExecSQL(QStringLiteral("CREATE TABLE Lien (Id INTEGER PRIMARY KEY, Name VARCHAR(45), LienCode VARCHAR(10), "
                                       "Favorite VARCHAR(1))"),
                        {}, Session::dbData);
        // The counter runs on from the owners to the lienholders, so the 13 owners get 1 to 13 and
        // the lienholders 14 to 17.
        int id = 0;
        // Most special names have a neighbour that would slip in if the character were read as a
        // pattern or dropped: "100% AUTO" and "1000 CARS", "A_B MOTORS" and "AXB MOTORS",
        // "O'BRIEN" and "OBRIEN".
        for (const char* name : {"O'BRIEN", "OBRIEN", "100% AUTO", "1000 CARS", "A_B MOTORS", "AXB MOTORS", "Smith",
                                 "SMITHERS", "SMYTH", "BACK\\SLASH", "BACKXSLASH", "\"QUOTED\" CO", "QUOTED CO"})
            session.ExecSQL(QStringLiteral("insert into Owner values (?, ?, 'X')"), {++id, QString::fromLatin1(name)},
                            Session::dbData);
        const struct {
            const char* name;
            const char* code;
            const char* favourite; // as the lienholders' table keeps it: "Y" marked, empty once the mark is removed
        } liens[] = {{"ALPHA BANK", "11", nullptr}, {"BETA BANK", "22", "Y"}, {"GAMMA BANK", "33", ""},
                     {"DELTA BANK", "44", "y"}};
        // A null pointer becomes an empty QVariant and is stored as NULL, so the table holds both
        // kinds of unmarked row, NULL for ALPHA and an empty string for GAMMA.
        for (const auto& l : liens)
            session.ExecSQL(QStringLiteral("insert into Lien values (?, ?, ?, ?)"),
                            {++id, QString::fromLatin1(l.name), QString::fromLatin1(l.code),
                             l.favourite ? QVariant(QString::fromLatin1(l.favourite)) : QVariant()},
                            Session::dbData);
    }

    // Prepares, opens and walks the query, and gives the Name column whatever column the statement
    // sorts by.
    QStringList names(const TMaintSelectQuery& statement, const QString& filter)
    {
        kyx::db::Query query(&session, Session::dbData);
        PrepareMaintQuery(query, statement, filter);
        query.Open();
        QStringList out;
        for (query.First(); !query.Eof(); query.Next())
            out << query.FieldByName(QStringLiteral("Name"))->AsString();
        return out;
    }

    // Members are destroyed in reverse order, so the session goes before the directory that holds
    // its database. Swapping the two lines would turn that round.
    kyxtest::ScratchDir dir;
    Session session;
};
} // namespace

TEST_F(MaintSelectTest, TypedTextMatchesItselfAtTheStartOfTheSortColumn)
{
    TMaintSelectQuery owners;
    owners.BaseSQL = MaintPreset(TMaintType::mtOwner).sql;
    owners.SortField = MaintPreset(TMaintType::mtOwner).sortField;
    // Letter case does not matter, but the other characters stand for themselves: "smi" finds
    // "Smith" and "SMITHERS" but not "SMYTH", and "100%" does not find "1000 CARS". A lone "%" or
    // "_" finds nothing because no name begins with it, and the two filters with quotes and "or"
    // are searched for as plain text.
    const struct {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"smi", L({"Smith", "SMITHERS"})},
        {"o'b", L({"O'BRIEN"})},
        {"100%", L({"100% AUTO"})},
        {"a_b", L({"A_B MOTORS"})},
        {"back\\", L({"BACK\\SLASH"})},
        {"\"q", L({"\"QUOTED\" CO"})},
        {"x\" or \"1\"=\"1", L({})},
        {"x' or '1'='1", L({})},
        {"%", L({})},
        {"_", L({})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(owners, QString::fromLatin1(c.filter)), c.expected) << c.filter;
    EXPECT_EQ(names(owners, QString()).size(), 13) << "an empty filter lists every row";
}

TEST_F(MaintSelectTest, TitleClicksToggleTheOrderAndFavouritesStayOnTop)
{
    TMaintSelectQuery liens;
    liens.BaseSQL = MaintPreset(TMaintType::mtLien).sql;
    liens.SortField = MaintPreset(TMaintType::mtLien).sortField;
    liens.FavouritesFirst = MaintPreset(TMaintType::mtLien).favourites;
    const QStringList columns{QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("LienCode"),
                              QStringLiteral("Favorite")};
    // "Y" and "y" both count as a mark, so BETA and DELTA come first. NULL and the empty string
    // count as unmarked, and each of the two blocks is sorted by name.
    EXPECT_EQ(names(liens, {}), L({"BETA BANK", "DELTA BANK", "ALPHA BANK", "GAMMA BANK"}));
    // Choosing the column that is already sorted turns the direction round. The marked rows stay
    // on top even then; just the order inside the two blocks is reversed.
    ASSERT_TRUE(liens.SortBy(QStringLiteral("Name"), columns));
    EXPECT_TRUE(liens.Descending);
    EXPECT_EQ(names(liens, {}), L({"DELTA BANK", "BETA BANK", "GAMMA BANK", "ALPHA BANK"}));
    // Another column starts in ascending order again. Its name is found without regard to case and
    // stored as the list spells it, "LienCode".
    ASSERT_TRUE(liens.SortBy(QStringLiteral("liencode"), columns));
    EXPECT_EQ(liens.SortField, QStringLiteral("LienCode"));
    EXPECT_FALSE(liens.Descending);
    EXPECT_EQ(names(liens, QStringLiteral("3")), L({"GAMMA BANK"})) << "the filter follows the sort column";
    // A name has to match a listed column as a whole. Added words, a direction, quotes or an
    // unlisted column are refused, and the sort set before stays in force, as the check after the
    // loop shows.
    for (const char* bad : {"Name; drop table Lien", "Name DESC", "Password", "\"Name\""})
        EXPECT_FALSE(liens.SortBy(QString::fromLatin1(bad), columns)) << bad;
    EXPECT_EQ(liens.SortField, QStringLiteral("LienCode"));
    liens.FavouritesFirst = false;
    EXPECT_EQ(names(liens, {}), L({"ALPHA BANK", "BETA BANK", "GAMMA BANK", "DELTA BANK"}));
}

TEST(MaintSelectColumns, ColumnsComeFromTheSectionAndUnknownFieldsAreLeftOut)
{
    const QStringList result{QStringLiteral("Name"), QStringLiteral("City"), QStringLiteral("Zip")};
    // An entry is the field with its width, then the title, then a flag, parted by ";;". "name"
    // takes the spelling of the result column, and Password is left out because the result has no
    // such column, as is the entry with a blank name. The widths "abc" and 4 both come out as 10,
    // and the empty title of Zip is replaced by the field name.
    const auto columns = ParsePickColumns({QStringLiteral("name=120;;Owner Name;;F"), QStringLiteral("Password=50;;Secret;;F"),
                                           QStringLiteral("City=abc;;Town;;F"), QStringLiteral("Zip=4;;;;F"),
                                           QStringLiteral(" =40;;Blank;;F")},
                                          result);
    const QList<TPickColumn> expected{{QStringLiteral("Name"), 120, QStringLiteral("Owner Name")},
                                      {QStringLiteral("City"), 10, QStringLiteral("Town")},
                                      {QStringLiteral("Zip"), 10, QStringLiteral("Zip")}};
    EXPECT_EQ(columns, expected);
}
