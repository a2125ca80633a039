// Dataset: moving the cursor, bookmarks, Locate, filters and the row list.
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldValue.h"

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <utility>

namespace kyx::db
{
namespace
{

// Whether a stored value equals a searched value of the same field (text compares per the options).
bool StoredMatches(FieldType type, const QVariant& stored, const QVariant& wanted, LocateOptions options)
{
    // Null matches only null here: a null key finds rows with no value, and a row with no value
    // never matches a real key.
    if (wanted.isNull())
        return stored.isNull();
    if (stored.isNull())
        return false;
    // With loPartialKey the key only has to begin the text, so "Mar" finds "Martin";
    // loCaseInsensitive lets "mar" find it too.
    if (IsTextType(type)) {
        const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString text = stored.toString();
        const QString key = wanted.toString();
        return (options & loPartialKey) ? text.startsWith(key, cs) : text.compare(key, cs) == 0;
    }
    switch (StorageOf(type)) {
    case StorageClass::Integer:
    case StorageClass::Boolean:
    case StorageClass::Money:
        // When either side is a double both are compared as doubles, because a whole-number
        // conversion would lose the fraction of a key such as 2.5 and could match the wrong row.
        if (stored.typeId() == QMetaType::Double || wanted.typeId() == QMetaType::Double)
            return stored.toDouble() == wanted.toDouble();
        return stored.toLongLong() == wanted.toLongLong();
    case StorageClass::Real:
        return stored.toDouble() == wanted.toDouble();
    case StorageClass::Blob:
        return stored.toByteArray() == wanted.toByteArray();
    default:
        return stored.toString() == wanted.toString();
    }
}

// Of the source's matches, the one that comes first among the rows the dataset shows (rows; findRow gives a row's
// place there, -1 when it is not shown).
std::optional<qint64> FirstShownCandidate(const std::vector<qint64>& candidates, const std::vector<qint64>& rows,
                                          const std::function<int(qint64)>& findRow)
{
    // Each findRow call may walk the whole row list, so it is used for up to eight candidates;
    // beyond that, one pass over rows against a hash set finds the first shown match.
    if (candidates.size() <= 8) {
        int best = -1;
        for (qint64 id : candidates) {
            const int p = findRow(id);
            if (p >= 0 && (best < 0 || p < best))
                best = p;
        }
        return best < 0 ? std::nullopt : std::optional<qint64>(rows[best]);
    }
    const std::unordered_set<qint64> set(candidates.begin(), candidates.end());
    for (qint64 id : rows) {
        if (set.count(id))
            return id;
    }
    return std::nullopt;
}

} // namespace

// Takes a position in the loaded window m_rows, not a record number; -1 means no current row. It
// announces nothing, so callers follow it with RecordChanged and Notify.
void Dataset::SetPosition(int position, bool bof, bool eof)
{
    m_pos = position;
    m_bof = bof;
    m_eof = eof;
}

bool Dataset::IsEmpty() const
{
    return m_rows.empty() && m_state != dsInsert;
}

// Numbers count from 1 and add the window's base: with 500 rows before the window and m_pos 3 the
// result is 504. An unknown base has to be counted first, which can mean walking the rows.
int Dataset::RecNo() const
{
    if (m_state == dsInsert)
        return m_appending ? RecordCount() + 1 : int(Base()) + m_insertPos + 1;
    return m_pos < 0 ? 0 : int(Base()) + m_pos + 1;
}

void Dataset::First()
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeScroll();
    // The window is read again only when rows before it may exist; otherwise its first row is
    // already the dataset's first.
    if (!m_headKnown)
        ReloadRows();
    const bool empty = m_rows.empty();
    SetPosition(empty ? -1 : 0, true, empty);
    RecordChanged();
    Notify(kDataChange);
    DoAfterScroll();
}

void Dataset::Last()
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeScroll();
    if (!m_tailKnown)
        LoadFromEnd();
    const bool empty = m_rows.empty();
    // For an empty window size() - 1 gives -1, the position for no row, and both end flags are
    // set.
    SetPosition(int(m_rows.size()) - 1, empty, true);
    RecordChanged();
    Notify(kDataChange);
    DoAfterScroll();
}

// Moves by visible rows and returns the distance really covered, which is shorter at an end. With
// ten rows and m_pos 3, MoveBy(-5) aims at -2, stops at 0, sets bof and returns -3.
int Dataset::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeScroll();
    // With a zero distance, or when the flag for that end is already set, the cursor stays and no
    // data change is announced.
    if (!((distance > 0 && !m_eof) || (distance < 0 && !m_bof)))
        return 0;
    // The sum is made in 64 bits so that a very large distance cannot overflow int.
    qint64 target = qint64(m_pos) + distance;
    // Rows are loaded until the target lies inside the window or the source ends. Trimming drops
    // rows from the front, so the target shifts down by as many to keep naming the same row.
    while (target >= qint64(m_rows.size()) && LoadMore(true) > 0)
        target -= TrimWindow(target);
    while (target < 0) {
        const int added = LoadMore(false);
        if (added == 0)
            break;
        // The new rows go in front, so every index grows by their number. The target is then below
        // one batch, too near the front for the trim to cut there, so its result is not needed.
        target += added;
        TrimWindow(target);
    }
    const int count = int(m_rows.size());
    bool bof = false;
    bool eof = false;
    if (target >= count) {
        target = count - 1;
        eof = true;
    }
    if (target < 0) {
        target = count > 0 ? 0 : -1;
        bof = true;
    }
    if (count == 0)
        bof = eof = true;
    // LoadMore and TrimWindow have shifted m_pos along with the target, so the difference is still
    // the real distance. From m_pos 2, MoveBy(-5) with 256 rows added in front gives 253 - 258 =
    // -5.
    const int moved = int(target - m_pos);
    SetPosition(int(target), bof, eof);
    // This trim can shift m_pos, so it comes after the position is set and the distance is taken.
    TrimWindow(m_pos);
    if (moved != 0)
        RecordChanged();
    Notify(kDataChange);
    DoAfterScroll();
    return moved;
}

// Turns the absolute number into a relative move, so going from record 10 to 7 is MoveBy(-3).
// Numbers outside 1 to RecordCount() are ignored.
void Dataset::SetRecNo(int recNo)
{
    CheckActive();
    if (recNo >= 1 && recNo <= RecordCount() && recNo != RecNo())
        MoveBy(recNo - RecNo());
}

// The bookmark holds the row id instead of the position, so it stays usable when the window is
// reloaded or trimmed. Without a current row it is empty.
Bookmark Dataset::GetBookmark() const
{
    if (m_pos < 0 || m_pos >= int(m_rows.size()))
        return {};
    return {m_rows[m_pos]};
}

// Searches the loaded window only: for a streaming source -1 means not loaded, and Contains must
// be asked whether the row is visible at all.
int Dataset::FindRow(RowId id) const
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), id);
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

bool Dataset::BookmarkValid(const Bookmark& bookmark) const
{
    return bookmark.IsValid() && Active() && const_cast<Dataset*>(this)->Contains(bookmark.id);
}

void Dataset::GotoBookmark(const Bookmark& bookmark)
{
    CheckActive();
    CheckBrowseMode();
    // Checked before the scroll begins, so a bookmark whose row is gone or filtered out leaves the
    // cursor where it was.
    if (!bookmark.IsValid() || !Contains(bookmark.id))
        throw RecordDeletedError(Name() + QStringLiteral(": Record not found"), Name());
    DoBeforeScroll();
    int position = FindRow(bookmark.id);
    // The row is visible but outside the window, so the window starts again with this row alone,
    // at position 0; its neighbours are read when the cursor moves.
    if (position < 0) {
        AnchorAt(bookmark.id);
        position = 0;
    }
    SetPosition(position, false, false);
    RecordChanged();
    Notify(kDataChange);
    DoAfterScroll();
}

bool Dataset::Locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeScroll();
    // The search itself does not move the cursor, so a failed Locate stays on the current row.
    const std::optional<RowId> found = LocateRow(keyFields, keyValues, options);
    if (!found)
        return false;
    int position = FindRow(*found);
    if (position < 0) {
        AnchorAt(*found);
        position = 0;
    }
    SetPosition(position, false, false);
    RecordChanged();
    Notify(kDataChange);
    DoAfterScroll();
    return true;
}

// The fields named by a Locate's key text (names apart by ';'), one for each of its values; checked once for
// each text while the fields stand.
const QList<Field*>& Dataset::LocateFields(const QString& keyFields, qsizetype valueCount)
{
    // The cached Field pointers hold only for the m_fieldsMade value they were looked up under.
    // Text and stamp are stored after KeyFields returns, so a lookup that throws is not remembered
    // as done.
    if (m_locateFieldsMade != m_fieldsMade || m_locateKeyText != keyFields)
        m_locateFields = KeyFields(keyFields, valueCount);
    m_locateKeyText = keyFields;
    m_locateFieldsMade = m_fieldsMade;
    // A cached list skips the check in KeyFields, and the same key text may come with another
    // number of values.
    if (m_locateFields.size() != valueCount)
        Fail(QStringLiteral("Locate needs one value for each key field"));
    return m_locateFields;
}

QList<Field*> Dataset::KeyFields(const QString& keyFields, qsizetype valueCount) const
{
    // Empty parts are dropped and names trimmed, so "A; B;" names two fields and needs two values.
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.isEmpty() || names.size() != valueCount)
        Fail(QStringLiteral("Locate needs one value for each key field"));
    QList<Field*> fields;
    for (const QString& name : names) {
        Field* field = FieldByName(name.trimmed());
        if (field->Calculated())
            Fail(QStringLiteral("Locate cannot search the calculated field '%1'").arg(field->FieldName()));
        fields << field;
    }
    return fields;
}

std::optional<Dataset::RowId> Dataset::LocateRow(const QString& keyFields, const QVariant& keyValues,
                                                 LocateOptions options)
{
    // A single value stands for a list of one, so the rest handles one key and several alike.
    const QList<QVariant> wanted =
        keyValues.typeId() == QMetaType::QVariantList ? keyValues.toList() : QList<QVariant>{keyValues};
    const QList<Field*>& fields = LocateFields(keyFields, wanted.size());
    QList<int> columns;
    QList<QVariant> values;
    columns.reserve(fields.size());
    values.reserve(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const Field* field = fields[i];
        columns << field->m_slot;
        const bool partialText = (options & loPartialKey) && IsTextType(field->DataType());
        // Partial text stays as typed. An empty one becomes null and finds rows without a value,
        // since as a prefix it would match every text. Other values are converted to the stored
        // form that StoredMatches compares.
        values << (partialText && wanted[i].typeId() == QMetaType::QString
                       ? (wanted[i].toString().isEmpty() ? QVariant() : wanted[i])
                       : ValueToStored(field->DataType(), 0, wanted[i], field->FieldName()));
    }
    // No result means the source cannot search and the rows must be scanned; an empty list means
    // it searched and found nothing.
    const auto candidates = InternalLocate(columns, values, options);
    if (!candidates)
        return ScanForMatch(columns, values, options);
    if (Streams()) {
        // in order among the source's rows: the first one the dataset shows is the one
        for (RowId id : *candidates) {
            if (!FiltersInMemory() || AcceptsCandidate(id))
                return id;
        }
        if (candidates->size() < 256)
            return std::nullopt;
        return ScanForMatch(columns, values, options); // more matches than were looked at, all hidden so far
    }
    // The row list is complete and already filtered here, so a candidate missing from it is
    // hidden, and the order shown decides which match comes first.
    return FirstShownCandidate(*candidates, m_rows, [this](RowId id) { return FindRow(id); });
}

// Reads the visible rows in order until one matches (the source cannot search itself).
std::optional<Dataset::RowId> Dataset::ScanForMatch(const QList<int>& columns, const QList<QVariant>& values,
                                                    LocateOptions options)
{
    if (!Streams()) {
        for (RowId id : m_rows) {
            if (Matches(columns, values, options, id))
                return id;
        }
        return std::nullopt;
    }
    // The scan reads its own batches from the start of the source and leaves the window and cursor
    // alone. A batch of fewer than 256 rows is the last, which also keeps batch.back() from
    // running on an empty one.
    RowId anchor = -1;
    for (;;) {
        const std::vector<RowId> batch = InternalBatch(anchor, true, 256, SourceFilter());
        for (RowId id : batch) {
            // The key is compared first, so the filter handler runs only for rows that match it.
            if (Matches(columns, values, options, id) && (!FiltersInMemory() || AcceptsCandidate(id)))
                return id;
        }
        if (batch.size() < 256)
            return std::nullopt;
        anchor = batch.back();
    }
}

bool Dataset::Matches(const QList<int>& columns, const QList<QVariant>& values, LocateOptions options, RowId id)
{
    for (int column : columns)
        WantColumn(column);
    const RowBlob row = InternalFetch(id);
    // columns and values run in parallel, values[i] being the key for columns[i]; the first pair
    // that differs rejects the row.
    for (int i = 0; i < columns.size(); ++i) {
        if (!StoredMatches(m_columns[columns[i]].DataType, row.Value(columns[i]), values[i], options))
            return false;
    }
    return true;
}

// --- filters ---

void Dataset::SetFilter(const QString& expression)
{
    // Parsed before anything changes, so an exception here leaves the filter, its text and the
    // rows as they were.
    auto parsed = FilterExpression::Parse(expression);
    if (Active() && m_filtered)
        CheckBrowseMode();
    auto previous = std::exchange(m_filter, std::move(parsed));
    const QString previousText = std::exchange(m_filterText, expression);
    // While the dataset is closed or unfiltered the expression is only kept, and takes effect once
    // filtering applies.
    if (!(Active() && m_filtered))
        return;
    try {
        // Reading the rows is what first evaluates the expression in memory, so its errors can
        // surface here.
        ReloadRows();
    } catch (...) {
        // An expression that names a missing field or an unfit value leaves the previous filter in force.
        m_filter = std::move(previous);
        m_filterText = previousText;
        ReloadRows();
        throw;
    }
    First();
}

void Dataset::SetFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    if (Active())
        CheckBrowseMode();
    m_filtered = filtered;
    if (Active()) {
        // The old position means nothing in the new list, so the cursor goes to the first row.
        ReloadRows();
        First();
    }
}

void Dataset::SetFilterOptions(FilterOptions options)
{
    if (options == m_filterOptions)
        return;
    if (Active())
        CheckBrowseMode();
    m_filterOptions = options;
    // The options matter only while filtering is on; otherwise they are stored without reading
    // rows again.
    if (Active() && m_filtered) {
        ReloadRows();
        First();
    }
}

std::vector<Dataset::RowId> Dataset::BuildRows()
{
    const FilterExpression* expression = (m_filtered && m_filter) ? m_filter.get() : nullptr;
    // A source that can filter gets the expression and returns only fitting rows; what it cannot
    // do, including the OnFilterRecord handler, is tested row by row below.
    std::vector<RowId> rows = InternalRows(SourceFilters() ? expression : nullptr);
    const bool inMemory = expression && !SourceFilters();
    const bool callback = m_filtered && OnFilterRecord;
    if (!inMemory && !callback)
        return rows;
    std::vector<RowId> kept;
    kept.reserve(rows.size());
    for (RowId id : rows) {
        if (AcceptsCandidate(id))
            kept.push_back(id);
    }
    return kept;
}

bool Dataset::AcceptsCandidate(RowId id)
{
    // The row under test is kept apart from the cursor, so m_pos does not move. It must be in
    // place before the expression or handler reads fields; the previous state comes back on both
    // ways out.
    m_candidateId = id;
    m_candidate = InternalFetch(id);
    const DataSetState outer = m_state;
    m_state = dsFilter;
    bool accept = true;
    try {
        if (m_filtered && m_filter && !SourceFilters()) {
            const auto fields = [this](const QString& name) {
                const Field* field = FieldByName(name);
                return FilterExpression::FieldInfo{QString(), field->DataType(), field->Size()};
            };
            const auto values = [this](const QString& name) { return FieldByName(name)->StoredValue(); };
            accept = m_filter->Evaluate(fields, values, m_filterOptions);
        }
        // The handler sees only rows the expression let through and starts with accept true, so a
        // row it leaves alone is kept. Calculated fields are worked out first so that it can read
        // them.
        if (accept && m_filtered && OnFilterRecord) {
            CalculateFields();
            OnFilterRecord(*this, accept);
        }
    } catch (...) {
        m_state = outer;
        throw;
    }
    m_state = outer;
    return accept;
}

void Dataset::Resync(bool keepPosition)
{
    if (!Streams()) {
        // Taken before ReloadRows, which resets m_pos.
        const Bookmark bookmark = GetBookmark();
        const int old = m_pos;
        ReloadRows();
        const int count = int(m_rows.size());
        int position = (keepPosition && bookmark.IsValid()) ? FindRow(bookmark.id) : -1;
        // When the row is gone the cursor keeps its place in the list: if the last of ten rows
        // (position 9) was deleted, it is clamped to 8.
        if (position < 0 && count > 0)
            position = keepPosition ? std::clamp(old, 0, count - 1) : 0;
        SetPosition(count == 0 ? -1 : position, count == 0 || !keepPosition, count == 0);
    } else {
        // The same record when it is still there, else the nearest one that is (the one that took its place).
        std::vector<RowId> nearest;
        // Lists the fallback rows in order of preference: the current one, those after it, then
        // those before it from the nearest back. For rows A B C D with the cursor on C that is C D
        // B A.
        if (keepPosition && m_pos >= 0) {
            nearest.assign(m_rows.begin() + m_pos, m_rows.end());
            nearest.insert(nearest.end(), m_rows.rend() - m_pos, m_rows.rend());
        }
        // The window must be emptied before the search below, because Contains answers true for a
        // row still in it without asking the source.
        m_rows.clear();
        ForgetCount();
        m_headKnown = m_tailKnown = false;
        const auto kept = std::find_if(nearest.begin(), nearest.end(), [this](RowId id) { return Contains(id); });
        if (kept != nearest.end()) {
            AnchorAt(*kept);
        } else {
            ReloadRows();
            if (keepPosition && !m_rows.empty() && !nearest.empty())
                LoadFromEnd(); // every row from the cursor on is gone: the last one takes its place
        }
        const bool empty = m_rows.empty();
        // LoadFromEnd leaves m_pos at -1, which here means the last row; AnchorAt and a non-empty
        // ReloadRows have set it to 0.
        SetPosition(empty ? -1 : (m_pos < 0 ? int(m_rows.size()) - 1 : m_pos), empty || !keepPosition, empty);
    }
    RecordChanged();
    Notify(kDataChange);
}

void Dataset::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    InternalRefresh();
    Resync(true);
}

} // namespace kyx::db
