/*
 * Keeps a record text as lists of fields so that single positions can be read and written, and
 * turns it back into text without what followed the first "%" and without trailing empty fields
 * and sections.
 */
#include "SimRecord.h"

namespace hostsim
{

SimRecord SimRecord::fromText(const QString& text, int memoSection)
{
    SimRecord record;
    record.m_memo = memoSection;
    const qsizetype end = text.indexOf(QLatin1Char('%'));
    const QString body = end < 0 ? text : text.left(end);
    const QStringList sections = body.split(QLatin1Char('^'));
    for (qsizetype i = 0; i < sections.size(); ++i) {
        if (i + 1 == memoSection)
            record.m_sections.append(QStringList{sections[i]});
        else
            record.m_sections.append(sections[i].split(QLatin1Char('$')));
    }
    return record;
}

QString SimRecord::get(Pos pos) const
{
    if (pos.section < 1 || pos.section > m_sections.size())
        return {};
    return m_sections[pos.section - 1].value(pos.field - 1);
}

// Grows the record with empty sections and fields up to pos, so both numbers must be at least 1.
// Setting section 3, field 2 to "A" in an empty record gives "^^$A%".
void SimRecord::set(Pos pos, const QString& value)
{
    while (m_sections.size() < pos.section)
        m_sections.append(QStringList{});
    QStringList& fields = m_sections[pos.section - 1];
    while (fields.size() < pos.field)
        fields.append(QString());
    fields[pos.field - 1] = value;
}

QString SimRecord::toText() const
{
    QStringList sections;
    for (QStringList fields : m_sections) {
        while (!fields.isEmpty() && fields.last().isEmpty())
            fields.removeLast();
        sections.append(fields.join(QLatin1Char('$')));
    }
    while (!sections.isEmpty() && sections.last().isEmpty())
        sections.removeLast();
    return sections.join(QLatin1Char('^')) + QLatin1Char('%');
}

} // namespace hostsim
