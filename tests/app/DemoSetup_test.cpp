#include "DemoBooks.h"
#include "DemoSetup.h"
#include "admin/session/AccessCode.h"
#include "framework/cKyxSettings.h"
#include "framework/cSecretSettings.h"
#include "framework/cCompany.h"
#include "support/CompanyFixture.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <gtest/gtest.h>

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
