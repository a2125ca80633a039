#pragma once
// The report-style list of the screens: multi-select, whole-row selection, sorting by a clicked column (which
// it remembers), and a type-ahead search: a letter opens an upper-case search box over the sorted column,
// Enter selects the first item whose text in that column contains what was typed and scrolls to it, Escape
// or leaving the box closes it.
#include <QTreeWidget>

class QLineEdit;

enum TSearchDirection { sdLeft, sdRight, sdAbove, sdBelow, sdAll };
enum TItemStateFlag { isNone = 0, isCut = 1, isDropHilited = 2, isFocused = 4, isSelected = 8 };
using TItemStates = int;

class TXOQListView : public QTreeWidget
{
    Q_OBJECT
public:
    // Item data roles holding the states Qt has no notion of (bool).
    static constexpr int CutRole = Qt::UserRole + 100;
    static constexpr int DropHilitedRole = Qt::UserRole + 101;

    explicit TXOQListView(QWidget* parent = nullptr);

    // The column searched (see XOQListSearch::ColumnSorted); -1 without columns.
    int ColumnSorted() const;
    // The sum of the widths of the columns before the column.
    int GetColumnLeft(int column) const;
    bool IsSearching() const;
    QLineEdit* SearchBox() const { return m_searchBox; }

    // Selects the first item whose sorted-column text contains the text (any case) and scrolls to it; no
    // match changes nothing.
    virtual void SearchGrid(const QString& text);
    void SelectAll() { selectAll(); }
    void UnselectAll() { clearSelection(); }
    // The next item from start (or from the first item when start is null) in the direction that has all the
    // states. In this report view left and right find nothing, above and below find nothing in a list of one
    // item or none.
    QTreeWidgetItem* GetNextItem(QTreeWidgetItem* start, TSearchDirection direction, TItemStates states) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenSearch(const QString& firstLetter);
    void CloseSearch(bool focusList);
    bool HasStates(QTreeWidgetItem* item, TItemStates states) const;

    QLineEdit* m_searchBox;
    int m_sortColumn = -1;
};
