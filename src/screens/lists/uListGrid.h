#pragma once
// The read-only grid of a list screen: whole rows, several at once, remembered in the order the clerk picked
// them. A click on a column title asks for a sort by that column's field; the Delete key and a double click
// are handed to the screen.
#include "screens/lists/uListGridModel.h"

#include <QTableView>

class TListGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TListGrid(QWidget* parent = nullptr);

    TListGridModel* GridModel() const { return m_model; }
    // The selected rows in the order they were selected.
    QList<int> SelectedRowsInOrder() const { return m_order; }
    // Selects the rows (in this order), as the clerk would with Ctrl-clicks.
    void SelectRows(const QList<int>& rows);
    // The column widths, in column order.
    QList<int> ColumnWidths() const;

signals:
    void sortRequested(const QString& fieldName);
    void deletePressed();
    void openRequested();
    void selectionOrderChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void TrackSelection(const QItemSelection& selected, const QItemSelection& deselected);
    void FollowDataset(int row);

    TListGridModel* m_model;
    QList<int> m_order;
    bool m_following = false;
};
