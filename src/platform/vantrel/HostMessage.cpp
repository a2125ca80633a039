/*
 * Builds and parses the message envelope. On the way out, setField collects single-line fields,
 * payload writes them ahead of the raw body and frame puts the length in front. On the way in,
 * announcedLength gives the byte count and fromPayload takes the payload apart again. The head
 * passes through Windows-1252 both ways, while body bytes are copied untouched.
 */
#include "platform/vantrel/HostMessage.h"

#include "platform/text/Cp1252.h"

namespace kyx
{
namespace
{

bool isKindWord(const QString& kind)
{
    if (kind.isEmpty())
        return false;
    for (QChar c : kind) {
        const bool upper = c.unicode() >= 'A' && c.unicode() <= 'Z';
        const bool digit = c.unicode() >= '0' && c.unicode() <= '9';
        if (!upper && !digit)
            return false;
    }
    return true;
}

// Each character is replaced on its own, so a CR LF pair becomes two blanks.
QString singleLine(QString value)
{
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

QString HostMessage::field(const QString& name) const
{
    for (const auto& f : m_fields) {
        if (f.first == name)
            return f.second;
    }
    return {};
}

bool HostMessage::hasField(const QString& name) const
{
    for (const auto& f : m_fields) {
        if (f.first == name)
            return true;
    }
    return false;
}

void HostMessage::setField(const QString& name, const QString& value)
{
    for (auto& f : m_fields) {
        if (f.first == name) {
            f.second = singleLine(value);
            return;
        }
    }
    m_fields.append({name, singleLine(value)});
}

QString HostMessage::bodyText() const
{
    return fromCp1252(m_body);
}

void HostMessage::setBodyText(const QString& text)
{
    m_body = toCp1252(text);
}

QByteArray HostMessage::payload() const
{
    QString head = m_kind + QLatin1Char('\n');
    for (const auto& f : m_fields)
        head += f.first + QLatin1Char('=') + f.second + QLatin1Char('\n');
    head += QLatin1Char('\n');
    return toCp1252(head) + m_body;
}

QByteArray HostMessage::frame() const
{
    const QByteArray p = payload();
    return hostframe::lengthPrefix(static_cast<quint32>(p.size())) + p;
}

std::optional<HostMessage> HostMessage::fromPayload(const QByteArray& payload)
{
    // The first empty line ends the head, so later ones stay in the body:
    // "REPLY\nResult=0\n\nA\n\nB" gives the body "A\n\nB".
    const qsizetype headEnd = payload.indexOf("\n\n");
    if (headEnd < 0)
        return std::nullopt;
    const QStringList lines = fromCp1252(payload.left(headEnd)).split(QLatin1Char('\n'));
    HostMessage msg(lines.value(0));
    if (!isKindWord(msg.m_kind))
        return std::nullopt;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        // Refuses a missing "=" (-1) and an empty name (0). The first "=" splits, so "Note=a=b"
        // gives the value "a=b"; an empty value is accepted.
        if (eq <= 0)
            return std::nullopt;
        msg.m_fields.append({lines[i].left(eq), lines[i].mid(eq + 1)});
    }
    msg.m_body = payload.mid(headEnd + 2);
    return msg;
}

namespace hostframe
{

quint32 announcedLength(const QByteArray& data)
{
    // Going through unsigned char keeps a byte such as 0xC8 at 200 where char is signed; a direct
    // cast would sign-extend it and spoil the higher bytes.
    const auto b = [&](int i) { return static_cast<quint32>(static_cast<unsigned char>(data.at(i))); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

// A length of 300 (0x12C) becomes the bytes 00 00 01 2C.
QByteArray lengthPrefix(quint32 length)
{
    QByteArray out(HeaderSize, '\0');
    out[0] = static_cast<char>((length >> 24) & 0xFF);
    out[1] = static_cast<char>((length >> 16) & 0xFF);
    out[2] = static_cast<char>((length >> 8) & 0xFF);
    out[3] = static_cast<char>(length & 0xFF);
    return out;
}

} // namespace hostframe
} // namespace kyx
