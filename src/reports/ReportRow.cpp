/*
 * Reads report rows from a dataset's current record or from a name/value map. Both rely on
 * ParseStoredDate for date texts, the dataset row only after the field's own conversion has
 * failed.
 */
#include "reports/ReportRow.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"

QString TDatasetRow::Str(const QString& field) const
{
    const kyx::db::Field* f = m_dataset.FindField(field);
    return f ? f->AsString() : QString();
}

bool TDatasetRow::IsNull(const QString& field) const
{
    const kyx::db::Field* f = m_dataset.FindField(field);
    return !f || f->IsNull();
}

QDate TDatasetRow::Date(const QString& field) const
{
    const kyx::db::Field* f = m_dataset.FindField(field);
    if (!f || f->IsNull())
        return {};
    try {
        return f->AsDate();
    } catch (const std::exception&) {
        // A text the field cannot convert gets a second chance here, and ends as an invalid date
        // instead of an exception.
        return ParseStoredDate(f->AsString());
    }
}

QDate TMapRow::Date(const QString& field) const
{
    return ParseStoredDate(Str(field));
}

QDate ParseStoredDate(const QString& text)
{
    const QString t = text.trimmed();
    // The first format that fits wins. Both slash forms put the month first: "03/05/2024" is March
    // 5.
    for (const QString& format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("MM/dd/yyyy"),
                                  QStringLiteral("yyyyMMdd"), QStringLiteral("M/d/yyyy")}) {
        const QDate date = QDate::fromString(t, format);
        if (date.isValid())
            return date;
    }
    return {};
}
