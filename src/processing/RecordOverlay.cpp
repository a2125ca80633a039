/*
 * Writes gather in a list with one entry per name, and a hash gives each name's position. Reads
 * look there first and fall back to the base, which is never changed. Each entry remembers which
 * setter wrote it, so apply() can replay it through the same one.
 */
#include "processing/RecordOverlay.h"

namespace kyx
{

const TRecordOverlay::Write* TRecordOverlay::written(const QString& name) const
{
    if (m_writes.isEmpty())
        return nullptr;
    const qsizetype i = m_index.value(TNameKey{name}, -1);
    // Points into m_writes, so it is good only until the next write.
    return i < 0 ? nullptr : &m_writes[i];
}

void TRecordOverlay::collect(const QString& name, const QString& text, bool edit)
{
    const TNameKey key{name};
    const qsizetype i = m_index.value(key, -1);
    // A repeated name keeps its first place and spelling, but the last text and setter win: A=1,
    // B=2, A=3 applies as A=3, B=2.
    if (i >= 0) {
        m_writes[i].text = text;
        m_writes[i].edit = edit;
        return;
    }
    m_index.insert(key, m_writes.size());
    m_writes.append(Write{name, text, edit});
}

QString TRecordOverlay::text(const QString& name) const
{
    if (const Write* w = written(name))
        return w->edit ? QString() : w->text; // the stored form of a new clear value is not known yet
    return m_blank ? QString() : m_base.text(name);
}

QString TRecordOverlay::editText(const QString& name) const
{
    if (const Write* w = written(name))
        return w->text;
    return m_blank ? QString() : m_base.editText(name);
}

void TRecordOverlay::setText(const QString& name, const QString& text)
{
    collect(name, text, false);
}

void TRecordOverlay::setEditText(const QString& name, const QString& text)
{
    collect(name, text, true);
}

QStringList TRecordOverlay::writtenNames() const
{
    QStringList names;
    names.reserve(m_writes.size());
    for (const Write& w : m_writes)
        names.append(w.name);
    return names;
}

void TRecordOverlay::apply(IRecordFields& target) const
{
    for (const Write& w : m_writes) {
        if (w.edit)
            target.setEditText(w.name, w.text);
        else
            target.setText(w.name, w.text);
    }
}

} // namespace kyx
