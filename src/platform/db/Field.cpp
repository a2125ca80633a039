/*
 * Reads and writes one column of a dataset's current record in whatever type the caller asks for.
 * A Field holds no value itself: the getters fetch the stored form from the dataset and convert it
 * by the column's storage class, and the typed setters build the stored form and pass it on
 * through SetStoredValue. Null reads as zero, false or an empty date in the typed getters, while a
 * storage class or text that does not fit throws InvalidValueError. The display and edit texts go
 * to the hooks first and fall back on the default conversions.
 */
#include "platform/db/Field.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldValue.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Table.h"

#include <cmath>
#include <limits>

namespace kyx::db
{
namespace
{

// Being noreturn, it can end a getter's switch without a return value after it.
[[noreturn]] void NotConvertible(const Field& field, const QString& what)
{
    throw InvalidValueError(QStringLiteral("Field '%1' cannot be read as %2").arg(field.FieldName(), what), {},
                            field.FieldName());
}

// The table a text too long for its column is refused with: a table's own name, else the dataset's. Worked
// out only for such a text, so that every other write stays as cheap as before.
QString StoreNameFor(const Dataset& dataset, const FieldDef& def, qsizetype length)
{
    // A Size of 0 or less sets no limit. With Size 30, a text of 30 characters gets an empty name
    // and one of 31 gets the real one.
    if (def.DataType != ftString || def.Size <= 0 || length <= def.Size)
        return {};
    if (const auto* table = dynamic_cast<const Table*>(&dataset))
        return ParseTableName(table->TableName()).Name;
    return dataset.Name();
}

} // namespace

// The dataset is held by reference and must outlive the field. The definition is a copy, so
// SetRequired changes this field alone.
Field::Field(Dataset& dataset, const FieldDef& def, FieldKind kind) : m_dataset(dataset), m_def(def), m_kind(kind) {}

int Field::DisplayWidth() const
{
    // Only a positive width counts as set; 0 or less goes back to the type's default. A string of
    // Size 40 then gets 40, one without a size 20.
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_def.DataType) {
    case ftString:
        return m_def.Size > 0 ? m_def.Size : 20;
    case ftBoolean:
        return 5;
    default:
        return 10;
    }
}

QVariant Field::StoredValue() const
{
    return m_dataset.ReadStored(*this);
}

// The caller keeps spare alive as long as the reference, which may point into it.
const QVariant& Field::StoredValueRef(QVariant& spare) const
{
    return m_dataset.ReadStoredRef(*this, spare);
}

// Takes a value already in stored form: money 1.5 comes as 15000, a date as ISO text. No
// conversion or length check happens in this class on this way.
void Field::SetStoredValue(const QVariant& stored)
{
    m_dataset.WriteStored(*this, stored);
}

QVariant Field::Value() const
{
    return StoredToValue(m_def.DataType, StoredValue());
}

void Field::SetValue(const QVariant& value)
{
    // Only a QString shows its length before conversion. Any other type passes the largest length,
    // so that a sized string column has its table name ready should the converted text prove too
    // long.
    const qsizetype length = value.typeId() == QMetaType::QString ? value.toString().size() : std::numeric_limits<qsizetype>::max();
    SetStoredValue(ValueToStored(m_def.DataType, m_def.Size, value, m_def.Name, StoreNameFor(m_dataset, m_def, length)));
}

QVariant Field::OldValue() const
{
    return StoredToValue(m_def.DataType, m_dataset.ReadOldStored(*this));
}

QString Field::AsString() const
{
    return StoredToText(m_def.DataType, StoredValue());
}

void Field::SetAsString(const QString& value)
{
    SetStoredValue(TextToStored(m_def.DataType, m_def.Size, value, m_def.Name, StoreNameFor(m_dataset, m_def, value.size())));
}

qint64 Field::AsLargeInt() const
{
    const QVariant stored = StoredValue();
    if (stored.isNull())
        return 0;
    switch (StorageOf(m_def.DataType)) {
    case StorageClass::Integer:
    case StorageClass::Boolean:
        // SQLite can keep a real number in an integer column, so a double is possible here and is
        // rounded: 2.7 gives 3.
        return stored.typeId() == QMetaType::Double ? qRound64(stored.toDouble()) : stored.toLongLong();
    case StorageClass::Money:
        return kyx::Currency::fromRaw(stored.toLongLong()).toScaled(0); // whole units, halves to even
    case StorageClass::Real:
        // Halves go away from zero here, so 2.5 gives 3, whereas a money column with 2.5 gives 2.
        return std::llround(stored.toDouble());
    case StorageClass::Text: {
        bool ok = false;
        // Blanks around the number are allowed, but the rest must be a whole number: " 42 " gives
        // 42, while "4.2" throws.
        const qint64 n = stored.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw InvalidValueError(QStringLiteral("'%1' is not a valid integer value").arg(stored.toString()), {},
                                    m_def.Name);
        return n;
    }
    default:
        NotConvertible(*this, QStringLiteral("an integer"));
    }
}

int Field::AsInteger() const
{
    return int(AsLargeInt());
}

void Field::SetAsInteger(int value)
{
    SetValue(QVariant(qlonglong(value)));
}

void Field::SetAsLargeInt(qint64 value)
{
    SetValue(QVariant(qlonglong(value)));
}

double Field::AsFloat() const
{
    const QVariant stored = StoredValue();
    if (stored.isNull())
        return 0.0;
    switch (StorageOf(m_def.DataType)) {
    case StorageClass::Integer:
    case StorageClass::Boolean:
    case StorageClass::Real:
        return stored.toDouble();
    case StorageClass::Money:
        // The stored count is in ten-thousandths: 12345 gives 1.2345.
        return double(stored.toLongLong()) / 10000.0;
    case StorageClass::Text: {
        bool ok = false;
        const double d = stored.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw InvalidValueError(QStringLiteral("'%1' is not a valid floating point value").arg(stored.toString()),
                                    {}, m_def.Name);
        return d;
    }
    default:
        NotConvertible(*this, QStringLiteral("a number"));
    }
}

void Field::SetAsFloat(double value)
{
    SetValue(QVariant(value));
}

kyx::Currency Field::AsCurrency() const
{
    const QVariant stored = StoredValue();
    if (stored.isNull())
        return {};
    switch (StorageOf(m_def.DataType)) {
    case StorageClass::Money:
        return kyx::Currency::fromRaw(stored.toLongLong());
    case StorageClass::Integer:
        // Whole units, not a raw count: 5 becomes the amount 5, whose raw value is 50000.
        return kyx::Currency::fromWhole(stored.toLongLong());
    case StorageClass::Real:
        // A double that fromDouble gives no amount for reads as zero, while a bad text below
        // throws.
        return kyx::Currency::fromDouble(stored.toDouble()).value_or(kyx::Currency());
    case StorageClass::Text: {
        const auto money = kyx::Currency::fromString(stored.toString());
        if (!money)
            throw InvalidValueError(QStringLiteral("'%1' is not a valid currency value").arg(stored.toString()), {},
                                    m_def.Name);
        return *money;
    }
    default:
        // Boolean columns end here too, although AsLargeInt and AsFloat read them as numbers.
        NotConvertible(*this, QStringLiteral("a currency value"));
    }
}

void Field::SetAsCurrency(kyx::Currency value)
{
    SetValue(QVariant::fromValue(value));
}

QDateTime Field::AsDateTime() const
{
    const QVariant stored = StoredValue();
    if (stored.isNull())
        return {};
    switch (StorageOf(m_def.DataType)) {
    case StorageClass::Date:
        return QDateTime(StoredToValue(ftDate, stored).toDate(), QTime(0, 0));
    case StorageClass::Time:
        // A QDateTime needs a date to be valid, so a bare time gets this fixed one; AsTime drops
        // it again.
        return QDateTime(QDate(1899, 12, 30), StoredToValue(ftTime, stored).toTime());
    case StorageClass::DateTime:
        return StoredToValue(ftDateTime, stored).toDateTime();
    case StorageClass::Text:
        // The text is first brought into the stored form of a date and time, then read like such a
        // column. Nothing is written, so no size or table name is passed.
        return StoredToValue(ftDateTime, TextToStored(ftDateTime, 0, stored.toString(), m_def.Name)).toDateTime();
    default:
        NotConvertible(*this, QStringLiteral("a date"));
    }
}

void Field::SetAsDateTime(const QDateTime& value)
{
    // An invalid value is handed on as an empty QVariant, so SetValue never sees an invalid date
    // and time.
    SetValue(value.isValid() ? QVariant(value) : QVariant());
}

QDate Field::AsDate() const
{
    // A date column gives its date as stored, not through a local time at midnight: that conversion looks up the
    // time zone each time, and a list asks for dates on every row it shows.
    if (StorageOf(m_def.DataType) == StorageClass::Date) {
        const QVariant stored = StoredValue();
        return stored.isNull() ? QDate() : StoredToValue(ftDate, stored).toDate();
    }
    // A time column that is not null gives the fixed date of AsDateTime here.
    return AsDateTime().date();
}

void Field::SetAsDate(const QDate& value)
{
    SetValue(value.isValid() ? QVariant(value) : QVariant());
}

QTime Field::AsTime() const
{
    // A date column gives midnight, a null field an invalid time.
    return AsDateTime().time();
}

bool Field::AsBoolean() const
{
    const QVariant stored = StoredValue();
    if (stored.isNull())
        return false;
    if (StorageOf(m_def.DataType) == StorageClass::Text) {
        const QString text = stored.toString();
        // Only the first character decides, without trimming: "Yes" and "true" are true, "1" and "
        // T" are false.
        return !text.isEmpty() && QStringLiteral("TtYy").contains(text.front());
    }
    // These are refused before the numeric test below, which would otherwise turn their bytes or
    // ISO text into a number.
    if (IsBlobType(m_def.DataType) || StorageOf(m_def.DataType) == StorageClass::Date ||
        StorageOf(m_def.DataType) == StorageClass::DateTime || StorageOf(m_def.DataType) == StorageClass::Time)
        NotConvertible(*this, QStringLiteral("a Boolean"));
    return stored.toDouble() != 0.0;
}

void Field::SetAsBoolean(bool value)
{
    // The test is on storage, so memo columns take "T" and "F" as well as strings.
    if (StorageOf(m_def.DataType) == StorageClass::Text)
        SetAsString(value ? QStringLiteral("T") : QStringLiteral("F"));
    else
        SetValue(QVariant(value));
}

QByteArray Field::AsBytes() const
{
    const QVariant stored = StoredValue();
    // Anything but bytes is given as the UTF-8 text of its stored form, so money 1.5 gives
    // "15000".
    return stored.typeId() == QMetaType::QByteArray ? stored.toByteArray() : stored.toString().toUtf8();
}

bool Field::IsNull() const
{
    return StoredValue().isNull();
}

void Field::Clear()
{
    SetStoredValue(QVariant());
}

QString Field::DisplayText() const
{
    if (OnGetText) {
        QString text;
        // The hook takes a mutable Field, hence the cast. It must read AsString(), since
        // DisplayText() would call it again without end. If it leaves text alone, an empty text is
        // shown.
        OnGetText(const_cast<Field&>(*this), text, true);
        return text;
    }
    return StoredToDisplayText(m_def.DataType, StoredValue());
}

QString Field::Text() const
{
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<Field&>(*this), text, false);
        return text;
    }
    return StoredToEditText(m_def.DataType, StoredValue());
}

void Field::SetText(const QString& text)
{
    // The hook replaces the write: if it stores nothing, the field keeps its value. It must not
    // call SetText(), which leads back here.
    if (OnSetText)
        OnSetText(*this, text);
    else
        SetAsString(text);
}

} // namespace kyx::db
