/*
 * Holds code and description pairs in two vectors: one in the order the owner gave them, one in
 * the order shown. The setters that replace codes, descriptions or both change the given vector
 * and then rebuild the shown one by copying, sorting and measuring. Adding or deleting one pair
 * edits both vectors directly and only measures again. Lookups, searches and widths read the shown
 * vector, so their indexes are display positions.
 */
#include "Lib/gui/CDVComboPairs.h"

#include <algorithm>

namespace
{

QChar FoldAZ(QChar c)
{
    // The codes of a to z lie 32 above those of A to Z, so 'b' (98) becomes 'B' (66), while a
    // letter such as 'ä' passes unchanged.
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
}

bool StartsWithLetter(const QString& text, QChar letter)
{
    return !text.isEmpty() && FoldAZ(text.at(0)) == FoldAZ(letter);
}

// One half (code or description) of every pair.
QStringList Half(const std::vector<TCDVCodeDesc>& pairs, QString TCDVCodeDesc::*half)
{
    QStringList list;
    for (const TCDVCodeDesc& p : pairs)
        list << p.*half;
    // The member pointer picks the half, so entry i of the result belongs to shown pair i.
    return list;
}

// Gives one half of the pairs; the list's length is the number of pairs, and a pair it adds has the other
// half empty.
void SetHalf(std::vector<TCDVCodeDesc>& pairs, QString TCDVCodeDesc::*half, const QStringList& values)
{
    // Shrinking drops whole pairs from the end: setting two codes over three pairs also discards
    // the third description.
    pairs.resize(size_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        pairs[size_t(i)].*half = values.at(i);
}

} // namespace

QString TCDVCodeDescList::Code(int index) const
{
    return index >= 0 && index < Count() ? m_pairs[size_t(index)].Code : QString();
}

QString TCDVCodeDescList::Desc(int index) const
{
    return index >= 0 && index < Count() ? m_pairs[size_t(index)].Desc : QString();
}

QStringList TCDVCodeDescList::Codes() const
{
    return Half(m_pairs, &TCDVCodeDesc::Code);
}

QStringList TCDVCodeDescList::Descriptions() const
{
    return Half(m_pairs, &TCDVCodeDesc::Desc);
}

void TCDVCodeDescList::SetCodes(const QStringList& codes)
{
    // Positions refer to the given order, not the sorted one, so new codes still meet the right
    // descriptions while a sort type is set.
    SetHalf(m_given, &TCDVCodeDesc::Code, codes);
    Rebuild();
}

void TCDVCodeDescList::SetDescriptions(const QStringList& descriptions)
{
    SetHalf(m_given, &TCDVCodeDesc::Desc, descriptions);
    Rebuild();
}

void TCDVCodeDescList::SetPairs(const QStringList& codes, const QStringList& descriptions)
{
    const int n = int(qMax(codes.size(), descriptions.size()));
    m_given.assign(size_t(n), {});
    // value(i) yields an empty string past the end of the shorter list, so three codes and one
    // description make three pairs, the last two without a description.
    for (int i = 0; i < n; ++i)
        m_given[size_t(i)] = {codes.value(i), descriptions.value(i)};
    Rebuild();
}

void TCDVCodeDescList::Clear()
{
    m_given.clear();
    Rebuild();
}

void TCDVCodeDescList::AddCodeDesc(const QString& code, const QString& desc)
{
    // Both vectors take the pair; if it were only in the shown one, the next rebuild would lose
    // it.
    m_given.push_back({code, desc});
    m_pairs.push_back({code, desc});
    Measure();
}

bool TCDVCodeDescList::DelCodeDesc(const QString& desc)
{
    const auto shown =
        std::find_if(m_pairs.begin(), m_pairs.end(), [&](const TCDVCodeDesc& p) { return p.Desc == desc; });
    if (shown == m_pairs.end())
        return false;
    // Copied before the erase, which invalidates the iterator, because the pair is still needed to
    // find its twin in the given vector.
    const TCDVCodeDesc pair = *shown;
    m_pairs.erase(shown);
    // The twin is matched on code and description together. Given B/x then A/x, sorted by code,
    // A/x is shown first and deleted; matching on x alone would take B/x out of the given vector
    // instead.
    if (const auto given = std::find(m_given.begin(), m_given.end(), pair); given != m_given.end())
        m_given.erase(given);
    Measure();
    return true;
}

void TCDVCodeDescList::SetSortType(TCDVComboSortType sort)
{
    // Setting the current type again returns before sorting, so pairs appended since the last sort
    // stay at the end.
    if (sort == m_sort)
        return;
    m_sort = sort;
    Sort();
}

void TCDVCodeDescList::Rebuild()
{
    // Copying first discards any earlier sorting, so with cstNone a rebuild brings back the given
    // order.
    m_pairs = m_given;
    Sort();
    Measure();
}

void TCDVCodeDescList::Sort()
{
    if (m_sort == cstNone)
        return;
    const bool byCode = m_sort == cstCode;
    // Sorting moves whole pairs, which keeps each code with its description. It does not alter the
    // longest lengths, so a sort alone needs no measuring.
    std::stable_sort(m_pairs.begin(), m_pairs.end(), [byCode](const TCDVCodeDesc& a, const TCDVCodeDesc& b) {
        return QString::compare(byCode ? a.Code : a.Desc, byCode ? b.Code : b.Desc, Qt::CaseInsensitive) < 0;
    });
}

void TCDVCodeDescList::Measure()
{
    // Counted again from zero, since a deletion may have removed the longest entry.
    m_codeLen = 0;
    m_descLen = 0;
    for (const TCDVCodeDesc& p : m_pairs) {
        m_codeLen = qMax(m_codeLen, int(p.Code.size()));
        m_descLen = qMax(m_descLen, int(p.Desc.size()));
    }
}

int TCDVCodeDescList::FindPrefix(const QString& prefix, bool byCode) const
{
    // An empty prefix matches the first entry that is not empty.
    const QString wanted = prefix.toUpper();
    for (int i = 0; i < Count(); ++i) {
        const QString& text = byCode ? m_pairs[size_t(i)].Code : m_pairs[size_t(i)].Desc;
        if (!text.isEmpty() && text.toUpper().startsWith(wanted))
            return i;
    }
    return -1;
}

int TCDVCodeDescList::StepFirstLetter(int current, QChar letter) const
{
    const auto firstMatch = [&] {
        for (int i = 0; i < Count(); ++i) {
            if (StartsWithLetter(m_pairs[size_t(i)].Desc, letter))
                return i;
        }
        return -1;
    };
    // Only the direct neighbour is tried as the next match. With Adam, Anna, Bert and the letter
    // a, the choice goes from none to 0, from 0 to 1, and from 1 back to 0 because Bert does not
    // match.
    if (current >= 0 && current < Count() && StartsWithLetter(m_pairs[size_t(current)].Desc, letter) &&
        current + 1 < Count() && StartsWithLetter(m_pairs[size_t(current + 1)].Desc, letter))
        return current + 1;
    return firstMatch();
}

int TCDVCodeDescList::IndexOfCode(const QString& code, Qt::CaseSensitivity cs) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_pairs[size_t(i)].Code.compare(code, cs) == 0)
            return i;
    }
    return -1;
}

int TCDVCodeDescList::DropWidthChars(TCDVComboType type, bool plainCombo) const
{
    // With a longest code of 3 and a longest description of 20, cbtNormal gives 20, cbtShowCode
    // 23, cbtEditable 3, and cbtDescCode 3 for the plain combo or 23 otherwise.
    switch (type) {
    case cbtNormal:
        return m_descLen;
    case cbtShowCode:
        return m_codeLen + m_descLen;
    case cbtDescCode:
        return plainCombo ? m_codeLen : m_codeLen + m_descLen;
    case cbtEditable:
        return m_codeLen;
    }
    return 0;
}
