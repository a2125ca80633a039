// The product INI that ships beside the program.
#include "framework/cAppFolders.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/gui/ParentMenuConfig.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DialogService.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{

// Checks the product INI that lies beside the test program, both through the application object
// that interprets it and as raw sections and keys. SetUp points the process-wide program path at
// that folder before a test body builds its application object, so the order matters. A missing
// INI fails fatally in SetUp, which makes the test framework skip the body. The bodies then
// compare identity values, key names, copy maps and the menu tree with lists kept by hand here.
class ShippedProductIni : public ::testing::Test
{
protected:
    QString file = kyxtest::programDir() + QStringLiteral("/XOQKYX.ini");
    void SetUp() override
    {
        // The product INI ships beside the program: a build without it is broken, not a case to pass over.
        ASSERT_TRUE(QFileInfo::exists(file)) << "no product INI in " << kyxtest::programDir().toStdString();
        SetProgramFilePath(kyxtest::programDir() + QStringLiteral("/XOQKYX"));
        TDialogService::Instance().Reset();
    }
    // Runs even when SetUp failed, so the path does not leak into later tests of the same process.
    void TearDown() override { SetProgramFilePath(QString()); }
};

} // namespace

TEST_F(ShippedProductIni, NamesPennsylvaniaAndItsWork)
{
    const TCustomKYXApplication app;
    EXPECT_TRUE(app.ProductIniProblem().isEmpty()) << app.ProductIniProblem().toStdString();
    EXPECT_EQ(app.StateCode(), "PA");
    EXPECT_EQ(app.StateName(), "Pennsylvania");
    EXPECT_EQ(app.ProductName(), "KYX");
    EXPECT_EQ(app.Title(), "XOQ Pennsylvania KYX");
    EXPECT_TRUE(app.RunRegistration());
    EXPECT_TRUE(app.RunInquiry());
    EXPECT_EQ(app.ShortDateFormat(), "mm/dd/yyyy");
    // The expected sets come from the built-in default constants, so changing either the INI
    // entries or the constants means changing both.
    EXPECT_EQ(app.TabooChars().conditional, StringToCharset(kDefaultConditionalTabooChars));
    EXPECT_EQ(app.TabooChars().unconditional, StringToCharset(kDefaultUnconditionalTabooChars));
    // A missing or empty URL fails too, because an empty string does not start with the prefix.
    // What follows the prefix is not checked.
    for (const char* url : {"SupportURL", "RemoteSupportURL", "ContactURL", "HelpURL", "ManualFeeLinkURL",
                            "PlateInquiryLinkURL", "RepeatOffenderURL", "OfacURL", "MakeViewURL", "LienURL",
                            "FeeCalcURL", "DMVLinkURL", "ZipcodeURL", "InsuranceURL", "StateLinkURL", "PL8SPlateURL"})
        EXPECT_TRUE(app.GetURL(QString::fromLatin1(url)).startsWith("https://")) << url;
}

// Reads the key names straight from the file, since an application object can start without many
// of them and would hide a missing one. Values are not looked at, and extra keys pass.
TEST_F(ShippedProductIni, EveryProjectKeyIsWrittenOut)
{
    const kyx::IniFile ini(file);
    const QStringList keys = ini.readSection(u"Project");
    for (const char* key : {"StateCode",
                            "StateName",
                            "ProductName",
                            "ProductTitle",
                            "UnconditionalTabooChars",
                            "ConditionalTabooChars",
                            "NameKeys",
                            "DirKeys",
                            "InsKeys",
                            "InquiryBatchMode",
                            "RegtBatchMode",
                            "RegtSteps",
                            "UseSystemTray",
                            "RetainLogs",
                            "StateTaxRate",
                            "ShowImportedRecords",
                            "ManualImportDMS",
                            "TransactionSpec",
                            "AlwaysShowUpdateBar",
                            "RecoverInquiry",
                            "AlwaysUseAutoControl",
                            "ShortDateFormat",
                            "EmptyImportBuffer",
                            "ConfidContractName",
                            "ConfidContractVersion"})
        EXPECT_TRUE(keys.contains(QString::fromLatin1(key))) << key;
}

TEST_F(ShippedProductIni, CopyMapsFillTheDeal)
{
    const TCustomKYXApplication app;
    const TFieldCopyLists& lists = app.CopyLists();
    struct {
        const QStringList* map;
        const char* line;
    } const cases[] = {
        {&lists.ownerToOwner, "Name=Own1LastName"}, {&lists.ownerToOwner2, "Name=Own2LastName"},
        {&lists.ownerToLessee, "Name=LeaseName"},   {&lists.ownerToLessee2, "Name=Lease2Name"},
        {&lists.lienToLien1, "Name=Lien1LastName"}, {&lists.lienToLien2, "Name=Lien2LastName"},
        {&lists.insToIns, "Code=InsCode"},
    };
    // Compares whole list entries, case included: "Name=Own1LastName" matches, "name=Own1LastName"
    // does not. One line stands for each map; its other lines go unchecked.
    for (const auto& c : cases)
        EXPECT_TRUE(c.map->contains(QString::fromLatin1(c.line))) << c.line;
}

// Every menu entry, page and button names a command the action hub holds, and the menu has its parts.
TEST_F(ShippedProductIni, MenusAndPaneNameTheHubsActions)
{
    // Kept by hand, not read from the hub: an action newly used in the INI must be added here as
    // well.
    const QStringList hubActions = {
        "actShowMessage", "actCommSetup", "actCommPassUpdate", "actShowCompanyMaintenance", "actShowLienMaintenance",
        "actShowOwnerMaintenance", "actShowInsuranceMaintenance", "actShowBackup", "actShowRestore", "actRebuildAll",
        "actShowBackupLog", "actShowRestoreLog", "actShowDailyLog", "actShowErrorLog", "actShowCommunicationsLog",
        "actShowUpdateLog", "actShowTransactionList", "actShowRecover", "actShowReports", "actShowPIM",
        "actShowAccountingList", "actPassPref", "actShowRegList", "actShowInqList", "actShowDefaultMaintenance",
        "actShowInventory", "actShowRegEntry", "actShowInqEntry", "actNMVTISInq", "actDLDVInq", "actSupport",
        "actInquiries"};
    const kyx::IniFile ini(file);
    // Counts over both passes below, so 11 entries with an action that appear in both give 22 and
    // clear the limit of 20.
    int named = 0;
    // Starts with all sections; the walks strike out what they reach. At the end just names with a
    // dot count as errors, so a plain section such as Project may remain.
    QStringList unreached = ini.readSections();
    // A std::function rather than auto, because the lambda calls itself through the captured name
    // to descend into submenus.
    const std::function<void(const std::vector<kyx::parentmenu::TMenuEntry>&)> walk =
        [&](const std::vector<kyx::parentmenu::TMenuEntry>& entries) {
            for (const auto& e : entries) {
                unreached.removeAll(e.section);
                // A menu entry may lack an action; its children are still walked.
                if (!e.keys.action.isEmpty()) {
                    ++named;
                    EXPECT_TRUE(hubActions.contains(e.keys.action)) << e.section.toStdString();
                }
                walk(e.items);
            }
        };
    // Both settings share one unreached list, so a section reached under either setting counts as
    // reached.
    for (const bool dldv : {false, true}) {
        const kyx::parentmenu::TParentMenu menu = kyx::parentmenu::ReadParentMenu(ini, dldv);
        walk(menu.menu);
        // Fatal because front() on an empty vector is undefined.
        ASSERT_FALSE(menu.pages.empty());
        EXPECT_FALSE(menu.pages.front().keys.action.isEmpty()) << "the first page opens the start view";
        for (const auto& page : menu.pages) {
            unreached.removeAll(page.section);
            // Unlike a menu entry, a page or button without an action fails, as the empty string
            // is not in the list.
            EXPECT_TRUE(hubActions.contains(page.keys.action)) << page.section.toStdString();
            EXPECT_FALSE(page.buttons.empty()) << page.section.toStdString();
            for (const auto& button : page.buttons) {
                unreached.removeAll(button.section);
                EXPECT_TRUE(hubActions.contains(button.keys.action)) << button.section.toStdString();
            }
        }
    }
    EXPECT_GT(named, 20);
    // A section of the menu's shape that no entry reaches is a misspelt name.
    for (const QString& section : unreached)
        EXPECT_FALSE(section.contains('.')) << "unreached " << section.toStdString();
}
