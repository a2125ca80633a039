#pragma once
// Base of the program's data modules: a named, non-visual owner of datasets and services. Every live data
// module is known in the order of its creation, which is the order the backup and restore screens close and
// reopen their datasets in.
#include <QList>
#include <QObject>
#include <QString>

namespace kyx::db
{
class Dataset;
}

class TDataModule : public QObject
{
public:
    explicit TDataModule(const QString& name, QObject* parent = nullptr);
    ~TDataModule() override;

    TDataModule(const TDataModule&) = delete;
    TDataModule& operator=(const TDataModule&) = delete;

    QString Name() const { return objectName(); }

    // The module's datasets in the order the module declares them (the subclass adds its members).
    const QList<kyx::db::Dataset*>& Datasets() const { return m_datasets; }
    void AddDataset(kyx::db::Dataset* dataset);
    void RemoveDataset(kyx::db::Dataset* dataset);

    // The live data modules, oldest first.
    static QList<TDataModule*> All();

private:
    QList<kyx::db::Dataset*> m_datasets;
};
