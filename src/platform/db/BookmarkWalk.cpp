/*
 * Walks a dataset backwards with Prior() and collects row bookmarks, then returns to the row it
 * started from. Both functions turn a DbError into an empty list, so callers need no handler for a
 * row that vanished.
 */
#include "platform/db/BookmarkWalk.h"

#include <algorithm>

namespace kyx::db
{

std::vector<Bookmark> BookmarksBackTo(Dataset& dataset, const Bookmark& lastRead,
                                      const std::function<bool(const Bookmark&)>& held)
{
    std::vector<Bookmark> marks;
    const Bookmark current = dataset.GetBookmark();
    try {
        bool met = false;
        for (Bookmark at = current; !met;) {
            marks.push_back(at);
            dataset.Prior();
            at = dataset.GetBookmark();
            // At Bof the walk has run out of rows, which is success only if none was read before.
            // With rows A, B, C, current C and lastRead A, it collects C and B, meets A and
            // returns B, C.
            met = dataset.Bof() ? !lastRead.IsValid() : at == lastRead;
            if (dataset.Bof() || held(at))
                break;
        }
        if (met)
            std::reverse(marks.begin(), marks.end());
        else
            marks.clear();
        dataset.GotoBookmark(current);
    } catch (const DbError&) {
        marks.clear();
    }
    return marks;
}

std::vector<Bookmark> BookmarksBefore(Dataset& dataset, const Bookmark& from, int count)
{
    std::vector<Bookmark> marks;
    const Bookmark current = dataset.GetBookmark();
    try {
        dataset.GotoBookmark(from);
        for (int i = 0; i < count; ++i) {
            dataset.Prior();
            if (dataset.Bof())
                break;
            marks.push_back(dataset.GetBookmark());
        }
        if (current.IsValid())
            dataset.GotoBookmark(current);
    } catch (const DbError&) {
        marks.clear();
    }
    return marks;
}

} // namespace kyx::db
