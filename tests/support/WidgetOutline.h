#pragma once
// The outline of a window for the suites that hold a screen to the layout it had: every control it made, named
// or not, in the order the Tab key walks them, with its kind, caption, hint and state, and the actions it offers
// with their keys. A control lost, added, moved, re-captioned, re-hinted or switched on or off changes the list.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>
#include <initializer_list>

namespace guitest
{

namespace outline_detail
{

// A part a composite control made for itself (a scroll bar, a spin box's edit, a combo box's list).
inline bool IsInnerPart(const QWidget& window, const QWidget* w)
{
    if (w->objectName().startsWith(QLatin1String("qt_")))
        return true;
    for (const QWidget* p = w->parentWidget(); p != nullptr && p != &window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p) != nullptr ||
            qobject_cast<const QAbstractSpinBox*>(p) != nullptr || qobject_cast<const QComboBox*>(p) != nullptr)
            return true;
    return false;
}

inline QString Caption(const QWidget* w)
{
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (const auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (const auto* c = qobject_cast<const QComboBox*>(w)) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        return items.join(u'|');
    }
    QStringList heads;
    if (const auto* t = qobject_cast<const QTreeWidget*>(w))
        for (int i = 0; i < t->columnCount(); ++i)
            heads << t->headerItem()->text(i);
    if (const auto* t = qobject_cast<const QTableWidget*>(w))
        for (int i = 0; i < t->columnCount(); ++i)
            heads << (t->horizontalHeaderItem(i) != nullptr ? t->horizontalHeaderItem(i)->text() : QString());
    if (!heads.isEmpty())
        return heads.join(u'|');
    return {};
}

inline QString Entry(const QWidget* w)
{
    QString entry = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        entry += QLatin1Char(' ') + w->objectName();
    if (const QString caption = Caption(w); !caption.isEmpty())
        entry += QStringLiteral(" '%1'").arg(caption);
    if (!w->toolTip().isEmpty())
        entry += QStringLiteral(" tip '%1'").arg(w->toolTip());
    if (const auto* b = qobject_cast<const QAbstractButton*>(w); b != nullptr && b->isCheckable())
        entry += b->isChecked() ? QStringLiteral(" [on]") : QStringLiteral(" [off]");
    const auto* tool = qobject_cast<const QToolButton*>(w);
    if (tool != nullptr && tool->popupMode() == QToolButton::InstantPopup)
        entry += QStringLiteral(" [menu]");
    if (!w->isEnabled())
        entry += QStringLiteral(" [disabled]");
    if (w->isHidden())
        entry += QStringLiteral(" [hidden]");
    return entry;
}

} // namespace outline_detail

// Every control of the window in the order of its focus chain (the order they were made unless the code set it).
inline QStringList Outline(QWidget& window)
{
    QStringList entries;
    for (QWidget* w = window.nextInFocusChain(); w != nullptr && w != &window; w = w->nextInFocusChain())
        if (window.isAncestorOf(w) && !outline_detail::IsInnerPart(window, w))
            entries << outline_detail::Entry(w);
    return entries;
}

// The actions the window offers, each as "name 'text' keys", in the order they were added.
inline QStringList Actions(QWidget& window)
{
    QStringList entries;
    for (const QAction* a : window.findChildren<QAction*>())
        entries << QStringLiteral("%1 '%2' %3")
                       .arg(a->objectName(), a->text(), a->shortcut().toString(QKeySequence::PortableText));
    return entries;
}

// The expected entries of a suite as a list.
inline QStringList Lines(std::initializer_list<const char*> lines)
{
    QStringList list;
    for (const char* line : lines)
        list << QString::fromUtf8(line);
    return list;
}

} // namespace guitest
