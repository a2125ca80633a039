#pragma once
// Table structure on the database server (see Schema.h for the layer's calls, which come here on the server):
//   - every table has a first column "rowid", a bigint the server draws from the table's own identity sequence
//     inside the inserting transaction, so that rows have the stable ids the layer works with;
//   - a field's column has the server type of its kind: text; bigint for the integer types, smallint for
//     Booleans; double precision; bigint ten-thousandths for money (exact sums, as on the embedded files); date,
//     time(3) and timestamp(3) for dates and times; bytea for binary data. The column's comment keeps the
//     field's declaration, so that its type and size read back as they were declared (a column whose type is not
//     the one its comment declares, or that has none, reads back by the kind of values its type keeps);
//   - an index N of table T is "t$n" in the table's schema; a case-insensitive term uses kPgNoCaseCollation.
//     A primary index is a unique index whose comment says "primary" (and "key" for a plain one over columns,
//     which are then NOT NULL): the server's PRIMARY KEY cannot place nulls first as the layer orders them (see
//     ServerNullOrder); an expression index's comment keeps its terms as written
//     ("terms=..."), since the server prints expressions its own way; a case-insensitive index's says "nocase"
//     (its terms over other than text have no collation on the server).
//   - an empty key takes the table's highest value + 1, an explicit one is kept, as the embedded files number
//     their INTEGER key (the table's own row id there): a table whose plain primary index has one field of
//     ftInteger or ftAutoInc has the trigger "kyx_key_draw", which calls the schema's function of that name for
//     a row whose key is empty. It draws under the table's draw lock (WorkstationLocks.h), the lock every other
//     draw from the table takes, so that two workstations never get one number, whichever road they insert by.
//     Without a sequence the number cannot drift from keys written explicitly (a move, a restore, a copy).
// Names are lower case on the server.
#include "platform/db/FieldType.h"

#include <QString>
#include <QStringList>

namespace kyx::db
{

class Session;

QString PgColumnType(const FieldDef& def);
// Throws DbError for an empty or duplicate field, an index over a field the table lacks, or two primary indexes.
// keyDraw false leaves out the key's draw (PgKeyDrawStatements), for a table filled before it is given it.
QStringList PgCreateTableStatements(const QString& schema, const QString& table, const FieldDefList& fields,
                                    const IndexDefList& indexes, bool keyDraw = true);
// The key field the server numbers when a row leaves it empty; empty when the table has no such key.
QString PgKeyDrawColumn(const FieldDefList& fields, const IndexDefList& indexes);
// The statements that give the table the draw of its key (inside a transaction; again on a table that has it,
// they leave it with one); none for a table without such a key.
QStringList PgKeyDrawStatements(const QString& schema, const QString& table, const FieldDefList& fields,
                                const IndexDefList& indexes);
// The column the table's key draw numbers (lower case); empty when it has none.
QString PgKeyDrawOf(Session& session, const QString& schema, const QString& table);
// CREATE INDEX, and the comment that keeps what the catalog cannot say (fields: the table's, whose text columns
// alone take the case-insensitive collation).
QStringList PgCreateIndexStatements(const QString& schema, const QString& table, const IndexDef& index,
                                    const FieldDefList& fields);

QStringList PgTableNames(Session& session, const QString& schema);
// The fields in column order, rowid left out; empty for a table that does not exist.
FieldDefList PgTableColumns(Session& session, const QString& schema, const QString& table);
// The indexes of the table, the primary one first; the unique index of the row number is left out.
IndexDefList PgTableIndexes(Session& session, const QString& schema, const QString& table);
// ALTER TABLE ... RENAME, then one ALTER INDEX ... RENAME per index "from$n" to "to$n".
QStringList PgRenameTableStatements(Session& session, const QString& schema, const QString& from, const QString& to);
// The name of the named lock a table's restructure holds for its transaction.
QString PgStructureLockName(const QString& schema, const QString& table);

} // namespace kyx::db
