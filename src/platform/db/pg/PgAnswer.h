#pragma once
// Every wait for the server's answer, with the engine's limit (PgConnectionOptions::AnswerSeconds). The client
// library's own calls wait as long as the connection stays open, and a stopped server (SIGSTOP, a hung host)
// keeps it open without a word: its time-out never fires, a cancel request would wait as long, and the
// workstation would freeze until it came back. Here the wait is on the connection's socket: after the limit of
// silence, a server that takes no new connection either is given up (the connection is shut, which the server
// sees when it runs again: it undoes the transaction it cut off), and the statement fails saying that the server
// does not answer. The engine's next statement connects anew. Another thread can cut the wait short
// (PgEngine::Interrupt): the connection is shut as for a server given up, and the statement fails, but nothing is
// said of the server.
class QString;
struct pg_conn;
struct pg_result;

namespace kyx::db
{

class PgEngine;

namespace pg
{

// Waits until the answer to what was sent can be read without waiting (or the connection has failed). False when
// the server was given up.
bool AwaitAnswer(const PgEngine& engine, pg_conn* conn);
// The next result of what was sent (PQgetResult) after AwaitAnswer.
pg_result* NextResult(const PgEngine& engine, pg_conn* conn);
// PQexec and PQexecParams with the wait: the last result (null when nothing could be sent).
pg_result* Exec(const PgEngine& engine, pg_conn* conn, const char* sql);
pg_result* ExecParams(const PgEngine& engine, pg_conn* conn, const char* sql, int count, const unsigned int* types,
                      const char* const* values, const int* lengths, const int* formats);
// Whether the connection was given up because the server did not answer.
bool Unanswered(const PgEngine& engine);
// Throws the DbError that tells the clerk so, after the context; `committing`: the statement that waited was the
// commit, whose fate is not known.
[[noreturn]] void ThrowUnanswered(const PgEngine& engine, const QString& context, bool committing);

} // namespace pg
} // namespace kyx::db
