// Secrets in the workstation INI: stored sealed, read back by this installation only, never written in clear.
#include "WorkstationFixture.h"
#include "framework/cKyxSettings.h"
#include "framework/cSecretSettings.h"
#include "platform/ini/IniError.h"

namespace
{
using kyx::secrets::kSealedPrefix;

// An installation's sealing: the text turned round and marked with the installation's name, so that another
// installation's mark does not open it. (The real one is the field cipher; its own suite proves it.)
kyx::secrets::Sealer installation(const QString& name)
{
    kyx::secrets::Sealer s;
    s.seal = [name](const QString& plain) {
        QString turned = plain;
        std::reverse(turned.begin(), turned.end());
        return name + QLatin1Char('|') + turned;
    };
    s.open = [name](const QString& sealed) -> std::optional<QString> {
        if (!sealed.startsWith(name + QLatin1Char('|')))
            return std::nullopt;
        QString plain = sealed.mid(name.size() + 1);
        std::reverse(plain.begin(), plain.end());
        return plain;
    };
    return s;
}

class SecretSettingsTest : public WorkstationFixture
{
protected:
    void SetUp() override
    {
        WorkstationFixture::SetUp();
        kyx::secrets::SetSealer(installation(QStringLiteral("here")));
    }
    void TearDown() override
    {
        kyx::secrets::SetSealer({});
        WorkstationFixture::TearDown();
    }
    TKyxSettings settings;
};

constexpr auto kBuiltIn = "51694ECB28"; // the accounting server's password when none is set

} // namespace

TEST_F(SecretSettingsTest, AWrittenSecretIsStoredSealedAndReadBack)
{
    settings.SetAdpProductServerPassword(QStringLiteral("Hunter2-secret"));
    EXPECT_FALSE(iniBytes().contains("Hunter2-secret")) << iniBytes().toStdString();
    EXPECT_TRUE(stored(QStringLiteral("AdpProductServerPassword"))->startsWith(kSealedPrefix));
    EXPECT_EQ(settings.GetAdpProductServerPassword(), QStringLiteral("Hunter2-secret"));
}

TEST_F(SecretSettingsTest, WithoutAStoredValueTheBuiltInDefaultHolds)
{
    EXPECT_EQ(settings.GetAdpProductServerPassword(), QString::fromLatin1(kBuiltIn));
    settings.SetAdpProductServerPassword(QString());
    EXPECT_EQ(settings.GetAdpProductServerPassword(), QString()) << "an empty password is a value of its own";
}

TEST_F(SecretSettingsTest, AnIniTakenToAnotherInstallationRevealsNothing)
{
    settings.SetAdpProductServerPassword(QStringLiteral("Hunter2-secret"));
    kyx::secrets::WriteSecret(ConfigINI(), QStringLiteral("Key"), QStringLiteral("remote-key"),
                              QStringLiteral("Brenvo"));

    kyx::secrets::SetSealer(installation(QStringLiteral("elsewhere")));
    EXPECT_EQ(settings.GetAdpProductServerPassword(), QString::fromLatin1(kBuiltIn));
    EXPECT_EQ(kyx::secrets::ReadSecret(ConfigINI(), QStringLiteral("Key"), QString(), QStringLiteral("Brenvo")),
              QString());

    kyx::secrets::SetSealer({}); // no key loaded at all
    EXPECT_EQ(settings.GetAdpProductServerPassword(), QString::fromLatin1(kBuiltIn));
}

TEST_F(SecretSettingsTest, AValueFoundInClearIsUsedAndSealedInPlace)
{
    struct Case {
        const char* section; // "" is APPLICATION
        const char* key;
    };
    for (const Case c : {Case{"", "SupportKey"}, Case{"", "AdpProductServerPassword"}, Case{"Brenvo", "Key"}}) {
        const QString section = QString::fromLatin1(c.section);
        const QString key = QString::fromLatin1(c.key);
        SCOPED_TRACE(c.key);
        ini().writeString(section.isEmpty() ? QStringLiteral("APPLICATION") : section, key,
                          QStringLiteral("00112233445566778899aabbccddeeff"));
        EXPECT_EQ(kyx::secrets::ReadSecret(ConfigINI(), key, QString(), section),
                  QStringLiteral("00112233445566778899aabbccddeeff"));
        EXPECT_FALSE(iniBytes().contains("00112233445566778899aabbccddeeff")) << "no longer in clear";
        EXPECT_EQ(kyx::secrets::ReadSecret(ConfigINI(), key, QString(), section),
                  QStringLiteral("00112233445566778899aabbccddeeff"))
            << "the sealed form reads back";
    }
}

TEST_F(SecretSettingsTest, WithoutTheKeyASecretIsNotWrittenAtAll)
{
    kyx::secrets::SetSealer({});
    EXPECT_THROW(settings.SetAdpProductServerPassword(QStringLiteral("Hunter2-secret")), kyx::IniError);
    EXPECT_FALSE(iniBytes().contains("Hunter2-secret"));
    EXPECT_EQ(stored(QStringLiteral("AdpProductServerPassword")), std::nullopt);
}

// Secrets typed into the file in clear are sealed by the start that finds them, before any of them is used; one
// already sealed, an empty one and one the file does not hold are left as they are.
TEST_F(SecretSettingsTest, TheStartSealsSecretsTypedInClear)
{
    writeIni("[APPLICATION]\r\nAdpProductServerPassword=Typed-pass\r\nSupportKey=\r\n"
             "[Brenvo]\r\nKey=typed-remote-key\r\n");
    kyx::secrets::WriteSecret(ConfigINI(), QStringLiteral("Other"), QStringLiteral("sealed-before"));
    const QString sealedBefore = *stored(QStringLiteral("Other"));
    const QList<kyx::secrets::SecretKey> keys = {{QStringLiteral("AdpProductServerPassword"), QString()},
                                                 {QStringLiteral("SupportKey"), QString()},
                                                 {QStringLiteral("Key"), QStringLiteral("Brenvo")},
                                                 {QStringLiteral("Other"), QString()},
                                                 {QStringLiteral("Missing"), QString()}};

    EXPECT_TRUE(kyx::secrets::SealSecretsInClear(ConfigINI(), keys).isEmpty());

    EXPECT_FALSE(iniBytes().contains("Typed-pass")) << iniBytes().toStdString();
    EXPECT_FALSE(iniBytes().contains("typed-remote-key")) << iniBytes().toStdString();
    EXPECT_TRUE(stored(QStringLiteral("Key"), QStringLiteral("Brenvo"))->startsWith(kSealedPrefix));
    EXPECT_EQ(settings.GetAdpProductServerPassword(), QStringLiteral("Typed-pass"));
    EXPECT_EQ(kyx::secrets::ReadSecret(ConfigINI(), QStringLiteral("Key"), {}, QStringLiteral("Brenvo")),
              QStringLiteral("typed-remote-key"));
    EXPECT_EQ(stored(QStringLiteral("SupportKey")), QString());
    EXPECT_EQ(*stored(QStringLiteral("Other")), sealedBefore);
    EXPECT_FALSE(stored(QStringLiteral("Missing")).has_value());
}

// Without the installation's key nothing can be sealed: the start is told which secrets stay in clear, and the
// file is left as it was.
TEST_F(SecretSettingsTest, WithoutTheKeyTheStartIsToldWhatStaysInClear)
{
    writeIni("[APPLICATION]\r\nAdpProductServerPassword=Typed-pass\r\n");
    const QByteArray before = iniBytes();
    kyx::secrets::SetSealer({});
    const QStringList told =
        kyx::secrets::SealSecretsInClear(ConfigINI(), {{QStringLiteral("AdpProductServerPassword"), QString()}});
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QLatin1String("AdpProductServerPassword"))) << told[0].toStdString();
    EXPECT_EQ(iniBytes(), before);
}
