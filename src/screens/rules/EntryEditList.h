#pragma once
// The edit list of an entry screen: the control numbers the clerk works on, in the order they were added, each
// with a check mark that means "ready to send". The screen shows it in a check-list box; the list itself decides
// which item is selected after a removal and what a transmission leaves behind.
#include <QList>
#include <QString>
#include <QStringList>

struct TEditListItem {
    QString Control;
    bool Checked = false;
    bool operator==(const TEditListItem&) const = default;
};

class TEditList
{
public:
    // What the screen does after the edit list changed under it.
    enum class Next { OpenSelected, CloseScreen, ShowCurrentMessages };

    // "control=TRUE" / "control=FALSE" lines; only the exact value "TRUE" checks an item.
    static QList<TEditListItem> Parse(const QStringList& lines);

    const QList<TEditListItem>& Items() const { return m_items; }
    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    int Selected() const { return m_selected; }
    void Select(int index) { m_selected = (index >= 0 && index < Count()) ? index : -1; }
    // The selected item's control number; empty when nothing is selected.
    QString Current() const;
    void SetCurrent(const QString& control);
    void SetChecked(int index, bool checked);
    int IndexOf(const QString& control) const;

    // Appends the lines and selects the first item of the list.
    void AddControls(const QStringList& lines);
    // Appends one item and selects it.
    void AddControl(const QString& control, bool checked = false);
    // Removes the selected item; the one before it (the first when it was first) becomes selected.
    Next RemoveSelected();
    // Remove is offered only with at least two items.
    bool CanRemove() const { return Count() >= 2; }
    // The checked control numbers, in list order.
    QStringList Checked() const;
    int CheckedCount() const;
    // After a transmission: every control still in `returned` leaves the edit list. With nothing returned the
    // current row's messages are shown; else the screen closes when the list ran empty or opens its first item.
    Next RemoveReturned(const QStringList& returned);

private:
    QList<TEditListItem> m_items;
    int m_selected = -1;
};
