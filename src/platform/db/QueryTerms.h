#pragma once
// Pieces of the statements a Query writes that more than one of its source files need.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace kyx::db
{
class Session;

// A unary plus before an order term keeps SQLite from walking an index of it; the server has no such plus for
// text, and its planner weighs the sort against the index itself.
QString UnindexedMark(Session& session);

// A single SELECT whose every row is one table row: anything that groups, merges, limits or repeats rows, and
// any comment (which could swallow the text put after the statement), leaves the statement to a plain ORDER BY.
bool PlainSelect(const QString& sql);

// The rows of an order on one side of a row (after it, or before it): a term from term on that lies further that
// way, or the same value and further on the next terms, the row's key (keyTerm, its value lastKey) last. last holds
// the row's order terms; descending is the way the order runs. SQLite orders nulls first ascending and last
// descending. mark adds a value to the statement's binds and gives its placeholder, in the order the text uses them.
QString SeekPast(const QStringList& terms, int term, const QList<QVariant>& last, qint64 lastKey,
                 const QString& keyTerm, bool descending, bool after,
                 const std::function<QString(const QVariant&)>& mark);

// The statement sql (a SELECT) with the row's key (rowKey: "rowid" or the integer key column) first, named
// pageKey.
QString KeyedStatement(const QString& rowKey, const QString& pageKey, const QString& sql);

// The highest value of key (a column, or "rowid") in the table now; 0 when the table has no rows. name names the
// statement in an error.
qint64 NewestKeyOf(Session& session, const QString& schema, const QString& table, const QString& key,
                   const QString& name);

} // namespace kyx::db
