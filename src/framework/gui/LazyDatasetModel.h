#pragma once
// A table model over a dataset of the dataset layer that reads its rows as the view needs them: one row per record,
// the cursor's record as the current row. What a row shows (its texts, a colour) and when the rows are read again
// are the grid's own; the reading is here, the same for every grid.
//
// The rows are read in batches as the view scrolls to them (a table of a hundred thousand rows opens as fast as one
// of forty): each batch is read by walking the dataset with its controls disabled (which keeps the data sources
// and the validation engines bound to it quiet) and putting the cursor back. The current record is shown: a record
// a Locate or a sort sent far down the list is placed by its number, and the rows before it are held as a number
// until they are shown (see GridRows), when they are placed walking back from the first row after them that is
// placed. A row's texts are read when the view shows it. Nothing is read while a record is being edited, since a
// move would post it.
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/GridRows.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <optional>
#include <vector>

class LazyDatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kBatchRows = 64;
    // Rows passed on the way to the current record are read, or placed, this many at a time.
    static constexpr int kPassingRows = 1024;

    explicit LazyDatasetModel(QObject* parent = nullptr);

    kyx::db::DataSource* DataSource() const { return m_source; }
    kyx::db::Dataset* DataSet() const;
    // The row of the dataset's current record; -1 when there is none (or it is not among the rows read).
    int CurrentRow() const;
    // Moves the dataset's cursor to the row's record.
    void MoveTo(int row);
    // The row's record; an invalid bookmark for a row that has none.
    kyx::db::Bookmark BookmarkAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    void currentRowChanged(int row);

protected:
    struct Row {
        kyx::db::Bookmark mark; // none for a row left blank
        QStringList texts;
        std::optional<QColor> colour;
        bool read = false; // texts and colour read (rows passed on the way are read when shown)
    };

    // What a row shows, read with the dataset on its record.
    virtual QStringList ReadTexts(kyx::db::Dataset& dataset) const = 0;
    virtual std::optional<QColor> ReadColour(kyx::db::Dataset&) const { return std::nullopt; }
    // Before rows' texts and colours are read (a batch, the rows shown, the current row again): what every row of
    // the read shares, such as today's date, is taken here once instead of for each row.
    virtual void BeforeReadingRows() {}
    // Reloads the rows on the grid's own terms (a reset, or the rows removed and read again).
    virtual void Reload() = 0;

    // Takes the source's notices (the grid's handlers are connected by the grid) and reads the rows.
    void SetSource(kyx::db::DataSource* source);
    bool Readable() const;
    bool Loading() const { return m_loading; }
    void SetAtEnd(bool atEnd) { m_atEnd = atEnd; }
    bool Empty() const { return m_rows.Empty(); }

    // Drops every row (without telling the view: the caller resets it or has removed them).
    void DropRows();
    // Reads up to count rows after the last one read (with their texts, or only where they are).
    std::vector<Row> ReadBatch(int count, bool withTexts = true);
    // Adds rows after the last one, the view told.
    void Append(std::vector<Row> rows);
    // Adds rows after the last one without telling the view (inside a reset).
    void Take(std::vector<Row> rows);
    // Reads on until the current record is among the rows; false when it is not found.
    bool ReadOnToCurrent();
    // The row with its texts, read with those of the unread rows after it when they were not read yet.
    const Row& RowAt(int row) const;
    // The current record's row read again, the view told.
    void ReadCurrentAgain(int row);
    // A placed row's entry, read or not; nullptr for a row not placed.
    Row* Placed(int row);

private:
    Row ReadRow(kyx::db::Dataset& dataset) const;
    void ReadRowsFrom(int row);
    // The rows after those read up to the current record, walking back from it; none when the way back does not
    // come to the last row read.
    std::vector<Row> ReadBackToRowsRead();
    // Adds the current record by its number, the rows on the way held as a number only (see Place); false when
    // the number does not lie past the rows read.
    bool PlaceCurrent();
    // Places the row, and the unplaced rows between it and the first placed row after them up to a screenful
    // around it, walking back from that row; false when the row has no record.
    bool Place(int row);

    QPointer<kyx::db::DataSource> m_source;
    kyx::db::GridRows<Row> m_rows;
    QHash<qint64, int> m_rowOf;
    bool m_atEnd = true;
    bool m_loading = false;
};
