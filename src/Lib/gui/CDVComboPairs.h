#pragma once
// The code and description pairs of the rule-aware combo boxes, without a control. Each entry is one pair,
// so a code can never point at another entry's description, whatever is added, deleted or sorted.
//
// The pairs shown are built from the codes and descriptions as the owner gave them (SetCodes,
// SetDescriptions, SetPairs), sorted by the sort type; lists of unequal length pair up by position, the
// missing half empty. AddCodeDesc appends without sorting (until the sort type is set anew), DelCodeDesc
// removes the first pair of a description.
#include "Lib/validation/CDVTypes.h"

#include <QString>
#include <QStringList>
#include <vector>

struct TCDVCodeDesc {
    QString Code;
    QString Desc;
    bool operator==(const TCDVCodeDesc&) const = default;
};

class TCDVCodeDescList
{
public:
    int Count() const { return int(m_pairs.size()); }
    const TCDVCodeDesc& At(int index) const { return m_pairs.at(size_t(index)); }
    QString Code(int index) const;
    QString Desc(int index) const;
    QStringList Codes() const;
    QStringList Descriptions() const;
    // Length in characters of the longest code and of the longest description.
    int CodeLen() const { return m_codeLen; }
    int DescLen() const { return m_descLen; }

    void SetCodes(const QStringList& codes);
    void SetDescriptions(const QStringList& descriptions);
    void SetPairs(const QStringList& codes, const QStringList& descriptions);
    void Clear();
    void AddCodeDesc(const QString& code, const QString& desc);
    // False when the description is not in the list (nothing changes).
    bool DelCodeDesc(const QString& desc);

    TCDVComboSortType SortType() const { return m_sort; }
    // A different sort type is stored; cstCode and cstDesc sort the pairs (letter case ignored, ties keep
    // their order), cstNone leaves the order as it is.
    void SetSortType(TCDVComboSortType sort);

    // The first entry from the top, not empty, that starts with the prefix (upper case compared): among the
    // codes when byCode, else among the descriptions; -1 when none.
    int FindPrefix(const QString& prefix, bool byCode) const;
    // First-letter stepping over the descriptions: with nothing chosen, the first description starting with
    // the letter; when the chosen one starts with it and the next one too, the next one; otherwise the first
    // one from the top again; -1 (the choice stays) when none does. Only a to z are folded to upper case.
    int StepFirstLetter(int current, QChar letter) const;
    // Index of a code (exact); -1 when absent.
    int IndexOfCode(const QString& code, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

    // The width of the drop-down list in characters for a combo type (the plain combo counts the code
    // length for cbtDescCode; the data combo counts both).
    int DropWidthChars(TCDVComboType type, bool plainCombo) const;

private:
    void Rebuild();
    void Measure();
    void Sort();

    std::vector<TCDVCodeDesc> m_given; // as the owner gave them, plus pairs added since
    std::vector<TCDVCodeDesc> m_pairs; // as shown
    TCDVComboSortType m_sort = cstNone;
    int m_codeLen = 0;
    int m_descLen = 0;
};
