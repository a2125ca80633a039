#pragma once
// The simulator's own reading of a host record text: sections separated by "^", fields by "$", "%" at the end.
// It is written apart from the program's record codec on purpose, so that the two check each other.
#include <QList>
#include <QString>
#include <QStringList>

namespace hostsim
{

// A field position in a record: section and field, both from 1.
struct Pos {
    int section;
    int field;
};

class SimRecord
{
public:
    SimRecord() = default;
    // Reads a record text. The memo section (0: none) is one field whose value may hold "$".
    static SimRecord fromText(const QString& text, int memoSection);

    QString get(Pos pos) const;
    void set(Pos pos, const QString& value);
    // The record text: trailing empty fields of a section and trailing empty sections leave no trace.
    QString toText() const;
    int memoSection() const { return m_memo; }

private:
    QList<QStringList> m_sections; // m_sections[0] is section 1
    int m_memo = 0;
};

} // namespace hostsim
