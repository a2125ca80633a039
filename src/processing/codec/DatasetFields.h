#pragma once
// The current row of a dataset as host record fields, so that the record codec builds a record from a
// registration or inquiry row and parses an answer into it.
//
// Field names are matched without regard to case. Typed fields travel in the canonical texts of TFieldKind:
// dates "yyyy-MM-dd", money exact with "." (no binary floating point on the way), integers in digits, Booleans
// "1"/"0". The edit text of a field is what its get-text hook shows (the clear value of an enciphered field),
// and setting it goes through its set-text hook (which enciphers).
#include "processing/codec/RecordFields.h"

#include <QHash>
#include <vector>

namespace kyx::db
{
class Dataset;
class Field;
} // namespace kyx::db

namespace kyx
{

class TDatasetFields : public IRecordFields
{
public:
    explicit TDatasetFields(db::Dataset& dataset) : m_dataset(dataset) {}

    bool isList() const override { return false; }
    bool hasField(const QString& name) const override { return find(name)->field != nullptr; }
    TFieldKind kind(const QString& name) const override;
    QString text(const QString& name) const override;
    // An empty text clears the field. Throws the dataset layer's errors (not editing, a value that does not fit).
    void setText(const QString& name, const QString& text) override;
    QString editText(const QString& name) const override;
    void setEditText(const QString& name, const QString& text) override;

    // A slot is a field of the dataset (a missing field has none).
    int slotOf(const QString& name) const override;
    bool hasFieldAt(int slot, const QString& name) const override;
    TFieldKind kindAt(int slot, const QString& name) const override;
    QString textAt(int slot, const QString& name) const override;
    void setTextAt(int slot, const QString& name, const QString& text) override;
    QString editTextAt(int slot, const QString& name) const override;
    void setEditTextAt(int slot, const QString& name, const QString& text) override;

    db::Dataset& dataset() const { return m_dataset; }

    // The kind and canonical text of one field.
    static TFieldKind kindOf(const db::Field& field);
    static QString canonicalText(const db::Field& field);
    static QString canonicalText(const db::Field& field, TFieldKind kind); // kind: kindOf(field)
    static void setCanonicalText(db::Field& field, const QString& text);
    // canonicalText(field, kind) == text, comparing numbers and dates without making their texts.
    static bool holdsCanonical(const db::Field& field, TFieldKind kind, const QString& text);

private:
    // The field of that name, or nullptr. The codec asks about the names of its layout tables, which are the
    // same text objects every time and come in the same order: answers are kept in the order first asked, found
    // again by the text's data address (the kept copy holds that data, so the address cannot come back with
    // other text), and by name for any other text.
    struct Known;
    const Known* find(const QString& name) const;
    const Known* findElsewhere(const QString& name) const;
    db::Field* field(const QString& name) const; // throws the dataset's MissingFieldError

    struct Known {
        QString name;
        db::Field* field; // nullptr: no such field
        TFieldKind kind;
        int slot; // index into m_slots, NoSlot without a field
    };
    struct Slot {
        db::Field* field;
        TFieldKind kind;
    };
    const Slot* slotAt(int slot) const;
    int slotFor(db::Field* field, TFieldKind kind) const;
    void store(db::Field& field, TFieldKind kind, const QString& text);
    static constexpr qsizetype CanonicalNumberSize = 24; // 20 digits, the point and the sign
    static qsizetype canonicalInteger(qint64 value, char16_t (&buffer)[CanonicalNumberSize]);
    static qsizetype canonicalMoney(qint64 raw, char16_t (&buffer)[CanonicalNumberSize]);
    static qsizetype canonicalDigits(qint64 scaled, int decimals, char16_t (&buffer)[CanonicalNumberSize]);

    db::Dataset& m_dataset;
    mutable std::vector<Known> m_known;
    mutable Known m_scratch{QString(), nullptr, TFieldKind::Text, NoSlot};
    mutable std::vector<Slot> m_slots;               // one per field found
    mutable QHash<const db::Field*, int> m_slotOfField;
    mutable size_t m_next = 0; // the entry after the last one asked
    mutable QHash<const void*, size_t> m_byData;
    mutable QHash<TNameKey, db::Field*> m_byName;
};

// Asked several times for every field of a record: kept where the compiler can fold it into its callers.
inline const TDatasetFields::Slot* TDatasetFields::slotAt(int slot) const
{
    return slot >= 0 && size_t(slot) < m_slots.size() ? &m_slots[size_t(slot)] : nullptr;
}

} // namespace kyx
