#pragma once
// Pieces of the statements a Query writes that more than one of its source files need.
#include <QString>

namespace kyx::db
{
class Session;

// A unary plus before an order term keeps SQLite from walking an index of it; the server has no such plus for
// text, and its planner weighs the sort against the index itself.
QString UnindexedMark(Session& session);

// A single SELECT whose every row is one table row: anything that groups, merges, limits or repeats rows, and
// any comment (which could swallow the text put after the statement), leaves the statement to a plain ORDER BY.
bool PlainSelect(const QString& sql);

} // namespace kyx::db
