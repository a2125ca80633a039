#pragma once
// Links a dataset to the controls bound to it: it tells them when the dataset moved or changed (dataChanged),
// when its state changed (stateChanged), when one field's value changed (fieldChanged), and asks them to write
// pending edits into the fields before a post (updateData). While the dataset's controls are disabled nothing
// is sent; enabling them sends one dataChanged (and stateChanged when the state changed meanwhile).
#include "platform/db/Field.h"

#include <QObject>

namespace kyx::db
{

class Dataset;

class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    explicit DataSource(Dataset* dataset, QObject* parent = nullptr);
    ~DataSource() override;

    Dataset* DataSet() const { return m_dataset; }
    void SetDataSet(Dataset* dataset);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);

signals:
    void dataChanged();
    void stateChanged();
    void fieldChanged(kyx::db::Field* field);
    void updateData();

private:
    friend class Dataset;
    void DatasetGone() { m_dataset = nullptr; }

    Dataset* m_dataset = nullptr;
    bool m_enabled = true;
};

} // namespace kyx::db
