#pragma once
// The rules of the multi-selection of lookup codes: which descriptions start on the selected side, how the
// chosen codes are joined, and whether the joined text fits. The dialog itself is a widget of the program.
#include <QString>
#include <QStringList>

class TDDVMultiValue
{
public:
    // Codes and descriptions of one lookup list (entry i of one belongs to entry i of the other).
    TDDVMultiValue(const QStringList& codes, const QStringList& descs, int maxEntries);

    // Each code whose text occurs in `value` puts its description on the selected side, every other
    // description goes to the choose-from side; both in the list's order.
    void Sides(const QString& value, QStringList* chooseFrom, QStringList* selected) const;
    // The codes of the selected descriptions, in the list's order, joined without separator.
    QString Join(const QStringList& selected) const;
    // Whether the joined codes are at most maxEntries characters long.
    bool Fits(const QString& joined) const { return joined.size() <= m_maxEntries; }

private:
    QStringList m_codes;
    QStringList m_descs;
    int m_maxEntries;
};
