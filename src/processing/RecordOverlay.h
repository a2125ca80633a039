#pragma once
// Record fields that collect what a parse writes without touching the row underneath: reads see the written
// values over the row's own, and apply() writes them into the row in one go. The host session parses an answer
// into an overlay first, checks it, and only then changes the row, so that a bad answer changes nothing.
#include "processing/RecordFields.h"

#include <QHash>
#include <QList>

namespace kyx
{

class TRecordOverlay : public IRecordFields
{
public:
    // blankBase: the row underneath counts as empty (the answer goes into a new row); names and kinds still
    // come from it.
    explicit TRecordOverlay(const IRecordFields& base, bool blankBase = false) : m_base(base), m_blank(blankBase) {}

    bool isList() const override { return m_base.isList(); }
    bool hasField(const QString& name) const override { return m_base.hasField(name); }
    TFieldKind kind(const QString& name) const override { return m_base.kind(name); }
    QString text(const QString& name) const override;
    void setText(const QString& name, const QString& text) override;
    QString editText(const QString& name) const override;
    void setEditText(const QString& name, const QString& text) override;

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
    };
    const Write* written(const QString& name) const;
    void collect(const QString& name, const QString& text, bool edit);

    const IRecordFields& m_base;
    bool m_blank;
    QList<Write> m_writes;
    QHash<TNameKey, qsizetype> m_index;
};

} // namespace kyx
