#pragma once
// Round trips to the server: several steps sent together and answered together, and the statements a connection
// keeps prepared under names of its own (noted in the connection's state, see PgConnectionState.h).
//
// A statement that reads is prepared once per connection (per text and parameter types) and described in the
// same round trip: the description gives the types of its parameters and of its columns. A parameter the server
// cannot type by itself (it stands only where any type goes, as in "? IS NULL") is given the type of the value
// bound to it and the statement prepared again. Later runs, by any statement object of the same text, send only
// the name and the values, so the server neither parses nor plans the text again. The description is kept too: a
// statement object of a known text learns its columns without a round trip. A statement that changes tables lets
// the kept descriptions go (see ForgetDescriptions).
#include "platform/db/pg/PgConnectionState.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace kyx::db
{

class PgEngine;

namespace pg
{

struct Step {
    QByteArray sql; // the text to run or prepare
    int count = 0;
    const unsigned int* types = nullptr;
    const char* const* values = nullptr;
    const int* lengths = nullptr;
    const int* formats = nullptr;
    enum Kind { Run, Prepare, Describe, RunPrepared } kind = Run;
    QByteArray name = {}; // of a prepared statement
};

// Sends the steps together and waits once for all their results. A step after a failed one is not run: its result
// is null. Throws DbError when the connection fails.
std::vector<pg_result*> Pipeline(const PgEngine& engine, pg_conn* conn, const std::vector<Step>& steps,
                                 const QString& context);
// The first step that failed (or did not run), or -1 when all succeeded.
int FirstFailure(const std::vector<pg_result*>& results);
// The one result wanted of a pipeline's; the others are let go.
pg_result* TakeOnly(std::vector<pg_result*>& results, std::size_t index);
bool Succeeded(const pg_result* result);
void Quietly(const PgEngine& engine, pg_conn* conn, const char* sql);

// Runs the steps, inside a savepoint of their own when the connection is in a transaction, so that a failure takes
// back only the steps. Gives the result of step `wanted` (the caller owns it), or the failure's result (the step
// that failed, or null when the connection itself refused the pipeline's end). Throws DbError when the connection
// fails.
pg_result* Guarded(const PgEngine& engine, pg_conn* conn, std::vector<Step> steps, std::size_t wanted,
                   const QString& context);

// Sets the type of an untyped parameter from its bound value after a failure that names it; false for another
// failure.
using Retype = std::function<bool(const pg_result* failed, std::vector<unsigned int>& types)>;

// A statement prepared on the connection: its name and the server's description, or no name and the server's
// refusal (null when the connection refused the round trip).
struct Prepared {
    QByteArray name;
    SharedResult description;
};
// key tells statements apart beyond their text (the types of their bound values). types: in, those sent with the
// text (0: the server tells); out, those it was prepared with. Throws DbError when the connection fails.
Prepared Prepare(const PgEngine& engine, pg_conn* conn, const QByteArray& sql, const QByteArray& key,
                 std::vector<unsigned int>& types, const Retype& retype, const QString& context);
// The name a statement of this text, key and types was prepared under on the connection, or empty.
QByteArray KnownName(const PgEngine& engine, const QByteArray& sql, const QByteArray& key,
                     const std::vector<unsigned int>& types);
// Whether the last result of a prepared statement came whole in less than a page (it then runs without a cursor),
// for every statement object of its text.
bool ShortResult(const PgEngine& engine, const QByteArray& name);
void NoteShortResult(const PgEngine& engine, const QByteArray& name, bool isShort);
// After a prepared statement failed because the server no longer has it or its columns changed: the next Prepare
// of the same text prepares it anew.
void Forget(const PgEngine& engine, const QByteArray& name);
// After a statement that changes tables (here or on another workstation): the kept descriptions may name columns
// that are no longer there and the kept catalogue reads may be out of date, so the next statement object of each
// text asks the server again.
void ForgetDescriptions(const PgEngine& engine);
// Whether a failure is one that preparing the statement anew mends.
bool PreparedIsStale(const pg_result* failed);

// Whether a statement reads nothing but the shapes of tables in the server's catalogue (their columns, indexes,
// keys, comments, whether they are there), which change only by a statement that changes tables: its result may
// be kept (see ConnectionState::catalogueReads). A read of anything else (locks, activity, statistics, sequences,
// the time) is not.
bool ReadsTableShapesOnly(const QByteArray& sql);
// The kept result of a read of table shapes by its key (text and values), or null.
SharedResult KnownCatalogueRead(const PgEngine& engine, const QByteArray& key);
void KeepCatalogueRead(const PgEngine& engine, const QByteArray& key, SharedResult result);

} // namespace pg
} // namespace kyx::db
