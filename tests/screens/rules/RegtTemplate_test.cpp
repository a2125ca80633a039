// Saving a deal as a template keeps the recurring values and never the customer.
#include "screens/rules/RegtTemplate.h"

#include "platform/db/Table.h"
#include "processing/codec/DatasetFields.h"
#include "processing/records/RecordTables.h"

#include <gtest/gtest.h>

namespace
{
// Runs SaveRegtTemplate over real Regt and Defaults tables in a scratch directory: the current
// deal goes in and a named row of Defaults comes out. SetUp opens both tables and supplies the
// hooks through which the rule draws an Id and asks before it overwrites. A test posts its deal
// with deal(), saves it, and then locates the template by DefaultName, because saved() reads
// whatever row the templates table stands on.
class RegtTemplateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.OpenDatabase(kyx::db::Session::dbCompany, dir.path());
        kyxtest::createCompanyTables(session, {{"Regt", "Regt.db"}, {"Defaults", "Defaults.db"}});
        regt = std::make_unique<kyx::db::Table>(&session, kyx::db::Session::dbCompany, "Regt.db");
        templates = std::make_unique<kyx::db::Table>(&session, kyx::db::Session::dbCompany, "Defaults.db");
        regt->Open();
        templates->Open();
        hooks.NextId = [this] { return ++lastId; };
        // The comma operator counts the question first and then returns the answer; as this is
        // captured, a later change of overwrite takes effect.
        hooks.ConfirmOverwrite = [this] { return ++asked, overwrite; };
    }

    // Replaces the former deal, so regt holds one row and stands on it when the test saves.
    void deal(const QString& lienholder, const QString& tag = "TR")
    {
        if (!regt->IsEmpty())
            regt->Delete();
        regt->Append();
        kyx::TDatasetFields f(*regt);
        // Each column the tests expect to be dropped is filled here, since a blank one would come
        // out blank even if it were copied.
        const std::pair<const char*, QString> values[] = {
            {"Id", "1"},           {"Control", "10000001"},  {"TransactionStatus", "T"}, {"VehColor", "TR1"},
            {"PlateTagCode", tag}, {"PlateType", "PC"},      {"Own1LastName", "PUBLIC"}, {"OwnAddress1", "9 ELM ST"},
            {"OwnZIP", "17101"},   {"Own1LicState", "NJ"},   {"LienA1MiddleName", "FLOOR 3"}, {"Lien1LastName", lienholder},
            {"VehVIN", "1HGCM82633A004352"}, {"Lease2DOB", "0101"}, {"Fee4", "12.50"}, {"Plate", "ABC1234"},
            {"Msg1", "ACCEPTED"}, {"InsAgent", "KEYSTONE MUTUAL"},
        };
        for (const auto& [name, value] : values)
            f.setText(QString::fromLatin1(name), value);
        regt->Post();
    }
    QString saved(const char* column) { return kyx::TDatasetFields(*templates).text(QString::fromLatin1(column)); }

    // Members are destroyed in reverse order, so the tables go before the session they point to,
    // and the session before its directory.
    kyxtest::ScratchDir dir;
    kyx::db::Session session;
    std::unique_ptr<kyx::db::Table> regt, templates;
    TTemplateSaveHooks hooks;
    int lastId = 0;
    int asked = 0;
    bool overwrite = true;
};
} // namespace

TEST_F(RegtTemplateTest, KeepsRecurringValuesAndNeverTheCustomer)
{
    deal("FIRST NATIONAL BANK");
    EXPECT_EQ(SaveRegtTemplate(*regt, *templates, " loaner ", hooks), TTemplateSave::Saved);
    // The name was given as " loaner ": it is stored trimmed and in upper case.
    ASSERT_TRUE(templates->Locate("DefaultName", "LOANER"));
    EXPECT_EQ(saved("Id"), "1");
    for (const char* kept : {"VehColor", "PlateTagCode", "PlateType", "Lien1LastName", "LienA1MiddleName", "Fee4",
                             "InsAgent"})
        EXPECT_FALSE(saved(kept).isEmpty()) << kept;
    // A column counts as dropped when Defaults lacks it or holds it empty; FindField comes first
    // so that saved() is asked only for a column that exists.
    for (const char* dropped : {"Own1LastName", "OwnAddress1", "OwnZIP", "VehVIN", "Lease2DOB", "Control",
                                "TransactionStatus", "Plate", "Msg1"})
        EXPECT_TRUE(!templates->FindField(QString::fromLatin1(dropped)) || saved(dropped).isEmpty()) << dropped;
}

TEST_F(RegtTemplateTest, SavedTwiceUnderOneNameLeavesOneTemplateWithTheNewerValues)
{
    deal("FIRST NATIONAL BANK");
    SaveRegtTemplate(*regt, *templates, "FLEET", hooks);
    deal("SECOND BANK");
    EXPECT_EQ(SaveRegtTemplate(*regt, *templates, "fleet", hooks), TTemplateSave::Overwritten);
    // One question over both saves: the first met no template of that name, and the second matched
    // FLEET despite its lower case.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(templates->RecordCount(), 1);
    ASSERT_TRUE(templates->Locate("DefaultName", "FLEET"));
    EXPECT_EQ(saved("Lien1LastName"), "SECOND BANK");

    // From here the hook answers no, so the third deal must leave the stored SECOND BANK alone.
    overwrite = false;
    deal("THIRD BANK");
    EXPECT_EQ(SaveRegtTemplate(*regt, *templates, "FLEET", hooks), TTemplateSave::Declined);
    ASSERT_TRUE(templates->Locate("DefaultName", "FLEET"));
    EXPECT_EQ(saved("Lien1LastName"), "SECOND BANK");
}

TEST_F(RegtTemplateTest, AmendmentsAndEmptyNamesSaveNothing)
{
    // The name X is usable, so the refusal comes from the MA tag alone.
    deal("FIRST NATIONAL BANK", "MA");
    EXPECT_EQ(SaveRegtTemplate(*regt, *templates, "X", hooks), TTemplateSave::Refused);
    deal("FIRST NATIONAL BANK");
    EXPECT_EQ(SaveRegtTemplate(*regt, *templates, "  ", hooks), TTemplateSave::NoName);
    EXPECT_EQ(templates->RecordCount(), 0);
}
