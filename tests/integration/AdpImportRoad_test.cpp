// The ".adp" deal files the web-suite recovery writes, read by the XML road through the map file and style sheet
// that ship in the import folder: the files the program itself writes reach the registrations with their values.
#include "ImportFixture.h"
#include "integration/AWSDocuments.h"
#include "integration/XmlTranslator.h"
#include "support/TestSupport.h"

#include <QFile>

using namespace kyxtest;

namespace
{

QString Shipped(const QString& name)
{
    return programDir() + QStringLiteral("/IMPORT/") + name;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the recovery reads from the web suite's replies for one deal (the dealer, owner, co-owner, lienholder and
// lessor replies under their prefixes), before it splits the names.
TAITagList Replies(const QString& deal, bool lease)
{
    TAITagList list;
    const QPair<const char*, const char*> values[] = {
        {"Deal_DealNo", nullptr},           {"Deal_VIN", "1HGCM82633A004352"}, {"Deal_Year", "2024"},
        {"Deal_Make", "HONDA"},             {"Deal_Model", "ACCORD, EX-L"},    {"Deal_ContractDate", "2026-03-05"},
        {"Deal_CashPrice", "28450.00"},     {"Deal_Name1", "SMITH JR, JOHN A"}, {"Deal_CoName1", "SMITH, MARY"},
        {"Deal_Age", "3"},                  {"Owner_Address", "100 MARKET ST"}, {"Owner_City", "HARRISBURG"},
        {"Owner_State", "PA"},              {"Owner_ZipOrPostalCode", "17101"},
        {"LienHolder_Name1", "KEYSTONE AUTO FINANCE F77"}, {"Dealer_HostItemID_01_Contents", "DEMO MOTORS"}};
    for (const auto& [name, value] : values)
        list.Set(QLatin1String(name), value != nullptr ? QLatin1String(value) : deal);
    if (lease)
        list.Set(QStringLiteral("Lessor_Name1"), QStringLiteral("KEYSTONE AUTO FINANCE F77"));
    UpdateAdpMetaData(list, QDate(2026, 3, 8), QStringLiteral("MM/dd/yyyy"));
    return list;
}

class AdpRoad : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        settings.ImportExtension = QStringLiteral("ADP");
        settings.ImportXMLFile = Shipped(QStringLiteral("PA_ADP.ltm"));
        settings.ImportXSLTFile = Shipped(QStringLiteral("PA_ADP.xslt"));
        settings.AdpFileKey = DefaultAdpKeySetting();
        settings.ActiveCompanyId = 3;
    }
    // The deal's file as the recovery writes it: the shipped column template's line, scrambled.
    void Recovered(const QString& deal, bool lease)
    {
        QString why;
        const QByteArray line = BuildAdpLine(ReadAll(Shipped(QStringLiteral("PA_ADP.CSV"))), Replies(deal, lease), why);
        ASSERT_FALSE(line.isEmpty()) << why.toStdString();
        dir.write(QStringLiteral("dms/") + deal + QStringLiteral(".adp"),
                  ScrambleAdp(line, *AdpKeyFromSetting(settings.AdpFileKey)));
    }
};

} // namespace

// The map names the template's columns in the template's order, so that each value lands under its own name.
TEST(AdpImportFiles, TheMapFollowsTheColumnTemplate)
{
    QString error;
    const auto map = kyx::import::ParseImportMap(QString::fromUtf8(ReadAll(Shipped(QStringLiteral("PA_ADP.ltm")))), error);
    ASSERT_TRUE(map.has_value()) << error.toStdString();
    QStringList tags;
    const QStringList lines = QString::fromLatin1(ReadAll(Shipped(QStringLiteral("PA_ADP.CSV")))).split(u'\n');
    for (int i = 1; i < lines.size(); ++i)
        if (!lines.at(i).trimmed().isEmpty())
            tags << lines.at(i).split(u',').value(3).trimmed();
    EXPECT_EQ(map->fields, tags);
    EXPECT_EQ(map->headerLines, 0);
    EXPECT_EQ(map->fieldDelimiter, QChar(u','));
}

TEST_F(AdpRoad, RecoveredDealsReachTheRegistrationsWithTheirValues)
{
    Recovered(QStringLiteral("1001"), false);
    Recovered(QStringLiteral("9002"), true);
    EXPECT_EQ(import->ImportXML(), 2);
    EXPECT_TRUE(TDialogService::Instance().Shown().isEmpty()) << TDialogService::Instance().Shown().first().text.toStdString();
    struct Case {
        const char* control;
        const char* column;
        const char* stored;
    };
    const Case cases[] = {
        {"1001", "VehVIN", "1HGCM82633A004352"}, {"1001", "VehYear", "2024"}, {"1001", "VehMake", "HONDA"},
        {"1001", "NotaryDate", "2026-03-05"},    {"1001", "Warranty", "284500000"}, // ten-thousandths
        {"1001", "Own1Type", "I"},               {"1001", "Own1LastName", "SMITH JR"},
        {"1001", "Own1FirstName", "JOHN"},       {"1001", "OwnA1MiddleName", "A"},
        {"1001", "OwnAddress1", "100 MARKET ST"}, {"1001", "OwnCity", "HARRISBURG"}, {"1001", "OwnState", "PA"},
        {"1001", "OwnZIP", "17101"},             {"1001", "Own2Type", "I"},   {"1001", "Own2LastName", "SMITH"},
        {"1001", "Own2FirstName", "MARY"},       {"1001", "OwnNames", "2"},
        {"1001", "Lien1LastName", "KEYSTONE AUTO FINANCE F77"}, {"1001", "LienNames", "1"},
        {"1001", "LeaseName", ""},
        // A lease: the lessor is the single owner, the buyers are the lessees, the lessor is no lienholder.
        {"9002", "Own1Type", "L"},               {"9002", "Own1LastName", "KEYSTONE AUTO FINANCE F77"},
        {"9002", "OwnNames", "1"},               {"9002", "LeaseNameType", "I"}, {"9002", "LeaseName", "SMITH JR"},
        {"9002", "LeaseFirstName", "JOHN"},      {"9002", "LeaseAddress", "100 MARKET ST"},
        {"9002", "LeaseZIP", "17101"},           {"9002", "Lease2Name", "SMITH"}, {"9002", "LeaseNames", "2"},
        {"9002", "Lien1LastName", ""},           {"9002", "LienNames", "0"},      {"9002", "Own2LastName", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(column(QLatin1String(c.control), QLatin1String(c.column)), QLatin1String(c.stored))
            << c.control << " " << c.column;
    EXPECT_TRUE(column(QStringLiteral("1001"), QStringLiteral("VehModel")).startsWith(QStringLiteral("ACCORD")));
    EXPECT_FALSE(QFile::exists(importDir + QStringLiteral("1001.adp"))) << "a file staged whole is consumed";
    EXPECT_EQ(rowCount(QStringLiteral("RegtImport")), 0);
}
