#pragma once
// The rows of a list screen's grid: a read-only table model over the list query, read as the view needs them
// (see LazyDatasetModel; a list of a hundred thousand deals opens as fast as one of forty), with the columns of
// the screen's layout in layout order and an optional text colour per row.
//
// The query's current record is the grid's current row. Opening, closing, a refresh or a change of the query's
// filter read the rows again from the first; a move only changes the current row.
#include "framework/gui/LazyDatasetModel.h"
#include "screens/lists/rules/uListPrefs.h"

#include <functional>

class TListGridModel : public LazyDatasetModel
{
    Q_OBJECT
public:
    // The text colour of the current record's row; nullopt for the usual colour.
    using RowColour = std::function<std::optional<QColor>(kyx::db::Dataset& row)>;

    explicit TListGridModel(QObject* parent = nullptr);

    void SetDataSource(kyx::db::DataSource* source);
    // The columns shown, in order (field and title; the width is the view's business).
    void SetColumns(const QList<TListColumn>& columns);
    const QList<TListColumn>& Columns() const { return m_columns; }
    void SetRowColour(RowColour colour) { m_colour = std::move(colour); }
    // Called before each read of rows, before their colours: the colour's rule takes what the rows share then.
    void SetBeforeReading(std::function<void()> before) { m_beforeReading = std::move(before); }

    // Reads the rows again from the first (and on until the current record).
    void Reload() override;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    QStringList ReadTexts(kyx::db::Dataset& dataset) const override;
    std::optional<QColor> ReadColour(kyx::db::Dataset& dataset) const override;
    void BeforeReadingRows() override;

private:
    void DataChanged();
    void StateChanged();

    QList<TListColumn> m_columns;
    RowColour m_colour;
    std::function<void()> m_beforeReading;
    bool m_lastFiltered = false;
    QString m_lastFilter;
};
