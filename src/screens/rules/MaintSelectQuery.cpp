/*
 * Builds the pick list's query from a preset, the column the clerk sorts by and the filter text.
 * MaintPreset supplies starting settings, SortBy moves the sort column and direction, and
 * PrepareMaintQuery puts the statement, filter value and order on a query. SortField serves both
 * the filter and the order, so a click on a title also changes which column the filter searches.
 * It enters the SQL as a quoted identifier, while the filter text travels only as a parameter.
 */
#include "screens/rules/MaintSelectQuery.h"

#include "platform/db/Query.h"
#include "platform/db/SqlTranslator.h"

using kyx::db::EscapeLike;
using kyx::db::QuoteIdent;

TMaintPreset MaintPreset(TMaintType type)
{
    const QString data = QStringLiteral("dbData");
    switch (type) {
    case TMaintType::mtOwner:
        return {QStringLiteral("Select a Owner"), 3, QStringLiteral("select * from Owner.DB"), QStringLiteral("Name"),
                data, QStringLiteral("OwnerMaintSelect"), false};
    // Both lien types read the same table under the same caption; they differ in sort column and
    // preferences section.
    case TMaintType::mtLienFIN:
        return {QStringLiteral("Select a Lien"), 3, QStringLiteral("select * from Lien.DB"),
                QStringLiteral("LienCode"), data, QStringLiteral("LienFINMaintSelect"), true};
    case TMaintType::mtLien:
        return {QStringLiteral("Select a Lien"), 3, QStringLiteral("select * from Lien.DB"), QStringLiteral("Name"),
                data, QStringLiteral("LienMaintSelect"), true};
    case TMaintType::mtInsurance:
        return {QStringLiteral("Select an Insurance Company"), 1, QStringLiteral("select * from InsCo.DB"), QString(),
                data, QStringLiteral("InsMaintSelect"), false};
    case TMaintType::mtNone:
    case TMaintType::mtCustom:
        break;
    }
    // The default record has empty texts and column -1, so it sets nothing up.
    return {};
}

namespace
{
// An empty return means the result has no such column; both callers test for that.
QString ResultSpelling(const QString& name, const QStringList& resultColumns)
{
    for (const QString& column : resultColumns)
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    return {};
}
} // namespace

QList<TPickColumn> ParsePickColumns(const QStringList& lines, const QStringList& resultColumns)
{
    QList<TPickColumn> columns;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
        const QString field = name.isEmpty() ? QString() : ResultSpelling(name, resultColumns);
        if (field.isEmpty())
            continue;
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        TPickColumn column{field, 10, field};
        // "Name=25;;Owner" gives width 25 and title "Owner". A width below 10 or one that is not a
        // number becomes 10, and an empty third part keeps the field name as title.
        if (value.contains(u';')) {
            const QStringList parts = value.split(u';');
            bool ok = false;
            const int width = parts.at(0).trimmed().toInt(&ok);
            column.width = ok ? qMax(width, 10) : 10;
            if (parts.size() > 2 && !parts.at(2).isEmpty())
                column.title = parts.at(2);
        } else {
            // A value without ";" is not read as a width: "Name=30" also gives 64.
            column.width = 64;
        }
        columns << column;
    }
    return columns;
}

QString TMaintSelectQuery::Statement(const QString& filter) const
{
    QString sql = BaseSQL;
    // upper() here pairs with toUpper() in FilterValue; both sides must be folded for the match to
    // ignore case. SortField must be set whenever a filter is given.
    if (!filter.isEmpty())
        sql += QStringLiteral("\nWHERE upper(%1) like :Filter ESCAPE '\\'").arg(QuoteIdent(SortField));
    return sql;
}

QString TMaintSelectQuery::FilterValue(const QString& filter)
{
    // The closing "%" is added after the escaping, so it alone stays a wildcard.
    return EscapeLike(filter.toUpper()) + QLatin1Char('%');
}

QStringList TMaintSelectQuery::OrderTerms() const
{
    // Names are ordered as the clerk reads them, without regard to case.
    const QString column = QuoteIdent(SortField) + QStringLiteral(" COLLATE NOCASE");
    if (!FavouritesFirst)
        return {column};
    // Every term runs in the sort column's direction: the favourites' term is turned so that they come first
    // either way. A favourite is marked in the text column as a Boolean reads there ("Y", or "T"); a removed mark
    // leaves it empty. Written in words both engines know.
    const QString marked = QStringLiteral("upper(substr(coalesce(\"Favorite\", ''), 1, 1))");
    // False sorts before true. Ascending, a "Y" row makes NOT IN false and comes first;
    // descending, IN makes it true and it comes first again.
    const QString favourite = marked + (Descending ? QStringLiteral(" IN ('T', 'Y')") : QStringLiteral(" NOT IN ('T', 'Y')"));
    return {QLatin1Char('(') + favourite + QLatin1Char(')'), column};
}

bool TMaintSelectQuery::SortBy(const QString& field, const QStringList& resultColumns)
{
    if (field.isEmpty())
        return true;
    // The name is resolved before anything is assigned, so an unknown column leaves sort column
    // and direction untouched.
    const QString column = ResultSpelling(field, resultColumns);
    if (column.isEmpty())
        return false;
    if (column.compare(SortField, Qt::CaseInsensitive) == 0) {
        Descending = !Descending;
    } else {
        SortField = column;
        Descending = false;
    }
    return true;
}

void PrepareMaintQuery(kyx::db::Query& query, const TMaintSelectQuery& statement, const QString& filter)
{
    query.Close();
    query.SetSQL(statement.Statement(filter));
    // Statement adds :Filter under this same condition, and the parameter belongs to the new text,
    // so it is set after SetSQL.
    if (!filter.isEmpty())
        query.ParamByName(QStringLiteral("Filter"))->SetAsString(TMaintSelectQuery::FilterValue(filter));
    // Without a sort column OrderTerms would quote an empty name, so no order is set.
    if (!statement.SortField.isEmpty())
        query.SetOrderBy(statement.SortField, statement.Descending, statement.OrderTerms());
}
