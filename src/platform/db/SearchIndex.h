#pragma once
// A contains-index (an index with the option ixContains over one text column): it finds the rows whose column
// holds a text anywhere in it, case-sensitive, without reading every row of the table.
//
// On the embedded files it is an FTS5 table of the column's trigrams named "T$N" (table T, index N, like the other
// indexes of T), whose content is the table itself; triggers named "T$N$ai", "T$N$ad" and "T$N$au" keep it in step
// with every insert, delete and update of T. FTS5 keeps tables of its own beside it ("T$N_data", "T$N_idx",
// "T$N_config"): they, like the index's table, are no tables of the dictionary (IsSearchIndexTable). A table whose
// triggers are gone has no complete index: it is read back without it, so that the dictionary's check makes it
// again. The index keys rows by rowid: the tables that carry one have an integer primary key, which keeps the rowid.
//
// On the database server the search keeps its plain test (SearchIndexFor finds no index there).
//
// The index only narrows: a search still tests the column itself (instr on SQLite, strpos on the server), so the
// rows found are exactly those the plain test finds. A text shorter than three characters holds no trigram; such a
// search takes the plain road.
#include "platform/db/FieldType.h"

#include <QString>
#include <QStringList>

namespace kyx::db
{

class Session;

// Whether a table name is a contains-index's own table (or one that SQLite keeps for it).
bool IsSearchIndexTable(const QString& name);

// The statements that make the contains-index of table in schema (one of the same name is replaced) and fill it from
// the rows the table holds. Throws DbError for an index over other than one column.
QStringList SearchIndexStatements(const QString& schema, const QString& table, const IndexDef& index);
// The statements that remove the table's contains-index of that name (nothing missing is an error).
QStringList DropSearchIndexStatements(const QString& schema, const QString& table, const QString& indexName);

// The table's complete contains-indexes, as the definitions that made them.
IndexDefList SearchIndexes(Session& session, const QString& schema, const QString& table);
// Removes every contains-index of the table.
void DropSearchIndexes(Session& session, const QString& schema, const QString& table);

// The contains-index a search for text in column of table can use: its name as SearchCondition takes it, or empty
// when there is none or the text is too short for it.
QString SearchIndexFor(Session& session, const QString& schema, const QString& table, const QString& column,
                       const QString& text);
// The condition that narrows rows to those the index finds for the text bound at placeholder param ("?3"); key is the
// expression of the rows' rowid. The caller tests the column as well.
QString SearchIndexCondition(const QString& index, const QString& key, const QString& param);

} // namespace kyx::db
