// The product INI that ships beside the program.
#include "framework/cAppFolders.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DialogService.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{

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
    EXPECT_EQ(ConditionalTabooChars, StringToCharset(kDefaultConditionalTabooChars));
    EXPECT_EQ(UnconditionalTabooChars, StringToCharset(kDefaultUnconditionalTabooChars));
    for (const char* url : {"SupportURL", "RemoteSupportURL", "ContactURL", "HelpURL", "ManualFeeLinkURL",
                            "PlateInquiryLinkURL", "RepeatOffenderURL", "OfacURL", "MakeViewURL", "LienURL",
                            "FeeCalcURL", "DMVLinkURL", "ZipcodeURL", "InsuranceURL", "StateLinkURL", "PL8SPlateURL"})
        EXPECT_TRUE(app.GetURL(QString::fromLatin1(url)).startsWith("https://")) << url;
}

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
    IntializeCopyLists();
    struct {
        const QStringList* map;
        const char* line;
    } const cases[] = {
        {&slOwnerToOwner, "Name=Own1LastName"}, {&slOwnerToOwner2, "Name=Own2LastName"},
        {&slOwnerToLessee, "Name=LeaseName"},   {&slOwnerToLessee2, "Name=Lease2Name"},
        {&slLienToLien1, "Name=Lien1LastName"}, {&slLienToLien2, "Name=Lien2LastName"},
        {&slInsToIns, "Code=InsCode"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.map->contains(QString::fromLatin1(c.line))) << c.line;
    FreeCopyLists();
}
