#pragma once
// A compound select (branches joined by UNION, INTERSECT or EXCEPT) has columns of no table on the server: the
// server types them by what all branches have in common and tells no table origin. The embedded files give such a
// column the declared type and origin of its first branch, and the dataset layer reads money and dates by the
// declared type; so the server engine describes the first branch on its own and types the columns by it.
#include <QByteArray>

namespace kyx::db::pg
{

// The first branch of a compound select, as a statement of its own (a WITH clause in front kept with it, the
// parentheses around it taken off); empty when the statement is not a compound select. A first branch that is
// itself compound in parentheses gives its own first branch.
QByteArray FirstBranch(const QByteArray& sql);

} // namespace kyx::db::pg
