#pragma once
// One INI file on disk with the semantics of the Windows profile functions.
//
// - Section and key names compare without regard to case; the first match wins.
// - A value is the text after the first "=" with blanks and tabs trimmed, otherwise verbatim (no quote
//   stripping, no escapes).
// - A missing file, section or key reads as the caller's default.
// - Every call looks at the file on disk: several programs may share it and see each other's writes at once. A
//   file unchanged since the last read (one `stat`) is not parsed again (IniFileCache.h), and a write through
//   the program shows at the next read.
// - Every write is on disk before it returns: the whole file is written to a temporary file in the same folder
//   and renamed over the old one, so a reader never sees half a file; a write that fails (a full disk) leaves
//   the old file as it was. A missing folder is created. A failed write throws IniError with the text
//   "Unable to write to " + file name (and the reason).
// - The order of sections and keys, comments and blank lines are kept; a new key goes to the end of its
//   section, a new section to the end of the file.
// - The file is Windows-1252 text with CR LF line ends (LF alone is read too).
// - An existing file is found whatever the case of its name (and of its folders).
#include "platform/ini/IniDocument.h"
#include "platform/ini/IniError.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <optional>

namespace kyx
{

class ParsedIni;

// The values of an INI file as they were when it was taken, for a caller that reads many keys together (one
// look at the disk for all of them); later changes to the file do not show in it.
class IniSnapshot
{
public:
    explicit IniSnapshot(std::shared_ptr<const ParsedIni> parsed);
    std::optional<QString> readValue(QStringView section, QStringView key) const;
    QString readString(QStringView section, QStringView key, const QString& defaultValue = {}) const;

private:
    std::shared_ptr<const ParsedIni> m_parsed;
};

// An integer as the profile functions read one: optional sign, then decimal digits or "0x" and hexadecimal
// digits (up to 32 bits; 0xFFFFFFFF is -1). Anything else gives nullopt.
std::optional<int> parseIniInteger(QStringView text);

class IniFile
{
public:
    explicit IniFile(QString fileName);

    const QString& fileName() const { return m_fileName; }
    // The file as found on disk (case-insensitively), or the name it would be created under.
    QString pathOnDisk() const;
    // The file's values as they are now.
    IniSnapshot snapshot() const;

    // The key's value, nullopt when the file, section or key is missing.
    std::optional<QString> readValue(QStringView section, QStringView key) const;
    QString readString(QStringView section, QStringView key, const QString& defaultValue = {}) const;
    int readInteger(QStringView section, QStringView key, int defaultValue) const;
    // Any integer other than 0 is true; a text that is not an integer gives the default.
    bool readBool(QStringView section, QStringView key, bool defaultValue) const;

    // A line break inside a value would end the line and let the rest read as other keys: it is written as a
    // blank. A section or key name that cannot be written back as itself throws IniError, and so does a value or
    // a name holding a character Windows-1252 cannot hold (the reason names it): nothing is written as "?".
    void writeString(QStringView section, QStringView key, const QString& value);
    void writeInteger(QStringView section, QStringView key, int value);
    void writeBool(QStringView section, QStringView key, bool value);

    bool sectionExists(QStringView section) const;
    bool valueExists(QStringView section, QStringView key) const;
    void deleteKey(QStringView section, QStringView key);
    // Erases the section with its keys (every section of that name).
    void eraseSection(QStringView section);
    QStringList readSection(QStringView section) const;       // key names, in file order
    QStringList readSectionValues(QStringView section) const; // "name=value" lines, in file order
    QStringList readSections() const;                         // section names, in file order

    // Why the file on disk cannot be trusted as an INI file (it cannot be read, is too large, holds control
    // bytes, or holds text but no section), naming the file and line; empty when it is sound or missing. Reads
    // of a damaged file still answer what can be parsed; writes to it throw IniError and leave it as it is.
    QString damage() const;

private:
    IniDocument load() const;
    void save(const IniDocument& doc) const;

    QString m_fileName;
};

} // namespace kyx
