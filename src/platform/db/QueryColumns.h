#pragma once
// The names of a query's fields, as its statement's result columns give them: told apart by "_1", "_2", ... where
// a name comes twice. A closed query's are asked of the engine without running the statement, so that a caller
// that needs them before the open (a list checking its saved sort) reads no row for them.
#include <QStringList>

namespace kyx::db
{

class Query;
class Statement;

QStringList ResultFieldNames(Statement& statement);
// The open query's field names; a closed one's as its statement will give them (no row is read). Throws DbError
// for a statement the engine cannot prepare.
QStringList ResultFieldNames(Query& query);

} // namespace kyx::db
