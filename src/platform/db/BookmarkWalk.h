#pragma once
// A grid that shows a dataset row by row reads it from the top; when the current record lies far below the rows
// read so far, reading on towards it would read every row between in full. Walking back from the current record
// to the last row read needs only the bookmarks of the rows passed, and never reads rows past the current one.
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <functional>
#include <vector>

namespace kyx::db
{

// The bookmarks from the current record back to `lastRead` (not included; an invalid one means no row was read
// yet, so back to the first row), in the dataset's order. Empty when the walk meets another row `held` says the
// caller has, or the first row without meeting `lastRead` (the rows changed meanwhile), or a row that left the
// dataset: the caller then reads on from its last row. The current record is current again afterwards.
std::vector<Bookmark> BookmarksBackTo(Dataset& dataset, const Bookmark& lastRead,
                                      const std::function<bool(const Bookmark&)>& held);

// The bookmarks of up to `count` rows before the row of `from`, the nearest first: fewer where the walk reaches the
// first row, none when `from` left the dataset. The current record is current again afterwards.
std::vector<Bookmark> BookmarksBefore(Dataset& dataset, const Bookmark& from, int count);

// Reads the rows a grid holds from `rows[first]` on, at most `count` and only those not read yet, each by
// `readRow(row)` with the dataset on it (`Row` has `mark` and `read`). It stops where the dataset's rows no longer
// stand as `rows` has them: they changed meanwhile, and the next notice reads them again. A row that left the
// dataset is taken as read, so it stays blank. The current record is current again afterwards.
template <class Row, class ReadRow>
void ReadRowsOnFrom(Dataset& dataset, std::vector<Row>& rows, int first, int count, ReadRow readRow)
{
    const Bookmark current = dataset.GetBookmark();
    try {
        dataset.GotoBookmark(rows[size_t(first)].mark);
        for (int r = first; r < int(rows.size()) && r < first + count && !rows[size_t(r)].read; ++r) {
            if (r > first)
                dataset.Next();
            if (dataset.Eof() || dataset.GetBookmark() != rows[size_t(r)].mark)
                break;
            readRow(rows[size_t(r)]);
        }
        if (current.IsValid())
            dataset.GotoBookmark(current);
    } catch (const DbError&) {
        rows[size_t(first)].read = true;
    }
}

} // namespace kyx::db
