// The saved owners, lienholders and insurers: which group a typed column marks, which group goes first before an
// action, the copy of a picked row, and the store over real tables of the shipped dictionary - the step as a
// table of typed, found and answer, rows known by their key, names with quotes kept intact, Ids drawn once.
#include "platform/db/Session.h"
#include "processing/lookups/LookupTables.h"
#include "screens/rules/SavedNames.h"

#include <QDir>
#include <QHash>
#include <gtest/gtest.h>

using kyx::db::Session;

namespace
{
// Tests how owners, lienholders and insurers entered on a deal are remembered for later ones.
// Columns map to groups, flags tell which typed group is due next, a copy map carries a picked row
// into the deal, and StoreSaved inserts or updates a row once the clerk agrees. The fixture seeds
// Owner, Lien and InsCo tables in a scratch directory; its tests pass an entry, a typed flag and a
// question callback to StoreSaved, then compare the returned step with what SQL reads back. The
// SavedGroups tests work in memory and need no fixture.
class SavedNamesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.SetBusyTimeout(2000);
        session.OpenDatabase(Session::dbCompany, dir.path());
        // The folder is made first because the next call opens a database on it.
        QDir(dir.path()).mkdir(QStringLiteral("data"));
        session.OpenDatabase(Session::dbData, dir.file(QStringLiteral("data")));
        kyxtest::createTables(session, Session::dbData,
                              {{QStringLiteral("Owner"), QStringLiteral("Owner.db")},
                               {QStringLiteral("Lien"), QStringLiteral("Lien.db")},
                               {QStringLiteral("InsCo"), QStringLiteral("InsCo.db")}});
        // Two owners share one name and differ in type, C for 4 and L for 9, so the name alone
        // cannot tell them apart. With 9 as the highest Id of only two rows, the next Id has to be
        // 10.
        kyxtest::insertRow(session, Session::dbData, QStringLiteral("Owner.db"),
                           {"Id", "Name", "OwnerType", "ResAddress1"}, {4, "ACME MOTORS", "C", "1 MAIN ST"});
        kyxtest::insertRow(session, Session::dbData, QStringLiteral("Owner.db"),
                           {"Id", "Name", "OwnerType", "ResAddress1"}, {9, "ACME MOTORS", "L", "9 OAK ST"});
        kyxtest::insertRow(session, Session::dbData, QStringLiteral("Lien.db"), {"Id", "LienCode", "Name", "State"},
                           {3, "F100", "FIRST BANK", "PA"});
        kyxtest::insertRow(session, Session::dbData, QStringLiteral("InsCo.db"), {"Id", "Code", "Name"},
                           {7, "I01", "STATE MUTUAL"});
    }

    QVariant value(const QString& sql, const QList<QVariant>& params = {})
    {
        return session.SelectValue(sql, params, Session::dbData);
    }
    int count(const QString& table) { return value(QStringLiteral("select count(*) from ") + table).toInt(); }
    // The clerk's answer, with the questions asked.
    std::function<bool(const QString&)> answer(bool yes)
    {
        // The answer is captured by value, so it outlives this call, while the questions collect
        // in the fixture; a test that compares them must clear asked between cases.
        return [this, yes](const QString& q) {
            asked << q;
            return yes;
        };
    }

    kyxtest::ScratchDir dir;
    Session session;
    QStringList asked;
};

// Fixes the values the tests do not vary, such as the C77 that ends up in OwnerIdNo. It leaves
// pickedId alone: a test sets that on the result when the owner is meant to come from the saved
// list.
TSavedEntry Owner(const QString& name, const QString& type, const QString& address)
{
    return TSavedEntry::Owner(name, QStringLiteral("JO"), QString(), address, QString(), QStringLiteral("YORK"),
                              QStringLiteral("PA"), QStringLiteral("17401"), QStringLiteral("C77"), type);
}
} // namespace

TEST(SavedGroups, ColumnsMarkTheirGroupAndInsuranceGoesFirst)
{
    // The cases include a name in lower case, and a near miss: Own1FirstName marks no group
    // although Lien1FirstName marks Lien1.
    const std::pair<const char*, TSavedGroup> cases[] = {
        {"InsCode", TSavedGroup::Insurance},    {"insagent", TSavedGroup::Insurance},
        {"Own1Type", TSavedGroup::Owner},       {"OwnCity", TSavedGroup::Owner},
        {"Lien1FirstName", TSavedGroup::Lien1}, {"Lien1City", TSavedGroup::Lien1},
        {"Lien2FirstName", TSavedGroup::Lien2}, {"LienA2MiddleName", TSavedGroup::Lien2},
        {"Own1FirstName", TSavedGroup::None},   {"VehVIN", TSavedGroup::None}};
    for (const auto& [column, group] : cases)
        EXPECT_EQ(SavedGroupOf(QString::fromLatin1(column)), group) << column;

    TSavedFlags flags;
    EXPECT_EQ(flags.Pending(), TSavedGroup::None);
    // Lien2 is typed before Owner, yet Owner is pending first, so the order comes from the groups
    // and not from the typing: Insurance, then Owner, then Lien2.
    flags.SetTyped(TSavedGroup::Lien2, true);
    flags.SetTyped(TSavedGroup::Owner, true);
    EXPECT_EQ(flags.Pending(), TSavedGroup::Owner);
    flags.SetTyped(TSavedGroup::Insurance, true);
    EXPECT_EQ(flags.Pending(), TSavedGroup::Insurance);
    // Entering a group also takes its typed mark away, so it stops being pending.
    flags.Enter(TSavedGroup::Insurance);
    EXPECT_FALSE(flags.Typed(TSavedGroup::Insurance));
    EXPECT_TRUE(flags.Entered(TSavedGroup::Insurance));
    // With Insurance entered and Owner cleared, the Lien2 mark set at the start is the only one
    // left.
    flags.Clear(TSavedGroup::Owner);
    EXPECT_EQ(flags.Pending(), TSavedGroup::Lien2);
    flags.Enter(TSavedGroup::Lien1, false); // entering without the entered mark (the renewal insurance)
    EXPECT_FALSE(flags.Entered(TSavedGroup::Lien1));
}

TEST(SavedGroups, CopyMapCopiesEachLineAndNamesTheSourceAsSource)
{
    const QHash<QString, QVariant> picked{{QStringLiteral("Name"), QStringLiteral("O'HARA")},
                                          {QStringLiteral("ResCity"), QStringLiteral("YORK")}};
    // The columns exist but are blank. It is the presence of the key, not its value, that decides
    // whether a copy can be written.
    QHash<QString, QVariant> deal{{QStringLiteral("Own1LastName"), {}}, {QStringLiteral("OwnCity"), {}}};
    QStringList told;
    // The second line lacks its source and the third its target. The last one still has to copy,
    // which shows that a failed line does not stop the rest and that spaces around the equals sign
    // are ignored.
    ApplyCopyMap(
        {QStringLiteral("Name=Own1LastName"), QStringLiteral("Fax=OwnCity"), QStringLiteral("ResCity=OwnCountyX"),
         QStringLiteral("ResCity = OwnCity")},
        [&](const QString& c) { return picked.contains(c) ? std::optional(picked[c]) : std::nullopt; },
        [&](const QString& c, const QVariant& v) {
            // Returning false reports that the deal has no such column; without this check,
            // deal[c] would add the key and the missing target would go unnoticed.
            if (!deal.contains(c))
                return false;
            deal[c] = v;
            return true;
        },
        [&](const QString& m) { told << m; });
    EXPECT_EQ(deal[QStringLiteral("Own1LastName")], QStringLiteral("O'HARA"));
    EXPECT_EQ(deal[QStringLiteral("OwnCity")], QStringLiteral("YORK"));
    // Both failures use the same wording, in the order of the lines, so the text does not tell
    // which side was missing.
    EXPECT_EQ(told, QStringList({QStringLiteral("One of field is missing: FromField:Fax ToField: OwnCity"),
                                 QStringLiteral("One of field is missing: FromField:ResCity ToField: OwnCountyX")}));
}

TEST_F(SavedNamesTest, StepFollowsTypedFoundAndTheAnswer)
{
    // A known code is asked about only when it was typed over, a new one even when it was not.
    // After a No the table stays as it was and the step is None, so None alone does not tell
    // whether a question was put.
    const struct {
        const char* fin;
        const char* name;
        bool typed;
        bool yes;
        TStoreStep step;
        int rows;           // Lien rows afterwards (one before)
        const char* stored; // the name F100 has afterwards
        bool asks;
    } cases[] = {
        {"F100", "FIRST BANK", false, true, TStoreStep::None, 1, "FIRST BANK", false},             // known, untouched
        {"F100", "FIRST BANK", true, true, TStoreStep::Update, 1, "FIRST BANK", true},             // known, typed
        {"F100", "FIRST BANK OF PA", true, true, TStoreStep::Update, 1, "FIRST BANK OF PA", true}, // new name: one row
        {"F100", "FIRST BANK OF PA", true, false, TStoreStep::None, 1, "FIRST BANK", true},        // No
        {"F200", "SECOND BANK", false, true, TStoreStep::Insert, 2, "FIRST BANK", true},           // new code
        {"F200", "SECOND BANK", true, false, TStoreStep::None, 1, "FIRST BANK", true},
    };
    for (const auto& c : cases) {
        // Removes the F200 row an earlier case inserted; otherwise the last case would start with
        // two rows and a code that is already known.
        session.ExecSQL(QStringLiteral("delete from Lien where LienCode <> 'F100'"), {}, Session::dbData);
        // Migration goes back to null and State to PA, so the NJ and Y read after an update were
        // written by that very update.
        session.ExecSQL(QStringLiteral("update Lien set Name = 'FIRST BANK', State = 'PA', Migration = null"), {},
                        Session::dbData);
        asked.clear();
        const TSavedEntry lien =
            TSavedEntry::Lien(QString::fromLatin1(c.name), QStringLiteral("1 BANK ST"), {}, QStringLiteral("YORK"),
                              QStringLiteral("NJ"), QStringLiteral("17401"), QString::fromLatin1(c.fin));
        EXPECT_EQ(StoreSaved(session, lien, c.typed, answer(c.yes)), c.step) << c.fin << c.name << c.typed;
        EXPECT_EQ(count(QStringLiteral("Lien.db")), c.rows) << c.name;
        // F100 is read after the F200 cases as well, which shows that an insert leaves the known
        // row alone.
        EXPECT_EQ(value(QStringLiteral("select Name from Lien where LienCode = 'F100'")).toString(),
                  QString::fromLatin1(c.stored));
        EXPECT_EQ(asked, c.asks ? QStringList{QStringLiteral("Save lien information for future use?")} : QStringList());
        if (c.step == TStoreStep::Update) {
            // In SQL, joining a null with || gives null, so this matches only when both columns
            // are filled.
            EXPECT_EQ(value(QStringLiteral("select State || Migration from Lien where LienCode = 'F100'")),
                      QStringLiteral("NJY"));
        }
    }
}

TEST_F(SavedNamesTest, OwnerUpdateChangesOnlyTheOwnerMeant)
{
    // Picked: the lessor row 9, though the company row 4 has the same name and comes first.
    TSavedEntry picked = Owner(QStringLiteral("ACME MOTORS"), QStringLiteral("C"), QStringLiteral("5 NEW RD"));
    // The entry has type C, which is that of row 4, so only the picked Id can lead to row 9.
    picked.pickedId = 9;
    EXPECT_EQ(StoreSaved(session, picked, true, answer(true)), TStoreStep::Update);
    EXPECT_EQ(value(QStringLiteral("select ResAddress1 from Owner where Id = 9")), QStringLiteral("5 NEW RD"));
    EXPECT_EQ(value(QStringLiteral("select ResAddress1 from Owner where Id = 4")), QStringLiteral("1 MAIN ST"));

    // Typed, not picked: the owner of that name and type.
    const TSavedEntry typed = Owner(QStringLiteral("ACME MOTORS"), QStringLiteral("C"), QStringLiteral("2 MILL LN"));
    EXPECT_EQ(StoreSaved(session, typed, true, answer(true)), TStoreStep::Update);
    EXPECT_EQ(value(QStringLiteral("select ResAddress1 from Owner where Id = 4")), QStringLiteral("2 MILL LN"));
    EXPECT_EQ(value(QStringLiteral("select ResAddress1 from Owner where Id = 9")), QStringLiteral("5 NEW RD"));
    EXPECT_EQ(count(QStringLiteral("Owner.db")), 2);

    // Picked, then renamed by the clerk: a new owner.
    TSavedEntry renamed = Owner(QStringLiteral("ACME LEASING"), QStringLiteral("L"), QStringLiteral("3 PIKE"));
    // The Id still points at row 9, but the name no longer matches it, so the pick is not followed
    // and ACME MOTORS is not overwritten.
    renamed.pickedId = 9;
    EXPECT_EQ(StoreSaved(session, renamed, true, answer(true)), TStoreStep::Insert);
    EXPECT_EQ(value(QStringLiteral("select Id from Owner where Name = 'ACME LEASING'")), 10);
}

TEST_F(SavedNamesTest, HostileNamesAreStoredIntactAndIdsFollowTheHighest)
{
    // The quote and the closing bracket would end a literal in SQL pasted together from text, and
    // the percent sign and underscore are LIKE wildcards; the name must come back character for
    // character.
    const QString name = QStringLiteral("O'BRIEN \"QUOTE\" \\ 50%_OFF, INC');--");
    EXPECT_EQ(StoreSaved(session, Owner(name, QStringLiteral("C"), QStringLiteral("1 A ST")), false, answer(true)),
              TStoreStep::Insert);
    EXPECT_EQ(value(QStringLiteral("select Name from Owner where Id = 10")), name);
    EXPECT_EQ(value(QStringLiteral("select OwnerIdNo || Migration from Owner where Id = 10")), QStringLiteral("C77Y"));
    EXPECT_EQ(count(QStringLiteral("Owner.db")), 3);
    // Known now: left without typing, nothing is asked.
    EXPECT_EQ(StoreSaved(session, Owner(name, QStringLiteral("C"), QStringLiteral("1 A ST")), false, answer(true)),
              TStoreStep::None);

    // A first insurer in an empty table gets Id 1; each insert draws the next.
    session.ExecSQL(QStringLiteral("delete from InsCo"), {}, Session::dbData);
    EXPECT_EQ(StoreSaved(session, TSavedEntry::Insurer(name, QStringLiteral("I9")), false, answer(true)),
              TStoreStep::Insert);
    EXPECT_EQ(StoreSaved(session, TSavedEntry::Insurer(QStringLiteral("NO CODE MUTUAL"), {}), false, answer(true)),
              TStoreStep::Insert);
    // The missing code must be stored as empty text: a null would make the joined value null, and
    // group_concat would skip that row and give only 1:I9.
    EXPECT_EQ(value(QStringLiteral("select group_concat(Id || ':' || Code, ',') from InsCo")),
              QStringLiteral("1:I9,2:"));
    EXPECT_EQ(InsurerNameOfCode(session, QStringLiteral("I9")), name);
    // An unknown code comes back as itself, not as an empty name.
    EXPECT_EQ(InsurerNameOfCode(session, QStringLiteral("I8")), QStringLiteral("I8"));
    // The code-less insurer is known by its name.
    EXPECT_EQ(StoreSaved(session, TSavedEntry::Insurer(QStringLiteral("NO CODE MUTUAL"), {}), true, answer(true)),
              TStoreStep::Update);
    // Still two rows: a match on the empty code alone was not needed to find the insurer, and no
    // second NO CODE MUTUAL was added.
    EXPECT_EQ(count(QStringLiteral("InsCo.db")), 2);
}
