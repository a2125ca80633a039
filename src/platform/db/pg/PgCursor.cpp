#include "platform/db/pg/PgCursor.h"

#include "platform/db/DbError.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/db/pg/PgPipeline.h"

#include <QHash>
#include <QMutex>
#include <algorithm>
#include <atomic>
#include <libpq-fe.h>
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

// The open cursors of one connection, and whether the transaction they live in is their own.
struct Cursors {
    std::vector<PgCursor*> open;
    bool ownTransaction = false;
};

QMutex& RegistryLock()
{
    static QMutex lock;
    return lock;
}

QHash<pg_conn*, Cursors>& Registry()
{
    static QHash<pg_conn*, Cursors> registry;
    return registry;
}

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
    QMutexLocker lock(&RegistryLock());
    const auto it = Registry().find(conn);
    if (it == Registry().end() || (!controlsTransaction && Harmless(sql)))
        return;
    Cursors cursors = *it;
    Registry().erase(it);
    lock.unlock();
    for (PgCursor* cursor : cursors.open)
        cursor->Settle();
    if (cursors.ownTransaction && PQtransactionStatus(conn) != PQTRANS_IDLE) {
        PGresult* result = PQexec(conn, "COMMIT");
        if (!Succeeded(result)) {
            try {
                ThrowPgError(engine, conn, result, QStringLiteral("reading"));
            } catch (...) {
                PQclear(result);
                throw;
            }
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
    QMutexLocker lock(&RegistryLock());
    Cursors& cursors = Registry()[m_conn];
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    if (status == PQTRANS_IDLE)
        cursors = Cursors(); // cursors of a transaction somebody else ended are gone with it
    const bool begin = status == PQTRANS_IDLE;
    const Step declare{QByteArrayLiteral("DECLARE ") + m_name + QByteArrayLiteral(" NO SCROLL CURSOR FOR ") + sql,
                       count, types, values, lengths, formats};
    const Step fetch{QByteArrayLiteral("FETCH ") + QByteArray::number(kFirstPage) + QByteArrayLiteral(" FROM ") + m_name};
    std::vector<Step> steps;
    if (begin)
        steps = {Step{QByteArrayLiteral("BEGIN")}, declare, fetch};
    else
        steps = {Step{QByteArrayLiteral("SAVEPOINT kyx_cursor")}, declare, fetch,
                 Step{QByteArrayLiteral("RELEASE SAVEPOINT kyx_cursor")}};
    std::vector<PGresult*> results = Pipeline(m_engine, m_conn, steps, m_context);
    const int failed = FirstFailure(results);
    if (failed >= 0) {
        Quietly(m_conn, begin ? "ROLLBACK" : "ROLLBACK TO SAVEPOINT kyx_cursor; RELEASE SAVEPOINT kyx_cursor");
        PGresult* reason = TakeOnly(results, std::size_t(failed));
        if (begin && cursors.open.empty())
            Registry().remove(m_conn);
        ThrowFailure(reason);
    }
    PGresult* page = TakeOnly(results, 2);
    cursors.open.push_back(this);
    cursors.ownTransaction = cursors.ownTransaction || begin;
    m_open = true;
    m_drained = PQntuples(page) < kFirstPage;
    m_page = std::min(kFirstPage * 2, kLargestPage);
    return page;
}

void PgCursor::ThrowFailure(PGresult* reason) const
{
    try {
        ThrowPgError(m_engine, m_conn, reason, m_context);
    } catch (...) {
        PQclear(reason);
        throw;
    }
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
        Quietly(m_conn, "ROLLBACK TO SAVEPOINT kyx_cursor; RELEASE SAVEPOINT kyx_cursor");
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
    QMutexLocker lock(&RegistryLock());
    const auto it = Registry().find(m_conn);
    bool last = false;
    bool own = false;
    if (it != Registry().end()) {
        auto& open = it->open;
        const auto at = std::find(open.begin(), open.end(), this);
        if (at != open.end())
            open.erase(at);
        last = open.empty();
        own = it->ownTransaction;
        if (last)
            Registry().erase(it);
    }
    lock.unlock();
    const bool wasOpen = m_open;
    m_open = false;
    for (PGresult* r : m_rest)
        PQclear(r);
    m_rest.clear();
    if (current != m_conn || PQtransactionStatus(m_conn) == PQTRANS_IDLE)
        return;
    if (own && last) {
        Quietly(m_conn, "COMMIT"); // the cursors' own transaction read only: ending it closes every cursor
    } else if (wasOpen) {
        // Closed now (a cursor keeps its table in use for the rest of the transaction), under a savepoint so that a
        // cursor a rollback took already does not spoil the transaction.
        Quietly(m_conn, QByteArray("SAVEPOINT kyx_cursor; CLOSE " + m_name + "; RELEASE SAVEPOINT kyx_cursor").constData());
        if (PQtransactionStatus(m_conn) == PQTRANS_INERROR)
            Quietly(m_conn, "ROLLBACK TO SAVEPOINT kyx_cursor; RELEASE SAVEPOINT kyx_cursor");
    }
}

} // namespace kyx::db
