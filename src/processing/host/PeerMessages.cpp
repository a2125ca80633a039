/*
 * Turns a peer's answers into lines for the clerk: a keyed line is split into subject and text, a
 * message is worded as one line, and lines are joined under a heading.
 */
#include "processing/host/PeerMessages.h"

namespace kyx
{

QString PeerMessageLine(const TPeerMessage& message)
{
    const QString text = message.text.trimmed();
    if (message.subject.isEmpty())
        return text;
    QString line = message.subject + QStringLiteral(": ") + (text.isEmpty() ? QStringLiteral("no reason given") : text);
    if (!message.code.trimmed().isEmpty())
        line += QStringLiteral(" (code %1)").arg(message.code.trimmed());
    return line;
}

TPeerMessage PeerKeyedLine(const QString& kind, const QString& line)
{
    const qsizetype bar = line.indexOf(u'|');
    // Covers a missing bar (-1) and an empty key (0). With kind "Deal", "X300|Late|again" gives
    // subject "Deal X300" and text "Late|again".
    if (bar <= 0)
        return {QString(), QString(), line.trimmed()};
    return {kind + u' ' + line.left(bar).trimmed(), QString(), line.mid(bar + 1).trimmed()};
}

QString PeerMessagesText(const QString& heading, const QStringList& lines)
{
    QStringList out{heading};
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty())
            out << line;
    return out.join(QStringLiteral("\r\n"));
}

} // namespace kyx
