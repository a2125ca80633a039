// Dataset: the window of rows around the cursor. A streaming source is read in batches of a few hundred rows as
// the cursor reaches them, so neither opening nor moving depends on the number of rows, and only the rows near
// the cursor are held. Row numbers and the count are worked out when somebody asks for them.
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <algorithm>

namespace kyx::db
{
namespace
{

constexpr int kBatchRows = 256;
// A walk on in one direction reads batches of up to this many rows (fewer statements, the same rows held).
constexpr int kLongBatchRows = 1024;
// The window keeps this many rows at most; moving on drops the ones farthest behind the cursor.
constexpr int kWindowRows = 3 * kLongBatchRows;

} // namespace

const FilterExpression* Dataset::SourceFilter() const
{
    return (SourceFilters() && m_filtered && m_filter) ? m_filter.get() : nullptr;
}

bool Dataset::FiltersInMemory() const
{
    return m_filtered && ((m_filter && !SourceFilters()) || OnFilterRecord);
}

// The window at the first rows (or all rows of a source that does not stream), the cursor before the first.
void Dataset::ReloadRows()
{
    ForgetCount();
    m_rows.clear();
    m_batchRows = 0;
    m_base = 0;
    m_headKnown = true;
    m_tailKnown = !Streams();
    if (Streams())
        LoadMore(true);
    else
        m_rows = BuildRows();
    m_pos = m_rows.empty() ? -1 : 0;
}

void Dataset::LoadFromEnd()
{
    m_rows.clear();
    m_batchRows = 0;
    m_base = -1;
    m_headKnown = false;
    m_tailKnown = true;
    m_pos = -1;
    LoadMore(false);
}

// The window holds only the row id; what comes before and after is read when the cursor gets there.
void Dataset::AnchorAt(RowId id)
{
    m_rows.assign(1, id);
    m_batchRows = 0;
    m_base = -1;
    m_headKnown = !Streams();
    m_tailKnown = !Streams();
    m_pos = 0;
}

// Adds the next batch of visible rows after (or before) the window and returns how many were added; 0 when the
// window already reaches that end (which is then known).
int Dataset::LoadMore(bool forward)
{
    if (forward ? m_tailKnown : m_headKnown)
        return 0;
    RowId anchor = m_rows.empty() ? -1 : (forward ? m_rows.back() : m_rows.front());
    const bool onward = m_batchRows > 0 && forward == m_loadedForward && !m_rows.empty();
    m_batchRows = onward ? std::min(2 * m_batchRows, kLongBatchRows) : kBatchRows;
    m_loadedForward = forward;
    for (;;) {
        std::vector<RowId> batch = InternalBatch(anchor, forward, m_batchRows, SourceFilter());
        const bool last = int(batch.size()) < m_batchRows;
        if (!batch.empty())
            anchor = batch.back();
        if (FiltersInMemory())
            std::erase_if(batch, [this](RowId id) { return !AcceptsCandidate(id); });
        if (forward) {
            m_rows.insert(m_rows.end(), batch.begin(), batch.end());
            m_tailKnown = last;
        } else {
            m_rows.insert(m_rows.begin(), batch.rbegin(), batch.rend());
            if (m_pos >= 0)
                m_pos += int(batch.size());
            if (m_base >= 0)
                m_base -= qint64(batch.size());
            m_headKnown = last;
            if (last)
                m_base = 0;
        }
        if (!batch.empty() || last)
            return int(batch.size());
    }
}

// Drops the rows farthest from around (a position in the window, or just outside it while moving there) once
// the window is full, and returns how many were dropped before it.
int Dataset::TrimWindow(qint64 around)
{
    if (!Streams() || int(m_rows.size()) <= kWindowRows)
        return 0;
    const int keepFrom =
        int(std::max<qint64>(0, std::min<qint64>(around - kWindowRows / 2, qint64(m_rows.size()) - kWindowRows)));
    const int keepTo = keepFrom + kWindowRows;
    if (keepTo < int(m_rows.size())) {
        m_rows.erase(m_rows.begin() + keepTo, m_rows.end());
        m_tailKnown = false;
    }
    if (keepFrom > 0) {
        m_rows.erase(m_rows.begin(), m_rows.begin() + keepFrom);
        m_pos -= keepFrom;
        if (m_base >= 0)
            m_base += keepFrom;
        m_headKnown = false;
    }
    return keepFrom;
}

// Whether a row is among the dataset's visible rows.
bool Dataset::Contains(RowId id)
{
    if (FindRow(id) >= 0)
        return true;
    if (!Streams() || id < 0 || !InternalContains(id, SourceFilter()))
        return false;
    return !FiltersInMemory() || AcceptsCandidate(id);
}

qint64 Dataset::Base() const
{
    if (m_base >= 0)
        return m_base;
    if (m_rows.empty())
        return m_base = 0;
    auto* self = const_cast<Dataset*>(this);
    m_base = FiltersInMemory() ? CountByWalking(m_rows.front()) : self->InternalCount(SourceFilter(), m_rows.front());
    return m_base;
}

// Counts the visible rows from the first up to the row until (all of them when -1), batch by batch.
qint64 Dataset::CountByWalking(RowId until) const
{
    auto* self = const_cast<Dataset*>(this);
    qint64 count = 0;
    RowId anchor = -1;
    for (;;) {
        const std::vector<RowId> batch = self->InternalBatch(anchor, true, kBatchRows, SourceFilter());
        for (RowId id : batch) {
            if (id == until)
                return count;
            if (self->AcceptsCandidate(id))
                ++count;
        }
        if (int(batch.size()) < kBatchRows)
            return count;
        anchor = batch.back();
    }
}

int Dataset::RecordCount() const
{
    CheckActive();
    if (m_headKnown && m_tailKnown)
        return int(m_rows.size());
    if (m_count < 0) {
        m_count =
            FiltersInMemory() ? CountByWalking(-1) : const_cast<Dataset*>(this)->InternalCount(SourceFilter(), -1);
    }
    return int(m_count);
}

} // namespace kyx::db
