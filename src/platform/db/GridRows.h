#pragma once
// The rows a grid holds over a dataset, by row number. A grid sent to a record far down the order (a Locate, or a
// sort that comes back to the clerk's row) knows the record's number but none of the rows before it: those are
// held as a run of rows not placed yet, a number and no entry each, so that a record a million rows down costs
// what the screenful around it costs. The rows are kept as runs: each run is such a number of unplaced rows followed
// by the rows placed after them (the first run has none unplaced). A run's unplaced rows are placed from their end,
// walking back from the run's first placed row: row numbers never move.
//
// `Row` has `mark` (a Bookmark, invalid for a row left blank) and `read`.
#include <algorithm>
#include <vector>

namespace kyx::db
{

template <class Row>
class GridRows
{
public:
    int Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    void Clear()
    {
        m_runs.clear();
        m_size = 0;
    }

    // Whether the row is placed (its entry exists); a row not placed has no record yet.
    bool Placed(int row) const { return Find(row).placed; }
    // The row's entry; only for a placed row.
    Row& At(int row)
    {
        const Where at = Find(row);
        return m_runs[at.run].rows[at.index];
    }
    const Row& At(int row) const { return const_cast<GridRows*>(this)->At(row); }
    Row& Last() { return m_runs.back().rows.back(); }

    // Adds rows after the last row, after `unplaced` rows not placed yet.
    void Append(std::vector<Row> rows, int unplaced = 0)
    {
        if (rows.empty())
            return;
        m_size += unplaced + int(rows.size());
        if (m_runs.empty() || unplaced > 0) {
            m_runs.push_back(Run{unplaced, std::move(rows)});
            return;
        }
        std::vector<Row>& last = m_runs.back().rows;
        // the rows of a long walk may be many: one allocation, still growing by doubling
        if (last.capacity() < last.size() + rows.size())
            last.reserve(std::max(last.size() + rows.size(), 2 * last.capacity()));
        std::move(rows.begin(), rows.end(), std::back_inserter(last));
    }

    // The unplaced rows around an unplaced row: the first of them and the first placed row after them.
    struct Span {
        int first = 0;
        int after = 0;
    };
    Span UnplacedAround(int row) const
    {
        int start = 0;
        for (const Run& run : m_runs) {
            const int placedFrom = start + run.unplaced;
            if (row < placedFrom)
                return Span{start, placedFrom};
            start = placedFrom + int(run.rows.size());
        }
        return Span{row, row};
    }

    // Places rows just before the first placed row `after` (which follows a run of unplaced rows), the nearest
    // first; they must not outnumber the unplaced rows.
    void PlaceBefore(int after, std::vector<Row> nearestFirst)
    {
        Run& run = m_runs[Find(after).run];
        const int count = std::min<int>(int(nearestFirst.size()), run.unplaced);
        run.rows.insert(run.rows.begin(), std::make_move_iterator(nearestFirst.rbegin() + (int(nearestFirst.size()) - count)),
                        std::make_move_iterator(nearestFirst.rend()));
        run.unplaced -= count;
    }

    // The rows from `row` on that follow it without a break in the same run (for a walk on from it), and where the
    // row stands among them.
    std::vector<Row>& RunOf(int row, int& index)
    {
        const Where at = Find(row);
        index = at.index;
        return m_runs[at.run].rows;
    }

private:
    struct Run {
        int unplaced = 0;
        std::vector<Row> rows;
    };
    struct Where {
        std::size_t run = 0;
        int index = 0;
        bool placed = false;
    };
    Where Find(int row) const
    {
        int start = 0;
        for (std::size_t r = 0; r < m_runs.size(); ++r) {
            const Run& run = m_runs[r];
            const int placedFrom = start + run.unplaced;
            const int end = placedFrom + int(run.rows.size());
            if (row < end)
                return row < placedFrom ? Where{r, -1, false} : Where{r, row - placedFrom, true};
            start = end;
        }
        return Where{};
    }

    std::vector<Run> m_runs;
    int m_size = 0;
};

} // namespace kyx::db
