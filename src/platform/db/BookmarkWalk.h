#pragma once
// A grid that shows a dataset row by row reads it from the top; when the current record lies far below the rows
// read so far, reading on towards it would read every row between in full. Walking back from the current record
// to the last row read needs only the bookmarks of the rows passed, and never reads rows past the current one.
#include "platform/db/Dataset.h"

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

} // namespace kyx::db
