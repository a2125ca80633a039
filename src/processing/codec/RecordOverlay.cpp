/*
 * Keeps field writes apart from the row and answers reads from them first, then from the row, or
 * with empty text when the row counts as blank. Writes enter through collect() and are looked up
 * through written(); both use the row's slot when there is one and the name otherwise, so a value
 * written by name is also found by slot. The row changes only when it is passed to apply().
 */
#include "processing/codec/RecordOverlay.h"

namespace kyx
{

// The pointer holds only until the next write, which may move the elements of m_writes.
const TRecordOverlay::Write* TRecordOverlay::written(int slot, const QString& name) const
{
    if (m_writes.isEmpty())
        return nullptr;
    qsizetype i = -1;
    if (slot == NoSlot)
        slot = slotOf(name);
    if (slot == NoSlot)
        i = m_index.value(TNameKey{name}, -1);
    else if (size_t(slot) < m_bySlot.size())
        i = m_bySlot[size_t(slot)];
    return i < 0 ? nullptr : &m_writes[i];
}

// A second write to a field replaces its text and edit flag but keeps its place, so apply()
// follows the order of first writes.
void TRecordOverlay::collect(int slot, const QString& name, const QString& text, bool edit)
{
    if (slot == NoSlot)
        slot = slotOf(name);
    qsizetype i = -1;
    if (slot == NoSlot) {
        i = m_index.value(TNameKey{name}, -1);
        if (i < 0)
            m_index.insert(TNameKey{name}, m_writes.size());
    } else {
        // New entries are -1: a first write to slot 5 grows an empty table to 6 entries and puts
        // 0, its position in m_writes, into the last.
        if (size_t(slot) >= m_bySlot.size())
            m_bySlot.resize(size_t(slot) + 1, -1);
        i = m_bySlot[size_t(slot)];
        if (i < 0)
            m_bySlot[size_t(slot)] = m_writes.size();
    }
    if (i >= 0) {
        m_writes[i].text = text;
        m_writes[i].edit = edit;
        return;
    }
    if (m_writes.isEmpty())
        m_writes.reserve(FirstReserve);
    m_writes.append(Write{name, text, edit, slot});
}

QString TRecordOverlay::text(const QString& name) const
{
    return textAt(NoSlot, name);
}

QString TRecordOverlay::textAt(int slot, const QString& name) const
{
    if (const Write* w = written(slot, name))
        return w->edit ? QString() : w->text; // the stored form of a new clear value is not known yet
    return m_blank ? QString() : m_base.textAt(slot, name);
}

QString TRecordOverlay::editText(const QString& name) const
{
    return editTextAt(NoSlot, name);
}

QString TRecordOverlay::editTextAt(int slot, const QString& name) const
{
    // A value collected through setText() comes back unchanged here, as nothing in the overlay
    // deciphers it.
    if (const Write* w = written(slot, name))
        return w->text;
    return m_blank ? QString() : m_base.editTextAt(slot, name);
}

void TRecordOverlay::setText(const QString& name, const QString& text)
{
    collect(NoSlot, name, text, false);
}

void TRecordOverlay::setTextAt(int slot, const QString& name, const QString& text)
{
    collect(slot, name, text, false);
}

void TRecordOverlay::setEditText(const QString& name, const QString& text)
{
    collect(NoSlot, name, text, true);
}

void TRecordOverlay::setEditTextAt(int slot, const QString& name, const QString& text)
{
    collect(slot, name, text, true);
}

QStringList TRecordOverlay::writtenNames() const
{
    QStringList names;
    names.reserve(m_writes.size());
    for (const Write& w : m_writes)
        names.append(w.name);
    return names;
}

// The collected writes are kept afterwards. If a setter throws, the loop stops there, and the
// values already handed to the target are not taken back.
void TRecordOverlay::apply(IRecordFields& target) const
{
    // The slots are the row's: they serve only when the target is that row.
    const bool sameRow = &target == &m_base;
    for (const Write& w : m_writes) {
        const int slot = sameRow ? w.slot : NoSlot;
        if (w.edit)
            target.setEditTextAt(slot, w.name, w.text);
        else
            target.setTextAt(slot, w.name, w.text);
    }
}

} // namespace kyx
