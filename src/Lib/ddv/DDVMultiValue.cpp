/*
 * Splits a lookup list by the codes found in a value, and joins chosen descriptions back into
 * codes.
 */
#include "Lib/ddv/DDVMultiValue.h"

TDDVMultiValue::TDDVMultiValue(const QStringList& codes, const QStringList& descs, int maxEntries)
    : m_codes(codes), m_descs(descs), m_maxEntries(maxEntries)
{
}

void TDDVMultiValue::Sides(const QString& value, QStringList* chooseFrom, QStringList* selected) const
{
    chooseFrom->clear();
    selected->clear();
    for (qsizetype i = 0; i < m_codes.size() && i < m_descs.size(); ++i) {
        // With codes A, B, C and value "CA", A and C are selected in list order. Every string
        // contains the empty text, hence the check for empty codes.
        const QString& code = m_codes.at(i);
        (!code.isEmpty() && value.contains(code) ? selected : chooseFrom)->append(m_descs.at(i));
    }
}

QString TDDVMultiValue::Join(const QStringList& selected) const
{
    QString joined;
    for (qsizetype i = 0; i < m_codes.size() && i < m_descs.size(); ++i) {
        if (selected.contains(m_descs.at(i)))
            joined += m_codes.at(i);
    }
    return joined;
}
