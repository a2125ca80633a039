#pragma once
// The text of one INI file as lines, with the reading and editing rules of the Windows profile functions:
// section and key names compare without regard to case, the first match wins, a value is the text after the
// first "=" with blanks trimmed and is otherwise kept verbatim. Lines the rules do not use (comments, blank
// lines, text before the first section) are kept as they are, so editing one key leaves the rest untouched.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <vector>

namespace kyx
{

class IniDocument
{
public:
    static IniDocument parse(const QString& text);
    // The file text: every line ends with CR LF.
    QString toText() const;

    bool hasSection(QStringView section) const;
    // The value of the first matching key of the first matching section; `found` tells whether it exists.
    QString value(QStringView section, QStringView key, bool* found = nullptr) const;
    bool hasKey(QStringView section, QStringView key) const;
    QStringList keys(QStringView section) const;
    QStringList keyValueLines(QStringView section) const;
    QStringList sections() const;

    // Every entry a read can reach, in file order, as (section, key, has "=", value): the entries of the first
    // section of each name (a later section of the same name is never read). For an index of the values.
    using EntryVisitor = std::function<void(const QString& section, const QString& key, bool hasValue,
                                            const QString& value)>;
    void visitReadableEntries(const EntryVisitor& visit) const;

    // Editing: each returns whether the text changed.
    bool setValue(QStringView section, QStringView key, const QString& value);
    bool removeKey(QStringView section, QStringView key);
    bool removeSection(QStringView section);

private:
    enum class Kind { Other, Section, Entry };
    struct Line {
        Kind kind = Kind::Other;
        QString raw;
        QString name;  // section or key name, trimmed
        QString value; // entry value, trimmed
        bool hasValue = false;
    };

    static Line parseLine(const QString& raw);
    static Line entryLine(const QString& key, const QString& value);
    int findSection(QStringView section) const;
    int sectionEnd(int header) const;
    int findKey(int header, QStringView key) const;

    std::vector<Line> m_lines;
};

} // namespace kyx
