/*
 * Keeps the grid's current row and the dataset's current record in step both ways. A row chosen in
 * the grid goes through currentChanged to the model's MoveTo, and a move reported by the model
 * comes back through FollowDataset. m_following marks the second path so that it does not set off
 * the first again. Columns are sized anew after each model reset.
 */
#include "framework/gui/cKyxGrid.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

namespace
{

// One resumer serves all grids; mousePressEvent tests that it is set before calling it.
TKyxDBGrid::ValidationResumer& Resumer()
{
    static TKyxDBGrid::ValidationResumer resumer;
    return resumer;
}

} // namespace

void TKyxDBGrid::SetValidationResumer(ValidationResumer resumer)
{
    Resumer() = std::move(resumer);
}

TKyxDBGrid::TKyxDBGrid(QWidget* parent) : QTableView(parent), m_model(new TKyxDatasetModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSortIndicatorShown(false); // no title arrows
    connect(m_model, &TKyxDatasetModel::currentRowChanged, this, &TKyxDBGrid::FollowDataset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TKyxDBGrid::SizeColumns);
    // actionTriggered comes from the user working the scroll bar, not from setValue, so scrolling
    // done by the program keeps the selection.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int) {
        if (MultiSelect())
            clearSelection();
    });
}

void TKyxDBGrid::SizeColumns()
{
    const QFontMetrics header(horizontalHeader()->font());
    const QFontMetrics cells(font());
    const int padding = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + 12;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const kyx::db::Field* f = m_model->FieldAt(c);
        const int title = header.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString());
        // The field's width counts for 24 characters at most: with an average of 7 pixels, a width
        // of 40 gives 168, not 280. A column without a field is as wide as its title.
        const int values = f ? cells.averageCharWidth() * qMin(f->DisplayWidth(), 24) : 0;
        setColumnWidth(c, qMax(title, values) + padding);
    }
}

void TKyxDBGrid::SetMultiSelect(bool value)
{
    setSelectionMode(value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<int> TKyxDBGrid::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows << i.row();
    // Sorted because the selection model promises no row order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TKyxDBGrid::wheelEvent(QWheelEvent* event)
{
    if (MultiSelect())
        clearSelection();
    QTableView::wheelEvent(event);
}

void TKyxDBGrid::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so the click has already changed row and selection when the
    // resumer runs.
    QTableView::mousePressEvent(event);
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    kyx::db::Dataset* dataset = m_model->DataSet();
    if (mods == Qt::ShiftModifier && dataset && dataset->ControlsDisabled() && Resumer())
        Resumer()(*dataset);
}

void TKyxDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // A step sideways within the same row does not move the dataset.
    if (!m_following && current.isValid() && current.row() != previous.row())
        m_model->MoveTo(current.row());
}

void TKyxDBGrid::FollowDataset(int row)
{
    if (row < 0 || row == currentIndex().row())
        return;
    m_following = true;
    const int column = qMax(0, currentIndex().column());
    // With multi-select only the current row moves and the marked rows stay marked; otherwise the
    // new row becomes the one selected. The column is kept, or 0 when the grid had no current
    // cell.
    selectionModel()->setCurrentIndex(m_model->index(row, column),
                                      MultiSelect() ? QItemSelectionModel::NoUpdate
                                                    : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_following = false;
}
