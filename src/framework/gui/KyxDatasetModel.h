#pragma once
// A table model over a dataset of the dataset layer, for the data grid: one row per record, one column per
// visible field, the fields' display texts, the cursor's record as the current row.
//
// The dataset is a cursor, so the rows' texts are read once by walking it with its controls disabled (which
// keeps the data sources and the validation engines bound to it quiet) and kept; the current record is read
// live. A move only changes the current row; a post, cancel, insert or delete (a change of state or of the
// record count) reads the rows again. Nothing is read while a record is being edited, since a move would
// post it.
#include "platform/db/DataSource.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <vector>

namespace kyx::db
{
class Dataset;
class Field;
} // namespace kyx::db

class TKyxDatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TKyxDatasetModel(QObject* parent = nullptr);

    kyx::db::DataSource* DataSource() const { return m_source; }
    void SetDataSource(kyx::db::DataSource* source);
    kyx::db::Dataset* DataSet() const;
    kyx::db::Field* FieldAt(int column) const;

    // The row of the dataset's current record; -1 when there is none.
    int CurrentRow() const;
    // Moves the dataset's cursor to the row's record.
    void MoveTo(int row);
    // Reads every row again.
    void Reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Edits the current record's field through its set-text hook (the dataset goes into edit mode).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void currentRowChanged(int row);

private:
    void DataChanged();
    void StateChanged();
    void FieldChanged(kyx::db::Field* field);
    void ReadColumns();
    bool Editing() const;
    int VisibleFieldCount() const;

    QPointer<kyx::db::DataSource> m_source;
    QList<kyx::db::Field*> m_columns;
    std::vector<QStringList> m_rows;
    bool m_loading = false;
    int m_lastState = 0;
};
