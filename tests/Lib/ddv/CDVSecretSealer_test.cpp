// The workstation INI's secrets under the real field cipher: this installation's key opens them, another
// installation's key does not, and an encryptor that is gone seals and opens nothing.
#include "Lib/encryption/CDVEncBase.h"
#include "Lib/encryption/CDVKeyFile.h"
#include "Lib/encryption/CDVSecretSealer.h"
#include "framework/cSecretSettings.h"
#include "framework/settings/WorkstationFixture.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// Holds two encryptors with different keys, one for this installation and one for another, over
// the INI file of the base fixture. The registered sealer is shared state outside the fixture, so
// each test registers what it needs and TearDown clears it.
class SecretSealerTest : public WorkstationFixture
{
protected:
    void SetUp() override
    {
        WorkstationFixture::SetUp();
        here.SetKey(QByteArray(32, '\x11'));
        elsewhere.SetKey(QByteArray(32, '\x22'));
        here.OnLog = elsewhere.OnLog = [](const QString&) {};
    }
    void TearDown() override
    {
        // Clears the registration while the encryptors still exist, so the next test starts
        // without a sealer.
        RegisterSecretSealer(nullptr);
        WorkstationFixture::TearDown();
    }
    // The default "-" is no secret used here, so getting it back means that the stored value could
    // not be opened.
    QString read() { return kyx::secrets::ReadSecret(ConfigINI(), QStringLiteral("SupportKey"), QStringLiteral("-")); }

    TCDVEncBase here;
    TCDVEncBase elsewhere;
};

} // namespace

TEST_F(SecretSealerTest, OnlyTheInstallationsOwnKeyOpensTheSecret)
{
    RegisterSecretSealer(&here);
    kyx::secrets::WriteSecret(ConfigINI(), QStringLiteral("SupportKey"), QStringLiteral("a13c3f231e31b7f2f02e4de3"));
    EXPECT_FALSE(iniBytes().contains("a13c3f231e31b7f2f02e4de3"));
    EXPECT_EQ(read(), QStringLiteral("a13c3f231e31b7f2f02e4de3"));

    // A new registration replaces the earlier one, so the same INI entry is now tried with the
    // wrong key.
    RegisterSecretSealer(&elsewhere);
    EXPECT_EQ(read(), QStringLiteral("-"));

    RegisterSecretSealer(&here);
    EXPECT_EQ(read(), QStringLiteral("a13c3f231e31b7f2f02e4de3")) << "the failed read changed nothing";
}

TEST_F(SecretSealerTest, AnEncryptorThatIsGoneNeitherOpensNorSeals)
{
    auto gone = std::make_unique<TCDVEncBase>();
    gone->SetKey(QByteArray(32, '\x11'));
    // The registration gets a plain pointer and does not own the encryptor, so it has to notice by
    // itself that the object was destroyed.
    RegisterSecretSealer(gone.get());
    kyx::secrets::WriteSecret(ConfigINI(), QStringLiteral("SupportKey"), QStringLiteral("a13c3f231e31b7f2f02e4de3"));
    gone.reset();
    EXPECT_EQ(read(), QStringLiteral("-"));
    // Writing throws instead of falling back to clear text, and the check below confirms that
    // nothing reached the file.
    EXPECT_ANY_THROW(kyx::secrets::WriteSecret(ConfigINI(), QStringLiteral("SupportKey"), QStringLiteral("abcd")));
    EXPECT_FALSE(iniBytes().contains("abcd"));
}

TEST_F(SecretSealerTest, WithoutAKeyNothingIsRegistered)
{
    TCDVEncBase keyless;
    RegisterSecretSealer(&keyless);
    EXPECT_FALSE(kyx::secrets::HasSealer());
}

TEST_F(SecretSealerTest, TheStartOpensWhatTheInstallationsKeyFileSealedAndNoOtherKeyStaysRegistered)
{
    const QString root = dir.file(QStringLiteral("installation"));
    QDir().mkpath(root);
    // The root is new, so this call creates the key file that RegisterInstallationSealer reads
    // further down.
    const TCDVKeyFileResult key = LoadOrCreateFieldKey(root);
    ASSERT_TRUE(key.Ok()) << key.Error.toStdString();
    TCDVEncBase installation;
    installation.SetKey(key.Key);
    RegisterSecretSealer(&installation);
    kyx::secrets::WriteSecret(ConfigINI(), QStringLiteral("SupportKey"), QStringLiteral("a13c3f231e31b7f2f02e4de3"));
    // Another key is registered first, and shown not to open the secret, so the later success can
    // come only from the installation's key file.
    RegisterSecretSealer(&elsewhere);
    ASSERT_EQ(read(), QStringLiteral("-"));

    RegisterInstallationSealer(root);
    EXPECT_EQ(read(), QStringLiteral("a13c3f231e31b7f2f02e4de3"));

    // A data root whose key file is damaged: the secrets read as their defaults, under no other key.
    dir.write(QStringLiteral("damaged/") + kFieldKeyFileName, "not a key");
    // A failed load must also drop the sealer registered just before; otherwise secrets would go
    // on being sealed under the previous root's key.
    RegisterInstallationSealer(dir.file(QStringLiteral("damaged")));
    EXPECT_FALSE(kyx::secrets::HasSealer());
    EXPECT_EQ(read(), QStringLiteral("-"));
}

// A secret that looks like cipher text, as a support key in hex does, is sealed all the same and reads back.
TEST_F(SecretSealerTest, ASecretThatLooksLikeCipherTextIsSealedAndReadBack)
{
    RegisterSecretSealer(&here);
    // The 64 hex digits are also valid Base64 and decode to 48 bytes, three whole 16-byte blocks,
    // the shape of the older cipher text.
    const QString hex64 = QStringLiteral("0123456789ABCDEF").repeated(4);
    // This one is real cipher text under the registered key. EncryptString would return it
    // unchanged, so sealing must add its own layer, and reading must remove only that one.
    const QString cipherLike = here.EncryptWithNonce(QStringLiteral("x"), QByteArray(12, '\x01'));
    for (const QString& secret : {hex64, hex64.toLower(), cipherLike}) {
        kyx::secrets::WriteSecret(ConfigINI(), QStringLiteral("SupportKey"), secret);
        // Finding the secret's own bytes in the file would mean it was taken for already sealed
        // and stored as it came.
        EXPECT_FALSE(iniBytes().contains(secret.toLatin1())) << secret.toStdString();
        EXPECT_EQ(read(), secret);
    }
}
