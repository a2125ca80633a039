/*
 * Turns the raw bytes of a DMS export into plain delimited lines and cleans single values
 * afterwards. The functions keep no state between calls, and input that does not fit comes back as
 * nullopt or unchanged rather than as an exception. ScrambleDmsFile picks a key by the file's
 * extension and hands it to ScrambleBlocks; because XOR undoes itself, the same call scrambles and
 * unscrambles.
 */
#include "integration/XmlImportText.h"

#include <QFileInfo>
#include <QList>
#include <algorithm>

namespace kyx::import
{

namespace
{

// Breaks at LF and drops a CR before it, so both line-end styles read alike. The empty piece after
// a final LF is no line, and empty input gives an empty list.
QList<QByteArray> SplitLines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

QString Strip(const QString& value, QStringView characters)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value)
        if (!characters.contains(c))
            out += c;
    return out;
}

std::optional<int> Digits(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // isDigit also accepts the digits of other scripts, hence the ASCII bound.
    for (const QChar c : text)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    return text.toInt();
}

} // namespace

std::optional<QByteArray> NormalizeHeaderDealData(const QByteArray& bytes)
{
    static const QByteArray header = "HEADER:", deal = "DEAL DATA:";
    const QList<QByteArray> lines = SplitLines(bytes);
    if (lines.isEmpty() || !lines.first().startsWith(header))
        return std::nullopt;
    QByteArray prefix, out;
    for (const QByteArray& line : lines) {
        if (line.startsWith(header)) {
            const QList<QByteArray> pieces = line.split('"');
            // In HEADER:"A","B" the quoted values sit at the odd positions, so piece 3 is B. A
            // further header line replaces the prefix for the deals below it.
            prefix = (pieces.size() > 3 ? pieces.at(3) : QByteArray()) + ',';
        } else if (line.startsWith(deal)) {
            out += prefix + line.mid(deal.size()) + "\r\n";
        }
    }
    return out;
}

QByteArray ScrambleBlocks(const QByteArray& bytes, const QByteArray& key, int start)
{
    QByteArray out = bytes;
    if (key.isEmpty())
        return out;
    for (qsizetype i = start; i < out.size(); ++i)
        out[i] = char(out.at(i) ^ key.at((i - start) % key.size()));
    return out;
}

ScrambleKind ScrambleKindOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(QLatin1String("REY"), Qt::CaseInsensitive) == 0)
        return ScrambleKind::Rey;
    if (suffix.compare(QLatin1String("ADP"), Qt::CaseInsensitive) == 0)
        return ScrambleKind::Adp;
    return ScrambleKind::FileName;
}

QByteArray ScrambleDmsFile(const QByteArray& bytes, const QString& fileName, const QByteArray& adpKey,
                           quint8 reyConstant)
{
    switch (ScrambleKindOf(fileName)) {
    case ScrambleKind::Rey: {
        if (bytes.size() <= 12)
            return bytes;
        // These 12 bytes are never altered, so both directions derive the same key. The addition
        // wraps at 256: 250 plus 10 gives 4.
        QByteArray key = bytes.left(12);
        for (char& b : key)
            b = char(quint8(b) + reyConstant);
        return ScrambleBlocks(bytes, key, 12);
    }
    case ScrambleKind::Adp:
        return ScrambleBlocks(bytes, adpKey);
    case ScrambleKind::FileName:
        break;
    }
    QByteArray key = QFileInfo(fileName).fileName().toUpper().toLatin1();
    std::reverse(key.begin(), key.end());
    return ScrambleBlocks(bytes, key);
}

QString RemoveFieldDelimiterFromValue(const QString& line)
{
    QString out = line;
    bool quoted = false;
    // A doubled quote flips the state twice and so changes nothing; an unclosed one blanks the
    // commas up to the end of the line.
    for (QChar& c : out) {
        if (c == u'"')
            quoted = !quoted;
        else if (quoted && c == u',')
            c = u' ';
    }
    return out;
}

std::optional<QDate> convertToDateTime(const QString& text)
{
    const QString s = text.trimmed();
    std::optional<int> month, day, year;
    if (s.size() >= 7) {
        // 3152024 has 7 characters and gives year 2024, day 15 and month 3; 03152024 gives the
        // same date.
        const qsizetype n = s.size();
        year = Digits(s.right(4));
        day = Digits(s.mid(n - 6, 2));
        month = Digits(n == 7 ? s.left(1) : s.mid(n - 8, 2));
    } else {
        month = Digits(s.left(2));
        day = Digits(s.mid(2, 2));
        year = Digits(s.mid(4, 4));
    }
    // A year is always four digits, so a value of fewer than seven characters never reads as a date.
    if (!month || !day || !year || s.size() < 7)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString StripStagedValue(const QString& value)
{
    // Unlike the list for text columns, this one keeps the ampersand, apostrophe, comma and
    // period.
    return Strip(value, u"!@#$%^*()[]{};:<>?~-_+=|/\\`\"");
}

QString StripTextColumnValue(const QString& value)
{
    return Strip(value, u"!@#$%^&*()[]{}';:<>,.?~-_+=|/\\`\"");
}

} // namespace kyx::import
