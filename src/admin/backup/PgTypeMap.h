#pragma once
// How a column of the embedded files is kept on the database server: one map, for every code that makes server
// tables from the dataset layer's field types or carries values across.
//
//   field type                          server column        value carried from the embedded file
//   ftString (size n)                   varchar(n)           text ("" is NULL there, and stays NULL)
//   ftMemo, ftFmtMemo, unknown          text                 text
//   ftSmallint                          smallint             integer
//   ftInteger, ftAutoInc                integer              integer
//   ftWord                              integer              integer (0..65535 does not fit smallint)
//   ftBoolean                           boolean              0 / 1 -> f / t
//   ftFloat                             double precision     real
//   ftCurrency, ftBCD                   numeric(19,4)        integer ten-thousandths -> exact decimal
//   ftDate                              date                 "yyyy-MM-dd"
//   ftTime                              time                 "HH:mm:ss[.zzz]"
//   ftDateTime                          timestamp            "yyyy-MM-ddTHH:mm:ss[.zzz]"
//   binary types                        bytea                bytes
#include "platform/db/FieldType.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// The server's column type of a field.
QString PgColumnType(const kyx::db::FieldDef& field);

// The kind of check the move makes on a column after the copy: numbers are summed on both sides.
enum class TPgSumKind { None, Integer, Real, Money };
TPgSumKind PgSumKind(kyx::db::FieldType type);

// An integer count of ten-thousandths as the exact decimal text the server's numeric(19,4) gives ("-12.3400").
QString PgMoneyText(qint64 tenThousandths);

// Appends one value to a line of COPY's text format (escaped; NULL as \N), by the field's type. `value` is as
// SQLite gives it: null, integer, real, text or bytes. False (nothing appended) for a value its type cannot
// carry: a money or Boolean column holding anything but an integer.
bool AppendPgCopyValue(QByteArray& line, kyx::db::FieldType type, const QVariant& value);
