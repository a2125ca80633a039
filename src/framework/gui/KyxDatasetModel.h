#pragma once
// A table model over a dataset of the dataset layer, for the data grid: one row per record, one column per
// visible field, the fields' display texts, the cursor's record as the current row.
//
// The rows are read in batches as the view scrolls to them (a table of fifty thousand rows opens as fast as one
// of forty): each batch is read by walking the dataset with its controls disabled (which keeps the data sources
// and the validation engines bound to it quiet) and putting the cursor back; the current record is read live
// and the rows are read on until it is among them. A move only changes the current row; opening, closing, a
// post, a cancel, a delete, a change of the filter or of the number of rows reads the rows again from the
// first. Nothing is read while a record is being edited, since a move would post it.
//
// A caller that changes the dataset several times in a row (reopens it, sorts it, filters it) holds the model
// between BeginUpdate and EndUpdate: the rows are read once, at the end.
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/GridRows.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <vector>

namespace kyx::db
{
class Field;
} // namespace kyx::db

class TKyxDatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kBatchRows = 64;
    // Rows passed on the way to the current record are read this many at a time.
    static constexpr int kPassingRows = 1024;

    explicit TKyxDatasetModel(QObject* parent = nullptr);

    kyx::db::DataSource* DataSource() const { return m_source; }
    void SetDataSource(kyx::db::DataSource* source);
    kyx::db::Dataset* DataSet() const;
    kyx::db::Field* FieldAt(int column) const;

    // The row of the dataset's current record; -1 when there is none (or it is not among the rows read).
    int CurrentRow() const;
    // Moves the dataset's cursor to the row's record.
    void MoveTo(int row);
    // Reads the rows again from the first (and on until the current record).
    void Reload();
    // While held, the dataset's notices read nothing; the last EndUpdate reads the rows once.
    void BeginUpdate();
    void EndUpdate();
    // Holds the model for its lifetime; left through an exception, the rows are read at the next notice.
    class Hold
    {
    public:
        explicit Hold(TKyxDatasetModel& model);
        ~Hold() noexcept(false);
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        TKyxDatasetModel& m_model;
        int m_exceptions;
    };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Edits the current record's field through its set-text hook (the dataset goes into edit mode).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    void currentRowChanged(int row);

private:
    struct Row {
        kyx::db::Bookmark mark; // none for a row left blank
        QStringList texts;
        bool read = false; // texts read (rows passed on the way to the current record are read when shown)
    };
    void DataChanged();
    void StateChanged();
    void FieldChanged(kyx::db::Field* field);
    void ReadColumns();
    bool Editing() const;
    bool Readable() const;
    int VisibleFieldCount() const;
    QStringList ReadTexts() const;
    // Reads up to count rows after the last one read (with their texts, or only where they are).
    std::vector<Row> ReadBatch(int count, bool withTexts = true);
    // The row's texts, read with those of the unread rows after it when they were not read yet.
    const QStringList& TextsAt(int row) const;
    void ReadTextsFrom(int row);
    void Append(std::vector<Row> rows);
    // Reads on until the current record is among the rows; false when it is not found.
    bool ReadOnToCurrent();
    // The rows after those read up to the current record, their texts not read; none when the way back from it
    // does not come to the last row read.
    std::vector<Row> ReadBackToRowsRead();
    // Adds the current record by its number, the rows on the way held as a number only (see Place); false when
    // the number does not lie past the rows read.
    bool PlaceCurrent();
    // Places the row, and the unplaced rows between it and the first placed row after them up to a screenful
    // around it, walking back from that row; false when the row has no record.
    bool Place(int row);
    // The dataset's rows as last read: its filter and, when it is not filtered, its count.
    void NoteShape();
    bool ShapeChanged() const;
    void Clear();

    QPointer<kyx::db::DataSource> m_source;
    QList<kyx::db::Field*> m_columns;
    kyx::db::GridRows<Row> m_rows;
    QHash<qint64, int> m_rowOf;
    bool m_atEnd = true;
    bool m_loading = false;
    int m_lastState = 0;
    int m_held = 0;
    bool m_pending = false;
    bool m_lastFiltered = false;
    QString m_lastFilter;
    int m_lastCount = -1;
};
