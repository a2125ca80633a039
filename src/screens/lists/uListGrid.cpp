/*
 * Shows the list query's rows as whole-row selections and keeps the row numbers in the order they
 * were picked. The current row and the dataset's record follow each other: moving in the grid
 * calls MoveTo on the model, and the model's currentRowChanged brings the grid to the record.
 * Title clicks, Delete and double clicks leave as signals for the owner to handle.
 */
#include "screens/lists/uListGrid.h"

#include <QHeaderView>
#include <QKeyEvent>

TListGrid::TListGrid(QWidget* parent) : QTableView(parent), m_model(new TListGridModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setMinimumSectionSize(10); // the narrowest column a layout may ask for
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < m_model->Columns().size())
            emit sortRequested(m_model->Columns().at(section).field);
    });
    // setModel gives the view a new selection model, so this connection must come after it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TListGrid::TrackSelection);
    // The rows are only ever removed all at once, to be read again: nothing stays selected.
    const auto forget = [this] {
        m_order.clear();
        emit selectionOrderChanged();
    };
    // A model reset clears the selection without a selectionChanged signal, so m_order has to be
    // emptied here.
    connect(m_model, &QAbstractItemModel::modelReset, this, forget);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(m_model, &TListGridModel::currentRowChanged, this, &TListGrid::FollowDataset);
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { emit openRequested(); });
}

// Indexes arrive one per cell, hence the duplicate check. Picking rows 5, 2, 7, then dropping 2
// and picking it again gives 5, 7, 2.
void TListGrid::TrackSelection(const QItemSelection& selected, const QItemSelection& deselected)
{
    for (const QModelIndex& index : deselected.indexes())
        if (!selectionModel()->isRowSelected(index.row(), QModelIndex()))
            m_order.removeAll(index.row());
    for (const QModelIndex& index : selected.indexes())
        if (!m_order.contains(index.row()))
            m_order << index.row();
    emit selectionOrderChanged();
}

void TListGrid::SelectRows(const QList<int>& rows)
{
    // One select call per row gives one signal per row, which keeps the caller's order; rows
    // already selected keep their place.
    for (int row : rows)
        selectionModel()->select(m_model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QList<int> TListGrid::ColumnWidths() const
{
    QList<int> widths;
    for (int c = 0; c < m_model->columnCount(); ++c)
        widths << columnWidth(c);
    return widths;
}

void TListGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        emit deletePressed();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TListGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Moving sideways within a row leaves the dataset alone, and m_following stops a move that
    // came from the dataset from being sent back to it.
    if (!m_following && current.isValid() && current.row() != previous.row())
        m_model->MoveTo(current.row());
}

void TListGrid::FollowDataset(int row)
{
    if (row < 0 || row == currentIndex().row())
        return;
    m_following = true;
    // NoUpdate moves the current cell without touching the selection. With no current index the
    // column is -1, so qMax falls back to column 0.
    selectionModel()->setCurrentIndex(m_model->index(row, qMax(0, currentIndex().column())),
                                      QItemSelectionModel::NoUpdate);
    m_following = false;
}
