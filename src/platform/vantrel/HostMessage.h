#pragma once
// The envelope of one message between the host-communication library and a host.
//
// On the wire every message is one frame:
//
//     frame   = length payload            length: 4 bytes, unsigned, big-endian, the payload's byte count
//     payload = kind LF *(name "=" value LF) LF body
//
// The payload is Windows-1252 text. `kind` is an upper-case word naming the request ("OPEN", "SENDRCV", ...)
// or "REPLY". Field names are ASCII letters and digits; values are single-line texts (no CR or LF) of any
// length. The body is everything after the empty line, taken as it is (a record text, an error text, an
// inventory list); it may be empty. A reply carries the field "Result" with the TVantrelReturn ordinal.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace kyx
{

class HostMessage
{
public:
    HostMessage() = default;
    explicit HostMessage(QString kind) : m_kind(std::move(kind)) {}

    const QString& kind() const { return m_kind; }
    void setKind(const QString& kind) { m_kind = kind; }

    // Field values by name (case-sensitive; the first of a repeated name wins). A missing field reads empty.
    QString field(const QString& name) const;
    bool hasField(const QString& name) const;
    // Sets (replaces) a field. Line breaks in the value would break the envelope: they become blanks.
    void setField(const QString& name, const QString& value);
    const QList<QPair<QString, QString>>& fields() const { return m_fields; }

    // The body as bytes (a record already in single-byte form) or as text (decoded from Windows-1252).
    const QByteArray& body() const { return m_body; }
    void setBody(const QByteArray& body) { m_body = body; }
    QString bodyText() const;
    void setBodyText(const QString& text);

    // The payload of the message (without the length prefix) and the whole frame.
    QByteArray payload() const;
    QByteArray frame() const;

    // Reads a payload; nullopt when it is not a well-formed envelope (no kind line, a kind that is not an
    // upper-case word, a field line without "=", no empty line before the body).
    static std::optional<HostMessage> fromPayload(const QByteArray& payload);

private:
    QString m_kind;
    QList<QPair<QString, QString>> m_fields;
    QByteArray m_body;
};

// Frame helpers shared by both ends.
namespace hostframe
{
constexpr int HeaderSize = 4;
// The payload length announced by the first four bytes of data (which must hold at least four bytes).
quint32 announcedLength(const QByteArray& data);
QByteArray lengthPrefix(quint32 length);
} // namespace hostframe

} // namespace kyx
