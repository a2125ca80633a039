#pragma once
// Record fields that collect what a parse writes without touching the row underneath: reads see the written
// values over the row's own, and apply() writes them into the row in one go. The host session parses an answer
// into an overlay first, checks it, and only then changes the row, so that a bad answer changes nothing.
#include "processing/codec/RecordFields.h"

#include <QHash>
#include <QList>
#include <vector>

namespace kyx
{

class TRecordOverlay : public IRecordFields
{
public:
    // blankBase: the row underneath counts as empty (the answer goes into a new row); names and kinds still
    // come from it.
    explicit TRecordOverlay(const IRecordFields& base, bool blankBase = false)
        : m_base(base), m_blank(blankBase), m_slotted(!base.isList())
    {
    }

    bool isList() const override { return m_base.isList(); }
    bool hasField(const QString& name) const override { return m_base.hasField(name); }
    TFieldKind kind(const QString& name) const override { return m_base.kind(name); }
    QString text(const QString& name) const override;
    void setText(const QString& name, const QString& text) override;
    QString editText(const QString& name) const override;
    void setEditText(const QString& name, const QString& text) override;

    // The slots of the row underneath; a write is found by its slot, or by its name where the row has none. A
    // list's slots are hints that may differ from one question to the next, so over a list all goes by name.
    int slotOf(const QString& name) const override { return m_slotted ? m_base.slotOf(name) : NoSlot; }
    bool hasFieldAt(int slot, const QString& name) const override { return m_base.hasFieldAt(slot, name); }
    TFieldKind kindAt(int slot, const QString& name) const override { return m_base.kindAt(slot, name); }
    QString textAt(int slot, const QString& name) const override;
    void setTextAt(int slot, const QString& name, const QString& text) override;
    QString editTextAt(int slot, const QString& name) const override;
    void setEditTextAt(int slot, const QString& name, const QString& text) override;

    // Whether the parse wrote anything, and the names written, in the order first written.
    bool empty() const { return m_writes.isEmpty(); }
    QStringList writtenNames() const;
    // Writes every collected value into target (setText or setEditText, as it was collected).
    void apply(IRecordFields& target) const;

private:
    struct Write {
        QString name;
        QString text;
        bool edit; // collected through setEditText
        int slot;  // the row's slot of the name, or NoSlot
    };
    const Write* written(int slot, const QString& name) const;
    void collect(int slot, const QString& name, const QString& text, bool edit);

    static constexpr qsizetype FirstReserve = 256; // a whole registration answer, without regrowing
    const IRecordFields& m_base;
    bool m_blank;
    bool m_slotted; // the row's slots stand for its fields
    QList<Write> m_writes;
    QHash<TNameKey, qsizetype> m_index; // writes of names without a slot
    std::vector<qsizetype> m_bySlot;    // slot -> its write, -1: none
};

} // namespace kyx
