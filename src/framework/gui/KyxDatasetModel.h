#pragma once
// A table model over a dataset of the dataset layer, for the data grid: one row per record, one column per
// visible field, the fields' display texts, the cursor's record as the current row.
//
// The rows are read as the view needs them (see LazyDatasetModel). A move only changes the current row; opening,
// closing, a post, a cancel, a delete, a change of the filter or of the number of rows reads the rows again from
// the first.
//
// A caller that changes the dataset several times in a row (reopens it, sorts it, filters it) holds the model
// between BeginUpdate and EndUpdate: the rows are read once, at the end.
#include "framework/gui/LazyDatasetModel.h"

#include <QList>
#include <QString>

namespace kyx::db
{
class Field;
} // namespace kyx::db

class TKyxDatasetModel : public LazyDatasetModel
{
    Q_OBJECT
public:
    explicit TKyxDatasetModel(QObject* parent = nullptr);

    void SetDataSource(kyx::db::DataSource* source);
    kyx::db::Field* FieldAt(int column) const;

    // Reads the rows again from the first (and on until the current record).
    void Reload() override;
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

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Edits the current record's field through its set-text hook (the dataset goes into edit mode).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

protected:
    QStringList ReadTexts(kyx::db::Dataset& dataset) const override;

private:
    void DataChanged();
    void StateChanged();
    void FieldChanged(kyx::db::Field* field);
    void ReadColumns();
    bool Editing() const;
    int VisibleFieldCount() const;
    // The dataset's rows as last read: its filter and, when it is not filtered, its count.
    void NoteShape();
    bool ShapeChanged() const;
    void Clear();

    QList<kyx::db::Field*> m_columns;
    int m_lastState = 0;
    int m_held = 0;
    bool m_pending = false;
    bool m_lastFiltered = false;
    QString m_lastFilter;
    int m_lastCount = -1;
};
