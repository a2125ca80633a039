/*
 * Keeps the live data modules in one process-wide list, which constructors append to and
 * destructors leave, and a duplicate-free dataset list in each module.
 */
#include "framework/cDataModule.h"

namespace
{

QList<TDataModule*>& LiveModules()
{
    static QList<TDataModule*> modules;
    return modules;
}

} // namespace

TDataModule::TDataModule(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
    LiveModules().append(this);
}

TDataModule::~TDataModule()
{
    LiveModules().removeOne(this);
}

QList<TDataModule*> TDataModule::All()
{
    // A copy: a module destroyed later stays in it as a dangling pointer.
    return LiveModules();
}

void TDataModule::AddDataset(kyx::db::Dataset* dataset)
{
    if (dataset != nullptr && !m_datasets.contains(dataset))
        m_datasets.append(dataset);
}

void TDataModule::RemoveDataset(kyx::db::Dataset* dataset)
{
    m_datasets.removeAll(dataset);
}
