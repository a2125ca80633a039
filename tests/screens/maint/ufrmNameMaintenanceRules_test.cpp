// The name screens' rules without a window: favourites over several rows as one unit of work, their colours
// and enabling, the lienholder's private flag and the owner screen's salvage fields.
#include "Lib/ddv/DDVFixture.h"
#include "screens/maint/ufrmNameMaintenanceRules.h"

#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

using namespace kyx::db;
using namespace NameMaintenance;
using ddvtest::Workstation;

namespace {

// The rules are called directly on the module's queries, and their effect is read back with SQL,
// so no screen takes part. Most tests open a query, call a rule such as ChangeFavoriteStatus or
// ChangePrivate, and then check its return value, the stored rows and the state the query was left
// in. The fixture lays out the lienholder table itself and leaves each test to add its rows. The
// last test needs no database at all.
class NameRules : public ::testing::Test, public ddvtest::DataRoot {
protected:
    NameRules() : ws(std::make_unique<Workstation>("names-a", state)), dm(*ws->module)
    {
        // The lienholder table as the dictionary lays it out: the favourite mark is a one-letter text.
        DropTable(ws->session, Session::dbData, "Lien.db");
        CreateTable(ws->session, Session::dbData, "Lien.db",
                    {{"Id", ftInteger, 0, true}, {"Name", ftString, 40, false}, {"Private", ftBoolean, 0, false},
                     {"Favorite", ftString, 1, false}, {"Migration", ftString, 1, false}},
                    {{QString(), "Id", ixPrimary | ixUnique}});
    }
    ~NameRules() override { ws.reset(); }

    void Exec(const QString& sql) { ws->session.ExecSQL(sql, {}, Session::dbData); }
    QString Text(const QString& sql) { return ws->session.SelectValue(sql, {}, Session::dbData).toString(); }
    // Reads the marks of ids 1 to 4 in order. A missing row and an empty mark both give an empty
    // string, so a deleted row still takes up its place in the list.
    QStringList Favourites(const QString& table)
    {
        QStringList marks;
        for (int id = 1; id <= 4; ++id)
            marks << Text(QStringLiteral("select ifnull(Favorite, '') from \"%1\" where Id = %2").arg(table).arg(id));
        return marks;
    }
    void AddOwners()
    {
        Exec("insert into Owner.db (Id, Name) values (1, 'ADAMS'), (2, 'BAKER'), (3, 'BAXTER'), (4, 'CLARK')");
    }

    std::unique_ptr<Workstation> ws;
    TdmDDV& dm;
};

TEST_F(NameRules, AddAndRemoveMarkEverySelectedRowOnceAndPutTheListBack)
{
    AddOwners();
    TCDVQuery& q = *dm.qryOwner;
    q.Open();
    dm.SetGenericFilterField(q.FieldByName("Name"));
    // Of the four owners, ids 2 and 3 match the text, so the filtered list has two records.
    dm.GenericFilterText = "BA"; // the clerk searched: ADAMS and CLARK are hidden
    q.SetFiltered(true);
    dm.exOwner.SetActive(true);

    // Id 2 is passed twice but counted once, so the result is 2 and not 3.
    EXPECT_EQ(ChangeFavoriteStatus(q, {"2", "3", "2"}, FavoriteMark(), &dm.exOwner), 2);
    EXPECT_EQ(Favourites("Owner.db"), (QStringList{"", "Y", "Y", ""}));
    EXPECT_EQ(Text("select Migration from Owner.db where Id = 3"), "Y");
    // The filter, the controls and the engine have to be as they were before the call, and the
    // query back in browse state.
    EXPECT_TRUE(q.Filtered());
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_FALSE(q.ControlsDisabled());
    EXPECT_TRUE(dm.exOwner.Active());
    EXPECT_EQ(q.State(), dsBrowse);

    // A selected row another workstation deleted meanwhile is skipped; the others still change.
    Exec("delete from Owner.db where Id = 2");
    // An empty mark removes the favourite. The result counts the rows really changed: id 2 is
    // gone, so it is 1.
    EXPECT_EQ(ChangeFavoriteStatus(q, {"2", "3"}, QString()), 1);
    EXPECT_EQ(Favourites("Owner.db"), (QStringList{"", "", "", ""}));
}

TEST_F(NameRules, APendingEditIsStoredBeforeTheMarksChange)
{
    AddOwners();
    TCDVQuery& q = *dm.qryOwner;
    q.Open();
    ASSERT_TRUE(q.Locate("Id", 1));
    q.Edit();
    // Owner 1 is being edited while owner 4 is marked; the edit has to reach the table and not be
    // lost.
    q.FieldByName("Name")->SetAsString("ADAMSON");
    EXPECT_EQ(ChangeFavoriteStatus(q, {"4"}, FavoriteMark()), 1);
    EXPECT_EQ(Text("select Name from Owner.db where Id = 1"), "ADAMSON");
    EXPECT_EQ(Favourites("Owner.db"), (QStringList{"", "", "", "Y"}));
}

TEST_F(NameRules, WhileAnotherWorkstationWritesNoRowChangesAndTheListIsPutBack)
{
    AddOwners();
    TCDVQuery& q = *dm.qryOwner;
    q.Open();
    q.SetFiltered(true);
    Workstation other("names-b", state);
    Transaction holding(other.session, "Owner");
    // The update changes no value, but it makes the open transaction hold the write lock.
    other.session.ExecSQL("update Owner.db set Name = Name", {}, Session::dbData);

    EXPECT_THROW(ChangeFavoriteStatus(q, {"1", "4"}, FavoriteMark()), LockError);
    // The lock is released before the marks are read. Neither id 1 nor id 4 may have changed,
    // since the rows succeed or fail together.
    holding.Rollback();
    EXPECT_EQ(Favourites("Owner.db"), (QStringList{"", "", "", ""}));
    EXPECT_TRUE(q.Filtered());
    EXPECT_FALSE(q.ControlsDisabled());
    EXPECT_EQ(q.State(), dsBrowse);
}

TEST_F(NameRules, ATableWithoutTheMarkIsLeftAlone)
{
    Exec("insert into InsCo.db (Id, Code, Name) values (1, 'ALL', 'ALLSTATE')");
    TCDVQuery& q = *dm.qryInsCo;
    q.Open();
    // InsCo has no favourite column, so the call reports 0 rows and leaves Migration alone as
    // well.
    EXPECT_EQ(ChangeFavoriteStatus(q, {"1"}, FavoriteMark()), 0);
    EXPECT_EQ(Text("select ifnull(Migration, '') from InsCo.db where Id = 1"), ""); // not even touched
}

TEST_F(NameRules, ColoursAndLienActionsFollowTheMark)
{
    Exec("insert into Lien.db (Id, Name, Favorite) values (1, 'Y BANK', 'Y'), (2, 'T BANK', 'T'), (3, 'N BANK', 'N'),"
         " (4, 'NO MARK', null)");
    TCDVQuery& q = *dm.qryLien;
    q.Open();
    // The actions are listed as add, then remove. Y gives background, green text and remove; T
    // gives the green text and remove but no background; N and null give neither colour and offer
    // add.
    struct Case {
        int id;
        bool background;
        bool greenUnselected;
        FavoriteActions actions;
    } const cases[] = {
        {1, true, true, {false, true}},
        {2, false, true, {false, true}}, // read as a Boolean by the lienholder screen only
        {3, false, false, {true, false}},
        {4, false, false, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(q.Locate("Id", c.id));
        const QString mark = q.FieldByName("Favorite")->AsString();
        EXPECT_EQ(NameRowBackground(mark).has_value(), c.background);
        EXPECT_EQ(LienRowText(mark, false).has_value(), c.greenUnselected);
        // A selected row gets no text colour from the rule, whatever its mark.
        EXPECT_FALSE(LienRowText(mark, true).has_value());
        EXPECT_EQ(LienFavoriteActions(q), c.actions);
    }
    EXPECT_EQ(FavoriteBackground(), QColor(255, 239, 213));
    EXPECT_EQ(LienFavoriteText(), QColor(0, 128, 0));

    Exec("delete from Lien.db");
    // The rows were deleted behind the query's back, so it is reopened to see the empty table.
    q.Close();
    q.Open();
    EXPECT_EQ(LienFavoriteActions(q), FavoriteActions{});
}

TEST_F(NameRules, PrivateFlagActionsStoreTheRow)
{
    Exec("insert into Lien.db (Id, Name, Private) values (1, 'BANK', 1)");
    TCDVQuery& q = *dm.qryLien;
    q.Open();
    // The steps run on one row that starts at 1, each from the value the last one left. The final
    // Show finds the flag already set and still reports success.
    struct Step {
        PrivateChange change;
        QString stored;
    } const steps[] = {
        {PrivateChange::Hide, "0"}, {PrivateChange::Toggle, "1"}, {PrivateChange::Toggle, "0"},
        {PrivateChange::Show, "1"}, {PrivateChange::Show, "1"},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(ChangePrivate(q, s.change));
        EXPECT_EQ(q.State(), dsBrowse);
        EXPECT_EQ(Text("select Private from Lien.db where Id = 1"), s.stored);
    }
    Exec("delete from Lien.db");
    q.Close();
    q.Open();
    // With no row to change the call returns false and raises no error.
    EXPECT_FALSE(ChangePrivate(q, PrivateChange::Toggle));
}

TEST(NameRulesPlain, SalvageFieldsFollowTheCompanyType)
{
    // The pair is the indicator and the dismantler number: a salvage company uses both, a
    // registration service the second, a dealer neither.
    struct Case {
        TCompanyType type;
        SalvageFields shown;
    } const cases[] = {
        {ctSalvage, {true, true}},
        {ctRegService, {false, true}},
        {ctDealer, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        EXPECT_EQ(OwnerSalvageFields(c.type), c.shown);
    }
}

} // namespace
