#pragma once
// The field encryptor: turns an owner identity value into stored cipher text and back, and serves as the
// get-text and set-text hook of enciphered dataset fields, so that controls, grids and reports show the plain
// text while the table holds the cipher text.
//
// Stored forms:
//   current  "v2:" + Base64(nonce | AES-256-GCM cipher text | tag) over the UTF-8 bytes of the text, under
//            the installation's key (CDVKeyFile.h). Every write produces this form.
//   legacy   Base64 of AES-128 blocks in the older program's layout (a whole number of 16-byte blocks). Its
//            key was derived from a pass phrase this program does not have, so legacy cipher text is
//            recognised but cannot be read: it shows empty. SetLegacyKey() takes the raw 16-byte key should
//            one ever be recovered; no derivation is guessed.
//   plain    anything else: a value never enciphered; shown as stored, enciphered at its next write.
// The "v2:" prefix is what marks cipher text. A plain value holding "=" is enciphered like any other; a value
// that already is cipher text is never enciphered again.
//
// A stored value that cannot be read (unknown key, damaged, legacy) shows as the empty text and is logged
// once, naming the field but never the value; it never raises to a grid or a report. No decrypted value is
// ever logged.
#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

namespace kyx::db {
class Field;
}

// Raised when a value cannot be enciphered (no key yet): the value is not stored in the clear instead.
class ECDVCipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TCDVEncBase : public QObject {
public:
    using DecryptEvent = std::function<void(kyx::db::Field& sender, QString& text, bool displayText)>;
    using EncryptEvent = std::function<void(kyx::db::Field& sender, const QString& text)>;
    using LogEvent = std::function<void(const QString& line)>;

    enum class TextKind { Empty, Plain, Current, Legacy };

    static const QString kCipherPrefix; // "v2:"

    explicit TCDVEncBase(QObject* parent = nullptr);
    ~TCDVEncBase() override;

    // ---- the key
    // The installation key (32 bytes); throws std::invalid_argument for another size.
    void SetKey(const QByteArray& key);
    bool HasKey() const { return !m_key.isEmpty(); }
    // Reads (at the first start: creates) the key file of the data root. False, with the reason logged and in
    // `error`, when there is no usable key; values can then be neither written nor read.
    bool LoadInstallationKey(const QString& dataRoot, QString* error = nullptr);
    // The raw key of the legacy format (16 bytes); empty forgets it.
    void SetLegacyKey(const QByteArray& key);

    // ---- values
    // Null, empty and already enciphered values come back unchanged; any other value's text comes back as
    // current cipher text. Throws ECDVCipherError without a key.
    QVariant EncryptString(const QVariant& value) const;
    // Null and empty come back unchanged, plain text as stored, cipher text as its plain text; cipher text
    // that cannot be read comes back as the empty text (and is logged).
    QVariant DecryptString(const QVariant& value) const;
    // The current cipher form of any non-empty text, also of one that merely looks like cipher text (a secret
    // in hex reads as the older program's Base64): what is handed in is always enciphered. Throws
    // ECDVCipherError without a key.
    QString EncryptAlways(const QString& text) const;
    // Whether the text is stored cipher text (current or legacy form).
    bool IsEncrypted(const QString& text) const;
    TextKind Classify(const QString& text) const;

    // ---- field hooks (Field::OnGetText / Field::OnSetText)
    void DecryptText(kyx::db::Field& sender, QString& text, bool displayText) const;
    void EncryptText(kyx::db::Field& sender, const QString& text) const;

    // Replace the built-in decryption or encryption of field text when set (nothing in the program sets them).
    DecryptEvent OnDecrypt;
    EncryptEvent OnEncrypt;
    // Where the one-line notices go; the debug output when unset (the program hands ApplicationEncryptionLog).
    LogEvent OnLog;

    // The current form of a text under an explicit nonce: for known-answer tests only.
    QString EncryptWithNonce(const QString& text, const QByteArray& nonce) const;

private:
    // The plain text of stored cipher text; false when it cannot be read.
    bool Decipher(const QString& stored, TextKind kind, QString* plain) const;
    void ReportUnreadable(const QString& stored, const QString& where) const;
    void Log(const QString& line) const;

    QByteArray m_key;
    QByteArray m_legacyKey;
    mutable QSet<QByteArray> m_reported; // digests of unreadable cipher texts already logged
};

class TCustomKYXApplication;

// The program's notices of an encryptor: app's error log once app has started, the debug output before (app must
// outlive the encryptor that is handed it).
TCDVEncBase::LogEvent ApplicationEncryptionLog(TCustomKYXApplication& app);

