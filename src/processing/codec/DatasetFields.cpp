/*
 * Lets a dataset's fields be read and written as canonical text, addressed by name or by slot
 * number. A name is looked up once and kept with its field, kind and slot; later questions are
 * answered from that memory, which expects names in the same order record after record. Reads turn
 * the stored value into text by kind. Plain writes first compare with what is stored and change
 * the field only on a difference, while the edit-text calls write without comparing. The
 * remembered field pointers are used directly, so the field objects must outlive them.
 */
#include "processing/codec/DatasetFields.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValue.h"
#include "platform/text/Currency.h"

namespace kyx
{

using db::Field;

namespace
{

// The text a QVariant of type QString holds, without QVariant's general conversion.
const QString& storedString(const QVariant& stored)
{
    // The cast is unchecked: callers test typeId() for QString first. The reference lives only as
    // long as the variant.
    return *static_cast<const QString*>(stored.constData());
}

} // namespace

// Types not named here, enciphered text included, count as Text.
TFieldKind TDatasetFields::kindOf(const Field& field)
{
    const db::FieldType type = field.DataType();
    if (db::IsMemoType(type))
        return TFieldKind::Memo;
    if (db::IsIntegerType(type))
        return TFieldKind::Integer;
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

QString TDatasetFields::canonicalText(const Field& field)
{
    return canonicalText(field, kindOf(field));
}

QString TDatasetFields::canonicalText(const Field& field, TFieldKind kind)
{
    switch (kind) {
    case TFieldKind::Date: {
        // The reference returned below may point into spare, so spare must stay in scope as long
        // as stored is used.
        QVariant spare;
        const QVariant& stored = field.StoredValueRef(spare);
        if (stored.isNull())
            return QString();
        // Ten characters are "yyyy-MM-dd"; anything after the day, such as a time, is dropped.
        return stored.typeId() == QMetaType::QString ? storedString(stored).left(10) : stored.toString().left(10);
    }
    case TFieldKind::Integer: {
        QVariant spare;
        const QVariant& stored = field.StoredValueRef(spare);
        return stored.isNull() ? QString() : QString::number(stored.toLongLong());
    }
    case TFieldKind::Money: {
        QVariant spare;
        const QVariant& stored = field.StoredValueRef(spare);
        // The stored integer is the raw currency value in ten-thousandths, so 12500 reads as
        // "1.25".
        return stored.isNull() ? QString() : Currency::fromRaw(stored.toLongLong()).toString();
    }
    case TFieldKind::Boolean:
        return field.IsNull() ? QString() : (field.AsBoolean() ? QStringLiteral("1") : QStringLiteral("0"));
    default:
        if (db::StorageOf(field.DataType()) == db::StorageClass::Text) {
            QVariant spare; // AsString() without its general conversion
            const QVariant& stored = field.StoredValueRef(spare);
            return stored.typeId() == QMetaType::QString ? storedString(stored) : db::StoredToText(field.DataType(), stored);
        }
        return field.AsString();
    }
}

// Empty text means null for every kind. Text that cannot be read as a date, integer or amount goes
// to SetAsString instead of being dropped here.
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
        // Other non-empty text stores false.
        field.SetAsBoolean(text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        return;
    default:
        field.SetAsString(text);
    }
}

// Compares buffer addresses, not characters. This holds because each kept entry owns a copy of its
// name, which shares the buffer and keeps its address from being reused. The first test catches a
// repeated question about the last name, the second the next name in the usual order. The returned
// pointer is good only until the next lookup, which may grow m_known or overwrite m_scratch.
const TDatasetFields::Known* TDatasetFields::find(const QString& name) const
{
    const void* data = name.constData();
    if (m_next > 0 && m_known[m_next - 1].name.constData() == data)
        return &m_known[m_next - 1];
    if (m_next < m_known.size() && m_known[m_next].name.constData() == data)
        return &m_known[m_next++];
    return findElsewhere(name);
}

// find() beyond the entries next to the last one asked, kept apart so that the common path stays small.
const TDatasetFields::Known* TDatasetFields::findElsewhere(const QString& name) const
{
    constexpr size_t MaxKnown = 1024; // texts made afresh for each question are not worth keeping beyond this
    const void* data = name.constData();
    // A known name out of sequence also resets the position. After a first pass over A, B, C,
    // m_next is 3; asking A again lands here and sets it to 1, so B and C then match in find()
    // without hashing.
    if (const auto it = m_byData.constFind(data); it != m_byData.constEnd()) {
        m_next = it.value() + 1;
        return &m_known[it.value()];
    }
    const TNameKey key{name};
    Field* found = nullptr;
    if (const auto it = m_byName.constFind(key); it != m_byName.constEnd()) {
        found = it.value();
    } else {
        found = m_dataset.FindField(name);
        // A failed lookup is remembered too, as a null field.
        m_byName.insert(key, found);
    }
    const TFieldKind kind = found ? kindOf(*found) : TFieldKind::Text;
    const Known known{name, found, kind, found ? slotFor(found, kind) : NoSlot};
    if (name.isEmpty() || m_known.size() >= MaxKnown) {
        m_scratch = known; // answered, not kept
        return &m_scratch;
    }
    // The index must be taken before push_back, while size() is still the new entry's position.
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

// A missing field reads as empty text, whereas writing to one throws.
QString TDatasetFields::text(const QString& name) const
{
    const Known* k = find(name);
    return k->field ? canonicalText(*k->field, k->kind) : QString();
}

void TDatasetFields::setText(const QString& name, const QString& text)
{
    const Known* known = find(name);
    // Field and kind are copied out because field(name) below looks the name up again, which may
    // overwrite what known points to.
    Field* f = known->field;
    TFieldKind kind = known->kind;
    if (f == nullptr) { // throws, naming the dataset and the field, unless the dataset finds it after all
        f = field(name);
        kind = kindOf(*f);
    }
    store(*f, kind, text);
}

void TDatasetFields::store(Field& field, TFieldKind kind, const QString& text)
{
    // An answer mostly repeats what was sent: a value that is already there is not written again, so only the
    // fields that really change are marked changed and posted.
    if (!holdsCanonical(field, kind, text))
        setCanonicalText(field, text);
}

// Whether canonicalText(field, kind) equals text, without making the canonical text where the stored value
// can be compared as it is (a parse asks this for every field of a record).
bool TDatasetFields::holdsCanonical(const Field& field, TFieldKind kind, const QString& text)
{
    // Text, memo and boolean values have no shortcut and are compared through their canonical
    // text.
    if (kind != TFieldKind::Date && kind != TFieldKind::Integer && kind != TFieldKind::Money)
        return canonicalText(field, kind) == text;
    QVariant spare;
    const QVariant& stored = field.StoredValueRef(spare);
    if (stored.isNull())
        return text.isEmpty();
    if (kind == TFieldKind::Date) {
        if (stored.typeId() != QMetaType::QString)
            return canonicalText(field, kind) == text;
        return QStringView(storedString(stored)).left(10) == text;
    }
    char16_t buffer[CanonicalNumberSize];
    const qint64 value = stored.toLongLong();
    const qsizetype n = kind == TFieldKind::Integer ? canonicalInteger(value, buffer) : canonicalMoney(value, buffer);
    // The digits sit at the end of the buffer, hence the offset. The comparison is by characters:
    // a stored 1.5 matches "1.5" but not "1.50", which would be written again.
    return QStringView(buffer + CanonicalNumberSize - n, n) == text;
}

// QString::number(value), written backwards from the end of buffer; returns its length.
qsizetype TDatasetFields::canonicalInteger(qint64 value, char16_t (&buffer)[CanonicalNumberSize])
{
    return canonicalDigits(value, 0, buffer);
}

// Currency::fromRaw(raw).toString() (fraction digits without trailing zeros), written backwards from the end of
// buffer; returns its length.
qsizetype TDatasetFields::canonicalMoney(qint64 raw, char16_t (&buffer)[CanonicalNumberSize])
{
    // Raw 12500 loses two zeros and becomes 125 with 2 decimals, "1.25"; raw 0 ends as 0 with no
    // decimals, "0".
    int decimals = 4;
    while (decimals > 0 && raw % 10 == 0) {
        raw /= 10;
        --decimals;
    }
    return canonicalDigits(raw, decimals, buffer);
}

// scaled / 10^decimals in decimal digits, at least one before the point, "-" when negative.
qsizetype TDatasetFields::canonicalDigits(qint64 scaled, int decimals, char16_t (&buffer)[CanonicalNumberSize])
{
    // Negating as unsigned keeps the smallest qint64 from overflowing.
    auto magnitude = scaled < 0 ? 0 - static_cast<quint64>(scaled) : static_cast<quint64>(scaled);
    qsizetype at = CanonicalNumberSize;
    int digits = 0;
    do {
        buffer[--at] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
        // The loop runs until one digit stands before the point: 5 with 4 decimals gives "0.0005".
        // With 0 decimals this test never matches, so no point is written.
        if (++digits == decimals)
            buffer[--at] = u'.';
    } while (magnitude > 0 || digits <= decimals);
    if (scaled < 0)
        buffer[--at] = u'-';
    return CanonicalNumberSize - at;
}

// Slots are numbered per field, so two names that reach the same field share one.
int TDatasetFields::slotFor(Field* field, TFieldKind kind) const
{
    if (const auto it = m_slotOfField.constFind(field); it != m_slotOfField.constEnd())
        return it.value();
    const int slot = int(m_slots.size());
    m_slots.push_back(Slot{field, kind});
    m_slotOfField.insert(field, slot);
    return slot;
}

int TDatasetFields::slotOf(const QString& name) const
{
    return find(name)->slot;
}

// Where slotAt() gives nothing, this and the other slot calls fall back on the name.
bool TDatasetFields::hasFieldAt(int slot, const QString& name) const
{
    return slotAt(slot) != nullptr || hasField(name);
}

TFieldKind TDatasetFields::kindAt(int slot, const QString& name) const
{
    const Slot* s = slotAt(slot);
    return s ? s->kind : kind(name);
}

QString TDatasetFields::textAt(int slot, const QString& name) const
{
    const Slot* s = slotAt(slot);
    return s ? canonicalText(*s->field, s->kind) : text(name);
}

void TDatasetFields::setTextAt(int slot, const QString& name, const QString& text)
{
    if (const Slot* s = slotAt(slot))
        store(*s->field, s->kind, text);
    else
        setText(name, text);
}

// Text and memo fields give the field's own Text(), which can differ from the stored value; other
// kinds give canonical text.
QString TDatasetFields::editTextAt(int slot, const QString& name) const
{
    const Slot* s = slotAt(slot);
    if (s == nullptr)
        return editText(name);
    return s->kind == TFieldKind::Text || s->kind == TFieldKind::Memo ? s->field->Text()
                                                                       : canonicalText(*s->field, s->kind);
}

void TDatasetFields::setEditTextAt(int slot, const QString& name, const QString& text)
{
    const Slot* s = slotAt(slot);
    if (s == nullptr)
        setEditText(name, text);
    else if (s->kind == TFieldKind::Text || s->kind == TFieldKind::Memo)
        s->field->SetText(text);
    else
        setCanonicalText(*s->field, text);
}

QString TDatasetFields::editText(const QString& name) const
{
    const Known* k = find(name);
    if (k->field == nullptr)
        return {};
    return k->kind == TFieldKind::Text || k->kind == TFieldKind::Memo ? k->field->Text() : canonicalText(*k->field);
}

// Unlike editText(), which answers empty for a missing field, this throws through field().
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
