#include "platform/db/pg/PgCursor.h"

#include "platform/db/DbError.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/db/pg/PgPipeline.h"

#include "platform/db/pg/PgAnswer.h"
#include "platform/db/pg/PgConnectionState.h"

#include <algorithm>
#include <atomic>
#include <libpq-fe.h>
#include <utility>
#include <vector>

namespace kyx::db
{
using pg::FirstFailure;
using pg::Pipeline;
using pg::Quietly;
using pg::Step;
using pg::TakeOnly;
using pg::Succeeded;

namespace
{

QByteArray FirstWord(const QByteArray& sql)
{
    const QByteArray text = sql.trimmed();
    qsizetype end = 0;
    while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])))
        ++end;
    return text.left(end).toUpper();
}

// Statements that neither write nor end anything: the cursors need not settle for them.
bool Harmless(const QByteArray& sql)
{
    const QByteArray word = FirstWord(sql);
    return word == "SELECT" || word == "EXPLAIN" || word == "SHOW" || word == "VALUES";
}

std::atomic<quint64> g_cursorNumber{0};

} // namespace

bool PgCursor::Reads(const QByteArray& sql)
{
    // SELECT ... INTO makes a table: no cursor can hold it.
    static const QByteArray into(" INTO ");
    return FirstWord(sql) == "SELECT" && !sql.toUpper().contains(into);
}

void PgCursor::SettleFor(const PgEngine& engine, pg_conn* conn, const QByteArray& sql, bool controlsTransaction)
{
    pg::ConnectionState& state = engine.State();
    if (state.cursors.empty() || (!controlsTransaction && Harmless(sql)))
        return;
    const std::vector<PgCursor*> open = std::exchange(state.cursors, {});
    const bool own = std::exchange(state.cursorsOwnTransaction, false);
    for (PgCursor* cursor : open)
        cursor->Settle();
    if (own && PQtransactionStatus(conn) != PQTRANS_IDLE) {
        engine.CountRoundTrip();
        PGresult* result = pg::Exec(engine, conn, "COMMIT");
        if (!Succeeded(result)) {
            ThrowPgErrorAndClear(engine, conn, result, QStringLiteral("reading"));
        }
        PQclear(result);
    }
}

PgCursor::PgCursor(const PgEngine& engine, pg_conn* conn, const QString& context)
    : m_engine(engine), m_conn(conn), m_context(context),
      m_name(QByteArrayLiteral("kyx_c") + QByteArray::number(++g_cursorNumber))
{
}

PgCursor::~PgCursor()
{
    for (PGresult* r : m_rest)
        PQclear(r);
}

pg_result* PgCursor::Open(const QByteArray& sql, int count, const unsigned int* types, const char* const* values,
                          const int* lengths, const int* formats)
{
    pg::ConnectionState& state = m_engine.State();
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    if (status == PQTRANS_IDLE) { // cursors of a transaction somebody else ended are gone with it
        state.cursors.clear();
        state.cursorsOwnTransaction = false;
    }
    const bool begin = status == PQTRANS_IDLE;
    const Step declare{QByteArrayLiteral("DECLARE ") + m_name + QByteArrayLiteral(" NO SCROLL CURSOR FOR ") + sql,
                       count, types, values, lengths, formats};
    const Step fetch{QByteArrayLiteral("FETCH ") + QByteArray::number(kFirstPage) + QByteArrayLiteral(" FROM ") + m_name};
    std::vector<Step> steps{Step{begin ? QByteArrayLiteral("BEGIN") : QByteArrayLiteral("SAVEPOINT kyx_cursor")},
                            declare, fetch};
    const std::size_t fetched = 2;
    if (!begin)
        steps.push_back(Step{QByteArrayLiteral("RELEASE SAVEPOINT kyx_cursor")});
    std::vector<PGresult*> results = Pipeline(m_engine, m_conn, steps, m_context);
    const int failed = FirstFailure(results);
    if (failed >= 0) {
        Quietly(m_engine, m_conn, begin ? "ROLLBACK" : "ROLLBACK TO SAVEPOINT kyx_cursor; RELEASE SAVEPOINT kyx_cursor");
        ThrowFailure(TakeOnly(results, std::size_t(failed)));
    }
    PGresult* page = TakeOnly(results, fetched);
    state.cursors.push_back(this);
    state.cursorsOwnTransaction = state.cursorsOwnTransaction || begin;
    m_open = true;
    m_drained = PQntuples(page) < kFirstPage;
    m_page = std::min(kFirstPage * 2, kLargestPage);
    return page;
}

void PgCursor::ThrowFailure(PGresult* reason) const
{
    ThrowPgErrorAndClear(m_engine, m_conn, reason, m_context);
}

pg_result* PgCursor::Fetch(int rows, bool all)
{
    const QByteArray count = all ? QByteArrayLiteral("ALL") : QByteArray::number(rows);
    std::vector<Step> steps{Step{QByteArrayLiteral("SAVEPOINT kyx_cursor")},
                            Step{QByteArrayLiteral("FETCH ") + count + QByteArrayLiteral(" FROM ") + m_name}};
    if (all) // read to its end: nothing needs it on the server any longer
        steps.push_back(Step{QByteArrayLiteral("CLOSE ") + m_name});
    steps.push_back(Step{QByteArrayLiteral("RELEASE SAVEPOINT kyx_cursor")});
    std::vector<PGresult*> results = Pipeline(m_engine, m_conn, steps, m_context);
    const int failed = FirstFailure(results);
    if (failed >= 0) {
        Quietly(m_engine, m_conn, "ROLLBACK TO SAVEPOINT kyx_cursor; RELEASE SAVEPOINT kyx_cursor");
        ThrowFailure(TakeOnly(results, std::size_t(failed)));
    }
    return TakeOnly(results, 1);
}

pg_result* PgCursor::Next()
{
    if (!m_rest.empty()) {
        PGresult* page = m_rest.front();
        m_rest.pop_front();
        return page;
    }
    if (!m_open || m_drained)
        return nullptr;
    const int asked = m_page;
    PGresult* page = Fetch(asked, false);
    m_page = std::min(m_page * 2, kLargestPage);
    m_drained = PQntuples(page) < asked;
    if (PQntuples(page) == 0) {
        PQclear(page);
        return nullptr;
    }
    return page;
}

void PgCursor::Settle()
{
    if (!m_open)
        return;
    // Closed on the server, so that no statement of the transaction finds the cursor's table in use.
    PGresult* rest = Fetch(0, true);
    if (PQntuples(rest) > 0)
        m_rest.push_back(rest);
    else
        PQclear(rest);
    m_drained = true;
    m_open = false;
}

void PgCursor::Close(pg_conn* current)
{
    const bool wasOpen = m_open;
    m_open = false;
    for (PGresult* r : m_rest)
        PQclear(r);
    m_rest.clear();
    // A connection made anew since has a state of its own, which never held this cursor.
    if (current != m_conn || !current)
        return;
    pg::ConnectionState& state = m_engine.State();
    const auto at = std::find(state.cursors.begin(), state.cursors.end(), this);
    if (at == state.cursors.end())
        return; // settled, or its transaction ended: nothing of it is left on the server
    state.cursors.erase(at);
    const bool last = state.cursors.empty();
    const bool own = state.cursorsOwnTransaction;
    if (last)
        state.cursorsOwnTransaction = false;
    if (PQtransactionStatus(m_conn) == PQTRANS_IDLE)
        return;
    if (own && last) {
        Quietly(m_engine, m_conn, "COMMIT"); // the cursors' own transaction read only: ending it closes every cursor
    } else if (wasOpen) {
        // Closed now (a cursor keeps its table in use for the rest of the transaction), under a savepoint so that a
        // cursor a rollback took already does not spoil the transaction.
        Quietly(m_engine, m_conn,
                QByteArray("SAVEPOINT kyx_cursor; CLOSE " + m_name + "; RELEASE SAVEPOINT kyx_cursor").constData());
        if (PQtransactionStatus(m_conn) == PQTRANS_INERROR)
            Quietly(m_engine, m_conn, "ROLLBACK TO SAVEPOINT kyx_cursor; RELEASE SAVEPOINT kyx_cursor");
    }
}

} // namespace kyx::db
