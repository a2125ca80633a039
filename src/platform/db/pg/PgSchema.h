#pragma once
// Table structure on the database server (see Schema.h for the layer's calls, which come here on the server):
//   - every table has a first column "rowid", a bigint the server draws from the table's own identity sequence
//     inside the inserting transaction, so that rows have the stable ids the layer works with;
//   - a field's column has the server type of its kind: text; bigint for the integer types, smallint for
//     Booleans; double precision; bigint ten-thousandths for money (exact sums, as on the embedded files); date,
//     time(3) and timestamp(3) for dates and times; bytea for binary data. The column's comment keeps the
//     field's declaration, so that its type and size read back as they were declared;
//   - an index N of table T is "t$n" in the table's schema; a case-insensitive term uses kPgNoCaseCollation.
// Names are lower case on the server.
#include "platform/db/FieldType.h"

#include <QString>
#include <QStringList>

namespace kyx::db
{

class Session;

QString PgColumnType(const FieldDef& def);
// Throws DbError for an empty or duplicate field, an index over a field the table lacks, or two primary indexes.
QStringList PgCreateTableStatements(const QString& schema, const QString& table, const FieldDefList& fields,
                                    const IndexDefList& indexes);

QStringList PgTableNames(Session& session, const QString& schema);
// The fields in column order, rowid left out; empty for a table that does not exist.
FieldDefList PgTableColumns(Session& session, const QString& schema, const QString& table);
// The name of the named lock a table's restructure holds for its transaction.
QString PgStructureLockName(const QString& schema, const QString& table);

} // namespace kyx::db
