/*
 * Keeps a list's query in step with its sort, table and quick filter. Changes of sort or table go
 * through ResetQuery, which reopens or refreshes the rows and then looks up the filter column
 * again; the record filter reads that column and text for each row it judges.
 */
#include "Maintenance/uListSource.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

TListSource::TListSource(kyx::db::Query& query) : m_query(query)
{
    // The handler reads the members at the time of each call, so a new text or column needs no new
    // handler. A null column accepts every row.
    m_query.OnFilterRecord = [this](kyx::db::Dataset&, bool& accept) {
        accept = m_filterField == nullptr || m_filterText.isEmpty() ||
                 m_filterField->DisplayText().contains(m_filterText);
    };
}

QStringList TListSource::FieldNames() const
{
    QStringList names;
    for (const kyx::db::Field* field : m_query.FieldList())
        names << field->FieldName();
    return names;
}

void TListSource::ResetQuery(bool altDown)
{
    // The sort column is checked against the columns the unsorted statement gives.
    if (!m_query.Active() && !m_statement.SortColumn().isEmpty()) {
        // A closed query may have no columns to check the sort against, so it is opened unsorted
        // first.
        m_query.SetSQL(m_statement.ActiveQueryText(altDown));
        m_query.Open();
    }
    const QString sql = m_statement.Statement(FieldNames(), altDown);
    const bool filtered = m_query.Filtered();
    // Filtering stays off while the query reopens, because m_filterField may point to a field that
    // the reopening replaces.
    m_query.SetFiltered(false);
    if (sql != m_query.SQL() || !m_query.Active()) {
        m_query.Close();
        m_query.SetSQL(sql);
        m_query.Open();
    } else {
        m_query.Refresh();
    }
    // Must come before filtering is restored, so the handler sees the new field.
    ApplyFilter();
    m_query.SetFiltered(filtered);
}

void TListSource::SortOn(const QString& field)
{
    m_statement.SortOn(field);
    ResetQuery();
}

void TListSource::SwitchTable(const QString& from, const QString& to)
{
    m_statement.SwitchTable(from, to);
    // Closing first makes ResetQuery take its columns from the new table.
    m_query.Close();
    ResetQuery();
}

void TListSource::SetQuickFilter(const QString& fieldName, const QString& text)
{
    m_filterName = fieldName;
    m_filterText = text;
    ApplyFilter();
    m_query.SetFiltered(false); // the rows are filtered again with the new text
    // Text of blanks alone leaves the filter off.
    m_query.SetFiltered(!text.trimmed().isEmpty());
}

void TListSource::ApplyFilter()
{
    m_filterField = m_filterName.trimmed().isEmpty() || !m_query.Active() ? nullptr : m_query.FindField(m_filterName);
}
