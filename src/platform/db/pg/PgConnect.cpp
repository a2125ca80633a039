/*
 * Makes or remakes a libpq connection with its non-blocking calls, so that one deadline covers the
 * whole handshake. Both ways of connecting start the attempt and hand it to one loop, which waits
 * on the socket, notes how far the handshake has come and then polls once more. That note decides
 * whether a failure counts as Refused or Unreachable. The probe runs a full attempt and keeps only
 * its outcome.
 */
#include "platform/db/pg/PgConnect.h"

#include "platform/db/WaitBreaker.h"

#include <QDeadlineTimer>
#include <libpq-fe.h>

namespace kyx::db::pg
{
namespace
{

// Whether the server had taken the connection and been asked for it: a failure from there on is the server's
// answer (an error it sent, or the connection it closed), not a server out of reach.
bool ServerAsked(ConnStatusType status)
{
    switch (status) {
    case CONNECTION_AWAITING_RESPONSE:
    case CONNECTION_AUTH_OK:
    case CONNECTION_SSL_STARTUP:
    case CONNECTION_GSS_STARTUP:
    case CONNECTION_SETENV:
    case CONNECTION_CHECK_WRITABLE:
    case CONNECTION_CHECK_TARGET:
    case CONNECTION_CHECK_STANDBY:
    case CONNECTION_CONSUME:
        return true;
    default:
        return false;
    }
}

Attempt CutShort()
{
    return {Reached::Broken, QStringLiteral("the wait was cut short")};
}

// Drives a started connection (PQconnectPoll or PQresetPoll) to its end, waiting on its socket as the client
// library asks, for no longer than the time-out.
Attempt Finish(pg_conn* conn, PostgresPollingStatusType (*poll)(pg_conn*), int timeoutSeconds,
               const WaitBreaker* breaker, const WaitBreaker* ending)
{
    const QDeadlineTimer deadline = timeoutSeconds > 0 ? QDeadlineTimer(qint64(timeoutSeconds) * 1000)
                                                       : QDeadlineTimer(QDeadlineTimer::Forever);
    bool asked = false;
    // libpq wants the first wait to be for writing, as if a poll had just asked for it. A
    // connection already bad skips the loop and ends as Unreachable.
    PostgresPollingStatusType state = PQstatus(conn) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (state == PGRES_POLLING_READING || state == PGRES_POLLING_WRITING) {
        // Each wait gets only what is left: with a time-out of 10 seconds and 4 spent, the next
        // gets about 6000 ms.
        const int left = deadline.isForever() ? -1 : int(deadline.remainingTime());
        switch (WaitForSocket(PQsocket(conn), state == PGRES_POLLING_READING, left, breaker, ending)) {
        case SocketWait::Ready:
            break;
        case SocketWait::TimedOut:
            return {Reached::Unreachable, ending != nullptr && ending->Broken()
                                              ? QStringLiteral("no answer while the program ended")
                                              : QStringLiteral("no answer within %1 seconds").arg(timeoutSeconds)};
        case SocketWait::Broken:
            return CutShort();
        }
        // Noted before the poll, because a failing poll leaves the status at CONNECTION_BAD. With
        // a wrong password the status here is still CONNECTION_AWAITING_RESPONSE or a later one,
        // so the failure becomes Refused.
        asked = asked || ServerAsked(PQstatus(conn));
        state = poll(conn);
    }
    if (state == PGRES_POLLING_OK)
        return {Reached::Made, QString()};
    return {asked ? Reached::Refused : Reached::Unreachable, QString::fromUtf8(PQerrorMessage(conn)).trimmed()};
}

} // namespace

pg_conn* ConnectWithin(const QByteArray& conninfo, int timeoutSeconds, const WaitBreaker* breaker, Attempt& attempt,
                       const WaitBreaker* ending)
{
    if (breaker != nullptr && breaker->Broken()) {
        attempt = CutShort();
        return nullptr;
    }
    pg_conn* conn = PQconnectStart(conninfo.constData());
    attempt = conn != nullptr ? Finish(conn, PQconnectPoll, timeoutSeconds, breaker, ending)
                              : Attempt{Reached::Unreachable, QStringLiteral("out of memory")};
    return conn;
}

Attempt ResetWithin(pg_conn* conn, int timeoutSeconds, const WaitBreaker* breaker, const WaitBreaker* ending)
{
    // Checked before the reset starts, since PQresetStart closes the present connection: a wait
    // already cut leaves it as it was.
    if (breaker != nullptr && breaker->Broken())
        return CutShort();
    if (PQresetStart(conn) == 0)
        return {Reached::Unreachable, QString::fromUtf8(PQerrorMessage(conn)).trimmed()};
    return Finish(conn, PQresetPoll, timeoutSeconds, breaker, ending);
}

bool ServerAnswers(const QByteArray& conninfo, int timeoutSeconds, const WaitBreaker* breaker,
                   const WaitBreaker* ending)
{
    Attempt attempt;
    pg_conn* conn = ConnectWithin(conninfo, timeoutSeconds, breaker, attempt, ending);
    // The connection may be null here, which PQfinish accepts.
    PQfinish(conn);
    // False also covers a wait cut short, so it does not prove the server is down.
    return attempt.reached == Reached::Made || attempt.reached == Reached::Refused;
}

} // namespace kyx::db::pg
