#pragma once
// The data grid of the list, data-entry and maintenance screens: a table view over a dataset (through a data
// source). With multi-row selection on, turning the mouse wheel or using the vertical scroll bar first clears
// the selection, so a selection never spans rows scrolled past. A Shift-click on a dataset whose controls are
// disabled hands the dataset to the validation resumer (registered by the validation layer), which resumes
// its suspended engines and validates the current record.
#include "framework/gui/KyxDatasetModel.h"

#include <QTableView>
#include <functional>

class TKyxDBGrid : public QTableView
{
    Q_OBJECT
public:
    // Resumes the suspended validation engines of a validated dataset and validates its current record;
    // does nothing for a dataset that is not validated.
    using ValidationResumer = std::function<void(kyx::db::Dataset& dataset)>;
    static void SetValidationResumer(ValidationResumer resumer);

    explicit TKyxDBGrid(QWidget* parent = nullptr);

    kyx::db::DataSource* DataSource() const { return m_model->DataSource(); }
    void SetDataSource(kyx::db::DataSource* source) { m_model->SetDataSource(source); }
    TKyxDatasetModel* DatasetModel() const { return m_model; }

    bool MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
    void SetMultiSelect(bool value);
    // The rows selected, in order.
    QList<int> SelectedRows() const;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void FollowDataset(int row);
    // Each column as wide as its title or its field's display width (at most 24 characters), whichever is
    // wider, so that no title is cut.
    void SizeColumns();

    TKyxDatasetModel* m_model;
    bool m_following = false;
};
