// The state list and the ZIP look-up over a small lookup table: sorting, the special codes, finding the first
// entry, and a ZIP that is not five digits (which could otherwise reach the statement).
#include "screens/rules/DldvLookups.h"

#include "platform/db/Session.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using kyx::db::Session;

namespace
{

class DldvLookupsTest : public ::testing::Test
{
protected:
    // Runs before each test, on a new folder and session, so no test sees rows another one left.
    void SetUp() override
    {
        session.OpenDatabase(Session::dbTbls, dir.path());
        session.ExecSQL(QStringLiteral("CREATE TABLE Lookup (TableName TEXT, Code TEXT, Description TEXT, "
                                       "SortOrder INTEGER)"),
                        {}, Session::dbTbls);
        session.ExecSQL(QStringLiteral("CREATE TABLE ZipCodes (zipcode TEXT, city TEXT, state TEXT)"), {},
                        Session::dbTbls);
        // The codes go in unsorted and all with SortOrder 1, so the sorted result expected below
        // cannot come from insertion order or from that column.
        for (const char* row : {"PA|PENNSYLVANIA", "AA|ARMED FORCES AMERICAS", "GV|GOVERNMENT", "XX|UNKNOWN",
                                "NY|NEW YORK"}) {
            const QStringList v = QString::fromLatin1(row).split(u'|');
            session.ExecSQL(QStringLiteral("INSERT INTO Lookup VALUES ('STATECODE', ?, ?, 1)"), {v[0], v[1]},
                            Session::dbTbls);
        }
        // A row of another lookup table; the count of five in the states test shows that it stays
        // out of the state list.
        session.ExecSQL(QStringLiteral("INSERT INTO Lookup VALUES ('COLOR', 'BL', 'BLUE', 1)"), {}, Session::dbTbls);
        for (const char* city : {"ALPHA", "BETA", "GAMMA"})
            session.ExecSQL(QStringLiteral("INSERT INTO ZipCodes VALUES ('17101', ?, 'PA')"),
                            {QString::fromLatin1(city)}, Session::dbTbls);
        session.ExecSQL(QStringLiteral("INSERT INTO ZipCodes VALUES ('17102', 'HARRISBURG', 'PA')"), {},
                        Session::dbTbls);
    }
    // Members are destroyed in reverse order, so the session, declared second, goes before the
    // folder its database lies in. Keep this order.
    kyxtest::ScratchDir dir;
    Session session;
};

// With false the list leaves out GV and XX; with true all five codes are in it.
TEST_F(DldvLookupsTest, StatesAreSortedAndFoundByCode)
{
    const QStringList items = dldv::StateItems(session, false);
    EXPECT_EQ(items, (QStringList{QStringLiteral("AA | ARMED FORCES AMERICAS"), QStringLiteral("NY | NEW YORK"),
                                  QStringLiteral("PA | PENNSYLVANIA")}));
    EXPECT_EQ(dldv::StateItems(session, true).size(), 5);
    // Index 0 is a valid hit and only -1 means not found, so callers must not test the result as a
    // boolean. Case is ignored, and an empty code finds nothing instead of matching the first
    // entry.
    EXPECT_EQ(dldv::StateIndex(items, QStringLiteral("AA")), 0) << "the first entry is found";
    EXPECT_EQ(dldv::StateIndex(items, QStringLiteral("pa")), 2);
    EXPECT_EQ(dldv::StateIndex(items, QStringLiteral("ZZ")), -1);
    EXPECT_EQ(dldv::StateIndex(items, QString()), -1);
}

TEST_F(DldvLookupsTest, ZipGivesItsCitiesAndRefusesAnythingButFiveDigits)
{
    EXPECT_EQ(dldv::ZipCities(session, QStringLiteral("17101")).size(), 3);
    const auto one = dldv::ZipCities(session, QStringLiteral("17102"));
    // Stops the test here if the list is empty, since first() below needs at least one element.
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first().city, QStringLiteral("HARRISBURG"));
    EXPECT_EQ(one.first().state, QStringLiteral("PA"));
    // Each value breaks the rule differently: too short, a valid ZIP with a character after it, no
    // ZIP at all, a letter O in place of a zero, and empty. "17101'" shows that the whole string
    // is checked, not just its first five characters.
    for (const char* bad : {"1710", "17101'", "' or '1'='1", "171O1", ""})
        EXPECT_TRUE(dldv::ZipCities(session, QString::fromLatin1(bad)).isEmpty()) << bad;
}

} // namespace
