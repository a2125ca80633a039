/*
 * Enciphers and deciphers field values held as text, telling current, legacy and plain values
 * apart by their shape. Classify is the hub: reading passes plain values through unchanged, and
 * EncryptString and EncryptText use it to avoid sealing a value twice. Keys have to be set
 * beforehand: sealing throws without the current key, while a value that cannot be read is logged
 * and shown as empty text. The field hooks build on the same steps but let OnDecrypt and OnEncrypt
 * handlers take over.
 */
#include "Lib/encryption/CDVEncBase.h"

#include "Lib/encryption/CDVCipher.h"
#include "Lib/encryption/CDVKeyFile.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/text/Cp1252.h"

#include <QDir>

#include <QCryptographicHash>
#include <QDebug>

const QString TCDVEncBase::kCipherPrefix = QStringLiteral("v2:");

namespace {

// Tests the ASCII ranges only, so accented letters and other scripts are refused and the later
// conversion to Latin-1 loses nothing.
bool IsBase64Char(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'+' || u == u'/';
}

// The bytes of strict, canonical Base64 text (standard alphabet, "=" padding, no line breaks); empty when
// the text is anything else.
QByteArray StrictBase64(QStringView text)
{
    if (text.isEmpty() || text.size() % 4 != 0)
        return {};
    qsizetype end = text.size();
    for (int pad = 0; pad < 2 && end > 0 && text.at(end - 1) == u'='; ++pad)
        --end;
    for (qsizetype i = 0; i < end; ++i) {
        if (!IsBase64Char(text.at(i)))
            return {};
    }
    const QByteArray ascii = text.toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    // Encoding again catches spare bits that a decoder may ignore: "QR==" decodes to the same byte
    // as "QQ==" but does not come back as itself, so it is refused.
    if (!decoded || decoded.decoded.toBase64() != ascii)
        return {};
    return decoded.decoded;
}

QString FieldPlace(const kyx::db::Field& field)
{
    return field.DataSet().Name() + QLatin1Char('.') + field.FieldName();
}

} // namespace

TCDVEncBase::TCDVEncBase(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("cebDMD"));
}

TCDVEncBase::~TCDVEncBase()
{
    m_key.fill('\0');
    m_legacyKey.fill('\0');
}

// ---- the key ---------------------------------------------------------------------------------------------

void TCDVEncBase::SetKey(const QByteArray& key)
{
    if (key.size() != cdvcipher::kKeySize)
        throw std::invalid_argument("The field key must be 32 bytes");
    m_key = key;
}

// A warning is logged but does not stop the loading. A failed result returns false and leaves the
// present key as it was; *error is written only then, and the pointer may be null.
bool TCDVEncBase::LoadInstallationKey(const QString& dataRoot, QString* error)
{
    const TCDVKeyFileResult result = LoadOrCreateFieldKey(dataRoot);
    if (!result.Ok()) {
        Log(result.Error);
        if (error)
            *error = result.Error;
        return false;
    }
    if (!result.Warning.isEmpty())
        Log(result.Warning);
    if (result.Created)
        Log(QStringLiteral("A new field key was created in %1; keep it with the backups of the data")
                .arg(QDir(dataRoot).filePath(kFieldKeyFileName)));
    SetKey(result.Key);
    return true;
}

void TCDVEncBase::SetLegacyKey(const QByteArray& key)
{
    // An empty key is accepted and removes the legacy key, which ends legacy reading and also the
    // layout check in Classify.
    if (!key.isEmpty() && key.size() != cdvcipher::kLegacyKeySize)
        throw std::invalid_argument("The legacy field key must be 16 bytes");
    m_legacyKey = key;
}

// ---- classification --------------------------------------------------------------------------------------

TCDVEncBase::TextKind TCDVEncBase::Classify(const QString& text) const
{
    if (text.isEmpty())
        return TextKind::Empty;
    // Our own cipher text: the prefix and a well-formed body (nonce, cipher bytes, tag). A clerk's value
    // that merely starts with the prefix stays plain and is enciphered.
    if (text.startsWith(kCipherPrefix))
        return StrictBase64(QStringView(text).mid(kCipherPrefix.size())).size() >=
                       cdvcipher::kNonceSize + cdvcipher::kTagSize
                   ? TextKind::Current
                   : TextKind::Plain;
    // The older program's cipher text: canonical Base64 of whole blocks. With its key at hand the final
    // block's layout must check out too, so that a plain value that happens to look like Base64 stays plain.
    const QByteArray bytes = StrictBase64(text);
    // The smallest legacy value is one block, 16 bytes or 24 characters of Base64. Without the
    // legacy key the shape alone decides, so any canonical Base64 of whole blocks counts as
    // legacy.
    if (bytes.isEmpty() || bytes.size() % cdvcipher::kBlockSize != 0)
        return TextKind::Plain;
    QByteArray plain;
    if (!m_legacyKey.isEmpty() && !cdvcipher::LegacyDecrypt(m_legacyKey, bytes, &plain))
        return TextKind::Plain;
    return TextKind::Legacy;
}

bool TCDVEncBase::IsEncrypted(const QString& text) const
{
    const TextKind kind = Classify(text);
    return kind == TextKind::Current || kind == TextKind::Legacy;
}

// ---- values ----------------------------------------------------------------------------------------------

QString TCDVEncBase::EncryptWithNonce(const QString& text, const QByteArray& nonce) const
{
    if (!HasKey())
        throw ECDVCipherError("No field key is loaded; the value cannot be stored enciphered");
    const QByteArray sealed = cdvcipher::GcmEncrypt(m_key, nonce, text.toUtf8());
    if (sealed.isEmpty())
        throw ECDVCipherError("The value cannot be enciphered");
    // The nonce goes in front because Decipher cuts it off again by length. Five UTF-8 bytes give
    // 12 + 5 + 16 = 33 bytes, 44 Base64 characters, and 47 with the prefix.
    return kCipherPrefix + QString::fromLatin1((nonce + sealed).toBase64());
}

QVariant TCDVEncBase::EncryptString(const QVariant& value) const
{
    if (value.isNull())
        return value;
    const QString text = value.toString();
    // Returning enciphered text unchanged makes a second call harmless to the value. Empty text
    // stays empty and needs no key.
    if (text.isEmpty() || IsEncrypted(text))
        return value;
    return EncryptWithNonce(text, cdvcipher::RandomBytes(cdvcipher::kNonceSize));
}

// Skips the classification, so text that already looks enciphered is sealed as a plain value, and
// empty text is sealed too. The latter gives 28 bytes, the least that Classify accepts as current.
QString TCDVEncBase::EncryptAlways(const QString& text) const
{
    return EncryptWithNonce(text, cdvcipher::RandomBytes(cdvcipher::kNonceSize));
}

// Expects the kind that Classify gave for the same text; anything but Current takes the legacy
// path. On failure *plain is left alone, and reporting is up to the caller.
bool TCDVEncBase::Decipher(const QString& stored, TextKind kind, QString* plain) const
{
    QByteArray bytes;
    if (kind == TextKind::Current) {
        const QByteArray raw = StrictBase64(QStringView(stored).mid(kCipherPrefix.size()));
        if (raw.size() < cdvcipher::kNonceSize + cdvcipher::kTagSize || !HasKey() ||
            !cdvcipher::GcmDecrypt(m_key, raw.left(cdvcipher::kNonceSize), raw.mid(cdvcipher::kNonceSize), &bytes))
            return false;
        *plain = QString::fromUtf8(bytes);
        return true;
    }
    // Legacy text was single-byte (Windows-1252) before it was enciphered.
    if (m_legacyKey.isEmpty() || !cdvcipher::LegacyDecrypt(m_legacyKey, StrictBase64(stored), &bytes))
        return false;
    *plain = kyx::fromCp1252(bytes);
    return true;
}

QVariant TCDVEncBase::DecryptString(const QVariant& value) const
{
    if (value.isNull())
        return value;
    const QString text = value.toString();
    const TextKind kind = Classify(text);
    if (kind == TextKind::Empty || kind == TextKind::Plain)
        return value;
    QString plain;
    if (Decipher(text, kind, &plain))
        return plain;
    ReportUnreadable(text, QString());
    // The caller gets empty text rather than the cipher text, so the stored form is not mistaken
    // for a value.
    return QString();
}

// ---- field hooks -----------------------------------------------------------------------------------------

void TCDVEncBase::DecryptText(kyx::db::Field& sender, QString& text, bool displayText) const
{
    text.clear();
    if (sender.IsNull())
        return;
    const QString stored = sender.AsString();
    const TextKind kind = Classify(stored);
    if (kind == TextKind::Empty || kind == TextKind::Plain) {
        text = stored;
        return;
    }
    // A handler replaces the built-in deciphering and finds the stored text already in place. What
    // it leaves there is the result, and no unreadable notice is made here.
    if (OnDecrypt) {
        text = stored;
        OnDecrypt(sender, text, displayText);
        return;
    }
    if (!Decipher(stored, kind, &text)) {
        text.clear();
        ReportUnreadable(stored, FieldPlace(sender));
    }
}

void TCDVEncBase::EncryptText(kyx::db::Field& sender, const QString& text) const
{
    // This test comes before the handler, so enciphered text is stored as it stands and OnEncrypt
    // never sees it. For other text the handler, when set, replaces the store below.
    if (IsEncrypted(text)) {
        sender.SetAsString(text);
        return;
    }
    if (OnEncrypt) {
        OnEncrypt(sender, text);
        return;
    }
    sender.SetAsString(EncryptString(text).toString());
}

// ---- notices ---------------------------------------------------------------------------------------------

void TCDVEncBase::ReportUnreadable(const QString& stored, const QString& where) const
{
    // Once per stored text: a grid repaints the same cell many times. The digest of the cipher text, never the
    // text, is what is remembered.
    const QByteArray digest = QCryptographicHash::hash(stored.toUtf8(), QCryptographicHash::Sha256).left(12);
    // The place is not part of the digest, so the same stored text in two fields is logged once,
    // with the first place.
    if (m_reported.contains(digest))
        return;
    m_reported.insert(digest);
    // Legacy here does mean a missing key: with a key loaded, Classify calls text Legacy only if
    // it deciphers, and then there is nothing to report.
    const QString what = Classify(stored) == TextKind::Legacy
                             ? QStringLiteral("it is in the older program's format, whose key is not available")
                             : QStringLiteral("the key does not fit it or it is damaged");
    Log(QStringLiteral("An enciphered value%1 cannot be read (%2); it is shown empty")
            .arg(where.isEmpty() ? QString() : QStringLiteral(" of ") + where, what));
}

void TCDVEncBase::Log(const QString& line) const
{
    if (OnLog)
        OnLog(line);
    else
        qWarning().noquote() << line;
}

// The returned callback holds a reference, so the application object must outlive it. Started() is
// asked for each line, so lines logged before the start go to qWarning and later ones to the
// application's log.
TCDVEncBase::LogEvent ApplicationEncryptionLog(TCustomKYXApplication& app)
{
    return [&app](const QString& line) {
        if (app.Started())
            app.LogError(line, QStringLiteral("TCDVEncBase"));
        else
            qWarning().noquote() << line;
    };
}
