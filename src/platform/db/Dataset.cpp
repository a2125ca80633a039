// Dataset: construction, open and close, fields, record buffers, notifications of bound controls.
#include "platform/db/Dataset.h"

#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"

#include <algorithm>

namespace kyx::db
{

Dataset::Dataset(Session* session) : m_session(session)
{
    if (m_session)
        m_session->RegisterDataset(this);
}

Dataset::~Dataset()
{
    // Clears the back pointers, so that a source that outlives the dataset does not call
    // RemoveDataSource() on it later.
    for (DataSource* source : QList<DataSource*>(m_sources))
        source->DatasetGone();
    if (m_session)
        m_session->UnregisterDataset(this);
}

// Closes the cursor without events or notices. The destructor does not call InternalClose()
// itself, so an open dataset has to be closed before it gets that far.
void Dataset::CloseForDestruction()
{
    if (m_state == dsInactive)
        return;
    m_state = dsInactive;
    InternalClose();
}

Session& Dataset::GetSession() const
{
    // There is no session in a dataset built without one, nor after DetachSession().
    if (!m_session)
        throw DbError(DbError::Kind::InvalidOperation, Name() + QStringLiteral(": no database session"), Name());
    return *m_session;
}

QString Dataset::Name() const
{
    return !m_name.isEmpty() ? m_name : m_defaultName;
}

void Dataset::SetDatabaseName(const QString& name)
{
    CheckInactive();
    m_databaseName = name;
}

void Dataset::Fail(const QString& message) const
{
    throw DbError(DbError::Kind::InvalidOperation, Name() + QStringLiteral(": ") + message, Name());
}

void Dataset::CheckActive() const
{
    if (m_state == dsInactive)
        Fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Dataset::CheckInactive() const
{
    if (m_state != dsInactive)
        Fail(QStringLiteral("Cannot perform this operation on an open dataset"));
}

// --- open and close ---

void Dataset::Open()
{
    if (Active())
        return;
    // The dataset still counts as closed here, so a BeforeOpen handler may declare fields or set
    // the database name. If it throws, nothing has been opened yet.
    DoBeforeOpen();
    try {
        OpenCursor();
    } catch (...) {
        // OpenCursor() may have failed at any step, so InternalClose() has to cope with a cursor
        // that is only partly open. The state was never changed and is still dsInactive.
        InternalClose();
        m_rows.clear();
        m_fields.clear();
        m_fieldIndex.clear();
        DestroyDynamicFields();
        throw;
    }
    m_state = dsBrowse;
    // An empty dataset stands at position -1, before the first and after the last row at once;
    // otherwise it starts on row 0.
    SetPosition(m_rows.empty() ? -1 : 0, true, m_rows.empty());
    RecordChanged();
    Notify(kStateChange | kDataChange);
    DoAfterOpen();
    if (!IsEmpty())
        DoAfterScroll();
}

void Dataset::OpenCursor()
{
    m_columns.clear();
    // The order matters: CreateFields() ties the fields to the columns InternalOpen() has just
    // filled in.
    InternalOpen(m_columns);
    CreateFields();
    ReloadRows();
}

void Dataset::Close()
{
    if (!Active())
        return;
    DoBeforeClose();
    // Set before the teardown, so that field reads meanwhile give null and FindField() no longer
    // uses the index that is being emptied.
    m_state = dsInactive;
    InternalClose();
    m_rows.clear();
    ForgetCount();
    SetPosition(-1, true, true);
    m_record = RowBlob();
    m_recordLoaded = false;
    m_buffer.clear();
    m_oldValues.clear();
    m_changed.clear();
    m_modified = false;
    m_needsRefresh = false;
    m_fields.clear();
    m_fieldIndex.clear();
    DestroyDynamicFields();
    Notify(kStateChange | kDataChange);
    DoAfterClose();
}

// Unlike Close(), this raises no events and sends no notices. Afterwards GetSession() throws.
void Dataset::DetachSession()
{
    if (m_state != dsInactive) {
        m_state = dsInactive;
        InternalClose();
        m_rows.clear();
        m_fields.clear();
        m_fieldIndex.clear();
        DestroyDynamicFields();
    }
    m_session = nullptr;
}

void Dataset::AfterRollback()
{
    if (!Active())
        return;
    // Rows read inside the transaction may be out of date after the rollback. While browsing they
    // are read again at once; in any other state, such as an edit, only a flag is set and the
    // buffer stays as it is.
    if (m_state == dsBrowse) {
        InternalRefresh();
        Resync(true);
    } else {
        m_needsRefresh = true;
    }
}

// --- fields ---

void Dataset::CreateFields()
{
    ++m_fieldsMade;
    m_fields.clear();
    m_fieldIndex.clear();
    DestroyDynamicFields();
    m_calcCount = 0;
    // Fields are made from the columns only when no data field was declared; calculated fields
    // alone do not prevent it. With columns Id and Name and a calculated Total, the fields are Id
    // (slot 0), Name (slot 1) and Total, whose slot 0 counts in m_calc, not in the columns.
    bool declaredData = false;
    for (const auto& f : m_declared)
        declaredData = declaredData || f->Kind() == fkData;
    if (!declaredData) {
        for (int i = 0; i < m_columns.size(); ++i) {
            m_dynamic.push_back(std::make_unique<Field>(*this, m_columns[i], fkData));
            m_dynamic.back()->m_slot = i;
            m_fields << m_dynamic.back().get();
        }
    }
    for (const auto& f : m_declared) {
        if (f->Kind() == fkCalculated) {
            f->m_slot = m_calcCount++;
        } else {
            const int column = ColumnIndex(f->FieldName());
            if (column < 0)
                throw MissingFieldError(QStringLiteral("%1: Field '%2' not found").arg(Name(), f->FieldName()), Name(),
                                        f->FieldName());
            // A field declared without a type takes over the column's. The definition keeps it
            // after closing, so a later open does not adapt it to a changed column. Required can
            // be switched on here but not off.
            if (f->m_def.DataType == ftUnknown) {
                f->m_def.DataType = m_columns[column].DataType;
                f->m_def.Size = m_columns[column].Size;
                f->m_def.Required = f->m_def.Required || m_columns[column].Required;
            }
            f->m_slot = column;
        }
        m_fields << f.get();
    }
    // Names are stored in lower case for FindField(). When two columns share a name both get a
    // field, but the name leads to the later one.
    for (int i = 0; i < m_fields.size(); ++i) {
        m_fields[i]->m_index = i;
        m_fieldIndex.insert(m_fields[i]->FieldName().toLower(), m_fields[i]);
    }
    m_calc = QList<QVariant>(m_calcCount);
}

// Pointers to fields made from the columns dangle from here on, so callers must not keep them
// across a close. Fields declared with AddField() or AddCalcField() survive. m_fields and
// m_fieldIndex point to both kinds and are cleared along with this call.
void Dataset::DestroyDynamicFields()
{
    m_dynamic.clear();
}

Field* Dataset::FindField(const QString& name) const
{
    // While closed, only declared fields can be found. A missing name gives null here and an
    // exception in FieldByName().
    if (Active())
        return m_fieldIndex.value(name.toLower(), nullptr);
    for (const auto& f : m_declared) {
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

Field* Dataset::FieldByName(const QString& name) const
{
    if (Field* field = FindField(name))
        return field;
    throw MissingFieldError(QStringLiteral("%1: Field '%2' not found").arg(Name(), name), Name(), name);
}

QStringList Dataset::GetFieldNames() const
{
    // Empty while the dataset is closed, even when fields are declared.
    QStringList names;
    for (const Field* f : m_fields)
        names << f->FieldName();
    return names;
}

Field* Dataset::AddField(const QString& name, FieldType type, int size)
{
    // Slots are given out on opening, so a field cannot join later. The first declared data field
    // also ends the automatic creation of fields: every column to be read by name then needs its
    // own declaration.
    CheckInactive();
    m_declared.push_back(std::make_unique<Field>(*this, FieldDef{name, type, size, false}, fkData));
    return m_declared.back().get();
}

Field* Dataset::AddCalcField(const QString& name, FieldType type, int size)
{
    CheckInactive();
    m_declared.push_back(std::make_unique<Field>(*this, FieldDef{name, type, size, false}, fkCalculated));
    return m_declared.back().get();
}

int Dataset::ColumnIndex(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// --- record buffers ---

void Dataset::LoadRecord() const
{
    // The row is fetched at the first read and kept until RecordChanged() drops it. Off any row,
    // the record is an empty blob.
    if (m_recordLoaded)
        return;
    const bool onRow = m_pos >= 0 && m_pos < int(m_rows.size());
    m_record = onRow ? const_cast<Dataset*>(this)->InternalFetch(m_rows[m_pos]) : RowBlob();
    m_recordLoaded = true;
}

// Chooses which copy of the row a field reads: the edit buffer, the row being tested by a filter,
// or the fetched record. Inside OnCalcFields it is the one that applied before the handler
// started, so calculations during an edit see the unsaved values.
Dataset::Source Dataset::ReadSource() const
{
    switch (m_state) {
    case dsEdit:
    case dsInsert:
        return Source::Buffer;
    case dsFilter:
        return Source::Candidate;
    case dsCalcFields:
        return m_calcSource;
    default:
        return Source::Record;
    }
}

QVariant Dataset::CurrentValue(int column) const
{
    auto* self = const_cast<Dataset*>(this);
    switch (ReadSource()) {
    case Source::Buffer:
        return m_buffer.value(column);
    case Source::Candidate:
        // A fetched row may lack a column. WantColumn() tells the row source that it is needed,
        // and the row is fetched again. A source that leaves columns out must therefore override
        // WantColumn(), whose default does nothing.
        if (m_candidate.IsAbsent(column)) {
            self->WantColumn(column);
            self->m_candidate = self->InternalFetch(m_candidateId);
        }
        return m_candidate.Value(column);
    case Source::Record:
        LoadRecord();
        if (m_record.IsAbsent(column)) {
            self->WantColumn(column);
            // Without this reset LoadRecord() would keep the row that lacks the column.
            m_recordLoaded = false;
            LoadRecord();
        } else {
            self->ColumnRead(column);
        }
        return m_record.Value(column);
    }
    return {};
}

QVariant Dataset::ReadStored(const Field& field) const
{
    if (m_state == dsInactive || field.m_slot < 0)
        return {};
    if (field.Calculated())
        return m_calc.value(field.m_slot);
    return CurrentValue(field.m_slot);
}

// ReadStored() without a copy where the value is held as it is (the edit buffer, calculated fields); a value
// decoded from a fetched row is made in spare.
const QVariant& Dataset::ReadStoredRef(const Field& field, QVariant& spare) const
{
    // The reference is good only until the buffer, m_calc or spare changes; a caller that writes a
    // field in between needs a copy.
    const int slot = field.m_slot;
    if (m_state != dsInactive && slot >= 0) {
        const QList<QVariant>& held = field.Calculated() ? m_calc : m_buffer;
        if ((field.Calculated() || ReadSource() == Source::Buffer) && slot < held.size())
            return held[slot];
    }
    spare = ReadStored(field);
    return spare;
}

// Only an edit keeps old values. A record being inserted has none, so the result is null;
// calculated fields and other states give the present value.
QVariant Dataset::ReadOldStored(const Field& field) const
{
    if (m_state == dsEdit && !field.Calculated())
        return m_oldValues.value(field.m_slot);
    if (m_state == dsInsert && !field.Calculated())
        return {};
    return ReadStored(field);
}

void Dataset::WriteStored(Field& field, const QVariant& stored)
{
    // A calculated value has no column behind it, so it is neither validated nor marked as
    // changed. Writes made by OnCalcFields send no notice of their own.
    if (field.Calculated()) {
        if (m_state != dsEdit && m_state != dsInsert && m_state != dsCalcFields)
            throw NotEditingError(Name() + QStringLiteral(": Dataset not in edit or insert mode"), Name(),
                                  field.FieldName());
        m_calc[field.m_slot] = stored;
        if (m_state != dsCalcFields)
            NotifyField(&field);
        return;
    }
    // dsCalcFields is not accepted here: an OnCalcFields handler may set calculated fields only.
    if (m_state != dsEdit && m_state != dsInsert)
        throw NotEditingError(Name() + QStringLiteral(": Dataset not in edit or insert mode"), Name(),
                              field.FieldName());
    if (field.ReadOnly())
        throw DbError(DbError::Kind::InvalidOperation,
                      QStringLiteral("%1: Field '%2' cannot be modified").arg(Name(), field.FieldName()), Name(),
                      field.FieldName());
    // The new value goes in first, so that OnValidate reads it through the field. If the handler
    // throws, the previous value returns and the record is not marked as modified by this write.
    const QVariant previous = m_buffer[field.m_slot];
    m_buffer[field.m_slot] = stored;
    if (field.OnValidate) {
        try {
            field.OnValidate(field);
        } catch (...) {
            m_buffer[field.m_slot] = previous;
            throw;
        }
    }
    m_changed[field.m_slot] = true;
    m_modified = true;
    // Calculated before OnChange and the notice, so that handlers and controls already see results
    // that match the new value. An exception from here on leaves the new value in the buffer.
    if (AutoCalcFields)
        CalculateFields();
    if (field.OnChange)
        field.OnChange(field);
    NotifyField(&field);
}

bool Dataset::HasCalcFields() const
{
    return m_calcCount > 0;
}

void Dataset::CalculateFields()
{
    if (!HasCalcFields())
        return;
    // Cleared first, so that a field the handler does not set is null rather than left over from
    // the previous row.
    for (QVariant& v : m_calc)
        v = QVariant();
    if (!OnCalcFields)
        return;
    const DataSetState outer = m_state;
    // Must be read before the state changes: in dsCalcFields, ReadSource() just returns
    // m_calcSource.
    m_calcSource = ReadSource();
    m_state = dsCalcFields;
    try {
        OnCalcFields(*this);
    } catch (...) {
        m_state = outer;
        throw;
    }
    m_state = outer;
}

void Dataset::RecordChanged()
{
    // The next read fetches the row anew; with calculated fields that may happen at once, inside
    // CalculateFields().
    m_recordLoaded = false;
    if (Active())
        CalculateFields();
}

// --- bound controls ---

void Dataset::DisableControls()
{
    ++m_disableCount;
}

void Dataset::EnableControls()
{
    // Calls nest: after two DisableControls() the first EnableControls() only lowers the count to
    // 1. A surplus call is ignored, and nothing is sent if no notice was held back.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_pendingNotices != 0) {
        const int pending = m_pendingNotices | kDataChange;
        m_pendingNotices = 0;
        Notify(pending);
    }
}

void Dataset::Notify(int notices)
{
    if (ControlsDisabled()) {
        m_pendingNotices |= notices;
        return;
    }
    // Loops over a copy, since a slot may attach or detach a source and so change m_sources.
    for (DataSource* source : QList<DataSource*>(m_sources)) {
        if (!source->Enabled())
            continue;
        if (notices & kStateChange)
            emit source->stateChanged();
        if (notices & kDataChange)
            emit source->dataChanged();
    }
}

void Dataset::NotifyField(Field* field)
{
    if (ControlsDisabled()) {
        // The pending notices cannot say which field changed, so this widens to a change of the
        // whole record.
        m_pendingNotices |= kDataChange;
        return;
    }
    for (DataSource* source : QList<DataSource*>(m_sources)) {
        if (source->Enabled())
            emit source->fieldChanged(field);
    }
}

void Dataset::NotifyUpdateData()
{
    // Dropped rather than held back: a request to write edits before a post is of no use after it.
    if (ControlsDisabled())
        return;
    for (DataSource* source : QList<DataSource*>(m_sources)) {
        if (source->Enabled())
            emit source->updateData();
    }
}

void Dataset::AddDataSource(DataSource* source)
{
    if (!m_sources.contains(source))
        m_sources << source;
}

void Dataset::RemoveDataSource(DataSource* source)
{
    m_sources.removeAll(source);
}

// --- default behaviour of the row source ---

void Dataset::WantColumn(int) {}

void Dataset::ColumnRead(int) {}

// Takes the values from the current record and ignores the id. The list is brought to one entry
// per column, because WriteStored() indexes the buffer by slot without a check.
QList<QVariant> Dataset::InternalEditValues(RowId)
{
    LoadRecord();
    QList<QVariant> values = m_record.Values();
    values.resize(m_columns.size());
    return values;
}

std::vector<Dataset::RowId> Dataset::InternalRows(const FilterExpression*)
{
    return {};
}

// A row source that reads in batches has to override this and InternalCount(); the defaults throw.
std::vector<Dataset::RowId> Dataset::InternalBatch(RowId, bool, int, const FilterExpression*)
{
    Fail(QStringLiteral("the rows cannot be read in batches"));
}

qint64 Dataset::InternalCount(const FilterExpression*, RowId)
{
    Fail(QStringLiteral("the rows cannot be counted"));
}

// Looks only among the loaded rows and does not apply the filter.
bool Dataset::InternalContains(RowId id, const FilterExpression*)
{
    return FindRow(id) >= 0;
}

int Dataset::PositionOf(RowId, const std::vector<RowId>& rows, int insertPosition)
{
    // Without a sort order to follow, the row goes where it was inserted, within bounds: with 3
    // rows, 7 becomes 3 and -1 becomes 0.
    return std::clamp(insertPosition, 0, int(rows.size()));
}

bool Dataset::MovesRow(const QList<bool>&) const
{
    return false;
}

QString Dataset::LocateTerms(const QList<int>& columns, const QList<QVariant>& values, LocateOptions options,
                             QList<QVariant>& binds, int offset) const
{
    // Adds a value and returns its numbered placeholder. With an offset of 2 and no binds yet, the
    // first value is ?3, clear of the two parameters before it.
    const auto mark = [&](const QVariant& value) {
        binds << value;
        return QStringLiteral("?%1").arg(offset + binds.size());
    };
    QStringList conditions;
    for (int i = 0; i < columns.size(); ++i) {
        const FieldDef& column = Columns()[columns[i]];
        const QString name = QuoteIdent(column.Name);
        // In SQL "= NULL" matches no row, so a null gets its own test and no bind.
        if (values[i].isNull()) {
            conditions << name + QStringLiteral(" IS NULL");
            continue;
        }
        const bool text = IsTextType(column.DataType);
        const bool partial = text && (options & loPartialKey);
        const bool caseless = text && (options & loCaseInsensitive);
        // LIKE ignores ASCII case in SQLite, so it serves only the caseless prefix; the exact
        // prefix is cut out with substr, where the numbered placeholder lets one bind stand twice.
        // Escaping keeps a sought "50%" from matching "500". Both options are ignored for columns
        // that are not text.
        if (partial && caseless) {
            conditions << QStringLiteral("%1 LIKE %2 ESCAPE '\\'")
                              .arg(name, mark(EscapeLike(values[i].toString()) + QLatin1Char('%')));
        } else if (partial) {
            conditions << QStringLiteral("substr(%1, 1, length(%2)) = %2").arg(name, mark(values[i]));
        } else {
            conditions << QStringLiteral("%1 = %2%3")
                              .arg(name, mark(values[i]), caseless ? QStringLiteral(" COLLATE NOCASE") : QString());
        }
    }
    return conditions.join(QStringLiteral(" AND "));
}

void Dataset::LocateValues(const QList<int>& columns, const QList<QVariant>& values, LocateOptions options,
                           QList<QVariant>& binds) const
{
    // Must produce the same binds in the same order as LocateTerms(), so that its SQL can run
    // again with other values. That SQL fits only values with nulls in the same places, since a
    // null changes the text and takes no bind.
    for (int i = 0; i < columns.size(); ++i) {
        if (values[i].isNull())
            continue;
        const bool text = IsTextType(Columns()[columns[i]].DataType);
        binds << ((text && (options & loPartialKey) && (options & loCaseInsensitive))
                      ? QVariant(EscapeLike(values[i].toString()) + QLatin1Char('%'))
                      : values[i]);
    }
}

std::optional<std::vector<Dataset::RowId>> Dataset::InternalLocate(const QList<int>&, const QList<QVariant>&,
                                                                   LocateOptions)
{
    // No value means that the source offers no lookup of its own, as distinct from an empty list
    // of matches.
    return std::nullopt;
}

QList<QVariant> Dataset::NewRecordValues()
{
    // One null per column, so that every column slot has an entry.
    return QList<QVariant>(m_columns.size());
}

// --- event hooks ---

#define KYX_DATASET_HOOK(Hook, Event)                                                                                  \
    void Dataset::Hook()                                                                                               \
    {                                                                                                                  \
        if (Event)                                                                                                     \
            Event(*this);                                                                                              \
    }
// Without a handler a hook does nothing. An exception from a handler passes through to the caller:
// thrown in BeforeClose, it leaves the dataset open.
KYX_DATASET_HOOK(DoBeforeOpen, BeforeOpen)
KYX_DATASET_HOOK(DoAfterOpen, AfterOpen)
KYX_DATASET_HOOK(DoBeforeClose, BeforeClose)
KYX_DATASET_HOOK(DoAfterClose, AfterClose)
KYX_DATASET_HOOK(DoBeforeScroll, BeforeScroll)
KYX_DATASET_HOOK(DoAfterScroll, AfterScroll)
KYX_DATASET_HOOK(DoBeforeInsert, BeforeInsert)
KYX_DATASET_HOOK(DoAfterInsert, AfterInsert)
KYX_DATASET_HOOK(DoBeforeEdit, BeforeEdit)
KYX_DATASET_HOOK(DoAfterEdit, AfterEdit)
KYX_DATASET_HOOK(DoBeforePost, BeforePost)
KYX_DATASET_HOOK(DoAfterPost, AfterPost)
KYX_DATASET_HOOK(DoBeforeCancel, BeforeCancel)
KYX_DATASET_HOOK(DoAfterCancel, AfterCancel)
KYX_DATASET_HOOK(DoBeforeDelete, BeforeDelete)
KYX_DATASET_HOOK(DoAfterDelete, AfterDelete)
KYX_DATASET_HOOK(DoOnNewRecord, OnNewRecord)
#undef KYX_DATASET_HOOK

} // namespace kyx::db
