// Any bytes as the text of an INI file: the file reads without harm, every byte survives the code page, the text
// the document writes back reads as the same sections, keys and values, and a value written under a name the
// file holds reads back as written while the file's other values stay as they were.
#include "platform/ini/IniFile.h"
#include "platform/text/Cp1252.h"

#include <cstdint>
#include <cstdlib>

using kyx::IniDocument;

namespace
{

void check(bool sound)
{
    if (!sound)
        std::abort();
}

// Every section's "name=value" lines, in file order, with the section names.
QStringList contentOf(const IniDocument& doc)
{
    QStringList content;
    for (const QString& section : doc.sections()) {
        content << QLatin1Char('[') + section + QLatin1Char(']');
        content << doc.keyValueLines(section);
    }
    return content;
}

void checkRoundTrip(const IniDocument& doc)
{
    const QString text = doc.toText();
    check(kyx::fromCp1252(kyx::toCp1252(text)) == text);
    check(contentOf(IniDocument::parse(text)) == contentOf(doc));
}

void checkValues(const IniDocument& doc)
{
    for (const QString& section : doc.sections()) {
        check(doc.hasSection(section));
        for (const QString& key : doc.keys(section)) {
            check(doc.hasKey(section, key));
            bool found = false;
            const QString value = doc.value(section, key, &found);
            check(!found || doc.keyValueLines(section).contains(key + QLatin1Char('=') + value));
            (void)kyx::parseIniInteger(value);
        }
    }
}

// Writes a new value under the first key of the first section (or a new key when the section has none).
void checkWrite(IniDocument doc)
{
    const QStringList sections = doc.sections();
    if (sections.isEmpty())
        return;
    const QString section = sections.first();
    const QStringList keys = doc.keys(section);
    const QString key = keys.isEmpty() ? QStringLiteral("FuzzKey") : keys.first();
    const QString written = QStringLiteral("written value");
    const IniDocument before = doc;
    doc.setValue(section, key, written);
    check(doc.value(section, key) == written);
    const IniDocument reread = IniDocument::parse(doc.toText());
    check(reread.value(section, key) == written);
    // The other sections read as before.
    for (const QString& other : sections) {
        if (other.compare(section, Qt::CaseInsensitive) != 0)
            check(reread.keyValueLines(other) == before.keyValueLines(other));
    }
    doc.removeSection(section);
    check(!doc.hasSection(section));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = kyx::fromCp1252(bytes);
    check(kyx::toCp1252(text) == bytes);
    const IniDocument doc = IniDocument::parse(text);
    checkValues(doc);
    checkRoundTrip(doc);
    checkWrite(doc);
    return 0;
}
