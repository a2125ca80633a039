#include "platform/ini/IniFile.h"

#include "platform/ini/IniFileCache.h"
#include "platform/text/CaseInsensitivePath.h"
#include "platform/text/Cp1252.h"
#include "platform/text/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kyx
{
namespace
{

bool hasLineBreak(QStringView text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// A character that would be written as a control byte the reader refuses (all below a blank but the tab and the
// line ends, and DEL): a file holding one is set aside as damaged at the next read.
bool hasRefusedControl(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\r' && u != u'\n') || u == 0x7F)
            return true;
    }
    return false;
}

// A character the code page cannot hold would be written as "?": the text would not read back as it was given.
QString unstorable(QStringView text)
{
    const QString character = firstCharacterNotInCp1252(text);
    return character.isEmpty()
               ? QString()
               : QStringLiteral("the character %1 cannot be stored in a Windows-1252 file").arg(character);
}

void checkSectionName(QStringView section)
{
    if (const QString why = unstorable(section); !why.isEmpty())
        throw IniError(QStringLiteral("Invalid INI section name \"%1\"").arg(section), why);
    if (section.trimmed().isEmpty() || hasLineBreak(section) || hasRefusedControl(section) ||
        section.contains(QLatin1Char(']')))
        throw IniError(QStringLiteral("Invalid INI section name \"%1\"").arg(section));
}

void checkKeyName(QStringView key)
{
    if (const QString why = unstorable(key); !why.isEmpty())
        throw IniError(QStringLiteral("Invalid INI key name \"%1\"").arg(key), why);
    const QStringView trimmed = key.trimmed();
    if (trimmed.isEmpty() || hasLineBreak(key) || hasRefusedControl(key) || key.contains(QLatin1Char('=')) ||
        trimmed.startsWith(QLatin1Char('[')) || trimmed.startsWith(QLatin1Char(';')))
        throw IniError(QStringLiteral("Invalid INI key name \"%1\"").arg(key));
}

// 0-9, a-f, A-F; -1 for anything else.
int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

QString oneLine(QString value)
{
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

std::optional<int> parseIniInteger(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    if (hex)
        text = text.mid(2);
    if (text.isEmpty())
        return std::nullopt;
    const int base = hex ? 16 : 10;
    qint64 value = 0;
    for (QChar c : text) {
        const int d = digitValue(c);
        if (d < 0 || d >= base)
            return std::nullopt;
        value = value * base + d;
        if (value > (hex ? 0xFFFFFFFFLL : 0x80000000LL))
            return std::nullopt;
    }
    if (hex)
        value = static_cast<qint32>(static_cast<quint32>(value)); // hexadecimal covers the 32 bits
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName)) {}

QString IniFile::pathOnDisk() const
{
    return resolvePathIgnoringCase(m_fileName);
}

IniDocument IniFile::load() const
{
    return LoadParsedIni(m_fileName)->document();
}

IniSnapshot IniFile::snapshot() const
{
    return IniSnapshot(LoadParsedIni(m_fileName));
}

QString IniFile::damage() const
{
    const QString path = findPathIgnoringCase(m_fileName);
    // Only a file can be damaged; something else in its place (a folder) makes the writes fail as they are.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QByteArray bytes;
    QString why;
    if (!ReadTextFileBytes(path, &bytes, &why))
        return why;
    // Text with lines but not one section header is not an INI file any more.
    const IniDocument doc = IniDocument::parse(fromCp1252(bytes));
    if (doc.sections().isEmpty() && !fromCp1252(bytes).trimmed().isEmpty()) {
        for (const QString& line : fromCp1252(bytes).split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (!t.isEmpty() && !t.startsWith(QLatin1Char(';')))
                return path + QStringLiteral(" holds no section");
        }
    }
    return {};
}

void IniFile::save(const IniDocument& doc) const
{
    const QString path = pathOnDisk();
    const QString damaged = damage();
    if (!damaged.isEmpty())
        throw IniError(QStringLiteral("Unable to write to ") + m_fileName,
                       QStringLiteral("the file is damaged and is not overwritten: ") + damaged);
    const QByteArray bytes = toCp1252(doc.toText());
    QString why;
    const bool written = QDir().mkpath(QFileInfo(path).path()) && WriteFileSafely(path, bytes, &why);
    // The next read parses what is on disk now, whether or not this write got there.
    ForgetParsedIni(path);
    if (!written)
        throw IniError(QStringLiteral("Unable to write to ") + m_fileName, why);
}

std::optional<QString> IniFile::readValue(QStringView section, QStringView key) const
{
    return snapshot().readValue(section, key);
}

QString IniFile::readString(QStringView section, QStringView key, const QString& defaultValue) const
{
    return readValue(section, key).value_or(defaultValue);
}

int IniFile::readInteger(QStringView section, QStringView key, int defaultValue) const
{
    return parseIniInteger(readString(section, key)).value_or(defaultValue);
}

bool IniFile::readBool(QStringView section, QStringView key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// Besides the names, a value holding a control character (not a tab or a line break) that the file's reader
// would refuse throws IniError and writes nothing: the file is never written in a form its reader sets aside.
void IniFile::writeString(QStringView section, QStringView key, const QString& value)
{
    checkSectionName(section);
    checkKeyName(key);
    if (hasRefusedControl(value))
        throw IniError(QStringLiteral("Invalid INI value for \"%1\": it holds a control character").arg(key));
    if (const QString why = unstorable(value); !why.isEmpty())
        throw IniError(QStringLiteral("Invalid INI value for \"%1\"").arg(key), why);
    IniDocument doc = load();
    if (doc.setValue(section.trimmed(), key.trimmed(), oneLine(value)))
        save(doc);
}

void IniFile::writeInteger(QStringView section, QStringView key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(QStringView section, QStringView key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(QStringView section) const
{
    return LoadParsedIni(m_fileName)->document().hasSection(section);
}

bool IniFile::valueExists(QStringView section, QStringView key) const
{
    return LoadParsedIni(m_fileName)->find(section, key) != nullptr;
}

void IniFile::deleteKey(QStringView section, QStringView key)
{
    IniDocument doc = load();
    if (doc.removeKey(section, key))
        save(doc);
}

void IniFile::eraseSection(QStringView section)
{
    IniDocument doc = load();
    if (doc.removeSection(section))
        save(doc);
}

QStringList IniFile::readSection(QStringView section) const
{
    return LoadParsedIni(m_fileName)->document().keys(section);
}

QStringList IniFile::readSectionValues(QStringView section) const
{
    return LoadParsedIni(m_fileName)->document().keyValueLines(section);
}

QStringList IniFile::readSections() const
{
    return LoadParsedIni(m_fileName)->document().sections();
}

IniSnapshot::IniSnapshot(std::shared_ptr<const ParsedIni> parsed) : m_parsed(std::move(parsed)) {}

std::optional<QString> IniSnapshot::readValue(QStringView section, QStringView key) const
{
    const ParsedIni::Entry* entry = m_parsed ? m_parsed->find(section, key) : nullptr;
    if (entry == nullptr || !entry->hasValue)
        return std::nullopt;
    return entry->value;
}

QString IniSnapshot::readString(QStringView section, QStringView key, const QString& defaultValue) const
{
    return readValue(section, key).value_or(defaultValue);
}

} // namespace kyx
