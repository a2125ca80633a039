#pragma once
// The rules of the list view's column memory and type-ahead search, without a control.
#include <QList>
#include <QString>
#include <QStringList>

namespace XOQListSearch
{

// The column searched: the last clicked one when set (and still there); else the last column that shows an
// image (the sort arrow a screen sets); else the first; -1 when the list has no columns.
int ColumnSorted(int clickedColumn, const QList<bool>& columnShowsImage);
// The first text that contains the search text anywhere, both compared in upper case; -1 when none or when
// the search text is empty.
int FindFirstContaining(const QStringList& texts, const QString& search);
// The sum of the widths of the columns before the column.
int ColumnLeft(const QList<int>& widths, int column);

} // namespace XOQListSearch
