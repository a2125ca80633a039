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

    // Looking a name up once: slotOf() gives a handle that the calls below take instead of finding the name
    // again, so that a codec walking a layout of hundreds of names finds each of them once per record. A slot
    // stands for one field (two names of the same field give the same slot) and holds while the fields do not
    // change shape. NoSlot (what an adapter without slots answers, and one with slots may answer for a name it
    // cannot place cheaply) makes every call go by the name, which is passed along with the slot for that reason.
    static constexpr int NoSlot = -1;
    // Tells this object from every other one made in the program, so that the codec can keep the slots of a
    // layout between records of the same fields.
    quint64 instanceId() const { return m_instanceId; }
    virtual int slotOf(const QString& name) const
    {
        Q_UNUSED(name);
        return NoSlot;
    }
    virtual bool hasFieldAt(int slot, const QString& name) const
    {
        Q_UNUSED(slot);
        return hasField(name);
    }
    virtual TFieldKind kindAt(int slot, const QString& name) const
    {
        Q_UNUSED(slot);
        return kind(name);
    }
    virtual QString textAt(int slot, const QString& name) const
    {
        Q_UNUSED(slot);
        return text(name);
    }
    virtual void setTextAt(int slot, const QString& name, const QString& text)
    {
        Q_UNUSED(slot);
        setText(name, text);
    }
    virtual QString editTextAt(int slot, const QString& name) const
    {
        Q_UNUSED(slot);
        return editText(name);
    }
    virtual void setEditTextAt(int slot, const QString& name, const QString& text)
    {
        Q_UNUSED(slot);
        setEditText(name, text);
    }

protected:
    IRecordFields() : m_instanceId(nextInstanceId()) {}
    IRecordFields(const IRecordFields&) : m_instanceId(nextInstanceId()) {}
    IRecordFields& operator=(const IRecordFields&)
    {
        m_instanceId = nextInstanceId(); // other fields now: slots kept for the old ones no longer hold
        return *this;
    }

private:
    static quint64 nextInstanceId();
    quint64 m_instanceId;
};

// True when two field names are equal without regard to case.
bool sameFieldName(QStringView a, QStringView b);

// A field name compared without regard to case, as list names are.
struct TNameKey {
    QString name;
    bool operator==(const TNameKey& other) const { return sameFieldName(name, other.name); }
};
size_t qHash(const TNameKey& key, size_t seed = 0) noexcept;

// The kinds of the names of a list that stands in for a dataset row (a copy of the row's canonical texts).
using TFieldKinds = QHash<TNameKey, TFieldKind>;

// A name=value list ("Name=Value" lines) as record fields. Names are matched without regard to case; the first
// line of a name holds its value. Every name is text, except "Section9", which is a memo, and the names given
// kinds: a list copied from a row holds its dates, amounts and integers in their canonical texts, and the codec
// reads and writes them so. The adapter keeps an index of the names: while it is in use, the list should change
// only through it.
class TNameValueFields : public IRecordFields
{
public:
    explicit TNameValueFields(QStringList& lines, const TFieldKinds* kinds = nullptr) : m_lines(lines), m_kinds(kinds) {}

    bool isList() const override { return true; }
    bool hasField(const QString& name) const override { return indexOf(name) >= 0; }
    TFieldKind kind(const QString& name) const override;
    QString text(const QString& name) const override;
    // A non-empty value replaces the first line of the name or is appended; an empty one removes that line.
    void setText(const QString& name, const QString& text) override;

    // A slot is the line that holds the name, checked at every use (a list that changed is searched again). Only
    // names asked in the order of the lines get one.
    int slotOf(const QString& name) const override;
    bool hasFieldAt(int slot, const QString& name) const override { return lineOf(slot, name) >= 0; }
    QString textAt(int slot, const QString& name) const override;
    void setTextAt(int slot, const QString& name, const QString& text) override;

private:
    qsizetype lineOf(int slot, const QString& name) const;
    qsizetype indexOf(const QString& name) const;
    void reindex() const;
    bool lineHasName(qsizetype i, const QString& name) const;

    QStringList& m_lines;
    const TFieldKinds* m_kinds;
    mutable QHash<TNameKey, qsizetype> m_index; // name -> its first line
    mutable qsizetype m_indexedSize = -1;       // list size the index was built for; -1: rebuild
    mutable bool m_uniqueNames = false;         // no name occurs twice: the line after the last hit may be tried
    mutable qsizetype m_next = 0;               // the line after the last hit (lists are mostly read in order)
};

} // namespace kyx
