#include "platform/ini/IniDocument.h"

#include <QHash>
#include <QSet>

namespace kyx
{
namespace
{

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Blanks and tabs, the characters the profile functions trim around names and values.
QString trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin).toString();
}

} // namespace

IniDocument::Line IniDocument::parseLine(const QString& raw)
{
    Line line;
    line.raw = raw;
    const QString trimmed = trimBlanks(raw);
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
        return line;
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = trimBlanks(QStringView(trimmed).mid(1, close - 1));
        }
        return line;
    }
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    line.name = trimBlanks(eq < 0 ? QStringView(trimmed) : QStringView(trimmed).left(eq));
    if (line.name.isEmpty())
        return line;
    line.kind = Kind::Entry;
    line.hasValue = eq >= 0;
    if (line.hasValue)
        line.value = trimBlanks(QStringView(trimmed).mid(eq + 1));
    return line;
}

IniDocument::Line IniDocument::entryLine(const QString& key, const QString& value)
{
    return parseLine(key + QLatin1Char('=') + value);
}

IniDocument IniDocument::parse(const QString& text)
{
    IniDocument doc;
    QStringView rest(text);
    while (!rest.isEmpty()) {
        const qsizetype nl = rest.indexOf(QLatin1Char('\n'));
        QStringView line = nl < 0 ? rest : rest.left(nl);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        doc.m_lines.push_back(parseLine(line.toString()));
        rest = nl < 0 ? QStringView() : rest.mid(nl + 1);
    }
    // Entries before the first section belong to no section: nothing reads them.
    for (Line& line : doc.m_lines) {
        if (line.kind == Kind::Section)
            break;
        line.kind = Kind::Other;
    }
    return doc;
}

QString IniDocument::toText() const
{
    QString text;
    for (const Line& line : m_lines) {
        text += line.raw;
        text += QLatin1String("\r\n");
    }
    return text;
}

int IniDocument::findSection(QStringView section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section && sameName(m_lines[i].name, section))
            return static_cast<int>(i);
    }
    return -1;
}

int IniDocument::sectionEnd(int header) const
{
    std::size_t i = static_cast<std::size_t>(header) + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Section)
        ++i;
    return static_cast<int>(i);
}

int IniDocument::findKey(int header, QStringView key) const
{
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Line& line = m_lines[static_cast<std::size_t>(i)];
        if (line.kind == Kind::Entry && sameName(line.name, key))
            return i;
    }
    return -1;
}

bool IniDocument::hasSection(QStringView section) const
{
    return findSection(section) >= 0;
}

QString IniDocument::value(QStringView section, QStringView key, bool* found) const
{
    const int header = findSection(section);
    const int at = header < 0 ? -1 : findKey(header, key);
    const bool exists = at >= 0 && m_lines[static_cast<std::size_t>(at)].hasValue;
    if (found)
        *found = exists;
    return exists ? m_lines[static_cast<std::size_t>(at)].value : QString();
}

bool IniDocument::hasKey(QStringView section, QStringView key) const
{
    const int header = findSection(section);
    return header >= 0 && findKey(header, key) >= 0;
}

QStringList IniDocument::keys(QStringView section) const
{
    QStringList result;
    const int header = findSection(section);
    if (header < 0)
        return result;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (m_lines[static_cast<std::size_t>(i)].kind == Kind::Entry)
            result << m_lines[static_cast<std::size_t>(i)].name;
    }
    return result;
}

QStringList IniDocument::keyValueLines(QStringView section) const
{
    // One pass over the section: a file may hold sections of many thousand keys. A repeated key gives the value
    // of its first line, as value() reads it.
    QStringList result;
    const int header = findSection(section);
    if (header < 0)
        return result;
    QHash<QString, QString> firstValues; // case-folded key -> value of its first line
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Line& line = m_lines[static_cast<std::size_t>(i)];
        if (line.kind != Kind::Entry)
            continue;
        auto first = firstValues.constFind(line.name.toCaseFolded());
        if (first == firstValues.constEnd())
            first = firstValues.insert(line.name.toCaseFolded(), line.hasValue ? line.value : QString());
        result << line.name + QLatin1Char('=') + first.value();
    }
    return result;
}

QStringList IniDocument::sections() const
{
    QStringList result;
    QSet<QString> seen; // case-folded names: one pass also over a file of many thousand sections
    for (const Line& line : m_lines) {
        if (line.kind == Kind::Section && !seen.contains(line.name.toCaseFolded())) {
            seen.insert(line.name.toCaseFolded());
            result << line.name;
        }
    }
    return result;
}

void IniDocument::visitReadableEntries(const EntryVisitor& visit) const
{
    // Only the first section of a name is read (as findSection finds it); the names seen so far are kept
    // case-folded, so that a file of many sections is walked once.
    bool readable = false;
    const QString* section = nullptr;
    QSet<QString> seen;
    for (const Line& line : m_lines) {
        if (line.kind == Kind::Section) {
            const QString folded = line.name.toCaseFolded();
            readable = !seen.contains(folded);
            seen.insert(folded);
            section = &line.name;
        } else if (line.kind == Kind::Entry && readable) {
            visit(*section, line.name, line.hasValue, line.value);
        }
    }
}

bool IniDocument::setValue(QStringView section, QStringView key, const QString& value)
{
    const int header = findSection(section);
    if (header < 0) {
        m_lines.push_back(parseLine(QLatin1Char('[') + section.toString() + QLatin1Char(']')));
        m_lines.push_back(entryLine(key.toString(), value));
        return true;
    }
    const int at = findKey(header, key);
    if (at >= 0) {
        Line& line = m_lines[static_cast<std::size_t>(at)];
        if (line.hasValue && line.value == trimBlanks(value))
            return false;
        line = entryLine(line.name, value); // keep the spelling of the existing key
        return true;
    }
    // A new key goes after the section's last entry, before any blank lines or comments that close it.
    int insertAt = header + 1;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (m_lines[static_cast<std::size_t>(i)].kind == Kind::Entry)
            insertAt = i + 1;
    }
    m_lines.insert(m_lines.begin() + insertAt, entryLine(key.toString(), value));
    return true;
}

bool IniDocument::removeKey(QStringView section, QStringView key)
{
    const int header = findSection(section);
    const int at = header < 0 ? -1 : findKey(header, key);
    if (at < 0)
        return false;
    m_lines.erase(m_lines.begin() + at);
    return true;
}

bool IniDocument::removeSection(QStringView section)
{
    // Every section of that name goes, so that no later duplicate takes the erased one's place; one pass, as a
    // file may repeat a section many times.
    bool removed = false;
    bool inRemoved = false;
    std::vector<Line> kept;
    kept.reserve(m_lines.size());
    for (Line& line : m_lines) {
        if (line.kind == Kind::Section)
            inRemoved = sameName(line.name, section);
        removed = removed || inRemoved;
        if (!inRemoved)
            kept.push_back(std::move(line));
    }
    m_lines = std::move(kept);
    return removed;
}

} // namespace kyx
