/*
 * Keeps the link to a dataset two-way: SetDataSet takes the source off the old dataset's list
 * before joining the new one's. Bound controls are told to reread after a switch or on enabling.
 */
#include "platform/db/DataSource.h"

#include "platform/db/Dataset.h"

namespace kyx::db
{

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::DataSource(Dataset* dataset, QObject* parent) : QObject(parent)
{
    SetDataSet(dataset);
}

DataSource::~DataSource()
{
    // Otherwise the dataset's list would keep a dangling pointer.
    SetDataSet(nullptr);
}

void DataSource::SetDataSet(Dataset* dataset)
{
    if (dataset == m_dataset)
        return;
    if (m_dataset)
        m_dataset->RemoveDataSource(this);
    m_dataset = dataset;
    if (m_dataset)
        m_dataset->AddDataSource(this);
    if (m_enabled)
        emit dataChanged();
}

void DataSource::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_enabled)
        emit dataChanged();
}

} // namespace kyx::db
