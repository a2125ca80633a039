#pragma once
// A dataset of the dataset layer as the validation engine sees it, and the link that drives the
// engines bound to it:
//   - every change of a field value (the data source's field-changed notice) runs that field's
//     pass in each engine, with the value before the change as the value stored;
//   - before a move the active engines are suspended; after it they resume and run a record pass;
//   - before a post each engine runs a record pass (ValidateBeforePost) and engines that clear
//     disabled fields on post (cdaClearOnDataPost) clear them.
// Nothing of this happens while the dataset's controls are disabled. The dataset's own event
// handlers keep running first; handlers set on the dataset after the link was made must call the
// ones they replace.
#include "Lib/CDVDataLink.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <memory>
#include <vector>

namespace kyx::db
{
class DataSource;
class Dataset;
class Field;
} // namespace kyx::db

// One field of the dataset layer.
class CDVDbField : public ICDVDataField
{
public:
    explicit CDVDbField(kyx::db::Field* field) : m_field(field) {}

    kyx::db::Field* DbField() const { return m_field; }

    QString FieldName() const override;
    CDVFieldType DataType() const override;
    bool IsNull() const override;
    // Money is given as its decimal text ("12.5"), every other type as the layer's typed value.
    QVariant Value() const override;
    QString Text() const override;
    void SetText(const QString& text) override;
    void SetValue(const QVariant& value) override;
    void Clear() override;
    QString EditMask() const override;
    void SetEditMask(const QString& mask) override;

    // A value of the layer as the engine takes it (money as decimal text).
    static QVariant EngineValue(const kyx::db::Field& field, const QVariant& value);

private:
    kyx::db::Field* m_field;
};

class CDVDbDataSet : public QObject, public ICDVDataSet
{
public:
    // The dataset is not owned; when it is destroyed first, this reports a closed dataset without fields.
    explicit CDVDbDataSet(kyx::db::Dataset* dataset, QObject* parent = nullptr);
    ~CDVDbDataSet() override;

    kyx::db::Dataset* DataSet() const;
    // Binds an engine to this dataset (the engine's Table); either side may bind.
    void AddCDV(TCDV* engine);
    QList<TCDV*> Engines() const;

    // Run a record pass in each engine before a post.
    bool ValidateBeforePost = true;

    // ICDVDataSet
    int FieldCount() const override;
    ICDVDataField* Field(int index) const override;
    ICDVDataField* FindField(const QString& name) const override;
    bool Active() const override;
    void Open() override;
    CDVDataSetState State() const override;
    void Edit() override;
    bool HasCurrentRecord() const override;
    void CDVEngineAttached(TCDV* engine) override;
    void CDVEngineDetached(TCDV* engine) override;

private:
    void HookEvents(kyx::db::Dataset* dataset);
    void SyncFields() const;
    void FieldChanged(kyx::db::Field* field);
    void BeforeScroll();
    void AfterScroll();
    void BeforePost();
    bool ControlsDisabled() const;

    kyx::db::DataSource* m_source;
    std::shared_ptr<CDVDbDataSet*> m_self;      // the dataset's event handlers reach this through it
    mutable QList<kyx::db::Field*> m_fieldList; // a shared copy: a new list of the dataset differs
    mutable std::vector<std::unique_ptr<CDVDbField>> m_wrappers;
    QHash<const kyx::db::Field*, QVariant> m_lastSeen; // each field's value at its last change
    QList<QPointer<TCDV>> m_engines;
};
