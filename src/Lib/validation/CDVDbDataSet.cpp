/*
 * Adapts a dataset of the database layer to the interfaces the validation engine works on, and
 * turns its moves and posts into calls on the bound engines. Binding goes through the engine: its
 * SetTable calls back CDVEngineAttached, which fills the list that BeforeScroll, AfterScroll and
 * BeforePost loop over. Field wrappers are made on demand and made anew when the dataset's field
 * list changes. Neither the dataset nor the engines are owned, so both are checked for null at
 * use.
 */
#include "Lib/validation/CDVDbDataSet.h"

#include "Lib/validation/CDVEngine.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/text/Currency.h"

using kyx::db::Dataset;
using kyx::db::FieldType;

// ---------------------------------------------------------------------------------------------
// A field

QString CDVDbField::FieldName() const
{
    return m_field->FieldName();
}

CDVFieldType CDVDbField::DataType() const
{
    switch (m_field->DataType()) {
    case kyx::db::ftString:
        return CDVFieldType::String;
    case kyx::db::ftSmallint:
        return CDVFieldType::SmallInt;
    case kyx::db::ftInteger:
    case kyx::db::ftAutoInc:
        return CDVFieldType::Integer;
    case kyx::db::ftWord:
        return CDVFieldType::Word;
    case kyx::db::ftBoolean:
        return CDVFieldType::Boolean;
    case kyx::db::ftFloat:
        return CDVFieldType::Float;
    case kyx::db::ftCurrency:
    case kyx::db::ftBCD:
        return CDVFieldType::Currency;
    case kyx::db::ftDate:
        return CDVFieldType::Date;
    case kyx::db::ftTime:
        return CDVFieldType::Time;
    case kyx::db::ftDateTime:
        return CDVFieldType::DateTime;
    case kyx::db::ftMemo:
    case kyx::db::ftFmtMemo:
        return CDVFieldType::Memo;
    default:
        // Reached only after the memo types have been taken out, so a memo does not end up as
        // Blob.
        return kyx::db::IsBlobType(m_field->DataType()) ? CDVFieldType::Blob : CDVFieldType::Other;
    }
}

bool CDVDbField::IsNull() const
{
    return m_field->IsNull();
}

QVariant CDVDbField::EngineValue(const kyx::db::Field& field, const QVariant& value)
{
    // Null has to pass through untouched: converted to Currency it would become the text of a
    // default amount and no longer read as null.
    if (value.isNull() || kyx::db::StorageOf(field.DataType()) != kyx::db::StorageClass::Money)
        return value;
    return value.value<kyx::Currency>().toString();
}

QVariant CDVDbField::Value() const
{
    return EngineValue(*m_field, m_field->Value());
}

QString CDVDbField::Text() const
{
    return m_field->Text();
}

void CDVDbField::SetText(const QString& text)
{
    m_field->SetText(text);
}

void CDVDbField::SetValue(const QVariant& value)
{
    m_field->SetValue(value);
}

void CDVDbField::Clear()
{
    m_field->Clear();
}

QString CDVDbField::EditMask() const
{
    return m_field->EditMask();
}

void CDVDbField::SetEditMask(const QString& mask)
{
    m_field->SetEditMask(mask);
}

// ---------------------------------------------------------------------------------------------
// The dataset and its engines

namespace
{

// The live links, for ForDataset. Links are made and destroyed on the thread of the datasets' windows.
QList<CDVDbDataSet*>& LiveLinks()
{
    static QList<CDVDbDataSet*> links;
    return links;
}

} // namespace

// Without a policy the dataset counts as a plain one: its handlers are hooked, and a post runs a
// record pass first.
CDVDbDataSet::CDVDbDataSet(Dataset* dataset, QObject* parent)
    : CDVDbDataSet(dataset, CDVLinkPolicy::PlainDataSet(), parent)
{
}

CDVDbDataSet::CDVDbDataSet(Dataset* dataset, const CDVLinkPolicy& policy, QObject* parent)
    : QObject(parent), m_policy(policy), m_source(new kyx::db::DataSource(dataset, this)),
      m_self(std::make_shared<CDVDbDataSet*>(this))
{
    if (dataset && m_policy.hookDatasetEvents)
        HookEvents(dataset);
    LiveLinks() << this;
}

CDVDbDataSet::~CDVDbDataSet()
{
    LiveLinks().removeOne(this);
    *m_self = nullptr; // the handlers left on the dataset only call the ones they replaced
    // Works on a copy, because SetTable(nullptr) calls back CDVEngineDetached, which removes
    // entries from m_engines during the loop. An engine that has meanwhile taken another table is
    // left alone.
    const QList<QPointer<TCDV>> engines = m_engines;
    for (const QPointer<TCDV>& engine : engines) {
        if (engine && engine->Table() == this)
            engine->SetTable(nullptr);
    }
}

QList<CDVDbDataSet*> CDVDbDataSet::ForDataset(const Dataset* dataset)
{
    QList<CDVDbDataSet*> links;
    if (!dataset)
        return links;
    for (CDVDbDataSet* link : std::as_const(LiveLinks())) {
        if (link->DataSet() == dataset)
            links << link;
    }
    return links;
}

void CDVDbDataSet::HookEvents(Dataset* dataset)
{
    // The handlers stay on the dataset and can outlive this link, so they hold a weak pointer
    // instead of this. Once the link is gone the lock fails, or the pointer inside is already
    // null, and just the previous handler runs.
    const std::weak_ptr<CDVDbDataSet*> self = m_self;
    const auto chain = [self](Dataset::NotifyEvent previous, void (CDVDbDataSet::*handler)()) {
        return [self, previous, handler](Dataset& d) {
            if (previous)
                previous(d);
            if (const auto s = self.lock(); s && *s)
                ((*s)->*handler)();
        };
    };
    // The old handler is copied into the new one before the assignment replaces it. With two
    // hooking links on one dataset the calls nest, and the older link's handler runs before the
    // newer one's.
    dataset->BeforeScroll = chain(dataset->BeforeScroll, &CDVDbDataSet::BeforeScroll);
    dataset->AfterScroll = chain(dataset->AfterScroll, &CDVDbDataSet::AfterScroll);
    dataset->BeforePost = chain(dataset->BeforePost, &CDVDbDataSet::BeforePost);
}

Dataset* CDVDbDataSet::DataSet() const
{
    return m_source->DataSet();
}

void CDVDbDataSet::AddCDV(TCDV* engine)
{
    if (engine && engine->Table() != this)
        engine->SetTable(this); // the engine tells us back (CDVEngineAttached)
}

// Builds a new list at each call, so the event methods can loop over it while an engine attaches
// or detaches and changes m_engines.
QList<TCDV*> CDVDbDataSet::Engines() const
{
    QList<TCDV*> engines;
    for (const QPointer<TCDV>& engine : m_engines) {
        if (engine)
            engines << engine.data();
    }
    return engines;
}

void CDVDbDataSet::CDVEngineAttached(TCDV* engine)
{
    // An engine is entered once, however often it reports itself, so it gets one record pass per
    // event and not several.
    if (engine && !Engines().contains(engine))
        m_engines << QPointer<TCDV>(engine);
}

void CDVDbDataSet::CDVEngineDetached(TCDV* engine)
{
    // The engine's destructor comes through here too, when its guarded pointer is not yet null;
    // hence the comparison as well as the null test.
    m_engines.removeIf([engine](const QPointer<TCDV>& e) { return e.isNull() || e == engine; });
}

bool CDVDbDataSet::ControlsDisabled() const
{
    const Dataset* dataset = DataSet();
    // A missing dataset counts as disabled, which turns the three event methods into no-ops once
    // it is destroyed.
    return !dataset || dataset->ControlsDisabled();
}

bool CDVDbDataSet::TakesPart(const TCDV* engine) const
{
    return !m_policy.activeOnly || engine->Active();
}

void CDVDbDataSet::BeforeScroll()
{
    if (ControlsDisabled())
        return;
    // Suspending goes by Active() under every policy, whereas AfterScroll goes by TakesPart. With
    // the plain policy an engine switched off between the two calls is therefore still resumed.
    for (TCDV* engine : Engines()) {
        if (engine->Active())
            engine->SetSuspended(true);
    }
}

void CDVDbDataSet::AfterScroll()
{
    if (ControlsDisabled())
        return;
    for (TCDV* engine : Engines()) {
        if (!TakesPart(engine))
            continue;
        // The suspension is lifted first, so that the record pass runs on an engine already
        // resumed.
        engine->SetSuspended(false);
        engine->RecordValidations(false);
    }
}

void CDVDbDataSet::BeforePost()
{
    if (ControlsDisabled())
        return;
    for (TCDV* engine : Engines()) {
        if (!TakesPart(engine))
            continue;
        // Comes before the clearing, so the rules still see the values of the disabled fields that
        // are about to be emptied.
        if (m_policy.validateBeforePost)
            engine->RecordValidations(true);
        if (engine->DisableAction() == cdaClearOnDataPost)
            engine->ClearDisabledFields();
    }
}

// ---------------------------------------------------------------------------------------------
// ICDVDataSet

void CDVDbDataSet::SyncFields() const
{
    const Dataset* dataset = DataSet();
    static const QList<kyx::db::Field*> none;
    const QList<kyx::db::Field*>& current = dataset ? dataset->FieldList() : none;
    // Compares the buffers of two implicitly shared lists instead of their items. As m_fieldList
    // keeps a share of the buffer, its address cannot be reused by a new list, and a change the
    // dataset makes to its own list moves that list to another buffer.
    if (current.constData() == m_fieldList.constData() && current.size() == m_fieldList.size())
        return;
    // The dataset made new fields (opened again) or is gone: new wrappers for the fields it has now.
    m_fieldList = current;
    // Ends the wrappers that Field and FindField returned earlier, so callers must ask again after
    // the dataset was reopened.
    m_wrappers.clear();
    for (kyx::db::Field* field : std::as_const(m_fieldList))
        m_wrappers.push_back(std::make_unique<CDVDbField>(field));
}

int CDVDbDataSet::FieldCount() const
{
    SyncFields();
    return int(m_wrappers.size());
}

ICDVDataField* CDVDbDataSet::Field(int index) const
{
    SyncFields();
    return index >= 0 && size_t(index) < m_wrappers.size() ? m_wrappers[size_t(index)].get() : nullptr;
}

ICDVDataField* CDVDbDataSet::FindField(const QString& name) const
{
    const Dataset* dataset = DataSet();
    // The dataset does the name search, and the field's Index() then picks the wrapper. This
    // relies on Index() being the position in FieldList, the order in which the wrappers are made.
    const kyx::db::Field* field = dataset ? dataset->FindField(name) : nullptr;
    return field ? Field(field->Index()) : nullptr;
}

bool CDVDbDataSet::Active() const
{
    const Dataset* dataset = DataSet();
    return dataset && dataset->Active();
}

void CDVDbDataSet::Open()
{
    if (Dataset* dataset = DataSet())
        dataset->Open();
}

CDVDataSetState CDVDbDataSet::State() const
{
    const Dataset* dataset = DataSet();
    switch (dataset ? dataset->State() : kyx::db::dsInactive) {
    case kyx::db::dsInactive:
        return CDVDataSetState::Inactive;
    case kyx::db::dsBrowse:
        return CDVDataSetState::Browse;
    case kyx::db::dsEdit:
        return CDVDataSetState::Edit;
    case kyx::db::dsInsert:
        return CDVDataSetState::Insert;
    default:
        return CDVDataSetState::Other;
    }
}

void CDVDbDataSet::Edit()
{
    if (Dataset* dataset = DataSet())
        dataset->Edit();
}

bool CDVDbDataSet::HasCurrentRecord() const
{
    const Dataset* dataset = DataSet();
    // IsEmpty is asked of an open dataset only; a closed or destroyed one has no current record.
    return dataset && dataset->Active() && !dataset->IsEmpty();
}
