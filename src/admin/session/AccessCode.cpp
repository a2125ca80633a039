/*
 * Turns a key, a day and a variant tag into a number below one hundred million, and checks typed
 * digits against it. Nothing is stored between calls: AccessCodeMatches works out the number anew
 * through AccessCodeOfDay. Key text that cannot be used becomes an empty array, which
 * AccessCodeOfDay answers with nullopt, so the match fails.
 */
#include "admin/session/AccessCode.h"

#include "framework/cIniFiles.h"
#include "framework/cSecretSettings.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace
{
constexpr int kMinKeyBytes = 16;
constexpr quint32 kCodeModulus = 100000000u;
} // namespace

TAccessVariant AccessVariantFor(const QString& stateCode, const QString& userId)
{
    // The state is tested first, so user "QWZJ" in state "CA" still gets the CA variant.
    if (stateCode.trimmed().compare(u"CA", Qt::CaseInsensitive) == 0)
        return TAccessVariant::CA;
    if (userId.trimmed().compare(u"QWZJ", Qt::CaseInsensitive) == 0)
        return TAccessVariant::Alternate;
    return TAccessVariant::Standard;
}

QString AccessVariantTag(TAccessVariant variant)
{
    switch (variant) {
    case TAccessVariant::Alternate:
        return QStringLiteral("QWZJ");
    case TAccessVariant::CA:
        return QStringLiteral("CA");
    case TAccessVariant::Standard:
        break;
    }
    return QStringLiteral("STD");
}

std::optional<quint32> AccessCodeOfDay(const QByteArray& key, const QDate& day, TAccessVariant variant)
{
    if (key.size() < kMinKeyBytes || !day.isValid())
        return std::nullopt;
    // The tag is part of the hashed text, so changing its spelling changes that variant's codes.
    const QByteArray message =
        (day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('|') + AccessVariantTag(variant)).toUtf8();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.constData(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(message.constData()), static_cast<size_t>(message.size()), digest,
              &length) ||
        length < 4)
        return std::nullopt;
    // Each byte is widened before its shift; a plain byte of 0x80 or more, promoted to int, would
    // run into the sign bit at 24.
    const quint32 word = (quint32(digest[0]) << 24) | (quint32(digest[1]) << 16) | (quint32(digest[2]) << 8) |
                         quint32(digest[3]);
    // For example, 4294967295 leaves 94967295. A small remainder has fewer than eight digits, so
    // 1234567 is matched by "1234567" and by "01234567".
    return word % kCodeModulus;
}

bool AccessCodeMatches(const QByteArray& key, const QString& typed, const QDate& day, TAccessVariant variant)
{
    if (typed.isEmpty() || typed.size() > 8)
        return false;
    quint32 value = 0;
    for (const QChar c : typed) {
        // QChar::isDigit would also accept digits of other scripts, for which subtracting '0'
        // gives no digit value.
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + quint32(c.unicode() - u'0');
    }
    const std::optional<quint32> expected = AccessCodeOfDay(key, day, variant);
    if (!expected)
        return false;
    const quint32 want = *expected;
    return CRYPTO_memcmp(&value, &want, sizeof value) == 0;
}

QByteArray SupportKeyFromHex(const QString& hex)
{
    const QString text = hex.trimmed();
    // QByteArray::fromHex skips characters it cannot read instead of failing, so the text is
    // checked beforehand.
    if (text.size() % 2 != 0)
        return {};
    for (const QChar c : text) {
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f'))
            return {};
    }
    const QByteArray key = QByteArray::fromHex(text.toLatin1());
    return key.size() >= kMinKeyBytes ? key : QByteArray();
}

QByteArray StoredSupportKey()
{
    return SupportKeyFromHex(kyx::secrets::ReadSecret(ConfigINI(), kSupportKeySetting, QString()));
}
