#pragma once
// What a peer (the state host, a dealer system) answers about the things it turned down, in the clerk's words:
// which deal or control, the peer's own text and the code of its answer -- never the raw line as it came off
// the wire. The roads that show a peer's answer word it here, so that a refused import, back-out, recovery or
// registration reads the same.
#include <QList>
#include <QString>
#include <QStringList>

namespace kyx
{

struct TPeerMessage {
    QString subject; // what the peer answered about ("Deal X300", "Control 10000001"); empty: nothing named
    QString code;    // the code of the peer's answer; empty when it gave none
    QString text;    // the peer's own words
};

// "<subject>: <text>", followed by " (code <code>)" when the answer has a code; "no reason given" stands for
// an empty text; a message that names nothing is its text alone.
QString PeerMessageLine(const TPeerMessage& message);
// A peer's "<key>|<text>" line about a thing of the given kind ("Deal"); a line without a key is its text.
TPeerMessage PeerKeyedLine(const QString& kind, const QString& line);
// The heading, then one line per message (blank lines left out), CR LF between them.
QString PeerMessagesText(const QString& heading, const QStringList& lines);

} // namespace kyx
