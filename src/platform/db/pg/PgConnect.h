#pragma once
// Connecting to the server without the client library's own waits, so that a connection attempt has one time-out
// for the whole of it, can be cut short from another thread (see WaitBreaker.h), and tells a server that refused
// the connection itself (a wrong password, too many clients, a database that is not there, a server starting up
// or shutting down) from one that could not be reached or did not answer in time: the server that refused is
// running, and is not given up (see ServerWatch.h).
#include <QByteArray>
#include <QString>

struct pg_conn;

namespace kyx::db
{

class WaitBreaker;

namespace pg
{

// How an attempt to connect ended.
enum class Reached {
    Made,        // the connection is made
    Refused,     // the server answered and refused it
    Unreachable, // nothing could be reached, or the server did not answer within the time-out
    Broken,      // the wait was cut short (see WaitBreaker.h)
};

struct Attempt {
    Reached reached = Reached::Unreachable;
    QString why; // for a connection not made: the client library's words, or the time-out
};

// A new connection by conninfo (which the caller frees with PQfinish, made or not), waiting at most timeoutSeconds
// for the server (0: no limit). Each wait of an attempt is cut by the breaker and shortened by the program's end
// (ending, see WaitForSocket).
pg_conn* ConnectWithin(const QByteArray& conninfo, int timeoutSeconds, const WaitBreaker* breaker, Attempt& attempt,
                       const WaitBreaker* ending = nullptr);
// The connection made anew on the same connection object (PQreset without its waits).
Attempt ResetWithin(pg_conn* conn, int timeoutSeconds, const WaitBreaker* breaker, const WaitBreaker* ending = nullptr);
// Whether the server answers a new connection (taken, or refused with a word): it is running. The connection is
// closed again.
bool ServerAnswers(const QByteArray& conninfo, int timeoutSeconds, const WaitBreaker* breaker,
                   const WaitBreaker* ending = nullptr);

} // namespace pg
} // namespace kyx::db
