#include "platform/db/pg/PgAnswer.h"

#include "platform/db/DbError.h"
#include "platform/db/ServerWatch.h"
#include "platform/db/WaitBreaker.h"
#include "platform/db/pg/PgConnect.h"
#include "platform/db/pg/PgConnectionState.h"
#include "platform/db/pg/PgEngine.h"

#include <QDeadlineTimer>
#include <QString>
#include <libpq-fe.h>
#include <sys/socket.h>

namespace kyx::db::pg
{
namespace
{

// A server that takes a new connection (or refuses it with a word) is running: it is at work on the statement.
bool ServerRuns(const PgEngine& engine)
{
    const PgConnectionOptions& options = engine.Options();
    return ServerAnswers(options.Conninfo().toUtf8(), options.ConnectTimeoutSeconds, &engine.Breaker(),
                         engine.Watch()->Ending());
}

bool EndAsked(const PgEngine& engine)
{
    const WaitBreaker* ending = engine.Watch()->Ending();
    return ending != nullptr && ending->Broken();
}

QString UnansweredText(const PgEngine& engine)
{
    if (EndAsked(engine))
        return QStringLiteral("The database server %1 did not answer while the program ended, so the workstation gave "
                              "the connection up.")
            .arg(engine.Options().Describe());
    return QStringLiteral("The database server %1 does not answer: nothing came back for %2 seconds and it takes no "
                          "new connection, so the workstation gave the connection up.")
        .arg(engine.Options().Describe())
        .arg(engine.Options().AnswerSeconds);
}

QString InterruptedText(const PgEngine& engine)
{
    return QStringLiteral("The wait for the database server %1 was cut short: the work that waited was let go.")
        .arg(engine.Options().Describe());
}

// Shuts the connection's socket: the library finds it closed at once and the connection is bad from then on. A
// wait cut short (see PgEngine::Interrupt) says nothing of the server.
void GiveUp(const PgEngine& engine, pg_conn* conn)
{
    engine.State().unanswered = true;
    if (!engine.Breaker().Broken())
        engine.Watch()->GiveUp(UnansweredText(engine));
    ::shutdown(PQsocket(conn), SHUT_RDWR);
    PQconsumeInput(conn);
}

// Collects the results of what was sent as PQexec does: the last one, or the first of a copy.
PGresult* LastResult(const PgEngine& engine, pg_conn* conn)
{
    PGresult* last = nullptr;
    while (PGresult* result = NextResult(engine, conn)) {
        PQclear(last);
        last = result;
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH ||
            PQstatus(conn) == CONNECTION_BAD)
            break;
    }
    return last;
}

// As PQexec before it sends: a result nobody took is let go; false when a copy, a pipeline or a lost connection
// stands in the way.
bool ReadyToSend(const PgEngine& engine, pg_conn* conn)
{
    if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF)
        return false;
    while (PGresult* left = NextResult(engine, conn)) {
        const ExecStatusType status = PQresultStatus(left);
        PQclear(left);
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH ||
            PQstatus(conn) == CONNECTION_BAD)
            return false;
    }
    return true;
}

} // namespace

bool AwaitAnswer(const PgEngine& engine, pg_conn* conn)
{
    const PgConnectionOptions& options = engine.Options();
    const int silence = options.AnswerSeconds > 0 ? options.AnswerSeconds * 1000 : -1;
    // Set at the first silence: a running server gives the statement up itself within its own time-out.
    QDeadlineTimer atWork;
    bool silent = false;
    while (PQisBusy(conn)) {
        // While the program ends, a server already given up is not waited for at all.
        const int wait = engine.Watch()->GivenUpAtEnd() ? 0 : silence;
        const SocketWait waited =
            WaitForSocket(PQsocket(conn), true, wait, &engine.Breaker(), engine.Watch()->Ending());
        if (waited == SocketWait::Ready) {
            if (PQconsumeInput(conn) == 0)
                return true; // the connection failed: its result says why
            engine.Watch()->Answered();
            continue;
        }
        if (waited == SocketWait::Broken)
            break;
        if (!silent) {
            silent = true;
            const int limit = options.StatementTimeoutSeconds;
            atWork = limit > 0 ? QDeadlineTimer(qint64(limit) * 1000) : QDeadlineTimer(QDeadlineTimer::Forever);
        }
        // A server silent while the program ends is given up as it is: the end waits for no check of it.
        if (!EndAsked(engine) && !atWork.hasExpired() && ServerRuns(engine))
            continue;
        break;
    }
    if (!PQisBusy(conn))
        return true;
    GiveUp(engine, conn);
    return false;
}

PGresult* NextResult(const PgEngine& engine, pg_conn* conn)
{
    AwaitAnswer(engine, conn);
    return PQgetResult(conn);
}

PGresult* Exec(const PgEngine& engine, pg_conn* conn, const char* sql)
{
    return ReadyToSend(engine, conn) && PQsendQuery(conn, sql) ? LastResult(engine, conn) : nullptr;
}

PGresult* ExecParams(const PgEngine& engine, pg_conn* conn, const char* sql, int count, const unsigned int* types,
                     const char* const* values, const int* lengths, const int* formats)
{
    const bool sent =
        ReadyToSend(engine, conn) &&
        PQsendQueryParams(conn, sql, count, reinterpret_cast<const Oid*>(types), values, lengths, formats, 0);
    return sent ? LastResult(engine, conn) : nullptr;
}

bool Unanswered(const PgEngine& engine)
{
    return engine.Connected() && engine.State().unanswered;
}

void ThrowUnanswered(const PgEngine& engine, const QString& context, bool committing)
{
    const QString said = (context.isEmpty() ? QString() : context + QStringLiteral(": ")) +
                         (engine.Breaker().Broken() ? InterruptedText(engine) : UnansweredText(engine));
    const QString outcome =
        committing ? QStringLiteral(" Whether the change being saved was stored is known only once the server answers "
                                    "again: look for it before entering it again.")
                   : QStringLiteral(" The change under way is not saved (the server undoes it); the work goes on once "
                                    "the server answers again.");
    throw DbError(DbError::Kind::General, said + outcome, context);
}

} // namespace kyx::db::pg
