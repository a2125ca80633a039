/*
 * Checks the eight-digit access code derived from a key, a day and a variant. The expected values
 * come from outside the code under test: the openssl program computes the same HMAC, and the
 * supportcode tool must print a code that AccessCodeMatches accepts. Further cases cover what may
 * be typed, keys that are missing, short or malformed, and how the variant is chosen. The key and
 * day are constants, so each run sees the same codes.
 */
#include "admin/session/AccessCode.h"

#include "support/TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace
{
const QByteArray kKey = QByteArray::fromHex("00112233445566778899aabbccddeeff0123456789abcdef");
const QDate kDay(2024, 3, 31);

// Pads the number with zeros to eight digits, so 1234 reads "00001234". The optional is
// dereferenced unchecked, which holds because kKey is long enough to give a code.
QString code(TAccessVariant variant, const QDate& day = kDay)
{
    return QStringLiteral("%1").arg(*AccessCodeOfDay(kKey, day, variant), 8, 10, QLatin1Char('0'));
}

TEST(AccessCode, KnownAnswersPerVariant)
{
    // Computed independently: HMAC-SHA256(key, "2024-03-31|<tag>"), first four bytes big-endian mod 10^8.
    struct Case {
        TAccessVariant variant;
        const char* message;
    };
    for (const Case& c : {Case{TAccessVariant::Standard, "2024-03-31|STD"}, Case{TAccessVariant::Alternate, "2024-03-31|QWZJ"},
                          Case{TAccessVariant::CA, "2024-03-31|CA"}}) {
        QProcess openssl;
        // Needs an openssl program that can be started by name. The key goes in as hex because its
        // bytes are not printable text.
        openssl.start(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-mac"),
                                                  QStringLiteral("HMAC"), QStringLiteral("-macopt"),
                                                  QStringLiteral("hexkey:") + QString::fromLatin1(kKey.toHex())});
        ASSERT_TRUE(openssl.waitForStarted());
        openssl.write(c.message);
        // openssl reads its input to the end before it prints the digest; with the channel left
        // open it would wait and waitForFinished would time out.
        openssl.closeWriteChannel();
        ASSERT_TRUE(openssl.waitForFinished());
        const QString out = QString::fromLatin1(openssl.readAllStandardOutput()).trimmed();
        // The digest is the last space-separated field of the output, and its first eight hex
        // digits are the first four bytes in big-endian order. Digits ffffffff, for example, give
        // 4294967295, and the remainder below is 94967295.
        const quint32 word = out.section(QLatin1Char(' '), -1).left(8).toUInt(nullptr, 16);
        EXPECT_EQ(*AccessCodeOfDay(kKey, kDay, c.variant), word % 100000000u) << c.message;
    }
}

TEST(AccessCode, VariantsAndDaysDiffer)
{
    // Two codes could coincide by chance for some key or day; with both fixed, the outcome is the
    // same in each run.
    EXPECT_NE(code(TAccessVariant::Standard), code(TAccessVariant::Alternate));
    EXPECT_NE(code(TAccessVariant::Standard), code(TAccessVariant::CA));
    EXPECT_NE(code(TAccessVariant::Standard), code(TAccessVariant::Standard, kDay.addDays(-1)));
}

TEST(AccessCode, TypedCodes)
{
    const QString today = code(TAccessVariant::Standard);
    const QString yesterday = code(TAccessVariant::Standard, kDay.addDays(-1));
    QString withoutZeros = today;
    // At least one digit is left, so a code of all zeros would become "0". When the code has no
    // leading zero, this case equals the first one.
    while (withoutZeros.size() > 1 && withoutZeros.startsWith(QLatin1Char('0')))
        withoutZeros.remove(0, 1);
    struct Case {
        QString typed;
        bool ok;
    };
    // Leading zeros may be left out, but nothing else is forgiven: the day before, a letter or
    // space among eight characters, an empty entry, a ninth digit and a sign are all refused.
    const Case cases[] = {
        {today, true},
        {withoutZeros, true},
        {yesterday, false},
        {today.left(7) + QStringLiteral("A"), false},
        {QStringLiteral(" ") + today.left(7), false},
        {QString(), false},
        {today + QStringLiteral("0"), false},
        {QStringLiteral("-1"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccessCodeMatches(kKey, c.typed, kDay, TAccessVariant::Standard), c.ok) << c.typed.toStdString();
    // The right code for the day is refused when it belongs to another variant.
    EXPECT_FALSE(AccessCodeMatches(kKey, today, kDay, TAccessVariant::CA));
}

TEST(AccessCode, NoKeyOpensNothing)
{
    EXPECT_FALSE(AccessCodeOfDay({}, kDay, TAccessVariant::Standard).has_value());
    // 15 bytes is still too short for a key, so there is no code at all rather than a weak one.
    EXPECT_FALSE(AccessCodeOfDay(QByteArray(15, 'k'), kDay, TAccessVariant::Standard).has_value());
    // Without a key there is no code, and that must not be mistaken for the code 0.
    EXPECT_FALSE(AccessCodeMatches({}, QStringLiteral("0"), kDay, TAccessVariant::Standard));
    // QByteArray::fromHex skips characters that are not hex digits, so the "zz" would silently
    // shorten the key; the text must give an empty key instead.
    EXPECT_TRUE(SupportKeyFromHex(QStringLiteral("zz112233445566778899aabbccddeeff")).isEmpty());
    EXPECT_TRUE(SupportKeyFromHex(QStringLiteral("0011")).isEmpty());
    EXPECT_EQ(SupportKeyFromHex(QString::fromLatin1(kKey.toHex())), kKey);
}

// Support's generator gives the code the dialog accepts.
TEST(AccessCode, TheSupportGeneratorAgrees)
{
    const struct {
        const char* kind;
        TAccessVariant variant;
    } cases[] = {{"standard", TAccessVariant::Standard}, {"QWZJ", TAccessVariant::Alternate}, {"CA", TAccessVariant::CA}};
    for (const auto& c : cases) {
        QProcess tool;
        // The tool takes the key in hex, the day and the variant's name, in that order.
        tool.start(kyxtest::programDir() + QStringLiteral("/supportcode"),
                   {QString::fromLatin1(kKey.toHex()), QStringLiteral("2024-03-31"), QString::fromLatin1(c.kind)});
        ASSERT_TRUE(tool.waitForFinished());
        EXPECT_EQ(tool.exitCode(), 0);
        const QString printed = QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
        // The tool prints the leading zeros too, so the length is the same on each day.
        EXPECT_EQ(printed.size(), 8);
        EXPECT_TRUE(AccessCodeMatches(kKey, printed, kDay, c.variant)) << c.kind;
    }
    QProcess noKey;
    // A one-byte key with no day or variant must end in an error code.
    noKey.start(kyxtest::programDir() + QStringLiteral("/supportcode"), {QStringLiteral("00")});
    ASSERT_TRUE(noKey.waitForFinished());
    EXPECT_NE(noKey.exitCode(), 0);
}

TEST(AccessCode, VariantChoice)
{
    EXPECT_EQ(AccessVariantFor(QStringLiteral("PA"), QStringLiteral("CLERK")), TAccessVariant::Standard);
    EXPECT_EQ(AccessVariantFor(QStringLiteral("PA"), QStringLiteral("QWZJ")), TAccessVariant::Alternate);
    // The state is looked at first: with CA the user name QWZJ no longer selects Alternate.
    EXPECT_EQ(AccessVariantFor(QStringLiteral("CA"), QStringLiteral("QWZJ")), TAccessVariant::CA);
}

} // namespace
