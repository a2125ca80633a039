/*
 * Connects a table or query to the validation engines and the field encryptor through one shared
 * link object. The dataset classes override the open, scroll and post steps, run the inherited
 * step first and then call the link. The link passes moves, posts and field changes on to its
 * bound engines, and shows them the dataset through wrappers it rebuilds when the field list
 * changes. Encryption works through text handlers set on the fields after each open, so a new
 * encryptor takes effect at the next open. Engines and encryptor are held by guarded pointers, as
 * either may be destroyed before the link.
 */
#include "Lib/CDVValidatedDataSet.h"

#include "Lib/CDVDbDataSet.h"
#include "Lib/CDVEncBase.h"
#include "Lib/CDVEngine.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"

using kyx::db::Dataset;

const QStringList& CDVOwnerEncryptFields()
{
    // Built once at the first call, so the returned reference stays good for later callers.
    static const QStringList fields = {QStringLiteral("Own1Id"),   QStringLiteral("Own2Id"),
                                       QStringLiteral("OwnSupp1"), QStringLiteral("OwnSupp2"),
                                       QStringLiteral("Own1MiddleName"), QStringLiteral("Own2MiddleName")};
    return fields;
}

// ---------------------------------------------------------------------------------------------
// The link

TCDVDataSetLink::TCDVDataSetLink(Dataset& dataset, bool activeOnly)
    : m_dataset(dataset), m_activeOnly(activeOnly), m_source(new kyx::db::DataSource(&dataset, this))
{
    QObject::connect(m_source, &kyx::db::DataSource::fieldChanged, this,
                     [this](kyx::db::Field* field) { FieldChanged(field); });
    // A move, post, cancel or refresh starts the record afresh.
    QObject::connect(m_source, &kyx::db::DataSource::dataChanged, this, [this] { m_lastSeen.clear(); });
}

TCDVDataSetLink::~TCDVDataSetLink()
{
    // The link is a member of the dataset class, so the base dataset still exists while this runs.
    QObject::disconnect(m_encBaseGone);
    // Works on a copy, because an engine that lets go calls CDVEngineDetached, which removes
    // entries from m_engines.
    const QList<QPointer<TCDV>> engines = m_engines;
    for (const QPointer<TCDV>& engine : engines) {
        if (engine && engine->Table() == this)
            engine->SetTable(nullptr);
    }
}

bool TCDVDataSetLink::SetEncBase(TCDVEncBase* encBase)
{
    if (encBase == m_encBase.data())
        return false;
    // Stops watching the former encryptor first; otherwise its later destruction would strip the
    // handlers that belong to the new one.
    QObject::disconnect(m_encBaseGone);
    m_encBase = encBase;
    if (encBase)
        m_encBaseGone = QObject::connect(encBase, &QObject::destroyed, this, [this] { RemoveBaseEvents(); });
    return true;
}

// Listed names the dataset does not have are passed over without an error, so one list can serve
// datasets with different fields.
QList<kyx::db::Field*> TCDVDataSetLink::EncryptedFields() const
{
    // Read from the field list: while the dataset opens it is not active yet, and FindField sees only
    // declared fields then.
    QList<kyx::db::Field*> fields;
    for (kyx::db::Field* field : m_dataset.FieldList()) {
        if (m_encryptFields.contains(field->FieldName(), Qt::CaseInsensitive))
            fields << field;
    }
    return fields;
}

void TCDVDataSetLink::InstallBaseEvents()
{
    if (!m_encBase)
        return;
    // The hooks hold a guarded pointer: a hook that outlives its encryptor shows and stores values as they are.
    const QPointer<TCDVEncBase> enc = m_encBase;
    for (kyx::db::Field* field : EncryptedFields()) {
        field->OnGetText = [enc](kyx::db::Field& sender, QString& text, bool displayText) {
            if (enc)
                enc->DecryptText(sender, text, displayText);
            else
                text = sender.AsString();
        };
        field->OnSetText = [enc](kyx::db::Field& sender, const QString& text) {
            if (enc)
                enc->EncryptText(sender, text);
            else
                sender.SetAsString(text);
        };
    }
}

// Clears the text handlers of each listed field, whoever set them, and forgets the encryptor. It
// runs when the encryptor is destroyed.
void TCDVDataSetLink::RemoveBaseEvents()
{
    for (kyx::db::Field* field : EncryptedFields()) {
        field->OnGetText = nullptr;
        field->OnSetText = nullptr;
    }
    m_encBase = nullptr;
}

// ---- engines around moves and posts ------------------------------------------------------------------------

void TCDVDataSetLink::AddCDV(TCDV* engine)
{
    if (engine && engine->Table() != this)
        engine->SetTable(this); // the engine tells us back (CDVEngineAttached)
}

// Gives a separate list of the engines still alive. The loops here walk that list, so an engine
// that attaches or detaches during a pass does not disturb them.
QList<TCDV*> TCDVDataSetLink::CDV() const
{
    QList<TCDV*> engines;
    for (const QPointer<TCDV>& engine : m_engines) {
        if (engine)
            engines << engine.data();
    }
    return engines;
}

void TCDVDataSetLink::CDVEngineAttached(TCDV* engine)
{
    // Attaching twice keeps one entry; a second would run each pass twice for that engine.
    if (engine && !CDV().contains(engine))
        m_engines << QPointer<TCDV>(engine);
}

void TCDVDataSetLink::CDVEngineDetached(TCDV* engine)
{
    // Entries of engines already destroyed are dropped on the same occasion.
    m_engines.removeIf([engine](const QPointer<TCDV>& e) { return e.isNull() || e == engine; });
}

void TCDVDataSetLink::BeforeScroll()
{
    if (m_dataset.ControlsDisabled())
        return;
    for (TCDV* engine : CDV()) {
        if (engine->Active())
            engine->SetSuspended(true);
    }
}

void TCDVDataSetLink::AfterScroll()
{
    if (m_dataset.ControlsDisabled())
        return;
    // Without this, the first change on the new record would report a value of the record just
    // left as the previous one.
    m_lastSeen.clear();
    for (TCDV* engine : CDV()) {
        if (m_activeOnly && !engine->Active())
            continue;
        engine->SetSuspended(false);
        engine->RecordValidations(false);
    }
}

// Runs no record pass; it only lets engines set to cdaClearOnDataPost empty their disabled fields
// while the record can still be changed.
void TCDVDataSetLink::BeforePost()
{
    if (m_dataset.ControlsDisabled())
        return;
    for (TCDV* engine : CDV()) {
        if (m_activeOnly && !engine->Active())
            continue;
        if (engine->DisableAction() == cdaClearOnDataPost)
            engine->ClearDisabledFields();
    }
}

// Tells each engine which field changed and what it held before. With "A" stored, typing "B" and
// then "C" reports "A" the first time and "B" the second, since m_lastSeen holds "B" by then.
void TCDVDataSetLink::FieldChanged(kyx::db::Field* field)
{
    if (!field || m_engines.isEmpty())
        return;
    // The value before this change: the last one seen, else the record's stored value.
    QVariant previous;
    if (const auto it = m_lastSeen.constFind(field); it != m_lastSeen.constEnd())
        previous = it.value();
    else
        previous = CDVDbField::EngineValue(*field, field->OldValue());
    // Recorded before the engines run: if a pass changes this field again, the nested call finds
    // this value as the previous one.
    m_lastSeen.insert(field, CDVDbField::EngineValue(*field, field->Value()));
    const QString name = field->FieldName();
    for (TCDV* engine : CDV())
        engine->DataFieldChanged(name, previous);
}

// ---- ICDVDataSet ---------------------------------------------------------------------------------------------

void TCDVDataSetLink::SyncFields() const
{
    // QList copies share their buffer, so equal addresses mean the dataset still has the same
    // list. Holding the copy keeps that buffer alive, so a new list cannot turn up at the old
    // address.
    const QList<kyx::db::Field*>& current = m_dataset.FieldList();
    if (current.constData() == m_fieldList.constData() && current.size() == m_fieldList.size())
        return;
    // The dataset made new fields (opened again): new wrappers for the fields it has now.
    m_fieldList = current;
    // Wrappers handed out earlier by Field or FindField are destroyed here, so callers must not
    // keep them across a reopening.
    m_wrappers.clear();
    for (kyx::db::Field* field : std::as_const(m_fieldList))
        m_wrappers.push_back(std::make_unique<CDVDbField>(field));
    // The keys are field addresses, and a new field may get the address of an old one. The cast is
    // needed because the const getters lead here.
    const_cast<TCDVDataSetLink*>(this)->m_lastSeen.clear();
}

int TCDVDataSetLink::FieldCount() const
{
    SyncFields();
    return int(m_wrappers.size());
}

ICDVDataField* TCDVDataSetLink::Field(int index) const
{
    SyncFields();
    return index >= 0 && size_t(index) < m_wrappers.size() ? m_wrappers[size_t(index)].get() : nullptr;
}

ICDVDataField* TCDVDataSetLink::FindField(const QString& name) const
{
    const kyx::db::Field* field = m_dataset.FindField(name);
    // Relies on the field's Index being its position in FieldList, the order in which the wrappers
    // are built.
    return field ? Field(field->Index()) : nullptr;
}

bool TCDVDataSetLink::Active() const
{
    return m_dataset.Active();
}

void TCDVDataSetLink::Open()
{
    m_dataset.Open();
}

CDVDataSetState TCDVDataSetLink::State() const
{
    switch (m_dataset.State()) {
    case kyx::db::dsInactive: return CDVDataSetState::Inactive;
    case kyx::db::dsBrowse: return CDVDataSetState::Browse;
    case kyx::db::dsEdit: return CDVDataSetState::Edit;
    case kyx::db::dsInsert: return CDVDataSetState::Insert;
    default: return CDVDataSetState::Other;
    }
}

void TCDVDataSetLink::Edit()
{
    m_dataset.Edit();
}

bool TCDVDataSetLink::HasCurrentRecord() const
{
    return m_dataset.Active() && !m_dataset.IsEmpty();
}

// ---------------------------------------------------------------------------------------------
// The table and the query

TCDVTable::TCDVTable(kyx::db::Session* session)
    : kyx::db::Table(session), m_link(std::make_unique<TCDVDataSetLink>(*this, false))
{
}

TCDVTable::TCDVTable(kyx::db::Session* session, const QString& databaseName, const QString& tableName)
    : kyx::db::Table(session, databaseName, tableName), m_link(std::make_unique<TCDVDataSetLink>(*this, false))
{
}

TCDVTable::~TCDVTable()
{
    CloseForDestruction();
}

void TCDVTable::SetEncBase(TCDVEncBase* encBase)
{
    // Closes while the former encryptor is still set, and only for a real change; setting the same
    // one again leaves the table open.
    if (encBase != m_link->EncBase())
        Close();
    m_link->SetEncBase(encBase);
}

void TCDVTable::OpenCursor()
{
    // The inherited call comes first because the handlers go onto the fields that this open
    // provides.
    kyx::db::Table::OpenCursor();
    m_link->InstallBaseEvents();
}

void TCDVTable::DoBeforeScroll()
{
    kyx::db::Table::DoBeforeScroll();
    m_link->BeforeScroll();
}

void TCDVTable::DoAfterScroll()
{
    kyx::db::Table::DoAfterScroll();
    m_link->AfterScroll();
}

void TCDVTable::DoBeforePost()
{
    // If the inherited step throws, the post stops here and no disabled field has been cleared.
    kyx::db::Table::DoBeforePost();
    m_link->BeforePost();
}

// Passes true for activeOnly, so inactive engines get no record pass after a move and no clearing
// before a post; TCDVTable passes false.
TCDVQuery::TCDVQuery(kyx::db::Session* session)
    : kyx::db::Query(session), m_link(std::make_unique<TCDVDataSetLink>(*this, true))
{
}

TCDVQuery::TCDVQuery(kyx::db::Session* session, const QString& databaseName, const QString& sql)
    : kyx::db::Query(session, databaseName, sql), m_link(std::make_unique<TCDVDataSetLink>(*this, true))
{
}

TCDVQuery::~TCDVQuery()
{
    // Closes while m_link and the overrides of this class still exist; by the time the base
    // destructor runs, both are gone.
    CloseForDestruction();
}

void TCDVQuery::SetEncBase(TCDVEncBase* encBase)
{
    if (encBase != m_link->EncBase())
        Close();
    m_link->SetEncBase(encBase);
}

void TCDVQuery::OpenCursor()
{
    kyx::db::Query::OpenCursor();
    m_link->InstallBaseEvents();
}

void TCDVQuery::DoBeforeScroll()
{
    kyx::db::Query::DoBeforeScroll();
    m_link->BeforeScroll();
}

void TCDVQuery::DoAfterScroll()
{
    kyx::db::Query::DoAfterScroll();
    m_link->AfterScroll();
}

void TCDVQuery::DoBeforePost()
{
    kyx::db::Query::DoBeforePost();
    m_link->BeforePost();
}
