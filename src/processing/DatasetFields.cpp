#include "processing/DatasetFields.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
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
    switch (kindOf(field)) {
    case TFieldKind::Date: {
        const QVariant stored = field.StoredValue();
        return stored.isNull() ? QString() : stored.toString().left(10);
    }
    case TFieldKind::Integer: {
        const QVariant stored = field.StoredValue();
        return stored.isNull() ? QString() : QString::number(stored.toLongLong());
    }
    case TFieldKind::Money: {
        const QVariant stored = field.StoredValue();
        return stored.isNull() ? QString() : Currency::fromRaw(stored.toLongLong()).toString();
    }
    case TFieldKind::Boolean:
        return field.IsNull() ? QString() : (field.AsBoolean() ? QStringLiteral("1") : QStringLiteral("0"));
    default:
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
        field.SetAsBoolean(text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        return;
    default:
        field.SetAsString(text);
    }
}

Field* TDatasetFields::find(const QString& name) const
{
    constexpr size_t MaxKnown = 1024; // texts made afresh for each question are not worth keeping beyond this
    const void* data = name.constData();
    if (m_next > 0 && m_known[m_next - 1].name.constData() == data)
        return m_known[m_next - 1].field;
    if (m_next < m_known.size() && m_known[m_next].name.constData() == data)
        return m_known[m_next++].field;
    if (const auto it = m_byData.constFind(data); it != m_byData.constEnd()) {
        m_next = it.value() + 1;
        return m_known[it.value()].field;
    }
    const TNameKey key{name};
    Field* found = nullptr;
    if (const auto it = m_byName.constFind(key); it != m_byName.constEnd()) {
        found = it.value();
    } else {
        found = m_dataset.FindField(name);
        m_byName.insert(key, found);
    }
    if (!name.isEmpty() && m_known.size() < MaxKnown) {
        m_byData.insert(data, m_known.size());
        m_known.push_back(Known{name, found});
        m_next = m_known.size();
    }
    return found;
}

Field* TDatasetFields::field(const QString& name) const
{
    if (Field* f = find(name))
        return f;
    return m_dataset.FieldByName(name); // throws, naming the dataset and the field
}

TFieldKind TDatasetFields::kind(const QString& name) const
{
    const Field* f = find(name);
    return f ? kindOf(*f) : TFieldKind::Text;
}

QString TDatasetFields::text(const QString& name) const
{
    const Field* f = find(name);
    return f ? canonicalText(*f) : QString();
}

void TDatasetFields::setText(const QString& name, const QString& text)
{
    Field* f = field(name);
    // An answer mostly repeats what was sent: a value that is already there is not written again, so only the
    // fields that really change are marked changed and posted.
    if (canonicalText(*f) != text)
        setCanonicalText(*f, text);
}

QString TDatasetFields::editText(const QString& name) const
{
    const Field* f = find(name);
    if (f == nullptr)
        return {};
    return kindOf(*f) == TFieldKind::Text || kindOf(*f) == TFieldKind::Memo ? f->Text() : canonicalText(*f);
}

void TDatasetFields::setEditText(const QString& name, const QString& text)
{
    Field* f = field(name);
    if (kindOf(*f) == TFieldKind::Text || kindOf(*f) == TFieldKind::Memo)
        f->SetText(text);
    else
        setCanonicalText(*f, text);
}

} // namespace kyx
