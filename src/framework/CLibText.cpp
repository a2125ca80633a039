/*
 * Cuts fields out of delimited text and replaces or removes characters. The extraction functions
 * share one scanner, ExtractStrX, and differ only in the quote character they pass; a null one
 * turns quoting off.
 */
#include "framework/CLibText.h"

void StripChars(QString& tStr, const QString& sStr)
{
    for (const QChar c : sStr)
        tStr.remove(c);
}

QString ExtractWord(const QString& s, int index, QChar delim)
{
    return ExtractStrX(s, index, delim, QChar());
}

QString ExtractStr(const QString& s, int index, QChar delim)
{
    return ExtractStrX(s, index, delim, QLatin1Char('"'));
}

QString ExtractStrX(const QString& s, int index, QChar delim, QChar quoteChar)
{
    if (index < 1 || s.isEmpty())
        return {};
    const bool quoting = !quoteChar.isNull();
    bool quoted = false;
    int field = 1;
    qsizetype start = 0;
    qsizetype pos = 0;
    // For a"b,c"d,e and index 1 the first comma falls inside quotes, so the scan stops at the
    // second one.
    for (; pos < s.size(); ++pos) {
        const QChar c = s.at(pos);
        if (quoting && c == quoteChar) {
            quoted = !quoted;
        } else if (c == delim && !quoted) {
            if (field == index)
                break;
            ++field;
            start = pos + 1;
        }
    }
    // The text ran out before the wanted field was reached.
    if (field != index)
        return {};
    QString result = s.mid(start, pos - start);
    // The field "a,b" with its quotes has 5 characters, and the middle 3 are kept.
    if (quoting && result.startsWith(quoteChar))
        result = result.mid(1, result.size() - 2);
    return result;
}

QString ConvertChars(const QString& source, const QString& from, const QString& to)
{
    QString result;
    result.reserve(source.size());
    for (const QChar c : source) {
        // The first position counts when from repeats a character. With from "-b" and to "+", a-b
        // becomes a+.
        const qsizetype k = from.indexOf(c);
        if (k < 0)
            result += c;
        else if (k < to.size())
            result += to.at(k);
    }
    return result;
}

QString SwapStr(const QString& source, const QString& from, const QString& to)
{
    if (from.isEmpty())
        return source;
    QString result;
    result.reserve(source.size());
    qsizetype pos = 0;
    while (pos < source.size()) {
        // Matches are taken from the left: replacing aa by b in aaa gives ba.
        if (pos + from.size() <= source.size() &&
            QStringView(source).mid(pos, from.size()).compare(from, Qt::CaseInsensitive) == 0) {
            result += to;
            pos += from.size();
        } else {
            result += source.at(pos);
            ++pos;
        }
    }
    return result;
}
