/*
 * Parses a map file into a TImportMap and uses it to turn delimited lines into an XML document of
 * records. ParseImportMap comes first and vouches for the map: at least one Field, and element
 * names that TranslateDelimited can write as they stand. A fault in the map rejects it whole,
 * while a fault in a data line costs only that record. DmsText supplies the text, choosing the
 * encoding once for the entire file.
 */
#include "integration/XmlTranslator.h"

#include "integration/XmlElementText.h"
#include "platform/text/Cp1252.h"

#include <QStringDecoder>
#include <algorithm>

namespace kyx::import
{

namespace
{

// The character ranges of XML 1.0: of the control characters below 0x20 only tab, LF and CR pass,
// and surrogates, U+FFFE and U+FFFF are out.
bool XmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Escaped element text; false when the value holds a character XML 1.0 cannot carry.
bool AppendEscaped(QString& out, const QString& value)
{
    // Checked by code point, since a character such as U+1F600 is two surrogates in UTF-16 and
    // each half alone would fail. On false, out is unchanged.
    const QList<uint> characters = value.toUcs4();
    if (!std::all_of(characters.begin(), characters.end(), [](uint c) { return XmlChar(c); }))
        return false;
    out += XmlElementText(QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                                            characters.size()));
    return true;
}

// Map values arrive trimmed, so a literal tab would be lost and needs its word. A single character
// must be visible ASCII and not the double quote.
std::optional<QChar> DelimiterOf(const QString& value)
{
    const QString v = value.trimmed();
    if (v.compare(QLatin1String("TAB"), Qt::CaseInsensitive) == 0)
        return u'\t';
    if (v.compare(QLatin1String("PIPE"), Qt::CaseInsensitive) == 0)
        return u'|';
    if (v.compare(QLatin1String("COMMA"), Qt::CaseInsensitive) == 0)
        return u',';
    if (v.compare(QLatin1String("SEMICOLON"), Qt::CaseInsensitive) == 0)
        return u';';
    if (v.size() == 1 && v != QLatin1String("\"") && v.at(0).unicode() > 32 && v.at(0).unicode() < 127)
        return v.at(0);
    return std::nullopt;
}

// Expects reason to be empty on entry. A refused value may already be in the map, so the caller
// has to discard the map once a reason is set. Field lines add up in order; for the other keys the
// last line wins.
bool ApplyMapLine(TImportMap& map, const QString& key, const QString& value, QString& reason)
{
    const auto is = [&key](const char* name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("Field")) {
        // An empty Field is valid and holds its place, so that later names still match their
        // columns.
        if (!value.isEmpty() && !IsXmlElementName(value))
            reason = QStringLiteral("\"%1\" is no element name").arg(value);
        map.fields << value;
    } else if (is("FieldDelimiter")) {
        if (const auto d = DelimiterOf(value))
            map.fieldDelimiter = *d;
        else
            reason = QStringLiteral("the field delimiter \"%1\" is not one character, TAB, PIPE, COMMA or SEMICOLON")
                         .arg(value);
    } else if (is("HeaderLines")) {
        bool ok = false;
        map.headerLines = value.toInt(&ok);
        if (!ok || map.headerLines < 0)
            reason = QStringLiteral("HeaderLines must be a number of lines");
    } else if (is("RootElement") || is("RecordElement")) {
        if (!IsXmlElementName(value))
            reason = QStringLiteral("\"%1\" is no element name").arg(value);
        (is("RootElement") ? map.rootElement : map.recordElement) = value;
    } else {
        reason = QStringLiteral("unknown key \"%1\"").arg(key);
    }
    return reason.isEmpty();
}

} // namespace

bool IsXmlElementName(const QString& name)
{
    if (name.isEmpty() || name.at(0).isDigit() || name.at(0) == u'-' || name.at(0) == u'.')
        return false;
    // XML reserves names that begin with these three letters in any case.
    if (name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        return false;
    for (const QChar c : name)
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'))
            return false;
    return true;
}

std::optional<TImportMap> ParseImportMap(const QString& text, QString& error)
{
    TImportMap map;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#') || line == QLatin1String("[Map]"))
            continue;
        // Only the first equals sign separates, so "FieldDelimiter==" names the equals sign as
        // delimiter.
        const qsizetype eq = line.indexOf(u'=');
        QString reason = eq < 0 ? QStringLiteral("no \"=\"") : QString();
        if (eq >= 0)
            ApplyMapLine(map, line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), reason);
        if (!reason.isEmpty()) {
            error = QStringLiteral("line %1: %2").arg(i + 1).arg(reason);
            return std::nullopt;
        }
    }
    if (map.fields.isEmpty()) {
        error = QStringLiteral("the map names no Field");
        return std::nullopt;
    }
    return map;
}

TTranslation TranslateDelimited(const QString& text, const TImportMap& map)
{
    TTranslation t;
    QString body;
    const QStringList lines = text.split(u'\n');
    // Counts from the top of the file with the header lines included, so i + 1 in a problem is the
    // line's place in the text. More header lines than lines gives an empty root element.
    for (int i = map.headerLines; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A line of nothing but tabs counts as blank too, even when the tab is the delimiter, and
        // is passed over without a problem.
        if (line.trimmed().isEmpty())
            continue;
        const QStringList values = line.split(map.fieldDelimiter);
        // Too few values would leave named fields without data; surplus values are ignored.
        if (values.size() < map.fields.size()) {
            t.problems << QStringLiteral("line %1: %2 fields, the map names %3; the record is left out")
                              .arg(i + 1).arg(values.size()).arg(map.fields.size());
            continue;
        }
        QString record = QLatin1Char('<') + map.recordElement + QLatin1Char('>');
        bool ok = true;
        for (int f = 0; f < map.fields.size() && ok; ++f) {
            const QString& name = map.fields.at(f);
            if (name.isEmpty())
                continue;
            record += QLatin1Char('<') + name + QLatin1Char('>');
            ok = AppendEscaped(record, values.at(f).trimmed());
            record += QLatin1String("</") + name + QLatin1Char('>');
        }
        if (!ok) {
            t.problems << QStringLiteral("line %1: a control character; the record is left out").arg(i + 1);
            continue;
        }
        body += record + QLatin1String("</") + map.recordElement + QLatin1String(">\n");
        ++t.records;
    }
    t.xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + map.rootElement.toUtf8() + ">\n" + body.toUtf8() + "</" +
            map.rootElement.toUtf8() + ">\n";
    return t;
}

QString DmsText(const QByteArray& bytes, bool* wasUtf8)
{
    // Stateless makes a sequence cut off at the end of the bytes an error instead of keeping it
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    // decode works lazily: the conversion to QString does the decoding, so hasError means
    // something only after this line.
    const QString text = utf8.decode(body);
    const bool valid = !utf8.hasError();
    if (wasUtf8 != nullptr)
        *wasUtf8 = valid;
    // One invalid sequence moves the whole file to Windows-1252: a byte E9 followed by a comma is
    // no UTF-8 and reads as é there. The fallback starts from the untouched bytes.
    return valid ? text : fromCp1252(bytes);
}

} // namespace kyx::import
