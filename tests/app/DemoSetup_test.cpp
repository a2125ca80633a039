#include "DemoBooks.h"
#include "DemoSetup.h"
#include "Lib/encryption/CDVEncBase.h"
#include "admin/session/AccessCode.h"
#include "framework/cCompany.h"
#include "framework/cKyxSettings.h"
#include "framework/cSecretSettings.h"
#include "integration/AcctFixture.h"
#include "integration/udmdAWS.h"
#include "support/CompanyFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace kyx::db;

namespace
{

class DemoSetupTest : public kyxtest::ProgramFolderTest
{
protected:
    std::unique_ptr<TCustomKYXApplication> app;

    void TearDown() override
    {
        app.reset();
        ProgramFolderTest::TearDown();
    }
    void Start()
    {
        app = std::make_unique<TCustomKYXApplication>();
        ASSERT_EQ(StartDeclining(*app), TCustomKYXApplication::TStartResult::Started);
    }
};

} // namespace

TEST_F(DemoSetupTest, WithACompanyTableTheDemoCompanyIsARowAndCurrent)
{
    {
        Session session;
        session.OpenDatabase(Session::dbData, data);
        kyxtest::CreateCompanyTable(session);
        session.ExecSQL(QStringLiteral("insert into Company.db (Id, Name1) values (1, 'Taken')"), {}, Session::dbData);
    }
    Start();
    SetUpDemoCompany(*app);
    ASSERT_TRUE(app->HasCompany());
    EXPECT_EQ(app->CurrentCompanyId(), 2);
    EXPECT_EQ(app->GetCompany()->Name(), kDemoCompanyName);
    EXPECT_EQ(app->GetActiveCompanyId(), 2);
    EXPECT_EQ(app->GetUserId(), kDemoUserId);
}

TEST_F(DemoSetupTest, WithoutACompanyTableTheDemoIsTheStoredCompanyAndItsFolder)
{
    Start();
    SetUpDemoCompany(*app);
    EXPECT_FALSE(app->HasCompany());
    EXPECT_EQ(app->GetActiveCompanyId(), 1);
    EXPECT_EQ(app->GetUserId(), kDemoUserId);
    EXPECT_TRUE(QFileInfo(data + "Company 1").isDir());
}

namespace
{

// Sealing as an installation would, without the field key: the text turned round behind a mark.
kyx::secrets::Sealer TurningSealer()
{
    kyx::secrets::Sealer s;
    s.seal = [](const QString& plain) {
        QString turned = plain;
        std::reverse(turned.begin(), turned.end());
        return QStringLiteral("t|") + turned;
    };
    s.open = [](const QString& sealed) -> std::optional<QString> {
        if (!sealed.startsWith(QStringLiteral("t|")))
            return std::nullopt;
        QString plain = sealed.mid(2);
        std::reverse(plain.begin(), plain.end());
        return plain;
    };
    return s;
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The demo's key is made once: the code of the day computed from the key file opens the guarded commands, the
// settings hold it sealed, and a later start (or a workstation with a key of its own) keeps the key it has.
TEST_F(DemoSetupTest, TheDemoMakesItsSupportKeyOnceAndTheAdministratorCanReadIt)
{
    Start();
    kyx::secrets::SetSealer(TurningSealer());
    const QString keyFile = scratch.file(QStringLiteral("common/XOQKYX/") + kDemoSupportKeyFile);
    ASSERT_TRUE(SetUpDemoSupportKey(keyFile));
    const QByteArray hex = FileBytes(keyFile).trimmed();
    ASSERT_EQ(hex.size(), 64) << hex.constData();
    EXPECT_EQ(StoredSupportKey(), QByteArray::fromHex(hex));
    EXPECT_FALSE(FileBytes(common + QStringLiteral("/XOQKYX/XOCONFIG.INI")).toUpper().contains(hex));
    const QDate day(2026, 12, 16);
    const std::optional<quint32> code = AccessCodeOfDay(QByteArray::fromHex(hex), day, TAccessVariant::Standard);
    ASSERT_TRUE(code.has_value());
    EXPECT_TRUE(AccessCodeMatches(StoredSupportKey(), QString::number(*code), day, TAccessVariant::Standard));
    EXPECT_FALSE(QFileInfo(keyFile).permissions() & QFile::ReadOther);

    ASSERT_TRUE(SetUpDemoSupportKey(keyFile));
    EXPECT_EQ(FileBytes(keyFile).trimmed(), hex) << "a second start keeps the key";
    const QString other = scratch.file(QStringLiteral("other.key"));
    ASSERT_TRUE(SetUpDemoSupportKey(other));
    EXPECT_FALSE(QFileInfo::exists(other)) << "a workstation with a key keeps its own";
    kyx::secrets::SetSealer({});
}

TEST_F(DemoSetupTest, WithoutSealingNoSupportKeyIsStoredInClear)
{
    Start();
    kyx::secrets::SetSealer({});
    const QString keyFile = scratch.file(QStringLiteral("demo.key"));
    EXPECT_FALSE(SetUpDemoSupportKey(keyFile));
    EXPECT_FALSE(QFileInfo::exists(keyFile));
    EXPECT_TRUE(StoredSupportKey().isEmpty());
}

// The demo's direct import names the simulated dealer service; a DMS chosen already, or a file import set up,
// stays as it is.
TEST_F(DemoSetupTest, TheDemoDirectImportNamesTheSimulatedDealerServiceOnlyWhereNothingIsChosen)
{
    Start();
    TKyxSettings settings;
    settings.SetDUQDMS(QStringLiteral("OWN001"), QStringLiteral("ADP"));
    settings.SetImportExtension(QStringLiteral("DMS"));
    SetUpDemoDirectImport(QStringLiteral("OWN001"));
    SetUpDemoDirectImport(kDemoCompanyCode);
    EXPECT_EQ(settings.GetDUQDMS(QStringLiteral("OWN001")), QStringLiteral("ADP"));
    EXPECT_EQ(settings.GetEnterpriseID(QStringLiteral("OWN001")), QString());
    EXPECT_EQ(settings.GetDUQDMS(kDemoCompanyCode), QStringLiteral("SIM"));
    EXPECT_EQ(settings.GetEnterpriseID(kDemoCompanyCode), QStringLiteral("DEMOENT"));
    EXPECT_EQ(settings.GetStoreID(kDemoCompanyCode), QStringLiteral("DEMOSTORE"));
    EXPECT_EQ(settings.GetImportDUQType(), QStringLiteral("F")) << "the file import set up stays the import";

    settings.SetImportExtension(QString());
    SetUpDemoDirectImport(QStringLiteral("NEW001"));
    EXPECT_EQ(settings.GetImportDUQType(), QStringLiteral("D")) << "without DMS files the demo imports directly";
}

namespace
{

// A company database of its own with the web-suite tables, as the demo's start finds them.
struct WebSuiteCompany {
    kyxtest::ScratchDir dir;
    Session session{QStringLiteral("demo-web-suite")};
    TCDVEncBase encryptor;
    std::unique_ptr<TdmdAWS> data;

    WebSuiteCompany()
    {
        session.OpenDatabase(Session::dbCompany, dir.path());
        encryptor.SetKey(QByteArray(32, 'k'));
        data = std::make_unique<TdmdAWS>(
            TdmdAWS::Environment{&session, Session::dbCompany, &encryptor, QStringLiteral("SIMSERVER"), QString()});
    }
    QStringList Groups() const
    {
        QStringList names;
        for (const TAWSGroup& g : data->Groups())
            names << g.GroupName;
        return names;
    }
};

} // namespace

// A fresh company is pointed at the peer; a later start moves the recovery to the peer's new port and keeps what
// the clerk changed since (turned off, another group); a host the clerk typed, or no port, changes nothing.
TEST(DemoWebSuite, TheRecoveryFollowsTheDemoPeerAndKeepsTheClerksHost)
{
    WebSuiteCompany company;
    ASSERT_TRUE(SetUpDemoWebSuite(*company.data, 41001));
    TAWSSettingsRow row = company.data->Settings();
    EXPECT_TRUE(row.Enabled);
    EXPECT_EQ(row.HostDmsIpAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(row.PortNumber, QStringLiteral("41001"));
    EXPECT_EQ(row.LoginName, QStringLiteral("DEMOUSER"));
    EXPECT_EQ(company.Groups(), QStringList{QStringLiteral("SALES")});

    row.Enabled = false;
    row.TimeOut = 7;
    company.data->SaveSettings(row);
    company.data->RenameGroup(company.data->Groups().first().GroupCode, QStringLiteral("LEASE"));
    ASSERT_TRUE(SetUpDemoWebSuite(*company.data, 41002));
    row = company.data->Settings();
    EXPECT_EQ(row.PortNumber, QStringLiteral("41002"));
    EXPECT_FALSE(row.Enabled) << "the clerk turned the recovery off";
    EXPECT_EQ(row.TimeOut, 7);
    EXPECT_EQ(company.Groups(), QStringList{QStringLiteral("LEASE")});

    EXPECT_FALSE(SetUpDemoWebSuite(*company.data, 0));
    EXPECT_EQ(company.data->Settings().PortNumber, QStringLiteral("41002"));
    row.HostDmsIpAddress = QStringLiteral("10.20.30.40");
    row.PortNumber = QStringLiteral("10224");
    company.data->SaveSettings(row);
    EXPECT_FALSE(SetUpDemoWebSuite(*company.data, 41003));
    EXPECT_EQ(company.data->Settings().HostDmsIpAddress, QStringLiteral("10.20.30.40"));
    EXPECT_EQ(company.data->Settings().PortNumber, QStringLiteral("10224"));
}

// The script's port is taken only when it is one.
TEST(DemoWebSuite, ThePortIsTheScriptsWhenItIsOne)
{
    const struct {
        const char* text;
        int port;
    } cases[] = {{"41001", 41001}, {"", 0}, {"0", 0}, {"70000", 0}, {"-5", 0}, {"12ab", 0}};
    for (const auto& c : cases) {
        qputenv("KYX_DEMO_WEB_SUITE_PORT", c.text);
        EXPECT_EQ(DemoWebSuitePort(), c.port) << c.text;
    }
    qunsetenv("KYX_DEMO_WEB_SUITE_PORT");
    EXPECT_EQ(DemoWebSuitePort(), 0);
}

// The web suite becomes the workstation's file import only where none is configured; the import the workstation
// runs (the demo's direct import) stays.
TEST_F(DemoSetupTest, TheWebSuiteIsTheFileImportOnlyWhereNoneIsConfigured)
{
    Start();
    TKyxSettings settings;
    SetUpDemoDirectImport(kDemoCompanyCode);
    SetUpDemoWebSuiteImport(app->ImportPath(), app->StateCode());
    EXPECT_EQ(settings.GetImportExtension(), QStringLiteral("ADP"));
    EXPECT_TRUE(settings.GetADPWebSuite());
    EXPECT_EQ(settings.GetImportDUQType(), QStringLiteral("D"));

    settings.SetImportExtension(QStringLiteral("DMS"));
    settings.SetADPWebSuite(false);
    SetUpDemoWebSuiteImport(app->ImportPath(), app->StateCode());
    EXPECT_EQ(settings.GetImportExtension(), QStringLiteral("DMS"));
    EXPECT_FALSE(settings.GetADPWebSuite());
}

// The recovered deals are read by the XML road through the map file and style sheet shipped for them; a road the
// workstation set itself stays, and so does a folder without those files.
TEST_F(DemoSetupTest, TheWebSuiteImportReadsTheRecoveredDealsThroughTheShippedMapAndStyleSheet)
{
    Start();
    TKyxSettings settings;
    const QString folder = app->ImportPath();
    QDir().mkpath(folder);
    for (const char* name : {"PA_ADP.ltm", "PA_ADP.xslt"}) {
        QFile file(QDir(folder).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("shipped");
    }
    SetUpDemoWebSuiteImport(folder, QStringLiteral("PA"));
    EXPECT_EQ(settings.GetImportXMLFile(), QDir(folder).filePath(QStringLiteral("PA_ADP.ltm")));
    EXPECT_EQ(settings.GetImportXSLTFile(), QDir(folder).filePath(QStringLiteral("PA_ADP.xslt")));

    settings.SetImportXSLTFile(QStringLiteral("/dealer/own.xslt"));
    settings.SetImportXMLFile(QString());
    SetUpDemoWebSuiteImport(folder, QStringLiteral("PA"));
    EXPECT_EQ(settings.GetImportXSLTFile(), QStringLiteral("/dealer/own.xslt"));
    EXPECT_EQ(settings.GetImportXMLFile(), QString());

    settings.SetImportXSLTFile(QString());
    SetUpDemoWebSuiteImport(folder + QStringLiteral("elsewhere/"), QStringLiteral("PA"));
    EXPECT_EQ(settings.GetImportXSLTFile(), QString());
}

// A posting makes no journal entry of a blank template: the demo company's header and line, which opening the
// tables made blank, get the shipped definitions, so that a posting can be tried from the demo; a template the
// clerk chose is kept as it is.
TEST(DemoTemplate, ABlankTemplateGetsTheShippedDefinitionsAndTheClerksIsKept)
{
    accttest::AcctFixture f;
    TdmdAI data(f.env());
    SetUpDemoTemplate(data);
    const TAIRow header = data.Rows(TdmdAI::AIPostTmpltHdr).value(0);
    const QList<TAIRow> lines = data.Rows(TdmdAI::AIPostTmpltDtl);
    ASSERT_EQ(lines.size(), 1);
    // The shipped definitions: company number 12, journal number 15, transaction date 5, journal entry 14,
    // control number 6; the fees account 11 debited (9) with the total fees (7).
    EXPECT_EQ(QStringList({header.Text(QStringLiteral("SourceCo")), header.Text(QStringLiteral("JournalNo")),
                           header.Text(QStringLiteral("AcctgDate")), header.Text(QStringLiteral("DocType")),
                           header.Text(QStringLiteral("ReferNo"))})
                  .join(u' '),
              QStringLiteral("12 15 5 14 6"));
    EXPECT_EQ(
        QStringList({lines.first().Text(QStringLiteral("TargetCo")), lines.first().Text(QStringLiteral("AccountNo")),
                     lines.first().Text(QStringLiteral("Sign1")), lines.first().Text(QStringLiteral("Amount1"))})
            .join(u' '),
        QStringLiteral("12 11 9 7"));

    data.Update(TdmdAI::AIPostTmpltHdr, header.RowId, {{QStringLiteral("JournalNo"), QVariant()}});
    data.Update(TdmdAI::AIPostTmpltDtl, lines.first().RowId, {{QStringLiteral("AccountNo"), 99}});
    SetUpDemoTemplate(data);
    EXPECT_TRUE(data.Rows(TdmdAI::AIPostTmpltHdr).value(0).Text(QStringLiteral("JournalNo")).isEmpty());
    EXPECT_EQ(data.Rows(TdmdAI::AIPostTmpltDtl).value(0).Text(QStringLiteral("AccountNo")), QStringLiteral("99"));
}
