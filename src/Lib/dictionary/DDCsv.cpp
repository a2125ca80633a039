/*
 * Turns a comma-text file into a header and rows: the bytes are decoded and cut into lines, and
 * each line that is neither blank nor a comment is split into values. The first such line becomes
 * the header, and an error in it fails the whole file. An error in a later line stays with its
 * row, so a caller has to look at both Error fields.
 */
#include "Lib/dictionary/DDCsv.h"

#include "platform/text/Cp1252.h"
#include "platform/text/SafeFile.h"

#include <QFile>
#include <QStringConverter>

namespace
{

// Tabs and other control characters count as blanks, but 0 does not, so DDSplitCsvLine meets a NUL
// and can report it.
bool IsBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

void SkipBlanks(const QString& text, qsizetype& pos)
{
    while (pos < text.size() && IsBlank(text.at(pos)))
        ++pos;
}

// A quoted value starting at text[pos] == '"'; false when the closing quote is missing.
bool ReadQuoted(const QString& text, qsizetype& pos, QString& value)
{
    // The text "a ""b""" gives the value a "b"; without a closing quote the value keeps the rest
    // of the line and pos stops at its end.
    ++pos;
    while (pos < text.size()) {
        const QChar c = text.at(pos);
        if (c == u'"') {
            if (pos + 1 < text.size() && text.at(pos + 1) == u'"') {
                value += u'"';
                pos += 2;
                continue;
            }
            ++pos;
            return true;
        }
        value += c;
        ++pos;
    }
    return false;
}

// May return an empty value with pos unmoved, which at a comma means an empty field; a double
// quote further inside is kept as text.
QString ReadPlain(const QString& text, qsizetype& pos)
{
    const qsizetype start = pos;
    while (pos < text.size() && text.at(pos).unicode() > 32 && text.at(pos) != u',')
        ++pos;
    return text.mid(start, pos - start);
}

bool IsComment(const QString& line)
{
    qsizetype pos = 0;
    SkipBlanks(line, pos);
    return pos < line.size() && line.at(pos) == u'#';
}

} // namespace

QStringList DDSplitCsvLine(const QString& line, QString* error)
{
    QStringList values;
    qsizetype pos = 0;
    SkipBlanks(line, pos);
    // Each round takes one value and at most one comma after it: a,,"b c" d gives a, an empty
    // value, b c and d.
    while (pos < line.size()) {
        QString value;
        if (line.at(pos) == u'"') {
            if (!ReadQuoted(line, pos, value) && error)
                *error = QStringLiteral("a double quote opened at position %1 is never closed").arg(pos);
        } else {
            const qsizetype start = pos;
            value = ReadPlain(line, pos);
            if (pos == start && line.at(pos) != u',') {
                // A character that neither starts a value nor separates one (a control character): it is
                // refused, and passed over so the split always comes to an end.
                if (error && error->isEmpty())
                    *error = QStringLiteral("control character 0x%1 at position %2")
                                 .arg(int(line.at(pos).unicode()), 2, 16, QLatin1Char('0'))
                                 .arg(pos);
                ++pos;
            }
        }
        values << value;
        SkipBlanks(line, pos);
        if (pos < line.size() && line.at(pos) == u',') {
            ++pos;
            SkipBlanks(line, pos);
            // The loop ends here, so the empty value after a last comma is added now: the line a,
            // gives two values.
            if (pos >= line.size())
                values << QString();
        }
    }
    return values;
}

QString DDDecodeText(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error too, instead of leaving
    // it pending for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return kyx::fromCp1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

TDDCsvFile DDReadCsvFile(const QString& fileName)
{
    TDDCsvFile file;
    if (!QFile::exists(fileName)) {
        file.Error = QStringLiteral("Missing file ") + fileName;
        return file;
    }
    QByteArray bytes;
    if (!kyx::ReadTextFileBytes(fileName, &bytes, &file.Error))
        return file;
    const QStringList lines = DDDecodeText(bytes).split(u'\n');
    bool haveHeader = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || IsComment(line))
            continue;
        TDDCsvLine row;
        // Skipped lines are counted too, so the number is the one an editor shows.
        row.LineNumber = int(i + 1);
        row.Values = DDSplitCsvLine(line, &row.Error);
        if (!haveHeader) {
            haveHeader = true;
            if (!row.Error.isEmpty()) {
                file.Error = QStringLiteral("%1 line %2: %3").arg(fileName).arg(row.LineNumber).arg(row.Error);
                return file;
            }
            file.Header = row.Values;
            continue;
        }
        file.Rows.push_back(std::move(row));
    }
    return file;
}
