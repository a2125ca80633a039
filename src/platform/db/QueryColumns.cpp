/*
 * Names result columns through one loop over a prepared statement, which the query overload
 * reaches only when the query is closed; an open one answers from its existing fields.
 */
#include "platform/db/QueryColumns.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"

namespace kyx::db
{

QStringList ResultFieldNames(Statement& statement)
{
    QStringList names;
    for (int i = 0; i < statement.ColumnCount(); ++i) {
        QString name = statement.ColumnName(i);
        // The suffix is added to the column's own name and tested again, ignoring case: ID, id,
        // ID_1 become ID, id_1, ID_1_1.
        for (int n = 1; names.contains(name, Qt::CaseInsensitive); ++n)
            name = statement.ColumnName(i) + QLatin1Char('_') + QString::number(n);
        names << name;
    }
    return names;
}

QStringList ResultFieldNames(Query& query)
{
    QStringList names;
    if (query.Active()) {
        for (const Field* field : query.FieldList())
            names << field->FieldName();
        return names;
    }
    Session& session = query.GetSession();
    const QString database = query.DatabaseName().isEmpty() ? QString() : session.ResolveDatabase(query.DatabaseName());
    // Never stepped here: only its column names are used, so parameters need no values.
    Statement statement(session, session.Translate(query.SQL(), database).Sql, query.Name());
    return ResultFieldNames(statement);
}

} // namespace kyx::db
