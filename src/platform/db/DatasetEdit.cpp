// Dataset: edit, insert, post, cancel and delete.
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

namespace kyx::db
{
namespace
{

// The values the source finds the row to delete by, as stored: while it is edited, as they were before (oldValues),
// else as read (record, the row's columns).
QList<QVariant> ValuesOfRowToDelete(bool editing, const QList<QVariant>& oldValues, const RowBlob& record,
                                    qsizetype columns)
{
    if (editing)
        return oldValues;
    QList<QVariant> old = record.Values();
    // The list is brought to one entry per column; a record with fewer values is padded with
    // nulls.
    old.resize(columns);
    return old;
}

} // namespace


void Dataset::Edit()
{
    CheckActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (m_rows.empty()) {
        Insert();
        return;
    }
    if (!CanModify())
        Fail(QStringLiteral("Cannot modify a read-only dataset"));
    DoBeforeEdit();
    // The state changes only further down, so an exception here, such as RecordDeletedError,
    // leaves the dataset browsing with its buffers untouched.
    QList<QVariant> values = InternalEditValues(m_rows[m_pos]);
    values.resize(m_columns.size());
    m_record = RowBlob::FromValues(values);
    m_recordLoaded = true;
    m_buffer = values;
    // This snapshot stays as read while m_buffer takes the edits; InternalUpdate gets both, and
    // Delete identifies the row by it.
    m_oldValues = values;
    m_changed = QList<bool>(values.size(), false);
    m_modified = false;
    m_state = dsEdit;
    CalculateFields();
    Notify(kStateChange | kDataChange);
    DoAfterEdit();
}

void Dataset::Insert()
{
    BeginInsert(false);
}

void Dataset::Append()
{
    BeginInsert(true);
}

void Dataset::BeginInsert(bool append)
{
    CheckActive();
    // A pending edit or insert is posted or cancelled first, since there is only one edit buffer.
    CheckBrowseMode();
    if (!CanModify())
        Fail(QStringLiteral("Cannot modify a read-only dataset"));
    DoBeforeInsert();
    DoBeforeScroll();
    if (append && !KeepsOrder() && !m_tailKnown) {
        // the new row goes after the last one; a cancel returns to the record, when still in the window
        const RowId wasOn = m_rows[m_pos];
        LoadFromEnd();
        m_pos = FindRow(wasOn) >= 0 ? FindRow(wasOn) : int(m_rows.size()) - 1;
    }
    // Insert takes the current row's place and Append goes after the window's last row: with 5
    // rows and the cursor at 2, they give 2 and 5. On an empty dataset m_pos is -1 and both give
    // 0.
    m_insertPos = append ? int(m_rows.size()) : std::max(m_pos, 0);
    m_appending = append;
    m_buffer = NewRecordValues();
    m_buffer.resize(m_columns.size());
    m_oldValues = QList<QVariant>(m_columns.size());
    m_changed = QList<bool>(m_columns.size(), false);
    m_state = dsInsert;
    m_bof = m_eof = false;
    // If a calculation or OnNewRecord throws, the half-made record is dropped and the dataset
    // browses again, with both end flags set only when there are no rows.
    try {
        CalculateFields();
        DoOnNewRecord();
    } catch (...) {
        m_state = dsBrowse;
        m_buffer.clear();
        m_bof = m_eof = m_rows.empty();
        RecordChanged();
        throw;
    }
    // Cleared after OnNewRecord, so CheckBrowseMode cancels a record that holds nothing but its
    // initial values.
    m_modified = false;
    Notify(kStateChange | kDataChange);
    DoAfterInsert();
    DoAfterScroll();
}

void Dataset::CheckRequiredFields() const
{
    for (const Field* field : m_fields) {
        // Calculated fields are not written to the row, and an auto-increment may still be null
        // here because the source can supply it during the insert.
        if (field->Calculated() || !field->Required() || field->DataType() == ftAutoInc)
            continue;
        if (m_buffer.value(field->m_slot).isNull())
            throw RequiredFieldError(QStringLiteral("%1: Field '%2' must have a value").arg(Name(), field->FieldName()),
                                     Name(), field->FieldName());
    }
}

void Dataset::Post()
{
    CheckActive();
    // Controls write back before the state is tested, so their last input is part of what is
    // posted.
    NotifyUpdateData();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    DoBeforePost();
    // The BeforePost handler may itself have cancelled or posted, which leaves nothing to write.
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    CheckRequiredFields();
    if (m_state == dsInsert)
        PostInsert();
    else
        PostEdit();
    // Reached only when the write succeeded; an exception above keeps the state and buffers, so
    // the user can correct the record and post again.
    m_state = dsBrowse;
    m_modified = false;
    m_buffer.clear();
    m_oldValues.clear();
    m_changed.clear();
    RecordChanged();
    Notify(kStateChange | kDataChange);
    DoAfterPost();
    // A refresh requested during the edit waits until here, when no buffer can be lost. The flag
    // is cleared first so that the refresh runs once.
    if (m_needsRefresh) {
        m_needsRefresh = false;
        InternalRefresh();
        Resync(true);
    }
}

void Dataset::PostInsert()
{
    // InternalInsert may complete the values, so it works on a copy and a failed insert leaves the
    // buffer as entered.
    QList<QVariant> values = m_buffer;
    const RowId id = InternalInsert(values);
    ForgetCount();
    if (KeepsOrder()) {
        AnchorAt(id); // its neighbours in order are read when the cursor moves
        SetPosition(0, false, false);
        return;
    }
    const int position = PositionOf(id, m_rows, m_insertPos);
    m_rows.insert(m_rows.begin() + position, id);
    SetPosition(position, false, false);
}

void Dataset::PostEdit()
{
    // With no column changed nothing is written, yet Post still finishes normally and fires
    // AfterPost.
    if (!m_changed.contains(true))
        return;
    const RowId id = m_rows[m_pos];
    InternalUpdate(id, m_oldValues, m_buffer, m_changed);
    if (MovesRow(m_changed) && KeepsOrder()) {
        AnchorAt(id);
        SetPosition(0, false, false);
    } else if (MovesRow(m_changed)) {
        // The row is taken out before its new place is sought, so PositionOf sees only the others.
        // With rows 10, 20, 30 and row 10 now belonging last, it searches 20, 30, returns 2 and
        // the result is 20, 30, 10.
        m_rows.erase(m_rows.begin() + m_pos);
        const int position = PositionOf(id, m_rows, m_pos);
        m_rows.insert(m_rows.begin() + position, id);
        SetPosition(position, false, false);
    }
}

void Dataset::Cancel()
{
    CheckActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    DoBeforeCancel();
    const bool wasInsert = m_state == dsInsert;
    m_state = dsBrowse;
    m_modified = false;
    m_buffer.clear();
    m_oldValues.clear();
    m_changed.clear();
    m_appending = false;
    // BeginInsert cleared both end flags and may have moved the cursor, so the position is set
    // again within the rows, or to -1 with both flags true when there are none. Cancelling an edit
    // leaves the cursor alone.
    if (wasInsert)
        SetPosition(m_rows.empty() ? -1 : std::clamp(m_pos, 0, int(m_rows.size()) - 1), m_rows.empty(), m_rows.empty());
    RecordChanged();
    Notify(kStateChange | kDataChange);
    DoAfterCancel();
    if (m_needsRefresh) {
        m_needsRefresh = false;
        InternalRefresh();
        Resync(true);
    }
}

void Dataset::Delete()
{
    CheckActive();
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_rows.empty())
        Fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!CanModify())
        Fail(QStringLiteral("Cannot modify a read-only dataset"));
    DoBeforeDelete();
    DoBeforeScroll();
    // the rows either side are read first: the deleted row can no longer tell where they are
    if (m_pos == int(m_rows.size()) - 1)
        LoadMore(true);
    // A preceding row is read only if the window still holds just the row to delete, so the cursor
    // has somewhere to land.
    if (m_rows.size() == 1)
        LoadMore(false);
    const RowId id = m_rows[m_pos];
    if (m_state != dsEdit)
        LoadRecord();
    InternalDelete(id, ValuesOfRowToDelete(m_state == dsEdit, m_oldValues, m_record, m_columns.size()));
    m_rows.erase(m_rows.begin() + m_pos);
    // A known count is lowered without counting again; -1 means not yet counted and stays.
    if (m_count > 0)
        --m_count;
    m_state = dsBrowse;
    m_modified = false;
    m_buffer.clear();
    m_oldValues.clear();
    m_changed.clear();
    const int count = int(m_rows.size());
    // The same index now holds the following row. Deleting index 2 of 3 rows gives min(2, 1) = 1,
    // the previous row; deleting the only row gives -1.
    SetPosition(count == 0 ? -1 : std::min(m_pos, count - 1), count == 0, count == 0);
    RecordChanged();
    Notify(kStateChange | kDataChange);
    DoAfterDelete();
    DoAfterScroll();
}

void Dataset::CheckBrowseMode()
{
    CheckActive();
    // Input still held by controls can set m_modified, so it is collected before choosing between
    // Post and Cancel.
    NotifyUpdateData();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    if (m_modified)
        Post();
    else
        Cancel();
}

} // namespace kyx::db
