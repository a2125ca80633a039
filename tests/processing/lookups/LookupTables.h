#pragma once
// Reference tables of the shipped dictionary made in a scratch database, and rows put into them.
#include "../records/RecordTables.h"

namespace kyxtest
{

inline void createTables(kyx::db::Session& session, const QString& database,
                         const std::vector<std::pair<QString, QString>>& tables)
{
    const TDDDictionary dictionary = shippedDictionary();
    for (const auto& [logical, file] : tables) {
        const TDDTableLayout layout = dictionary.Layout(logical, QString());
        ASSERT_FALSE(layout.IsEmpty()) << logical.toStdString();
        kyx::db::CreateTable(session, database, file, layout.Fields, layout.Indexes);
    }
}

// insert into table (columns) values (the row's values, bound).
inline void insertRow(kyx::db::Session& session, const QString& database, const QString& table,
                      const QStringList& columns, const QList<QVariant>& values)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral(":p%1").arg(i);
    session.ExecSQL(QStringLiteral("insert into %1 (%2) values (%3)")
                        .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    values, database);
}

} // namespace kyxtest
