#pragma once
// Table structure on a database of a session: create a table from field and index definitions, rename, drop
// and empty it, and read its columns and indexes back (the audit of the data dictionary compares them with its
// rows). Table names may be written the Paradox way ("Regt.db"); identifiers are always quoted, never spliced
// as raw text.
//
// An index named N of table T is the SQLite index "T$N" (SQLite index names are per database, the original
// engine's per table); the primary index has no name and is the table's PRIMARY KEY. Renaming a table renames
// its indexes with it.
#include "platform/db/FieldType.h"

#include <QString>
#include <QStringList>

namespace kyx::db
{

class Session;

QStringList TableNames(Session& session, const QString& database);
// Throws MissingTableError naming the table and the database when it does not exist.
FieldDefList TableColumns(Session& session, const QString& database, const QString& table);
IndexDefList TableIndexes(Session& session, const QString& database, const QString& table);

// Refuses (DbError) a table without fields, a field without a name or a known type, a field defined twice (case
// does not count) or named like a reserved column (given in lower case), an index over a field the table lacks
// (expression indexes aside), and more than one primary index.
void CheckTableDefinitions(const QString& table, const FieldDefList& fields, const IndexDefList& indexes,
                           const QStringList& reserved = {});

// The statements that create the table: CREATE TABLE first, then one CREATE INDEX per secondary index.
// Throws DbError for an empty or duplicate field, an index over a field the table lacks, or two primary indexes.
QStringList CreateTableStatements(const QString& schema, const QString& table, const FieldDefList& fields,
                                  const IndexDefList& indexes);
// The same in the session's engine's terms (on the database server: see PgSchema.h, comments among them).
QStringList CreateTableStatements(Session& session, const QString& schema, const QString& table,
                                  const FieldDefList& fields, const IndexDefList& indexes);
// The clause that makes a term compare without regard to case, on the session's engine ("COLLATE NOCASE").
QString NoCaseCollation(Session& session);
// Inside a transaction: keeps other workstations from changing the table's structure until it ends (the
// database server's named lock; the embedded files' own write lock does this there).
void LockTableStructure(Session& session, const QString& database, const QString& table);
// Creates the table, replacing one of the same name, in one transaction.
void CreateTable(Session& session, const QString& database, const QString& table, const FieldDefList& fields,
                 const IndexDefList& indexes);
// Adds a secondary index to an existing table (its rows stay); throws DbError when the name is taken or a field is
// missing, MissingTableError when the table does not exist.
void CreateIndex(Session& session, const QString& database, const QString& table, const IndexDef& index);
// On the database server: gives an existing table the draw of its key that a table made now has (see PgSchema.h),
// in a transaction of its own under the table's structure lock, when it lacks it; fields and indexes: the table's.
// True when it was added. The embedded files number their INTEGER key themselves: nothing to do there.
bool AddKeyDraw(Session& session, const QString& database, const QString& table, const FieldDefList& fields,
                const IndexDefList& indexes);
void DropTable(Session& session, const QString& database, const QString& table);
// Throws DbError when the new name is taken.
void RenameTable(Session& session, const QString& database, const QString& from, const QString& to);
void EmptyTable(Session& session, const QString& database, const QString& table);

} // namespace kyx::db
