// Owner, lienholder and ZIP look-ups over scratch reference tables, and the display name of a registration.
#include "Lib/encryption/CDVEncBase.h"
#include "LookupTables.h"
#include "platform/db/Query.h"
#include "processing/lookups/udmProcessLookups.h"
#include "processing/records/udmProcess.h"

#include <gtest/gtest.h>

using namespace kyx;
using kyx::db::Session;

namespace
{

// Each test gets fresh owner, lienholder and ZIP tables in a data directory below the company
// directory, holding the few rows that SetUp inserts. The expected lists and counts below depend
// on exactly these rows.
class LookupsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.SetBusyTimeout(2000);
        session.OpenDatabase(Session::dbCompany, dir.path());
        QDir(dir.path()).mkdir(QStringLiteral("data"));
        session.OpenDatabase(Session::dbData, dir.file(QStringLiteral("data")));
        kyxtest::createCompanyTables(session, {{QStringLiteral("Regt"), QStringLiteral("Regt.db")}});
        kyxtest::createTables(session, Session::dbData,
                              {{QStringLiteral("Owner"), QStringLiteral("Owner.db")},
                               {QStringLiteral("Lien"), QStringLiteral("Lien.db")},
                               {QStringLiteral("ZipCity"), QStringLiteral("ZipCity.db")}});
        // Two owners share a name, and the one with the lower customer number is inserted last, so
        // a list that keeps insertion order or ignores ties would come out wrong.
        owner(1, "ACME MOTORS", "C100", "1 MAIN ST", "17101", "EX-1");
        owner(2, "JOHN Q PUBLIC", "C200", "2 ELM ST", "19103", "");
        owner(3, "ACME MOTORS", "C050", "9 OAK ST", "15001", "");
        lien(1, "L1", "FIRST BANK", "100 BANK ST", true);
        lien(2, "L2", "AUTO CREDIT", "5 LOAN RD", true);
        // The one lienholder that is not private: found by its code, but left out of the look-up
        // by name and of the pick lists.
        lien(3, "L3", "STATE BANK", "7 STATE RD", false);
        // One ZIP code with two cities, so ZIPExplosion has to return a list and not just the
        // first match.
        zip("17101", "HARRISBURG", "PA", "DAUPHIN");
        zip("17101", "PENBROOK", "PA", "DAUPHIN");
        zip("19103", "PHILADELPHIA", "PA", "PHILADELPHIA");
        zip("07001", "AVENEL", "NJ", "MIDDLESEX");
        process = std::make_unique<TdmProcess>(&session);
        lookups = std::make_unique<TProcessLookups>(*process);
    }

    void owner(int id, const char* name, const char* customer, const char* address, const char* zipCode,
               const char* exemption)
    {
        kyxtest::insertRow(session, Session::dbData, QStringLiteral("Owner.db"),
                           {"Id", "Name", "CustomerId", "Address", "City", "State", "Zip", "ExemptionNumber"},
                           {id, name, customer, address, "TOWN", "PA", zipCode, exemption});
    }
    void lien(int id, const char* code, const char* name, const char* address, bool isPrivate)
    {
        kyxtest::insertRow(session, Session::dbData, QStringLiteral("Lien.db"),
                           {"Id", "LienCode", "Name", "Address1", "City", "State", "Zip", "Private"},
                           {id, code, name, address, "CITY", "PA", "17101", isPrivate ? 1 : 0});
    }
    void zip(const char* code, const char* city, const char* state, const char* county)
    {
        kyxtest::insertRow(session, Session::dbData, QStringLiteral("ZipCity.db"),
                           {"ZipCode", "City", "State", "County"}, {code, city, state, county});
    }

    // Destruction runs from the bottom up, so lookups goes before the process it was built on, and
    // process before the session. The directory is removed last.
    kyxtest::ScratchDir dir;
    Session session;
    std::unique_ptr<TdmProcess> process;
    std::unique_ptr<TProcessLookups> lookups;
};

TEST_F(LookupsTest, DisplayNameOfTheRowIsWhatTheModuleStores)
{
    TCDVEncBase encryptor;
    encryptor.SetKey(QByteArray(32, '\x5a'));
    // SetUp attaches no encryption object, so this test supplies one, with its key set, before it
    // opens the registration table.
    process->tblRegT->SetEncBase(&encryptor);
    process->tblRegT->Open();
    struct Case {
        const char *ownType, *first, *middle, *last, *leaseType, *leaseFirst, *leaseMiddle, *leaseName, *expected;
    } cases[] = {
        {"I", "JOHN", "Q", "PUBLIC", "", "", "", "", "JOHN Q PUBLIC"},
        {"I", "JOHN", "", "PUBLIC", "", "", "", "", "JOHN PUBLIC"}, // no middle name: still one blank
        {"L", "JOHN", "", "PUBLIC", "I", "ANN", "", "LEE", "ANN LEE"},
        {"I", "", "", "PUBLIC", "", "", "", "", "PUBLIC"},
        {"C", "IGNORED", "X", "ACME MOTORS", "", "", "", "", "ACME MOTORS"},
        {"L", "JOHN", "", "PUBLIC", "C", "X", "Y", "LEASING CO", "LEASING CO"},
        {"L", "JOHN", "", "PUBLIC", "I", "ANN", "B", "LEE", "ANN B LEE"},
    };
    db::Dataset& regt = *process->tblRegT;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        regt.Append();
        const std::pair<const char*, const char*> values[] = {
            {"Own1Type", c.ownType},       {"Own1FirstName", c.first},        {"OwnA1MiddleName", c.middle},
            {"Own1LastName", c.last},      {"LeaseNameType", c.leaseType},    {"LeaseFirstName", c.leaseFirst},
            {"LeaseMiddleName", c.leaseMiddle}, {"LeaseName", c.leaseName},
        };
        for (const auto& [name, value] : values)
            regt.FieldByName(QString::fromLatin1(name))->SetAsString(QString::fromLatin1(value));
        // NameString is a replaceable callback, so its presence is checked before the call.
        ASSERT_TRUE(process->NameString);
        EXPECT_EQ(process->NameString(regt), QString::fromLatin1(c.expected));
        regt.Cancel();
    }
}

TEST_F(LookupsTest, ZipExplosion)
{
    // An exact match needs all five characters. Without one, the first two still give the state if
    // a stored ZIP begins with them: 19999 gets PA through 19103, and 07999 gets NJ through 07001.
    // Codes of four or six characters get no guess, though they too begin with 17. If the % in
    // 1%101 worked as a wildcard, its prefix would match 17101 and wrongly give PA.
    struct Case {
        const char* zip;
        bool found;
        QStringList cities;
        const char *state, *county;
    } cases[] = {
        {"17101", true, {"HARRISBURG", "PENBROOK"}, "PA", "DAUPHIN"},
        {"1710", false, {}, "", ""},
        {"171011", false, {}, "", ""},
        {"19999", false, {}, "PA", ""}, // state guessed from the first two digits
        {"07999", false, {}, "NJ", ""},
        {"55555", false, {}, "", ""},
        {"1%101", false, {}, "", ""}, // a wildcard in the prefix matches nothing
        {"17\" o", false, {}, "PA", ""}, // a quote is data: the prefix still guesses the state
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zip);
        // The outputs start with stale values, because a failed look-up must empty them and not
        // leave the previous result on the clerk's screen.
        QStringList cities{"stale"};
        QString state = QStringLiteral("XX"), county = QStringLiteral("stale");
        EXPECT_EQ(lookups->ZIPExplosion(QString::fromLatin1(c.zip), cities, state, county), c.found);
        EXPECT_EQ(cities, c.cities);
        EXPECT_EQ(state, QString::fromLatin1(c.state));
        EXPECT_EQ(county, QString::fromLatin1(c.county));
    }
}

TEST_F(LookupsTest, OwnerIdAndNameLookups)
{
    // The numeric Id comes back as text, and an unknown name gives an empty string.
    EXPECT_EQ(lookups->FindOwnerId(QStringLiteral("JOHN Q PUBLIC")), QStringLiteral("2"));
    EXPECT_EQ(lookups->FindOwnerName(QStringLiteral("2")), QStringLiteral("JOHN Q PUBLIC"));
    EXPECT_EQ(lookups->FindOwnerId(QStringLiteral("NOBODY")), QString());
    // Typed values are data, never SQL.
    EXPECT_EQ(lookups->FindOwnerId(QStringLiteral("x\" or \"1\"=\"1")), QString());
    // Both quote styles are tried, since either could end a text value in a statement. If the
    // condition took effect, an owner's Id would come back instead of nothing.
    EXPECT_EQ(lookups->FindOwnerId(QStringLiteral("x' or '1'='1")), QString());
    EXPECT_EQ(lookups->DoTableQuery(QStringLiteral("Lien.db"), QStringLiteral("LienCode"), QStringLiteral("L2"),
                                    QStringLiteral("Name")),
              QStringLiteral("AUTO CREDIT"));
    // A table name cannot be bound like a value, so DoTableQuery has to reject a malformed one
    // itself. It throws and does not return an empty result.
    EXPECT_THROW(lookups->DoTableQuery(QStringLiteral("Owner.db; drop table Owner"), QStringLiteral("Id"),
                                       QStringLiteral("1"), QStringLiteral("Name")),
                 std::invalid_argument);
}

TEST_F(LookupsTest, FindAddressInfoByEachKind)
{
    // The owner kinds search by CustomerId, not by the numeric Id: C100 finds ACME MOTORS. A miss
    // empties the whole record, even the search value passed in, so neither KEEP nor C999
    // survives.
    struct Case {
        TAddressType type;
        const char *id, *name;
        TAddressInfo expected;
    } cases[] = {
        {atIdOwner, "C100", "", {"C100", "ACME MOTORS", "1 MAIN ST", "TOWN", "PA", "17101", "EX-1"}},
        {atNameOwner, "", "JOHN Q PUBLIC", {"C200", "JOHN Q PUBLIC", "2 ELM ST", "TOWN", "PA", "19103", ""}},
        {atIdLien, "L3", "", {"L3", "STATE BANK", "7 STATE RD", "CITY", "PA", "17101", ""}},
        {atNameLien, "", "FIRST BANK", {"L1", "FIRST BANK", "100 BANK ST", "CITY", "PA", "17101", ""}},
        {atNameLien, "KEEP", "STATE BANK", {}}, // not a private lienholder: nothing found, record emptied
        {atIdOwner, "C999", "NAME", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + c.name);
        TAddressInfo info;
        info.ID = QString::fromLatin1(c.id);
        info.Name = QString::fromLatin1(c.name);
        // Lienholder rows have no exemption number, so this stale value shows whether the look-up
        // clears the field or just leaves it alone.
        info.ExemptionNumber = QStringLiteral("stale");
        lookups->FindAddressInfo(c.type, info);
        const TAddressInfo& e = c.expected;
        EXPECT_EQ(QStringList({info.ID, info.Name, info.Address, info.City, info.State, info.Zip,
                               info.ExemptionNumber}),
                  QStringList({e.ID, e.Name, e.Address, e.City, e.State, e.Zip, e.ExemptionNumber}));
    }
}

TEST_F(LookupsTest, UpdateOwnerInfoEditsOrAddsAndCutsToWidth)
{
    db::Query owners(&session, Session::dbData, QStringLiteral("select * from Owner.db order by Name"));
    // With cached updates, changes stay in the query until they are applied. The checks below read
    // the table by other routes, so they pass only if UpdateOwnerInfo applies them.
    owners.SetCachedUpdates(true);
    int nextId = 10;
    // The Id of a new row comes from this handler, beginning at 10, clear of the 1 to 3 already
    // used. Finding 10 on C300 below also shows that the change to C200 was an edit: an insert
    // would have used up 10 first.
    owners.AfterInsert = [&](db::Dataset& d) { d.FieldByName(QStringLiteral("Id"))->SetAsInteger(nextId++); };

    // C200 already exists, so its row is changed in place and keeps Id 2.
    TAddressInfo changed{"C200", "JOHN PUBLIC", "3 NEW ST", "YORK", "PA", "17401", ""};
    lookups->UpdateOwnerInfo(changed, &owners);
    TAddressInfo added{"C300", QString(50, u'N'), "4 NEW ST", "YORK", "PA", "17401", "EX-9"};
    // Fit cuts the 50 letters of the name to 45 and has to run before the update, because the name
    // is later looked up in its cut form.
    added.Fit();
    lookups->UpdateOwnerInfo(added, &owners);
    lookups->UpdateOwnerInfo(TAddressInfo{"C400", "", "5 ST", "", "", "", ""}, &owners); // no name: nothing

    // UpdateOwnerInfo leaves the caller's query closed.
    EXPECT_FALSE(owners.Active());
    EXPECT_EQ(lookups->FindOwnerName(QStringLiteral("2")), QStringLiteral("JOHN PUBLIC"));
    TAddressInfo found;
    found.ID = QStringLiteral("C300");
    lookups->FindAddressInfo(atIdOwner, found);
    EXPECT_EQ(found.Name, QString(45, u'N'));
    EXPECT_EQ(found.ExemptionNumber, QStringLiteral("EX-9"));
    EXPECT_EQ(lookups->FindOwnerId(QString(45, u'N')), QStringLiteral("10"));
    // Three original owners plus C300. The edit adds no row, and C400 without a name is not
    // stored.
    EXPECT_EQ(session.SelectValue(QStringLiteral("select count(*) from Owner.db"), {}, Session::dbData).toInt(), 4);
}

TEST_F(LookupsTest, PickLists)
{
    QStringList list{"stale"};
    lookups->BuildLienList(QStringLiteral("LienCode"), list);
    // The stale entry is gone, and L3 is missing because it is not private.
    EXPECT_EQ(list, QStringList({"L1", "L2"}));
    lookups->BuildLienList(QStringLiteral("Name"), list);
    // Sorted by name this time, with the code in brackets after it, so the code can still be told
    // from the entry.
    EXPECT_EQ(list, QStringList({"AUTO CREDIT (L2)", "FIRST BANK (L1)"}));
    lookups->BuildCustNameList(QStringLiteral("CustomerID"), list);
    // The field asked for comes first and sets the order, with the other one after the bar.
    EXPECT_EQ(list, QStringList({"C050|ACME MOTORS", "C100|ACME MOTORS", "C200|JOHN Q PUBLIC"}));
    lookups->BuildCustNameList(QStringLiteral("Name"), list);
    // The two ACME MOTORS entries tie on the name and are then ordered by customer number, C050
    // before C100, against their order of insertion.
    EXPECT_EQ(list, QStringList({"ACME MOTORS|C050", "ACME MOTORS|C100", "JOHN Q PUBLIC|C200"}));
}

} // namespace
