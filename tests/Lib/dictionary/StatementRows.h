#pragma once
// Rows of a query as short texts that a test compares in one go.
#include "platform/db/Statement.h"

#include <QStringList>

namespace ddtest
{

// Every row the statement gives, as "v1|v2|...".
inline QStringList StatementRows(kyx::db::Statement& statement)
{
    QStringList rows;
    while (statement.Step()) {
        QStringList values;
        for (int c = 0; c < statement.ColumnCount(); ++c)
            values << statement.Column(c).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace ddtest
