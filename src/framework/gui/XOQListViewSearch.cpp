/*
 * Works out the column and the row for the type-ahead search from plain lists, keeping no state
 * between calls.
 */
#include "framework/gui/XOQListViewSearch.h"

namespace XOQListSearch
{

int ColumnSorted(int clickedColumn, const QList<bool>& columnShowsImage)
{
    const int count = int(columnShowsImage.size());
    if (count == 0)
        return -1;
    // A remembered column 3 in a list that now has three columns is passed over; image flags true,
    // false, true then give 2.
    if (clickedColumn >= 0 && clickedColumn < count)
        return clickedColumn;
    for (int i = count - 1; i >= 0; --i) {
        if (columnShowsImage.at(i))
            return i;
    }
    return 0;
}

int FindFirstContaining(const QStringList& texts, const QString& search)
{
    if (search.isEmpty())
        return -1;
    const QString wanted = search.toUpper();
    for (int i = 0; i < texts.size(); ++i) {
        if (texts.at(i).toUpper().contains(wanted))
            return i;
    }
    return -1;
}

int ColumnLeft(const QList<int>& widths, int column)
{
    // Widths 100, 80, 60 and column 2 give 180; a column past the end gives the total.
    int left = 0;
    for (int i = 0; i < column && i < widths.size(); ++i)
        left += widths.at(i);
    return left;
}

} // namespace XOQListSearch
