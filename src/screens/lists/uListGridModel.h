#pragma once
// The rows of a list screen's grid: a read-only table model over the list query that reads rows in batches as
// the view scrolls to them (a list of a hundred thousand deals opens as fast as one of forty), with the
// columns of the screen's layout in layout order and an optional text colour per row.
//
// The model reads rows by walking the query with its controls disabled and puts the cursor back where it
// was; the query's current record is the grid's current row. The rows passed on the way to a current record far
// down the list (after a Locate) are only counted; they are read when the view shows them. Opening, closing, a refresh or a change of the
// query's filter read the rows again from the first; a move only changes the current row.
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/GridRows.h"
#include "screens/lists/rules/uListPrefs.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class TListGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The text colour of the current record's row; nullopt for the usual colour.
    using RowColour = std::function<std::optional<QColor>(kyx::db::Dataset& row)>;
    static constexpr int kBatchRows = 64;
    // Rows passed on the way to the current record are placed this many at a time.
    static constexpr int kPassingRows = 1024;

    explicit TListGridModel(QObject* parent = nullptr);

    void SetDataSource(kyx::db::DataSource* source);
    kyx::db::Dataset* DataSet() const;
    // The columns shown, in order (field and title; the width is the view's business).
    void SetColumns(const QList<TListColumn>& columns);
    const QList<TListColumn>& Columns() const { return m_columns; }
    void SetRowColour(RowColour colour) { m_colour = std::move(colour); }

    // Reads the rows again from the first (and on until the current record).
    void Reload();
    // The row of the query's current record; -1 when it is not among the rows read.
    int CurrentRow() const;
    // Makes the row's record the query's current record.
    void MoveTo(int row);
    kyx::db::Bookmark BookmarkAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    void currentRowChanged(int row);

private:
    struct Row {
        kyx::db::Bookmark mark; // none for a row left blank
        QStringList texts;
        std::optional<QColor> colour;
        bool read = true; // texts and colour read (rows passed on the way to the current record: when shown)
    };
    Row ReadRow(kyx::db::Dataset& dataset) const;
    // The row, its texts read with those of the unread rows after it when they were not read yet.
    const Row& RowAt(int row) const;
    void ReadRowsFrom(int row);
    // The rows after those read up to the current record, walking back from it, their texts not read; none when
    // the way back does not come to the last row read.
    std::vector<Row> ReadBackToRowsRead();
    // Adds the current record by its number, the rows on the way held as a number only (see Place); false when
    // the number does not lie past the rows read.
    bool PlaceCurrent();
    // Places the row, and the unplaced rows between it and the first placed row after them up to a screenful
    // around it, walking back from that row; false when the row has no record.
    bool Place(int row);
    // Reads up to count rows after the last one read.
    std::vector<Row> ReadBatch(int count);
    void Append(std::vector<Row> rows);
    bool Readable() const;
    void DataChanged();
    void StateChanged();

    QPointer<kyx::db::DataSource> m_source;
    QList<TListColumn> m_columns;
    RowColour m_colour;
    kyx::db::GridRows<Row> m_rows;
    QHash<qint64, int> m_rowOf;
    bool m_atEnd = true;
    bool m_reading = false;
    bool m_lastFiltered = false;
    QString m_lastFilter;
};
