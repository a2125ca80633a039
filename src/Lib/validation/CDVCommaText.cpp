/*
 * Turns comma text into items and back, and splits name=value lines. The splitter moves one
 * position through the text: the item readers leave it just after an item, then blanks and at most
 * one comma are skipped before the next. The joiner quotes whatever the splitter would otherwise
 * break apart.
 */
#include "Lib/validation/CDVCommaText.h"

namespace {

bool isBlank(QChar c)
{
    const ushort u = c.unicode();
    // NUL is left out so that skipBlanks stops at it and the splitter can end the text there.
    return u >= 1 && u <= 32;
}

// Reads a quoted item starting at text[pos] == '"'; pos ends after the closing quote (or at
// the end of the text when the quote is never closed).
QString readQuoted(const QString& text, qsizetype& pos)
{
    QString item;
    ++pos; // opening quote
    while (pos < text.size()) {
        const QChar c = text.at(pos);
        if (c == u'"') {
            // A doubled quote adds one quote and reading goes on: "a""b" in the text gives a"b.
            if (pos + 1 < text.size() && text.at(pos + 1) == u'"') {
                item += u'"';
                pos += 2;
                continue;
            }
            ++pos;
            return item;
        }
        if (c.unicode() == 0)
            return item;
        item += c;
        ++pos;
    }
    return item;
}

QString readPlain(const QString& text, qsizetype& pos)
{
    const qsizetype start = pos;
    while (pos < text.size()) {
        const QChar c = text.at(pos);
        // A quote inside a plain item is an ordinary character, so a"b stays whole.
        if (c.unicode() <= 32 || c == u',')
            break;
        ++pos;
    }
    return text.mid(start, pos - start);
}

void skipBlanks(const QString& text, qsizetype& pos)
{
    while (pos < text.size() && isBlank(text.at(pos)))
        ++pos;
}

bool needsQuotes(const QString& item)
{
    for (const QChar c : item) {
        if (c.unicode() <= 32 || c == u'"' || c == u',')
            return true;
    }
    return false;
}

} // namespace

QStringList CDVSplitCommaText(const QString& text)
{
    QStringList items;
    qsizetype pos = 0;
    skipBlanks(text, pos);
    // A NUL character ends the text, as it ends a C string.
    while (pos < text.size() && text.at(pos).unicode() != 0) {
        items << (text.at(pos) == u'"' ? readQuoted(text, pos) : readPlain(text, pos));
        skipBlanks(text, pos);
        if (pos < text.size() && text.at(pos) == u',') {
            // In "a," the comma is the last character, so the empty item after it is added here;
            // the loop ends before it could be read.
            if (pos + 1 >= text.size() || text.at(pos + 1).unicode() == 0)
                items << QString();
            ++pos;
            skipBlanks(text, pos);
        }
    }
    return items;
}

QString CDVJoinCommaText(const QStringList& items)
{
    // Joined plainly, one empty item would give an empty text, which splits into no items at all.
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    parts.reserve(items.size());
    for (const QString& item : items) {
        if (needsQuotes(item)) {
            QString quoted = item;
            quoted.replace(u'"', QStringLiteral("\"\""));
            parts << u'"' + quoted + u'"';
        } else {
            parts << item;
        }
    }
    return parts.join(u',');
}

bool CDVSplitNameValue(const QString& line, QString* name, QString* value)
{
    // Later equal signs belong to the value: "a=b=c" gives "a" and "b=c".
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) {
        name->clear();
        value->clear();
        return false;
    }
    *name = line.left(eq);
    *value = line.mid(eq + 1);
    return true;
}
