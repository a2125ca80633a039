#pragma once
// Where the values of a host record come from and go to: the current row of a dataset, or a name=value list.
// The record codec reads and writes values only through this interface, so it runs without a database.
#include <QHash>
#include <QString>
#include <QStringList>

namespace kyx
{

// What a field holds, so that the codec can read and write its canonical text.
enum class TFieldKind {
    Text,    // any text
    Memo,    // a long text (a record section whose first field is a memo keeps "$" inside its value)
    Date,    // canonical text "yyyy-MM-dd"; empty = no date
    Integer, // canonical text: decimal digits with an optional "-"
    Money,   // canonical text: exact decimal with "." ("123.45"); see kyx::Currency
    Boolean, // canonical text "1" or "0"
};

class IRecordFields
{
public:
    virtual ~IRecordFields() = default;

    // True for a name=value list: a missing or empty name adds nothing to a record, typed values are read from
    // their text, and storing an empty value removes the name. False for a dataset row: a missing field is
    // reported, typed fields are read and written in their canonical text, and an empty value clears the field.
    virtual bool isList() const = 0;
    virtual bool hasField(const QString& name) const = 0;
    virtual TFieldKind kind(const QString& name) const = 0;
    // The canonical text of a field (see TFieldKind); empty when it has no value.
    virtual QString text(const QString& name) const = 0;
    virtual void setText(const QString& name, const QString& text) = 0;
    // The clear value of an enciphered field (a dataset decrypts it); other fields give their text.
    virtual QString editText(const QString& name) const { return text(name); }
    virtual void setEditText(const QString& name, const QString& text) { setText(name, text); }
};

// True when two field names are equal without regard to case.
bool sameFieldName(QStringView a, QStringView b);

// A field name compared without regard to case, as list names are.
struct TNameKey {
    QString name;
    bool operator==(const TNameKey& other) const { return sameFieldName(name, other.name); }
};
size_t qHash(const TNameKey& key, size_t seed = 0) noexcept;

// A name=value list ("Name=Value" lines) as record fields. Names are matched without regard to case; the first
// line of a name holds its value. Every name is text, except "Section9", which is a memo. The adapter keeps an
// index of the names: while it is in use, the list should change only through it.
class TNameValueFields : public IRecordFields
{
public:
    explicit TNameValueFields(QStringList& lines) : m_lines(lines) {}

    bool isList() const override { return true; }
    bool hasField(const QString& name) const override { return indexOf(name) >= 0; }
    TFieldKind kind(const QString& name) const override;
    QString text(const QString& name) const override;
    // A non-empty value replaces the first line of the name or is appended; an empty one removes that line.
    void setText(const QString& name, const QString& text) override;

private:
    qsizetype indexOf(const QString& name) const;
    void reindex() const;
    bool lineHasName(qsizetype i, const QString& name) const;

    QStringList& m_lines;
    mutable QHash<TNameKey, qsizetype> m_index; // name -> its first line
    mutable qsizetype m_indexedSize = -1;       // list size the index was built for; -1: rebuild
    mutable bool m_uniqueNames = false;         // no name occurs twice: the line after the last hit may be tried
    mutable qsizetype m_next = 0;               // the line after the last hit (lists are mostly read in order)
};

} // namespace kyx
