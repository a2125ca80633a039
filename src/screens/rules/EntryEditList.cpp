#include "screens/rules/EntryEditList.h"

QList<TEditListItem> TEditList::Parse(const QStringList& lines)
{
    QList<TEditListItem> items;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        const QString name = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        items.append({name, value == u"TRUE"});
    }
    return items;
}

QString TEditList::Current() const
{
    return m_selected >= 0 ? m_items.at(m_selected).Control : QString();
}

void TEditList::SetCurrent(const QString& control)
{
    if (m_selected >= 0)
        m_items[m_selected].Control = control;
}

void TEditList::SetChecked(int index, bool checked)
{
    if (index >= 0 && index < Count())
        m_items[index].Checked = checked;
}

int TEditList::IndexOf(const QString& control) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_items.at(i).Control == control)
            return i;
    }
    return -1;
}

void TEditList::AddControls(const QStringList& lines)
{
    m_items.append(Parse(lines));
    Select(IsEmpty() ? -1 : 0);
}

void TEditList::AddControl(const QString& control, bool checked)
{
    m_items.append({control, checked});
    m_selected = Count() - 1;
}

TEditList::Next TEditList::RemoveSelected()
{
    if (m_selected < 0)
        return IsEmpty() ? Next::CloseScreen : Next::OpenSelected;
    const int removed = m_selected;
    m_items.removeAt(removed);
    if (IsEmpty()) {
        m_selected = -1;
        return Next::CloseScreen;
    }
    m_selected = removed > 0 ? removed - 1 : 0;
    return Next::OpenSelected;
}

QStringList TEditList::Checked() const
{
    QStringList controls;
    for (const TEditListItem& item : m_items) {
        if (item.Checked)
            controls << item.Control;
    }
    return controls;
}

int TEditList::CheckedCount() const
{
    return int(Checked().size());
}

TEditList::Next TEditList::RemoveReturned(const QStringList& returned)
{
    if (returned.isEmpty())
        return Next::ShowCurrentMessages;
    m_items.removeIf([&](const TEditListItem& item) { return returned.contains(item.Control); });
    if (IsEmpty()) {
        m_selected = -1;
        return Next::CloseScreen;
    }
    m_selected = 0;
    return Next::OpenSelected;
}
