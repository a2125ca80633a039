#pragma once
// The current row of a dataset as host record fields, so that the record codec builds a record from a
// registration or inquiry row and parses an answer into it.
//
// Field names are matched without regard to case. Typed fields travel in the canonical texts of TFieldKind:
// dates "yyyy-MM-dd", money exact with "." (no binary floating point on the way), integers in digits, Booleans
// "1"/"0". The edit text of a field is what its get-text hook shows (the clear value of an enciphered field),
// and setting it goes through its set-text hook (which enciphers).
#include "processing/RecordFields.h"

#include <QHash>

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
    bool hasField(const QString& name) const override { return find(name) != nullptr; }
    TFieldKind kind(const QString& name) const override;
    QString text(const QString& name) const override;
    // An empty text clears the field. Throws the dataset layer's errors (not editing, a value that does not fit).
    void setText(const QString& name, const QString& text) override;
    QString editText(const QString& name) const override;
    void setEditText(const QString& name, const QString& text) override;

    db::Dataset& dataset() const { return m_dataset; }

    // The kind and canonical text of one field.
    static TFieldKind kindOf(const db::Field& field);
    static QString canonicalText(const db::Field& field);
    static void setCanonicalText(db::Field& field, const QString& text);

private:
    // The field of that name, or nullptr. The codec asks several questions about one name in a row, so the last
    // answer is kept; the names it asks are mostly the same text objects, which makes that check cheap.
    db::Field* find(const QString& name) const;
    db::Field* field(const QString& name) const; // throws the dataset's MissingFieldError

    db::Dataset& m_dataset;
    mutable QHash<TNameKey, db::Field*> m_fields;
    mutable QString m_lastName;
    mutable db::Field* m_lastField = nullptr;
};

} // namespace kyx
