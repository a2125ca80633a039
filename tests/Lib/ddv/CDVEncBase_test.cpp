// The field encryptor: known answers for both cipher formats, round trips across the value lengths and texts
// the older "=" test misjudged, tamper detection, unreadable values, and the installation key file.
#include "Lib/encryption/CDVCipher.h"
#include "Lib/encryption/CDVEncBase.h"
#include "Lib/encryption/CDVKeyFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// fromHex skips characters that are not hex digits, so a typing slip in a vector gives a shorter
// array, not an error; only the comparison in the test shows it.
QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// The encryptor with a fixed key and a log that the tests read.
class Encryptor : public ::testing::Test {
protected:
    // The log callback captures this and appends to the fixture's own list. GoogleTest builds a
    // new fixture for each test, so the log counts below start from zero.
    Encryptor()
    {
        enc.SetKey(QByteArray(32, '\x5a'));
        enc.OnLog = [this](const QString& line) { log << line; };
    }
    TCDVEncBase enc;
    QStringList log;
};

} // namespace

// The published GCM test vectors, test cases 13 and 14 (AES-256, zero key, zero nonce).
TEST(CDVCipher, GcmKnownAnswers)
{
    const QByteArray key(32, '\0');
    const QByteArray nonce(12, '\0');
    // With no plain text only the 16-byte authentication tag remains, hence 32 hex digits.
    EXPECT_EQ(cdvcipher::GcmEncrypt(key, nonce, {}).toHex(), "530f8afbc74536b9a963b4f1c4cb738b");
    // Sixteen zero bytes give 16 cipher bytes followed by the 16-byte tag, 64 hex digits in all.
    // The tag comes last, and GcmDecrypt below takes the two joined in the same order.
    EXPECT_EQ(cdvcipher::GcmEncrypt(key, nonce, QByteArray(16, '\0')).toHex(),
              "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919");
    QByteArray plain;
    ASSERT_TRUE(cdvcipher::GcmDecrypt(key, nonce, Hex("cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"),
                                      &plain));
    EXPECT_EQ(plain, QByteArray(16, '\0'));
}

// FIPS-197 appendix C.1 key; the final blocks were computed independently with openssl's AES-128-ECB.
TEST(CDVCipher, LegacyLayoutKnownAnswers)
{
    const QByteArray key = Hex("000102030405060708090a0b0c0d0e0f");
    // 16 bytes: the FIPS block, then a final block of 15 zero bytes and the count 0.
    EXPECT_EQ(cdvcipher::LegacyEncrypt(key, Hex("00112233445566778899aabbccddeeff")).toBase64(),
              "acTg2Gp7BDDYzbeAcLTFWsahOzeHj1uCb0+BYqHI2Hk=");
    // Three bytes need no block before the final one: 24 Base64 characters are a single 16-byte
    // block.
    EXPECT_EQ(cdvcipher::LegacyEncrypt(key, "ABC").toBase64(), "UzZ5PpoAXRsHj+pp3Ll+SA==");
    QByteArray plain;
    // The text is 15 bytes long, the most that fits beside the count byte in one final block, so
    // this too is a single block.
    ASSERT_TRUE(cdvcipher::LegacyDecrypt(key, QByteArray::fromBase64("b6VrhXHL/nlsxWqKZvKqYQ=="), &plain));
    EXPECT_EQ(plain, "Hello, PennDOT!");
    // A final block whose layout does not check out is refused, not cut at a random length.
    EXPECT_FALSE(cdvcipher::LegacyDecrypt(Hex("0f0e0d0c0b0a09080706050403020100"),
                                          QByteArray::fromBase64("UzZ5PpoAXRsHj+pp3Ll+SA=="), &plain));
}

TEST_F(Encryptor, StoredFormIsThePrefixAndTheSealedNonceCipherAndTag)
{
    // A separate encryptor with the zero key is used so that the published GCM answer from the
    // test above can be reused as the expected stored value.
    TCDVEncBase zero;
    zero.SetKey(QByteArray(32, '\0'));
    const QString sixteenNuls(16, QChar(0));
    // The Base64 part holds the 12-byte nonce, 16 cipher bytes and the 16-byte tag: 44 bytes, so
    // 60 characters, or 63 with the prefix. Values already stored depend on this order, so
    // changing it makes them unreadable.
    const QString expected = "v2:" + QString::fromLatin1((QByteArray(12, '\0') +
                                                         Hex("cea7403d4d606b6e074ec5d3baf39d18"
                                                             "d0d1c8a799996bf0265b98b5d48ab919"))
                                                            .toBase64());
    EXPECT_EQ(zero.EncryptWithNonce(sixteenNuls, QByteArray(12, '\0')), expected);
    // The value consists of NUL characters only, so it comes back whole only if lengths are
    // carried along and no step stops at the first NUL.
    EXPECT_EQ(zero.DecryptString(expected).toString(), sixteenNuls);
}

TEST_F(Encryptor, RoundTripsAndNeverEnciphersTwice)
{
    // The lengths sit on both sides of the 16-byte block limits (15 and 16, 31 and 32, 47 and 48).
    // Runs of one letter or digit are also valid Base64 characters, so they check that such text
    // is not taken for cipher text.
    const QString cases[] = {
        "A",
        "123-45-6789",
        "01/02/1990",
        "A=B",                               // held "=": the older test stored it in the clear
        "==",
        QString(15, 'x'),
        QString(16, 'x'),
        QString(31, 'x'),
        QString(32, 'x'),                    // 32 to 47 bytes: the older test enciphered them again
        QString(40, '7'),
        QString(47, 'y'),
        QString(48, 'z'),
        QString(95, 'q'),
        "QUJDREVGR0hJSktMTU5PUA",            // Base64-like, but not whole blocks
        "v2:not cipher text",                // the prefix alone does not make cipher text
        QString::fromUtf8("Zoë Łukasz 山田 \xF0\x9F\x9A\x97"), // outside the single-byte code page
    };
    for (const QString& plain : cases) {
        SCOPED_TRACE(plain.toStdString());
        EXPECT_FALSE(enc.IsEncrypted(plain));
        const QString stored = enc.EncryptString(plain).toString();
        EXPECT_TRUE(stored.startsWith("v2:"));
        EXPECT_TRUE(enc.IsEncrypted(stored));
        // Enciphering a stored value returns it unchanged, so saving a record again does not wrap
        // its fields a second time.
        EXPECT_EQ(enc.EncryptString(stored).toString(), stored);
        EXPECT_EQ(enc.DecryptString(stored).toString(), plain);
        EXPECT_EQ(enc.DecryptString(plain).toString(), plain); // plain text is shown as stored
    }
    // Plain text passed through DecryptString is a normal case and must not be reported as
    // unreadable.
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(Encryptor, EmptyAndNullStayAsTheyAre)
{
    EXPECT_TRUE(enc.EncryptString(QVariant()).isNull());
    // QString compares a null string equal to an empty one, so this checks for no text, while the
    // QVariant lines check that null itself is kept.
    EXPECT_EQ(enc.EncryptString(QString()).toString(), QString());
    EXPECT_TRUE(enc.DecryptString(QVariant()).isNull());
    EXPECT_EQ(enc.DecryptString(QString("")).toString(), QString());
}

TEST_F(Encryptor, EqualValuesGiveDifferentCipherTexts)
{
    // Under one key GCM gives the same output for the same nonce and text, so the difference comes
    // from a nonce that changes with each call. Stored values therefore can't be compared or
    // searched for equality without deciphering them.
    EXPECT_NE(enc.EncryptString("01/02/1990").toString(), enc.EncryptString("01/02/1990").toString());
}

TEST_F(Encryptor, TamperedOrForeignCipherTextShowsEmptyAndIsLoggedOnceWithoutTheValue)
{
    const QString stored = enc.EncryptString("SECRET-ID-42").toString();
    QString tampered = stored;
    // The 12-byte value is stored as 12 + 12 + 16 = 40 bytes, 56 Base64 characters, 59 with the
    // prefix. Position 29 is Base64 character 26, which falls in bytes 19 and 20, inside the
    // cipher bytes. Prefix and padding stay intact, so only the tag check can notice the change.
    const qsizetype at = tampered.size() / 2;
    // The replacement differs from the old character in either case and stays valid Base64.
    tampered[at] = tampered.at(at) == 'A' ? 'B' : 'A';
    TCDVEncBase other;
    other.SetKey(QByteArray(32, '\x11'));
    other.OnLog = [this](const QString& line) { log << line; };

    EXPECT_EQ(enc.DecryptString(tampered).toString(), QString());
    EXPECT_EQ(enc.DecryptString(tampered).toString(), QString()); // a grid repaints: one line only
    EXPECT_EQ(other.DecryptString(stored).toString(), QString());
    // One line comes from enc for the altered value, although it was read twice, and one from the
    // encryptor with the other key.
    ASSERT_EQ(log.size(), 2);
    for (const QString& line : log) {
        EXPECT_FALSE(line.contains("SECRET")) << line.toStdString();
        // Skipping the three prefix characters, this takes the start of the Base64 text, so the
        // log must not quote the stored form either.
        EXPECT_FALSE(line.contains(stored.mid(3, 12))) << line.toStdString();
        EXPECT_TRUE(line.contains("cannot be read"));
    }
}

TEST_F(Encryptor, LegacyCipherTextIsRecognisedButUnreadableWithoutItsKey)
{
    // This is "ABC" under the FIPS key, the same known answer as in LegacyLayoutKnownAnswers.
    const QString legacy = "UzZ5PpoAXRsHj+pp3Ll+SA==";
    // Without the older key only the shape can be judged: Base64 that decodes to whole 16-byte
    // blocks.
    EXPECT_TRUE(enc.IsEncrypted(legacy));
    // A value that can't be read is still left as it is; enciphering it again would bury the older
    // cipher text under a second layer.
    EXPECT_EQ(enc.EncryptString(legacy).toString(), legacy);
    EXPECT_EQ(enc.DecryptString(legacy).toString(), QString());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().contains("older program"));

    enc.SetLegacyKey(Hex("000102030405060708090a0b0c0d0e0f"));
    EXPECT_EQ(enc.DecryptString(legacy).toString(), "ABC");
    // With the key at hand a Base64-looking plain value that fails the layout check is plain again.
    EXPECT_FALSE(enc.IsEncrypted(QString::fromLatin1(QByteArray(16, 'k').toBase64())));
}

TEST(CDVEncBaseNoKey, WritingRefusesInsteadOfStoringInTheClearAndReadingShowsEmpty)
{
    // The value to read has to come from an encryptor that has a key, since the one under test
    // refuses to produce any.
    TCDVEncBase keyed;
    keyed.SetKey(QByteArray(32, '\x33'));
    const QString stored = keyed.EncryptString("X1").toString();
    TCDVEncBase enc;
    QStringList log;
    enc.OnLog = [&](const QString& line) { log << line; };
    // The exception stops the caller before it has anything to store; returning the value
    // unchanged would put it in the clear.
    EXPECT_THROW(enc.EncryptString("X1"), ECDVCipherError);
    EXPECT_EQ(enc.DecryptString(stored).toString(), QString());
    EXPECT_EQ(log.size(), 1);
    // Field keys are 32 bytes for AES-256. A 16-byte key, the size of the older format's, is
    // refused.
    EXPECT_THROW(enc.SetKey(QByteArray(16, 'k')), std::invalid_argument);
}

// ---- the installation key file --------------------------------------------------------------------------------

TEST(CDVKeyFile, CreatedOnceReadableByItsOwnerAndGroupOnlyAndReused)
{
    kyxtest::ScratchDir root;
    const TCDVKeyFileResult first = LoadOrCreateFieldKey(root.path());
    ASSERT_TRUE(first.Ok()) << first.Error.toStdString();
    EXPECT_TRUE(first.Created);
    EXPECT_EQ(first.Key.size(), 32);
    // The word struct is needed because a function of the same name, stat, hides the type.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(root.file(kFieldKeyFileName)).constData(), &st), 0);
    // The clerks' group reads it (whatever the umask): a second clerk account must read enciphered values.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    const TCDVKeyFileResult again = LoadOrCreateFieldKey(root.path());
    ASSERT_TRUE(again.Ok());
    EXPECT_FALSE(again.Created);
    EXPECT_EQ(again.Key, first.Key);
    EXPECT_TRUE(again.Warning.isEmpty());

    // Values written under the key are read after the next start.
    TCDVEncBase a, b;
    a.SetKey(first.Key);
    b.SetKey(again.Key);
    EXPECT_EQ(b.DecryptString(a.EncryptString("DOB 1970")).toString(), "DOB 1970");
}

TEST(CDVKeyFile, WorkstationsStartingTogetherOnAFreshRootShareOneKey)
{
    kyxtest::ScratchDir root;
    // The vector gets its full size before any thread starts. Each thread writes only its own
    // element, so no lock is needed, but the vector must not grow while they run.
    std::vector<TCDVKeyFileResult> results(8);
    std::vector<std::thread> starts;
    for (TCDVKeyFileResult& result : results)
        starts.emplace_back([&root, &result] { result = LoadOrCreateFieldKey(root.path()); });
    // All threads are joined before the first check: the results are complete by then, and a
    // failing ASSERT can't leave the test with a running thread, which would end the program.
    for (std::thread& start : starts)
        start.join();
    int created = 0;
    for (const TCDVKeyFileResult& result : results) {
        ASSERT_TRUE(result.Ok()) << result.Error.toStdString();
        // Starts that lose the race must take over the winner's key; values sealed under a key of
        // their own could not be read by the others.
        EXPECT_EQ(result.Key, results.front().Key);
        created += result.Created ? 1 : 0;
    }
    EXPECT_EQ(created, 1);
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList{kFieldKeyFileName}); // no leftovers
}

TEST(CDVKeyFile, ADamagedKeyFileIsReportedAndNeverReplaced)
{
    kyxtest::ScratchDir root;
    // The first line is well formed and only the key line is bad, so the file is recognisable but
    // holds no usable key.
    const QString path = root.write(kFieldKeyFileName, "XOQKYX field key 1\nbroken\n");
    const TCDVKeyFileResult result = LoadOrCreateFieldKey(root.path());
    EXPECT_FALSE(result.Ok());
    EXPECT_TRUE(result.Error.contains("damaged"));
    // The bytes must stay as they were: a new key in their place would make every value enciphered
    // under the old one unreadable for good.
    EXPECT_EQ(root.read(kFieldKeyFileName), QByteArray("XOQKYX field key 1\nbroken\n"));

    TCDVEncBase enc;
    QStringList log;
    enc.OnLog = [&](const QString& line) { log << line; };
    // The same damage seen through the encryptor: loading fails with one log line and leaves it
    // without a key, so writes are refused as in the test without a key.
    EXPECT_FALSE(enc.LoadInstallationKey(root.path()));
    EXPECT_FALSE(enc.HasKey());
    EXPECT_EQ(log.size(), 1);
}

TEST(CDVKeyFile, AKeyFileOthersCanReadIsUsedWithAWarning)
{
    kyxtest::ScratchDir root;
    ASSERT_TRUE(LoadOrCreateFieldKey(root.path()).Ok());
    // setPermissions replaces the whole mode, giving 0604: the group has no access, so the warning
    // can come only from the read right for others.
    QFile::setPermissions(root.file(kFieldKeyFileName), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ReadOther);
    const TCDVKeyFileResult result = LoadOrCreateFieldKey(root.path());
    EXPECT_TRUE(result.Ok());
    EXPECT_FALSE(result.Warning.isEmpty());
}

TEST(CDVKeyFile, AKeyFileOnlyTheClerksGroupCanReadIsUsedWithoutAWarning)
{
    kyxtest::ScratchDir root;
    ASSERT_TRUE(LoadOrCreateFieldKey(root.path()).Ok());
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The two modes are 0640 and 0660; a group that may also write brings no warning.
    const QFileDevice::Permissions groupModes[] = {owner | QFileDevice::ReadGroup,
                                                   owner | QFileDevice::ReadGroup | QFileDevice::WriteGroup};
    for (const QFileDevice::Permissions mode : groupModes) {
        ASSERT_TRUE(QFile::setPermissions(root.file(kFieldKeyFileName), mode));
        const TCDVKeyFileResult result = LoadOrCreateFieldKey(root.path());
        EXPECT_TRUE(result.Ok());
        EXPECT_TRUE(result.Warning.isEmpty()) << result.Warning.toStdString();
    }
}

TEST(CDVKeyFile, LoadingLogsTheCreationButNeverTheKey)
{
    kyxtest::ScratchDir root;
    TCDVEncBase enc;
    QStringList log;
    enc.OnLog = [&](const QString& line) { log << line; };
    ASSERT_TRUE(enc.LoadInstallationKey(root.path()));
    ASSERT_EQ(log.size(), 1);
    // The key is read back from the file so that the log line can be searched for it in two common
    // spellings, Base64 and hex.
    const QByteArray key = ReadFieldKeyFile(root.file(kFieldKeyFileName)).Key;
    EXPECT_FALSE(log.first().contains(QString::fromLatin1(key.toBase64())));
    EXPECT_FALSE(log.first().contains(QString::fromLatin1(key.toHex())));
    EXPECT_TRUE(enc.HasKey());
}
