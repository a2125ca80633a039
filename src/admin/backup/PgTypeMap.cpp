/*
 * Turns a field's type into the server's column type, the kind of sum that checks it, and the text
 * COPY sends for its values. All three choices go through StorageOf, so a storage class added
 * there needs a matching case in each switch here. A value's text must parse as the column type
 * chosen for the same field.
 */
#include "admin/backup/PgTypeMap.h"

using namespace kyx::db;

QString PgColumnType(const FieldDef& field)
{
    switch (StorageOf(field.DataType)) {
    case StorageClass::Text:
        // PostgreSQL rejects varchar(0), so a string field without a size becomes text.
        return field.DataType == ftString && field.Size > 0 ? QStringLiteral("varchar(%1)").arg(field.Size)
                                                            : QStringLiteral("text");
    case StorageClass::Integer:
        return field.DataType == ftSmallint ? QStringLiteral("smallint") : QStringLiteral("integer");
    case StorageClass::Real:
        return QStringLiteral("double precision");
    case StorageClass::Money:
        return QStringLiteral("numeric(19,4)");
    case StorageClass::Date:
        return QStringLiteral("date");
    case StorageClass::Time:
        return QStringLiteral("time");
    case StorageClass::DateTime:
        return QStringLiteral("timestamp");
    case StorageClass::Boolean:
        return QStringLiteral("boolean");
    case StorageClass::Blob:
        return QStringLiteral("bytea");
    }
    return QStringLiteral("text");
}

TPgSumKind PgSumKind(FieldType type)
{
    switch (StorageOf(type)) {
    case StorageClass::Integer:
        return TPgSumKind::Integer;
    case StorageClass::Real:
        return TPgSumKind::Real;
    case StorageClass::Money:
        return TPgSumKind::Money;
    default:
        return TPgSumKind::None;
    }
}

// Splits the count by integer division, so no floating-point rounding touches an amount. The sign
// is written apart because the whole part may be 0: -5 gives "-0.0005".
QString PgMoneyText(qint64 tenThousandths)
{
    const bool negative = tenThousandths < 0;
    // Unsigned arithmetic keeps the most negative value exact.
    const quint64 magnitude = negative ? quint64(0) - quint64(tenThousandths) : quint64(tenThousandths);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 10000)
        .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

namespace
{
// In COPY's text format a raw tab ends a column and a raw newline ends the row. Going byte by byte
// is sound, since UTF-8 uses no ASCII byte inside a longer character.
void appendEscapedText(QByteArray& line, const QByteArray& utf8)
{
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        case '\t':
            line += "\\t";
            break;
        default:
            line += c;
        }
    }
}
} // namespace

bool AppendPgCopyValue(QByteArray& line, FieldType type, const QVariant& value)
{
    // Tested before the type, so a null passes for Boolean and money columns too.
    if (value.isNull()) {
        line += "\\N";
        return true;
    }
    const bool isInteger = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
    switch (StorageOf(type)) {
    case StorageClass::Boolean:
        if (!isInteger)
            return false;
        line += value.toLongLong() != 0 ? "t" : "f";
        return true;
    case StorageClass::Money:
        if (!isInteger)
            return false;
        line += PgMoneyText(value.toLongLong()).toLatin1();
        return true;
    case StorageClass::Blob:
        // bytea's hex form; the backslash itself is escaped for COPY's text format.
        line += "\\\\x" + value.toByteArray().toHex();
        return true;
    case StorageClass::Real:
        // 17 significant digits bring any finite double back unchanged, which the comparison of
        // sums relies on.
        line += QByteArray::number(value.toDouble(), 'g', 17);
        return true;
    default:
        // Bytes go out as they are, without a decoding step that could alter them.
        appendEscapedText(line, value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                          : value.toString().toUtf8());
        return true;
    }
}
