/*
 * Reads and writes the fields of a dataset's row as text whose form depends on the field's kind.
 * Access by name starts in find(), which remembers earlier answers and expects names to come in
 * the same order on the next pass; findElsewhere() handles the rest and looks each name up in the
 * dataset once. Reading then goes through canonicalText() and writing through setCanonicalText(),
 * except that the edit methods use the field's own text for Text and Memo. Remembered answers hold
 * raw Field pointers, so the dataset must keep those objects while this one is in use.
 */
#include "processing/DatasetFields.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValue.h"
#include "platform/text/Currency.h"

namespace kyx
{

using db::Field;

TFieldKind TDatasetFields::kindOf(const Field& field)
{
    const db::FieldType type = field.DataType();
    if (db::IsMemoType(type))
        return TFieldKind::Memo;
    if (db::IsIntegerType(type))
        return TFieldKind::Integer;
    // A type without a case here travels as Text, so a new type that needs a normalised form must
    // be added both here and in the two canonical text methods.
    switch (type) {
    case db::ftDate:
    case db::ftDateTime:
        return TFieldKind::Date;
    case db::ftCurrency:
    case db::ftBCD:
        return TFieldKind::Money;
    case db::ftBoolean:
        return TFieldKind::Boolean;
    default:
        return TFieldKind::Text;
    }
}

namespace
{

// The exact decimal text of an amount in ten-thousandths, as Currency::toString() writes it ("12.5", "-0.05",
// "3"), made without intermediate strings: a record carries dozens of amounts.
QString moneyText(qint64 raw)
{
    const bool negative = raw < 0;
    // Negating in unsigned arithmetic keeps the lowest qint64 value from overflowing.
    quint64 magnitude = negative ? 0 - static_cast<quint64>(raw) : static_cast<quint64>(raw);
    int decimals = 4;
    // Trailing zeros of the fraction are dropped, at most four: 125000 becomes 125 with one
    // decimal, 30000 becomes 3 with none.
    while (decimals > 0 && magnitude % 10 == 0) {
        magnitude /= 10;
        --decimals;
    }
    char16_t reversed[32];
    int n = 0, digits = 0;
    // Digits come out last first, and the loop runs on until one digit stands before the point.
    // For -500 the magnitude is 5 with two decimals: it writes 5, 0, the point, 0, then the sign,
    // which reversed reads "-0.05". Zero still gives "0".
    do {
        reversed[n++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
        if (++digits == decimals)
            reversed[n++] = u'.';
    } while (magnitude > 0 || digits <= decimals);
    if (negative)
        reversed[n++] = u'-';
    QString text(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        text[i] = QChar(reversed[n - 1 - i]);
    return text;
}

} // namespace

QString TDatasetFields::canonicalText(const Field& field)
{
    return canonicalText(field, kindOf(field));
}

QString TDatasetFields::canonicalText(const Field& field, TFieldKind kind)
{
    switch (kind) {
    case TFieldKind::Date: {
        const QVariant stored = field.StoredValue();
        // Ten characters are the date alone, so a date-time loses its time of day here.
        return stored.isNull() ? QString() : stored.toString().left(10);
    }
    case TFieldKind::Integer: {
        const QVariant stored = field.StoredValue();
        return stored.isNull() ? QString() : QString::number(stored.toLongLong());
    }
    case TFieldKind::Money: {
        const QVariant stored = field.StoredValue();
        // Both money types are read as a whole number of ten-thousandths.
        return stored.isNull() ? QString() : moneyText(stored.toLongLong());
    }
    case TFieldKind::Boolean:
        return field.IsNull() ? QString() : (field.AsBoolean() ? QStringLiteral("1") : QStringLiteral("0"));
    default:
        if (db::StorageOf(field.DataType()) == db::StorageClass::Text) {
            const QVariant stored = field.StoredValue(); // AsString() without its general conversion
            return stored.typeId() == QMetaType::QString ? stored.toString() : db::StoredToText(field.DataType(), stored);
        }
        return field.AsString();
    }
}

void TDatasetFields::setCanonicalText(Field& field, const QString& text)
{
    if (text.isEmpty()) {
        if (!field.IsNull())
            field.Clear();
        return;
    }
    switch (kindOf(field)) {
    case TFieldKind::Date: {
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        if (date.isValid())
            field.SetAsDate(date);
        else
            field.SetAsString(text); // the field names the value it refuses
        return;
    }
    case TFieldKind::Integer: {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        // Text that is no whole number goes to the field unchanged, leaving it to the field to
        // accept or refuse it; money below does the same.
        if (ok)
            field.SetAsLargeInt(value);
        else
            field.SetAsString(text);
        return;
    }
    case TFieldKind::Money:
        if (const auto amount = Currency::fromString(text))
            field.SetAsCurrency(*amount);
        else
            field.SetAsString(text);
        return;
    case TFieldKind::Boolean:
        // Any other text that is not empty stores false.
        field.SetAsBoolean(text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        return;
    default:
        field.SetAsString(text);
    }
}

const TDatasetFields::Known* TDatasetFields::find(const QString& name) const
{
    // Names are compared by the address of their characters, not by content. Each entry keeps its
    // own QString, which holds on to that buffer, so the address cannot pass to a different text.
    // An equal text in another buffer merely misses here and is found by name later.
    const void* data = name.constData();
    if (m_next > 0 && m_known[m_next - 1].name.constData() == data)
        return &m_known[m_next - 1];
    // The guess that names repeat in order: after entry 4 was answered, entry 5 is tried, and a
    // hit moves the position on.
    if (m_next < m_known.size() && m_known[m_next].name.constData() == data)
        return &m_known[m_next++];
    return findElsewhere(name);
}

// find() beyond the entries next to the last one asked, kept apart so that the common path stays small.
const TDatasetFields::Known* TDatasetFields::findElsewhere(const QString& name) const
{
    constexpr size_t MaxKnown = 1024; // texts made afresh for each question are not worth keeping beyond this
    const void* data = name.constData();
    if (const auto it = m_byData.constFind(data); it != m_byData.constEnd()) {
        // Moves the expected position behind this entry, so a pass that starts over at the first
        // name is back on the short path from the second.
        m_next = it.value() + 1;
        return &m_known[it.value()];
    }
    const TNameKey key{name};
    Field* found = nullptr;
    if (const auto it = m_byName.constFind(key); it != m_byName.constEnd()) {
        found = it.value();
    } else {
        found = m_dataset.FindField(name);
        // A name the dataset does not have is stored as nullptr too, so it is not searched for
        // again.
        m_byName.insert(key, found);
    }
    const Known known{name, found, found ? kindOf(*found) : TFieldKind::Text};
    if (name.isEmpty() || m_known.size() >= MaxKnown) {
        // The next answer that is not kept overwrites this one, so a caller must finish with the
        // pointer before asking again.
        m_scratch = known; // answered, not kept
        return &m_scratch;
    }
    m_byData.insert(data, m_known.size());
    m_known.push_back(known);
    m_next = m_known.size();
    return &m_known.back();
}

Field* TDatasetFields::field(const QString& name) const
{
    if (Field* f = find(name)->field)
        return f;
    return m_dataset.FieldByName(name); // throws, naming the dataset and the field
}

TFieldKind TDatasetFields::kind(const QString& name) const
{
    return find(name)->kind;
}

QString TDatasetFields::text(const QString& name) const
{
    const Known* k = find(name);
    return k->field ? canonicalText(*k->field, k->kind) : QString();
}

void TDatasetFields::setText(const QString& name, const QString& text)
{
    const Known* known = find(name);
    // Both values are copied out because field() below calls find() again, which may overwrite the
    // entry.
    Field* f = known->field;
    TFieldKind kind = known->kind;
    if (f == nullptr) { // throws, naming the dataset and the field, unless the dataset finds it after all
        f = field(name);
        kind = kindOf(*f);
    }
    // An answer mostly repeats what was sent: a value that is already there is not written again, so only the
    // fields that really change are marked changed and posted.
    if (canonicalText(*f, kind) != text)
        setCanonicalText(*f, text);
}

QString TDatasetFields::editText(const QString& name) const
{
    const Known* k = find(name);
    if (k->field == nullptr)
        return {};
    // Text() shows what the field's get-text hook makes of the value, which can differ from the
    // stored text that text() returns.
    return k->kind == TFieldKind::Text || k->kind == TFieldKind::Memo ? k->field->Text() : canonicalText(*k->field);
}

void TDatasetFields::setEditText(const QString& name, const QString& text)
{
    Field* f = field(name);
    const TFieldKind kind = kindOf(*f);
    if (kind == TFieldKind::Text || kind == TFieldKind::Memo)
        f->SetText(text);
    else
        setCanonicalText(*f, text);
}

} // namespace kyx
