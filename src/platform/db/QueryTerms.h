#pragma once
// Pieces of the statements a Query writes that more than one of its source files need.
#include <QString>

namespace kyx::db
{
class Session;

// A unary plus before an order term keeps SQLite from walking an index of it; the server has no such plus for
// text, and its planner weighs the sort against the index itself.
QString UnindexedMark(Session& session);

} // namespace kyx::db
