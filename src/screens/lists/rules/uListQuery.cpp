/*
 * Keeps a list's query texts and its sort choice, and matches that choice against the columns the
 * query returns. Field names are compared without regard to case throughout, and m_terms is keyed
 * in lower case for the same reason. SortField can change the state, because it drops an unknown
 * sort column, while SortTerms only reads it.
 */
#include "screens/lists/rules/uListQuery.h"

#include <QRegularExpression>
#include <algorithm>

void TListQuery::SortOn(const QString& field)
{
    if (field.isEmpty())
        return;
    if (field.compare(m_sort, Qt::CaseInsensitive) == 0) {
        m_descending = !m_descending;
    } else {
        m_sort = field;
        m_descending = false;
    }
}

void TListQuery::SetSort(const QString& field, bool descending)
{
    // "N/A" stands for no sort column and is stored as an empty name.
    m_sort = field == QLatin1String("N/A") ? QString() : field;
    m_descending = descending;
}

QString TListQuery::SortField(const QStringList& fields)
{
    if (m_sort.isEmpty())
        return {};
    const auto found = std::find_if(fields.cbegin(), fields.cend(), [this](const QString& f) {
        return f.compare(m_sort, Qt::CaseInsensitive) == 0;
    });
    if (found == fields.cend()) {
        RemoveSort();
        return {};
    }
    return *found;
}

void TListQuery::SetSortTerms(const QString& field, const TSortTerms& terms)
{
    m_terms.insert(field.toLower(), terms);
}

QStringList TListQuery::SortTerms(const QStringList& fields) const
{
    const auto found = m_terms.constFind(m_sort.toLower());
    if (m_sort.isEmpty() || found == m_terms.cend())
        return {};
    // One missing column rejects all the terms, since the SQL would otherwise name something the
    // result does not have.
    const bool readable = std::all_of(found->columns.cbegin(), found->columns.cend(), [&fields](const QString& column) {
        return fields.contains(column, Qt::CaseInsensitive);
    });
    return readable ? found->terms : QStringList();
}

// Escaping makes the dot in "regt.db" literal. Replacing "regt" by "arch" turns "regt.x" into
// "arch.x" but leaves "a.regt", because a preceding dot blocks the match.
QString TListQuery::ReplaceTableName(const QString& sql, const QString& from, const QString& to)
{
    if (from.isEmpty())
        return sql;
    // Not inside a longer name: "regt.db" never matches within "regtpg.db" or "myregt.db".
    const QRegularExpression name(QStringLiteral("(?<![A-Za-z0-9_.])%1(?![A-Za-z0-9_])")
                                      .arg(QRegularExpression::escape(from)),
                                  QRegularExpression::CaseInsensitiveOption);
    QString result = sql;
    return result.replace(name, to);
}

void TListQuery::SwitchTable(const QString& from, const QString& to)
{
    m_main = ReplaceTableName(m_main, from, to);
    m_alt = ReplaceTableName(m_alt, from, to);
}
