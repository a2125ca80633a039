#include "screens/lists/rules/uListSource.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/QueryColumns.h"
#include "platform/db/Session.h"
#include "screens/lists/rules/uRegtListRules.h"

namespace
{

// The sort terms are written in the embedded files' SQL, as the statements are: the session writes them in its
// engine's (on the database server GLOB, IIF and IFNULL have other words), as it does the statement.
QStringList EngineTerms(kyx::db::Query& query, const QStringList& terms)
{
    QStringList written;
    for (const QString& term : terms)
        written << query.GetSession().Translate(term).Sql;
    return written;
}

} // namespace

TListSource::TListSource(kyx::db::Query& query, FilterPublisher publisher)
    : m_query(query), m_publisher(std::move(publisher)), m_ownFilter(query.OnFilterRecord),
      m_ownBeforeClose(query.BeforeClose)
{
    if (!m_publisher) {
        m_query.OnFilterRecord = [this](kyx::db::Dataset&, bool& accept) {
            accept = m_filterField == nullptr || m_filterText.isEmpty() ||
                     m_filterField->DisplayText().contains(m_filterText);
        };
        return;
    }
    m_query.OnFilterRecord = [this](kyx::db::Dataset& dataset, bool& accept) {
        m_publisher(m_filterName.trimmed().isEmpty() ? nullptr : dataset.FindField(m_filterName), m_filterText);
        accept = true;
        if (m_ownFilter)
            m_ownFilter(dataset, accept);
    };
    m_query.BeforeClose = [this](kyx::db::Dataset& dataset) {
        m_filterField = nullptr;
        m_publisher(nullptr, m_filterText);
        if (m_ownBeforeClose)
            m_ownBeforeClose(dataset);
    };
}

TListSource::~TListSource()
{
    m_query.OnFilterRecord = m_ownFilter;
    m_query.BeforeClose = m_ownBeforeClose;
    if (m_publisher)
        m_publisher(nullptr, m_filterText);
}

// A closed query is not opened to learn its columns (that would read its first rows, only for them to be read again
// in the order chosen): it takes the statement's text and the engine names the columns without running it.
QStringList TListSource::FieldNames(bool altDown)
{
    if (!m_query.Active()) {
        const QString sql = m_statement.ActiveQueryText(altDown);
        if (sql.isEmpty())
            return {};
        if (m_query.SQL() != sql)
            m_query.SetSQL(sql);
    }
    return kyx::db::ResultFieldNames(m_query);
}

TListSource::Target TListSource::MakeTarget(bool altDown)
{
    const QStringList fields = FieldNames(altDown);
    Target target;
    target.sql = m_statement.ActiveQueryText(altDown);
    target.sort = m_statement.SortField(fields);
    target.terms = EngineTerms(m_query, m_statement.SortTerms(fields));
    target.descending = !target.sort.isEmpty() && m_statement.Descending();
    return target;
}

bool TListSource::Runs(const Target& target) const
{
    return target.sql == m_query.SQL() && target.sort == m_query.OrderColumn() &&
           target.terms == m_query.OrderTerms() && target.descending == m_query.OrderDescending();
}

void TListSource::ResetQuery(bool altDown)
{
    // The sort column is checked against the columns the statement gives (see FieldNames).
    const Target target = MakeTarget(altDown);
    const bool filtered = m_query.Filtered();
    m_query.SetFiltered(false);
    if (!m_query.Active() || !Runs(target)) {
        const QString search = SearchColumn(); // the statement's columns stay those of the open query
        m_query.Close();
        m_query.SetSQL(target.sql);
        m_query.SetOrderBy(target.sort, target.descending, target.terms);
        m_query.SetSearch(search, m_filterText);
        m_query.Open();
    } else {
        m_query.Refresh();
    }
    SyncSearch();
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
    m_query.Close();
    ResetQuery();
}

void TListSource::SetQuickFilter(const QString& fieldName, const QString& text)
{
    m_filterName = fieldName;
    m_filterText = text;
    m_query.SetFiltered(false); // on again, with the new text, below
    SyncSearch();
    ApplyFilter();
    UpdateFiltered();
}

void TListSource::SetFilterExpression(const QString& expression)
{
    m_query.SetFiltered(false);
    m_query.SetFilter(expression);
    UpdateFiltered();
}

void TListSource::UpdateFiltered()
{
    m_query.SetFiltered(false); // the rows are filtered again with the new text
    m_query.SetFiltered(ListFiltered(m_query.Filter(), m_filterText));
}

void TListSource::ApplyFilter()
{
    m_filterField = m_filterName.trimmed().isEmpty() || !m_query.Active() ? nullptr : m_query.FindField(m_filterName);
    if (m_publisher)
        m_publisher(m_filterField, m_filterText);
}

// The column the query may narrow itself by: the open query's filter field, when its display text is the text
// stored (a text column without a get-text hook: not a date, a sum or an enciphered column).
QString TListSource::SearchColumn() const
{
    if (m_filterText.isEmpty() || m_filterName.trimmed().isEmpty() || !m_query.Active())
        return {};
    const kyx::db::Field* field = m_query.FindField(m_filterName);
    if (field == nullptr || field->DataType() != kyx::db::ftString || field->OnGetText)
        return {};
    return field->FieldName();
}

// Reopens the query narrowed by the quick filter when that changed (filtering is off meanwhile). The open
// query's field tells whether its column qualifies; an open that guessed wrong (a column that changed its type
// with the view) is undone here. A statement the query could not narrow is not reopened again for every text.
void TListSource::SyncSearch()
{
    if (!m_query.Active() || m_query.UpdatesPending())
        return;
    const QString column = SearchColumn();
    if (column.isEmpty() && !m_query.SearchApplied())
        return;
    if (!column.isEmpty() && !m_query.SearchApplied() && !m_query.SearchColumn().isEmpty())
        return;
    if (!column.isEmpty() && column == m_query.SearchColumn() && m_filterText == m_query.SearchText())
        return;
    m_filterField = nullptr;
    m_query.SetSearch(column, m_filterText);
    m_query.Open();
}
