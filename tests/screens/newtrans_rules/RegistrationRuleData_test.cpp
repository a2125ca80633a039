// The rule profile and the lookup lists that ship beside the program: they load without an error, every name
// a screen asks for resolves, and each deal type shows its pages and requires its columns.
#include "Lib/dictionary/DDCsv.h"
#include "Lib/encryption/CDVEncBase.h"
#include "Lib/validation/CDVComboItems.h"
#include "Lib/validation/CDVEngine.h"
#include "Lib/validation/CDVErrorLog.h"
#include "Lib/validation/CDVScheme.h"
#include "Lib/validation/CDVSessionQueryRunner.h"
#include "support/TestClock.h"
#include "processing/lookups/LookupTables.h"
#include "platform/db/Transaction.h"
#include "processing/lookups/LookupTables.h"
#include "processing/records/udmProcess.h"

#include <QDate>
#include <QDir>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

using kyx::db::Session;

namespace
{

// These names serve twice: they are the container names that profile commands may use, and the
// objects DealTypeRulesTest creates in place of the screen.
const QStringList kPages{"tbsSalvage", "tbsDuplicate", "tbsCT",   "tbsVehicle", "tbsOwner",
                         "tbsLessee",  "tbsSales",     "tbsLien", "tbsPlate",   "tbsRenewal"};
// The groups the registration screen registers besides its pages.
const QStringList kGroups{"gbRenewal", "gbOutOfCountry", "gbLienMaintenance", "pnlDestState"};
// The deal types the registration record knows.
const QSet<QString> kDealTypes{"TR1", "TR2", "TO", "RO", "NR", "CT", "DT", "ST", "LM"};

// Gives each test the shipped lists and profile on scratch databases, with Lookup and Make filled
// from the shipped CSV files. Tests that need only the files use it directly; DealTypeRulesTest
// adds a live engine on top.
class RegistrationRuleDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts from an empty log in a scratch folder, because the tests treat any logged line as
        // a failure.
        CDVErrorLog::Instance().Reset(logDir.path(), kyxtest::kSetMoment.date());
        QDir().mkpath(dir.file(QStringLiteral("TBLS")));
        QDir().mkpath(dir.file(QStringLiteral("COMPANY")));
        session.OpenDatabase(Session::dbTbls, dir.file(QStringLiteral("TBLS")));
        session.OpenDatabase(Session::dbCompany, dir.file(QStringLiteral("COMPANY")));
        QDir().mkpath(dir.file(QStringLiteral("DATA")));
        session.OpenDatabase(Session::dbData, dir.file(QStringLiteral("DATA")));
        // InsCo and Lien are created but get no rows here; a list query on them finds a table,
        // though an empty one.
        kyxtest::createTables(session, Session::dbData,
                              {{QStringLiteral("InsCo"), QStringLiteral("InsCo.db")},
                               {QStringLiteral("Lien"), QStringLiteral("Lien.db")}});
        kyxtest::createTables(session, Session::dbTbls,
                              {{QStringLiteral("Lookup"), QStringLiteral("Lookup.db")},
                               {QStringLiteral("Make"), QStringLiteral("Make.db")}});
        // Groups the inserts of both files into one transaction instead of one per row.
        kyx::db::Transaction seeding(session, QStringLiteral("Reference data"));
        seed(QStringLiteral("Lookup.csv"), QStringLiteral("Lookup.db"));
        seed(QStringLiteral("Make.csv"), QStringLiteral("Make.db"));
        seeding.Commit();
        kyxtest::createProcessTables(session);
        // The runner is set before the query file is named, so that it is in place for any query
        // the lists run.
        lists.SetQueryRunner(&runner);
        lists.SetQueryFileName(kyxtest::programDir() + QStringLiteral("/CDVQuery.Txt"));
        scheme.SetProfileName(kyxtest::programDir() + QStringLiteral("/CDV_Profile.txt"));
        // A fixed key for test data, set before a registration table is given the encryptor.
        encryptor.SetKey(QByteArray(32, '\x5a'));
    }
    // The log is a singleton, so lines left by one test would otherwise count against the next.
    // The scratch folder still exists here, as members are destroyed after TearDown.
    void TearDown() override { CDVErrorLog::Instance().Reset(logDir.path(), kyxtest::kSetMoment.date()); }

    // The CSV header supplies the column names and each line a row of text values in the same
    // order, so the header must match the table's columns. A read error is fatal to this helper
    // only and shows as a test failure.
    void seed(const QString& csv, const QString& table)
    {
        const TDDCsvFile file = DDReadCsvFile(kyxtest::programDir() + QStringLiteral("/reference/") + csv);
        ASSERT_TRUE(file.Error.isEmpty()) << file.Error.toStdString();
        for (const TDDCsvLine& line : file.Rows) {
            QList<QVariant> values;
            for (const QString& v : line.Values)
                values << v;
            kyxtest::insertRow(session, Session::dbTbls, table, file.Header, values);
        }
    }
    QStringList loggedErrors() const { return CDVErrorLog::Instance().Lines(); }

    // Every rule line of the profile, with where it stands.
    std::vector<std::pair<QString, CDVCommand>> allCommands() const
    {
        // Flattens the profile into pairs of place and command. A plain section is labelled with
        // its name, a map's commands with the name and key, as in MapDealType=TR1, so that a
        // failure says which line to look at.
        std::vector<std::pair<QString, CDVCommand>> out;
        const TCDVProfile& profile = *scheme.Profile();
        for (int i = 0; i < profile.Count(); ++i) {
            const CDVProfileEntry& e = profile.Entry(i);
            // Hint sections are left out, so their lines are not checked as actions.
            if (e.Name.endsWith(QStringLiteral(" HINTS")))
                continue;
            if (e.IsMap) {
                for (const CDVMapKey& key : e.Keys)
                    for (const CDVCommand& c : key.Rules->Commands())
                        out.emplace_back(e.Name + u'=' + key.Key, c);
            } else {
                for (const CDVCommand& c : e.Rules->Commands())
                    out.emplace_back(e.Name, c);
            }
        }
        return out;
    }

    kyxtest::ScratchDir dir, logDir;
    Session session;
    // Takes the session's address, which is why session is declared above it and the lists that
    // use the runner below.
    CDVSessionQueryRunner runner{&session};
    TCDVComboItemList lists;
    TCDVScheme scheme;
    TCDVEncBase encryptor;
};

TEST_F(RegistrationRuleDataTest, EveryListLoadsAndTheScreensListsResolve)
{
    // Not fatal, so one run names all the lists that fail to load.
    for (int i = 0; i < lists.Count(); ++i)
        EXPECT_TRUE(lists.LookupLists(i)->Loaded()) << lists.PairName(i).toStdString();
    // The numbers are minimums, not exact counts: a list may grow without breaking the test, but a
    // query that returns too little is caught.
    const struct {
        const char* name;
        int atLeast;
    } needed[] = {
        {"TRANSTYPES", 30},     {"REGTRANSTYPES", 10}, {"DEALTYPE1", 5}, {"DEALTYPE2", 5},    {"DEALTYPEA", 6},
        {"DEALTYPEB", 6},       {"DEALTYPESALVAGE", 2}, {"DEALTYPEOLA", 2}, {"PLATETYPE", 4}, {"PLATECOLOR", 3},
        {"REGYEAR", 2},         {"COUNTY", 67},        {"VEHMAKE", 10},  {"POLKMOTIVE", 5},   {"OWNTYPE", 3},
        {"VEHSTATUS", 2},       {"VCTRANS", 18},       {"VEHCOND", 4},
    };
    for (const auto& n : needed) {
        // A missing name gives null, so the fatal check has to come before Count().
        const TCDVComboItem* list = lists.LookupListByName(QLatin1String(n.name));
        ASSERT_NE(list, nullptr) << n.name;
        EXPECT_GE(list->Count(), n.atLeast) << n.name;
    }
    EXPECT_EQ(lists.GetDescription("COUNTY", "DAUPHIN"), "DAUPHIN");
    EXPECT_TRUE(loggedErrors().isEmpty()) << loggedErrors().join(u'\n').toStdString();
}

TEST_F(RegistrationRuleDataTest, DealTypeListsOfferOnlyKnownDealTypesOnce)
{
    for (const char* name : {"DEALTYPE1", "DEALTYPE2", "DEALTYPEA", "DEALTYPEB", "DEALTYPESALVAGE", "DEALTYPEOLA"}) {
        const TCDVComboItem* list = lists.LookupListByName(QLatin1String(name));
        ASSERT_NE(list, nullptr) << name;
        // Fresh for each list, since a code may appear in several lists but not twice in the same
        // one.
        QSet<QString> seen;
        for (const QString& code : list->CodeList()) {
            EXPECT_TRUE(kDealTypes.contains(code)) << name << " " << code.toStdString();
            EXPECT_FALSE(seen.contains(code)) << name << " " << code.toStdString();
            seen.insert(code);
        }
        // Codes and descriptions are parallel lists, so a difference in length would pair a code
        // with the wrong text.
        EXPECT_EQ(list->DescList().size(), list->CodeList().size()) << name;
    }
    // One step and two steps sit where the stored last choice of a workstation that does both expects them.
    EXPECT_EQ(lists.LookupListByName("DEALTYPEA")->CodeList().mid(0, 2), QStringList({"TR1", "TR2"}));
    EXPECT_TRUE(lists.LookupListByName("DEALTYPEB")->CodeList().contains("NR"));
}

// Checks the names in the profile without running a rule. It reads each command and looks its
// arguments up as sections, lists, maps or containers, depending on the action, so a misspelt name
// is found even in a rule that no other test triggers.
TEST_F(RegistrationRuleDataTest, EveryNameTheProfileUsesResolves)
{
    ASSERT_NE(scheme.Profile(), nullptr);
    const TCDVProfile& profile = *scheme.Profile();
    // The sections the two screens start from. They are asked for by name in code, so the command
    // walk below would not notice one missing.
    for (const char* name : {"INIT frmRegtEntry", "INIT frmNewTransaction", "frmRegtEntry HINTS"})
        EXPECT_NE(profile.LocateSection(QLatin1String(name)), nullptr) << name;
    for (const auto& [where, c] : allCommands()) {
        // The place plus the rule text, printed with each failure.
        const std::string at = (where + u':' + c.Line).toStdString();
        // Only a positive index counts as a known action; 0 fails as well.
        EXPECT_GT(TCDV::IndexOfAction(c.Name), 0) << at;
        // Lowercased so that the comparisons below do not depend on how the profile capitalises an
        // action.
        const QString action = c.Name.toLower();
        if (action == u"actrun") {
            for (const QString& p : c.Params)
                EXPECT_NE(profile.LocateSection(p), nullptr) << at;
        } else if (action == u"actsetquery") {
            // The list is the second argument. QList::value gives a default string when the
            // argument is absent, so a short command fails the lookup instead of reading out of
            // range.
            EXPECT_NE(lists.LookupListByName(c.Params.value(1)), nullptr) << at;
        } else if (action == u"actmap") {
            const CDVProfileEntry* map = profile.Locate(c.Params.value(0));
            // Finding an entry is not enough: a plain section of that name could not be looked up
            // by key.
            EXPECT_TRUE(map != nullptr && map->IsMap) << at;
        } else if (action == u"actshowcontainer" || action == u"acthidecontainer") {
            // Each argument is a container of its own, so every one has to be a page or a group of
            // the screen.
            for (const QString& p : c.Params)
                EXPECT_TRUE(kPages.contains(p) || kGroups.contains(p)) << at;
        }
    }
}

// The registration engine of a transaction data module on the shipped files, its screen stood in for by
// named objects: the ten pages and the groups it registers, the preload button.
class DealTypeRulesTest : public RegistrationRuleDataTest
{
protected:
    // The wiring follows a fixed order: the base creates tables and rule files, the engine gets
    // its scheme, lists, runner and containers, a row is appended, and only then is the engine
    // activated and the initial profile applied.
    void SetUp() override
    {
        RegistrationRuleDataTest::SetUp();
        process = std::make_unique<TdmProcess>(&session);
        // Set before the table is opened below, so that the encryptor is there from the first row.
        process->tblRegT->SetEncBase(&encryptor);
        for (const QString& name : kPages + kGroups + QStringList{"btnPreload"}) {
            // Owned by screen, which deletes its children. A plain QObject has no visible
            // property, so the setProperty call below adds a dynamic one.
            auto* o = new QObject(&screen);
            o->setObjectName(name);
            o->setProperty("visible", true);
        }
        screen.setObjectName(QStringLiteral("frmRegtEntry"));
        TCDV& e = engine();
        e.SetCDVScheme(&scheme);
        e.SetComboList(&lists);
        e.SetQueryRunner(&runner);
        e.SetRootContainer(&screen);
        // btnPreload is not registered: it is an object below the root container, but not itself a
        // container.
        for (const QString& name : kPages + kGroups)
            e.AddContainer(screen.findChild<QObject*>(name));
        process->tblRegT->Open();
        process->tblRegT->Append();
        e.SetActive(true);
        e.ApplyProfile(QStringLiteral("INIT frmRegtEntry"));
    }
    TCDV& engine() { return process->ddvRegT(); }
    // Both columns are written before the rules run, so that validating the record sees the new
    // status and the new deal type together.
    void dealType(const QString& code, const QString& status = QStringLiteral("J"))
    {
        process->tblRegT->FieldByName(QStringLiteral("TransactionStatus"))->SetAsString(status);
        process->tblRegT->FieldByName(QStringLiteral("VehColor"))->SetAsString(code);
        engine().RecordValidations(true);
    }
    // Names come back in the order of kPages and then kGroups, not in display order. A name the
    // engine does not know counts as hidden, so the comparison fails instead of dereferencing
    // null.
    QStringList shown()
    {
        QStringList names;
        for (const QString& name : kPages + kGroups) {
            const TCDVContainer* c = engine().Containers().ItemByName(name);
            if (c != nullptr && c->Visible())
                names << name;
        }
        return names;
    }
    // The result is used unchecked, so the name has to be a field of the registration table.
    TCDVFieldState state(const char* field) { return engine().FieldByName(QLatin1String(field))->FieldState(); }

    // Declared before process, so the engine is destroyed while the objects it was given still
    // exist.
    QObject screen;
    std::unique_ptr<TdmProcess> process;
};

// Each row compares the complete set of visible containers, so a page too many fails as surely as
// one missing. XX stands for an unknown code and is expected to show the same pages as TR1.
TEST_F(DealTypeRulesTest, EachDealTypeShowsItsPages)
{
    const struct {
        const char* dealType;
        QStringList pages;
    } cases[] = {
        {"TR1", {"tbsVehicle", "tbsOwner", "tbsSales", "tbsLien", "tbsPlate"}},
        {"TO", {"tbsVehicle", "tbsOwner", "tbsSales", "tbsLien"}},
        {"CT", {"tbsCT", "tbsOwner"}},
        {"TR2", {"tbsVehicle", "tbsOwner", "tbsSales", "tbsLien", "tbsPlate"}},
        {"RO", {"tbsVehicle", "tbsOwner", "tbsRenewal"}},
        {"DT", {"tbsDuplicate"}},
        {"NR", {"tbsVehicle", "tbsOwner", "tbsSales", "tbsLien", "tbsPlate"}},
        {"ST", {"tbsSalvage"}},
        {"LM", {"tbsLien"}},
        {"XX", {"tbsVehicle", "tbsOwner", "tbsSales", "tbsLien", "tbsPlate"}},
    };
    // One row through every deal type: nothing of the previous type stays.
    for (const auto& c : cases) {
        // Cleared each time because the destination state follows this column: a NR left by the
        // in-transit row would still show pnlDestState for ST and LM.
        process->tblRegT->FieldByName(QStringLiteral("PlateTagCode"))->SetAsString(QString());
        dealType(QLatin1String(c.dealType));
        // The groups are added by rule instead of being repeated in the table. For LM this gives
        // tbsLien, gbRenewal, gbOutOfCountry and gbLienMaintenance; for CT it gives tbsCT,
        // tbsOwner and gbRenewal.
        QStringList expected = c.pages + QStringList{"gbRenewal"};
        if (QLatin1String(c.dealType) != u"CT")
            expected << QStringLiteral("gbOutOfCountry");
        if (QLatin1String(c.dealType) == u"LM")
            expected << QStringLiteral("gbLienMaintenance");
        // Only an in-transit deal (which takes the transaction type NR) asks for the state the vehicle goes to.
        if (QLatin1String(c.dealType) == u"NR")
            expected << QStringLiteral("pnlDestState");
        // Both sides are sorted, because the table's order need not match that of kPages.
        QStringList got = shown();
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected) << c.dealType;
    }
    EXPECT_TRUE(loggedErrors().isEmpty()) << loggedErrors().join(u'\n').toStdString();
}

// The destination state follows the transaction type, whatever the deal type: a title and registration sent as
// an in-transit transaction needs it as much as an in-transit deal does.
TEST_F(DealTypeRulesTest, AnInTransitTransactionShowsTheDestinationState)
{
    // The rows share one record and alternate, so TR1 with N also shows that the group disappears
    // again after two NR rows.
    const struct {
        const char* dealType;
        const char* transType;
        bool shown;
    } cases[] = {{"TR1", "NR", true}, {"TR2", "NR", true}, {"TR1", "N", false}, {"TR2", "", false}, {"RO", "NR", true}};
    for (const auto& c : cases) {
        // The deal type is applied first, so that nothing its rules do to PlateTagCode can replace
        // the value under test. Afterwards only that field's own rules are run.
        dealType(QLatin1String(c.dealType));
        process->tblRegT->FieldByName(QStringLiteral("PlateTagCode"))->SetAsString(QLatin1String(c.transType));
        engine().FieldValidations(QStringLiteral("PlateTagCode"), true);
        EXPECT_EQ(shown().contains(QStringLiteral("pnlDestState")), c.shown) << c.dealType << " " << c.transType;
    }
    EXPECT_TRUE(loggedErrors().isEmpty()) << loggedErrors().join(u'\n').toStdString();
}

// Takes the pages and the state of Plate under the plain key as the expected result, then asks for
// the same under the longer key. TR2_2_FNI is held against TR1, so the second step of a two-step
// deal behaves like a one-step deal, while TR2_1_MS is held against TR2_1.
TEST_F(DealTypeRulesTest, StationVariantsKeepTheRulesOfTheirDealType)
{
    // An F&I workstation and a tag agent key the map with a suffix; a two-step deal with its step.
    const struct {
        const char* key;
        const char* base;
    } cases[] = {{"TO_FNI", "TO"}, {"RO_MS", "RO"}, {"CT_FNI", "CT"}, {"LM_MS", "LM"},
                 {"NR_FNI", "NR"}, {"TR2_2_FNI", "TR1"}, {"TR2_1_MS", "TR2_1"}};
    for (const auto& c : cases) {
        engine().TriggerMapping(QStringLiteral("MapDealType"), QLatin1String(c.base));
        const QStringList expected = shown();
        const TCDVFieldState plate = state("Plate");
        // Moves to a deal type with other pages in between. Without it, a key that matched nothing
        // would leave the base type's pages standing and pass.
        engine().TriggerMapping(QStringLiteral("MapDealType"), QStringLiteral("DT"));
        engine().TriggerMapping(QStringLiteral("MapDealType"), QLatin1String(c.key));
        EXPECT_EQ(shown(), expected) << c.key;
        EXPECT_EQ(state("Plate"), plate) << c.key;
    }
}

TEST_F(DealTypeRulesTest, LessorOwnerShowsTheLesseePage)
{
    // The owner type is set before the deal type, so that the record's rules find it when they
    // run.
    process->tblRegT->FieldByName(QStringLiteral("Own1Type"))->SetAsString(QStringLiteral("L"));
    dealType(QStringLiteral("TR1"));
    EXPECT_TRUE(shown().contains(QStringLiteral("tbsLessee")));
    EXPECT_EQ(state("LeaseName"), cfsRequired);
    // The test does not touch Own1Type here, so it is the duplicate deal type that has to hide the
    // page and lift the requirement on LeaseName.
    dealType(QStringLiteral("DT"));
    EXPECT_FALSE(shown().contains(QStringLiteral("tbsLessee")));
    EXPECT_EQ(state("LeaseName"), cfsOptional);
}

// Pages alone do not settle what must be filled in, so this checks field states. Plate shows the
// range: required for TR1, optional for TR2 and disabled for TO. All rows share one record, so a
// state left over from the previous deal type would also be caught.
TEST_F(DealTypeRulesTest, EachDealTypeRequiresItsColumns)
{
    const struct {
        const char* dealType;
        const char* field;
        TCDVFieldState expected;
    } cases[] = {
        {"TR1", "VehMake", cfsRequired},     {"TR1", "InsAgentNo", cfsRequired}, {"TR1", "Plate", cfsRequired},
        {"TO", "Plate", cfsDisabled},        {"TO", "InsAgentNo", cfsOptional},  {"TO", "Warranty", cfsRequired},
        {"RO", "VehMake", cfsOptional},      {"RO", "InsExpDate", cfsRequired},  {"RO", "TitleNum", cfsDisabled},
        {"TR2", "InsAgentNo", cfsOptional},  {"TR2", "Plate", cfsOptional},      {"NR", "Plate", cfsOptional},
        {"CT", "OwnExempt", cfsRequired},    {"CT", "VehMake", cfsOptional},     {"DT", "OutOfStateTitle", cfsRequired},
        {"DT", "VehDoors", cfsRequired},     {"DT", "Own1LastName", cfsOptional}, {"ST", "TitleNum", cfsRequired},
        {"ST", "Plate", cfsOptional},        {"LM", "OutOfStateTitle", cfsRequired}, {"TR1", "TitleNum", cfsOptional},
        {"TR1", "OutOfStateTitle", cfsOptional},
    };
    for (const auto& c : cases) {
        // Runs with status I, where the other tests use the helper's default of J.
        dealType(QLatin1String(c.dealType), QStringLiteral("I"));
        EXPECT_EQ(state(c.field), c.expected) << c.dealType << " " << c.field;
    }
    // A correction edits names and addresses only; the next deal type edits everything again.
    dealType(QStringLiteral("CT"));
    EXPECT_TRUE(engine().FieldByName(QStringLiteral("VehMake"))->ReadOnly());
    EXPECT_FALSE(engine().FieldByName(QStringLiteral("OwnAddress1"))->ReadOnly());
    dealType(QStringLiteral("TR1"));
    EXPECT_FALSE(engine().FieldByName(QStringLiteral("VehMake"))->ReadOnly());
    // EFTAmount stays read-only under TR1, so lifting the correction's lock must not simply unlock
    // all fields.
    EXPECT_TRUE(engine().FieldByName(QStringLiteral("EFTAmount"))->ReadOnly());
    EXPECT_TRUE(loggedErrors().isEmpty()) << loggedErrors().join(u'\n').toStdString();
}

// Uses the base fixture and an engine of its own, because the dialog starts from a different INIT
// section than the registration screen and needs no pages.
TEST_F(RegistrationRuleDataTest, NewTransactionProfileAsksForAFreeControlAndADealType)
{
    auto process = std::make_unique<TdmProcess>(&session);
    process->tblRegT->SetEncBase(&encryptor);
    process->tblRegT->Open();
    process->tblRegT->Append();
    // Posts a deal under C1 first, so that the last case has a stored control number to collide
    // with.
    process->tblRegT->FieldByName(QStringLiteral("Control"))->SetAsString(QStringLiteral("C1"));
    process->tblRegT->FieldByName(QStringLiteral("VehColor"))->SetAsString(QStringLiteral("TR1"));
    process->PostNewReg();
    // Declared after process, whose table it is attached to, and so destroyed before it.
    TCDV dialog;
    dialog.SetCDVScheme(&scheme);
    dialog.SetComboList(&lists);
    dialog.SetQueryRunner(&runner);
    dialog.SetDisableAction(cdaKeepData);
    dialog.SetTable(process->tblRegT->CDVDataSet());
    // A new row for the dialog to work on. C1 now belongs to another record, so entering it again
    // is a real duplicate and not the row meeting itself.
    process->tblRegT->Append();
    dialog.SetActive(true);
    dialog.ApplyProfile(QStringLiteral("INIT frmNewTransaction"));
    const struct {
        const char* control;
        const char* dealType;
        bool valid;
    } cases[] = {
        {"", "TR1", false}, {"C2", "", false}, {"C2", "TR1", true}, {"C1", "TR1", false},
    };
    // The cases reuse one unposted row, so both fields are written and validated each time before
    // the verdict is read. C2 with TR1 is the only valid pair; C1 with TR1 differs from it just in
    // the number being taken.
    for (const auto& c : cases) {
        process->tblRegT->FieldByName(QStringLiteral("Control"))->SetAsString(QLatin1String(c.control));
        process->tblRegT->FieldByName(QStringLiteral("VehColor"))->SetAsString(QLatin1String(c.dealType));
        dialog.FieldValidations(QStringLiteral("Control"), false);
        dialog.FieldValidations(QStringLiteral("VehColor"), true);
        EXPECT_EQ(dialog.AreFieldsValid(QStringLiteral("Control,VehColor"), nullptr), c.valid)
            << c.control << " " << c.dealType;
    }
    // Only a registration-only deal names its renewal transaction here.
    EXPECT_EQ(dialog.FieldByName(QStringLiteral("PlateTagCode"))->FieldState(), cfsDisabled);
    // Changing the deal type and validating that one field is enough to open PlateTagCode, with no
    // need to apply the profile again.
    process->tblRegT->FieldByName(QStringLiteral("VehColor"))->SetAsString(QStringLiteral("RO"));
    dialog.FieldValidations(QStringLiteral("VehColor"), true);
    EXPECT_EQ(dialog.FieldByName(QStringLiteral("PlateTagCode"))->FieldState(), cfsOptional);
    EXPECT_TRUE(loggedErrors().isEmpty()) << loggedErrors().join(u'\n').toStdString();
}

} // namespace
