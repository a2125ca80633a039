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
// On the database server it is a GIN index of the column's trigrams (the server's pg_trgm extension, made in the
// schema "public" by the first workstation allowed to): "t$n" in the table's schema like the table's other
// indexes, its comment saying "contains" so that it reads back as declared. A server that cannot have pg_trgm
// (not installed, or a role that may not add it) gets no such index: the search keeps its plain test there, and
// a warning says why.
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

// The note in a server index's comment that marks it as a contains-index.
inline const QString kPgContainsNote = QStringLiteral("contains");
// CREATE INDEX of a contains-index on the server (the caller adds the comment). Throws DbError for an index over
// other than one column.
QString PgSearchIndexStatement(const QString& schema, const QString& table, const IndexDef& index);
// The indexes the server can make: the contains-indexes need pg_trgm, which is added here where the role may (a
// warning says why it cannot be); without it they are left out, and the search keeps its plain test.
IndexDefList PgIndexesToMake(Session& session, const IndexDefList& indexes);

} // namespace kyx::db
