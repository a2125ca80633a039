// An imported deal's VIN is decoded by the shared VIN explosion, the road a VIN typed on the registration screen
// takes, and fills the vehicle as a typed one does; the import itself never stops for a warning box.
#include "ImportFixture.h"
#include "Lib/ddv/DDVFixture.h"
#include "Lib/vin/VinFakes.h"
#include "integration/BufferLineFormat.h"
#include "platform/db/Query.h"

using namespace kyxtest;

namespace
{

const QString kHonda = QStringLiteral("1HGCM82633A004352");

class ImportVinTest : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        qputenv("KYX_VPIC_DB", vintest::VpicFile().toLocal8Bit());
        {
            kyx::db::Session setup(QStringLiteral("import-vin-setup"));
            setup.OpenDatabase(kyx::db::Session::dbTbls, root.state.tbls);
            using namespace kyx::db;
            CreateTable(setup, Session::dbTbls, "Make.db",
                        {{"DMVMakeCode", ftString, 5, false},
                         {"FullName", ftString, 30, false},
                         {"PolkMakeCode", ftString, 10, false}},
                        {});
            CreateTable(setup, Session::dbTbls, "Body.db",
                        {{"PABodyCode", ftString, 4, false},
                         {"PABodyDesc", ftString, 30, false},
                         {"PolkBodyCode", ftString, 10, false}},
                        {});
            Query(&setup, Session::dbTbls, QStringLiteral("insert into Make values ('HOND','HONDA','HONDA')"))
                .ExecSQL();
            Query(&setup, Session::dbTbls, QStringLiteral("insert into Body values ('2D','TWO DOOR','2D')")).ExecSQL();
        }
        ws = std::make_unique<ddvtest::Workstation>(QStringLiteral("import-vin"), root.state);
        MakeImport(ws->module.get());
    }
    void TearDown() override
    {
        ws.reset();
        qunsetenv("KYX_VPIC_DB");
        ImportTest::TearDown();
    }
    bool get(const QString& vin)
    {
        import->RefreshSettings();
        import->tblRegt->Open();
        const bool stored = import->GetRecord(QString::fromStdString(kyx::import::JoinBufferItems(
            {{"imp_Control", "77"}, {"imp_VehVIN", vin.toStdString()}, {"imp_Buyer1LastName", "DOE"}})));
        import->tblRegt->Close();
        return stored;
    }

    ddvtest::DataRoot root;
    std::unique_ptr<ddvtest::Workstation> ws;
};

} // namespace

TEST_F(ImportVinTest, AnImportedVinFillsTheVehicleAsATypedOneDoes)
{
    vintest::ScriptedVinService service;
    ws->module->InitializeVinExplosion(&service);
    service.answers.push_back(
        vintest::ScriptedVinService::Decoded(QStringLiteral("HONDA"), QStringLiteral("2003"), QStringLiteral("2D")));
    ASSERT_TRUE(get(kHonda));
    EXPECT_EQ(service.asked, QStringList{kHonda});
    EXPECT_EQ(column(QStringLiteral("77"), QStringLiteral("VehMake")), QStringLiteral("HOND"));
    EXPECT_EQ(column(QStringLiteral("77"), QStringLiteral("VehYear")), QStringLiteral("2003"));
    EXPECT_EQ(column(QStringLiteral("77"), QStringLiteral("VehBody")), QStringLiteral("2D"));

    // The values are those the registration screen's VIN explosion gives for the same VIN.
    QStringList typed;
    ws->module->ExplodeVIN(nullptr, kHonda, typed);
    for (const char* pair : {"Make=HOND", "Year=2003", "Body=2D"})
        EXPECT_TRUE(typed.contains(QLatin1String(pair))) << pair;
}

TEST_F(ImportVinTest, AVinThatDoesNotDecodeKeepsTheDealAndAsksNothing)
{
    vintest::ScriptedVinService service; // it answers nothing: the VIN does not decode
    ws->module->InitializeVinExplosion(&service);
    // Not silent, a full-length VIN that fails would warn on the screen; the import must not stop for it.
    ASSERT_TRUE(get(QStringLiteral("ZZZCM82633AOO4352")));
    EXPECT_TRUE(TDialogService::Instance().Shown().isEmpty());
    EXPECT_EQ(column(QStringLiteral("77"), QStringLiteral("VehVIN")), QStringLiteral("ZZZCM82633AOO4352"));
    EXPECT_EQ(column(QStringLiteral("77"), QStringLiteral("VehMake")), QString());
    EXPECT_FALSE(ws->module->SilentVinExp) << "the import leaves the screen's warnings as they were";
    EXPECT_EQ(import->ImportResult.NotesOf(QStringLiteral("77")).size(), 1);
}
