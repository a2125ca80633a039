#pragma once
// A dataset of the dataset layer as the validation engine sees it, and the link that drives the
// engines bound to it:
//   - a plain change of a field value runs no rules: the clerk's changes reach the engines through
//     the rule-aware controls (ValidateUIField), and the rules' own writes cascade in the engine;
//     a program's write (a host answer, a before-post rule, an imported deal) is not a typed change;
//   - before a move the active engines are suspended; after it they resume and run a record pass;
//   - before a post, engines that clear disabled fields on post (cdaClearOnDataPost) clear them.
// Nothing of this happens while the dataset's controls are disabled. Which engines take part after a
// move and before a post, and whether a post runs a record pass first, is the link's policy (the
// validated table, the validated query, or a plain dataset given to the engine).
//
// A link either hooks the dataset's event handlers itself (a plain dataset: the dataset's own handlers
// run first; handlers set on the dataset after the link was made must call the ones they replace), or is
// driven by a dataset that calls BeforeScroll, AfterScroll and BeforePost from its own overrides (the
// validated datasets).
//
// Every live link can be found from its dataset (ForDataset), so that controls which only know the
// dataset, such as the data grid, reach its engines.
#include "Lib/validation/CDVDataLink.h"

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

// How a link drives its engines.
struct CDVLinkPolicy {
    // After a move and before a post only active engines take part (otherwise every engine is resumed
    // and runs its record pass, which does nothing on an inactive one).
    bool activeOnly = false;
    // Each engine runs a record pass before a post.
    bool validateBeforePost = false;
    // The link sets the dataset's event handlers itself; otherwise the dataset calls it.
    bool hookDatasetEvents = false;

    // A plain dataset of the layer: every engine, a record pass before a post, hooked handlers.
    static CDVLinkPolicy PlainDataSet() { return {false, true, true}; }
    // The validated table: every engine; the table calls the link.
    static CDVLinkPolicy ValidatedTable() { return {false, false, false}; }
    // The validated query: active engines only; the query calls the link.
    static CDVLinkPolicy ValidatedQuery() { return {true, false, false}; }
};

class CDVDbDataSet : public QObject, public ICDVDataSet
{
public:
    // The dataset is not owned; when it is destroyed first, this reports a closed dataset without fields.
    explicit CDVDbDataSet(kyx::db::Dataset* dataset, QObject* parent = nullptr);
    CDVDbDataSet(kyx::db::Dataset* dataset, const CDVLinkPolicy& policy, QObject* parent = nullptr);
    ~CDVDbDataSet() override;

    // Every live link of the dataset (normally one), oldest first.
    static QList<CDVDbDataSet*> ForDataset(const kyx::db::Dataset* dataset);

    kyx::db::Dataset* DataSet() const;
    const CDVLinkPolicy& Policy() const { return m_policy; }
    // Binds an engine to this dataset (the engine's Table); either side may bind.
    void AddCDV(TCDV* engine);
    QList<TCDV*> Engines() const;

    // Around a move and a post; a dataset that drives its link calls these after its own events.
    void BeforeScroll();
    void AfterScroll();
    void BeforePost();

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
    bool ControlsDisabled() const;
    bool TakesPart(const TCDV* engine) const;

    CDVLinkPolicy m_policy;
    kyx::db::DataSource* m_source;
    std::shared_ptr<CDVDbDataSet*> m_self;      // the dataset's event handlers reach this through it
    mutable QList<kyx::db::Field*> m_fieldList; // a shared copy: a new list of the dataset differs
    mutable std::vector<std::unique_ptr<CDVDbField>> m_wrappers;
    QList<QPointer<TCDV>> m_engines;
};
