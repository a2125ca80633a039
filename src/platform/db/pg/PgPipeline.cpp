/*
 * Runs groups of statements in libpq's pipeline mode, so that a group costs one round trip, and
 * keeps what a connection has already prepared, described or read from the catalogue. Prepare
 * looks a text up among the kept names first and sends only what is still lacking; it goes through
 * Guarded, which shields a caller's open transaction with a savepoint, and Guarded goes through
 * Pipeline, which sends the steps and collects one result for each. What is remembered lives in
 * the engine's ConnectionState, so a name is good only for the connection it was prepared on.
 */
#include "platform/db/pg/PgPipeline.h"

#include "platform/db/DbError.h"
#include "platform/db/pg/PgAnswer.h"
#include "platform/db/pg/PgConnectionState.h"
#include "platform/db/pg/PgEngine.h"

#include <QRegularExpression>
#include <libpq-fe.h>
#include <utility>

namespace kyx::db::pg
{
namespace
{

// Statements kept at most on one connection: past it (a long day of texts that differ in their constants) the
// connection lets all of them go the next time it is outside a transaction, and prepares again what it runs.
constexpr int kMostPrepared = 2000;

const char* Oids(const unsigned int* types)
{
    return reinterpret_cast<const char*>(types);
}

// Only queues the step: its result is read later, in the order of sending. False means libpq did
// not take it. The pointers in the step must stay valid until this returns.
bool Send(pg_conn* conn, const Step& s)
{
    const auto* types = reinterpret_cast<const Oid*>(s.types);
    switch (s.kind) {
    case Step::Prepare:
        return PQsendPrepare(conn, s.name.constData(), s.sql.constData(), s.count, types);
    case Step::Describe:
        return PQsendDescribePrepared(conn, s.name.constData());
    case Step::RunPrepared:
        return PQsendQueryPrepared(conn, s.name.constData(), s.count, s.values, s.lengths, s.formats, 0);
    case Step::Run:
        break;
    }
    return PQsendQueryParams(conn, s.sql.constData(), s.count, types, s.values, s.lengths, s.formats, 0);
}

QByteArray NewName(const PgEngine& engine, pg_conn* conn)
{
    ConnectionState& state = engine.State();
    // DEALLOCATE ALL waits for an idle connection, so inside a transaction the count may grow past
    // the limit.
    if (state.preparedByText.size() >= kMostPrepared && PQtransactionStatus(conn) == PQTRANS_IDLE) {
        Quietly(engine, conn, "DEALLOCATE ALL");
        state.ForgetPrepared();
    }
    // The number goes on counting after everything was forgotten, so a new name cannot meet one
    // the server still holds.
    return QByteArrayLiteral("kyx_s") + QByteArray::number(++state.lastName);
}

// The parameter types are part of the key, as raw bytes: the same text with other types is another
// prepared statement. The zero bytes keep the parts from running into each other.
QByteArray TextKey(const QByteArray& sql, const QByteArray& key, const std::vector<unsigned int>& types)
{
    return sql + '\0' + key + '\0' +
           QByteArray(Oids(types.data()), qsizetype(types.size() * sizeof(unsigned int)));
}

} // namespace

void ConnectionState::ForgetPrepared()
{
    preparedByText.clear();
    shortResults.clear();
    descriptions.clear();
}

// Empty when this text has not been prepared with exactly these types.
QByteArray KnownName(const PgEngine& engine, const QByteArray& sql, const QByteArray& key,
                     const std::vector<unsigned int>& types)
{
    return engine.State().preparedByText.value(TextKey(sql, key, types));
}

bool ShortResult(const PgEngine& engine, const QByteArray& name)
{
    return engine.State().shortResults.contains(name);
}

void NoteShortResult(const PgEngine& engine, const QByteArray& name, bool isShort)
{
    if (isShort)
        engine.State().shortResults.insert(name);
    else
        engine.State().shortResults.remove(name);
}

// The prepared names stay: the next Prepare of a known text asks only for its description again.
// The raised count tells whoever noted the earlier one that shapes may have changed since.
void ForgetDescriptions(const PgEngine& engine)
{
    ConnectionState& state = engine.State();
    state.descriptions.clear();
    state.catalogueReads.clear();
    ++state.shapes;
}

// Judges by the text alone and says no in doubt, since a no costs only another question while a
// wrong yes would let an outdated answer be kept. A catalogue table must be written with its
// pg_catalog prefix: "FROM pg_class" is refused.
bool ReadsTableShapesOnly(const QByteArray& sql)
{
    static const QRegularExpression select(QStringLiteral(R"(^\s*SELECT\b)"), QRegularExpression::CaseInsensitiveOption);
    // Every relation read is one of the catalogue's tables of table shapes (or a series of numbers).
    static const QRegularExpression relation(QStringLiteral(R"(\b(?:FROM|JOIN)\s+(?:LATERAL\s+)?([\w.]+))"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression shapes(
        QStringLiteral(R"(^(?:pg_catalog\.pg_(?:class|attribute|namespace|index|indexes|collation|attrdef|description|)"
                       R"(constraint|type|trigger)|generate_series)$)"),
        QRegularExpression::CaseInsensitiveOption);
    // Columns and functions whose values change without a statement that changes tables.
    static const QRegularExpression changing(
        QStringLiteral(R"(\b(?:rel(?:tuples|pages|allvisible|frozenxid|minmxid)|nextval|currval|lastval|setval|\w*lock\w*|)"
                       R"(now|random|clock_timestamp|current_\w+|pg_stat\w*|pg_sequence\w*|txid\w*|pg_backend_pid|)"
                       R"(\w*_size|xmin|xmax)\b|\bFOR\s+(?:UPDATE|SHARE|NO\s+KEY|KEY))"),
        QRegularExpression::CaseInsensitiveOption);
    // A relation after a comma, or a quoted name, is one the check above would not see.
    static const QRegularExpression unseen(QStringLiteral(R"(\b(?:FROM|JOIN)\s+[\w.]+(?:\s+(?:AS\s+)?\w+)?\s*,|")"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(sql);
    if (!select.match(text).hasMatch() || changing.match(text).hasMatch() || unseen.match(text).hasMatch())
        return false;
    auto it = relation.globalMatch(text);
    bool any = false;
    while (it.hasNext()) {
        if (!shapes.match(it.next().captured(1)).hasMatch())
            return false;
        any = true;
    }
    // A SELECT that names no relation, such as "SELECT 1", is not a read of shapes.
    return any;
}

SharedResult KnownCatalogueRead(const PgEngine& engine, const QByteArray& key)
{
    return engine.State().catalogueReads.value(key);
}

void KeepCatalogueRead(const PgEngine& engine, const QByteArray& key, SharedResult result)
{
    // A long day of reads of many tables' shapes: past the bound, they are read anew as they are needed.
    constexpr int kMostKept = 1000;
    QHash<QByteArray, SharedResult>& kept = engine.State().catalogueReads;
    // All go at once; a result someone still holds lives on through its shared pointer.
    if (kept.size() >= kMostKept)
        kept.clear();
    kept.insert(key, std::move(result));
}

// A null result counts as failed, because libpq gives it the status of a fatal error.
bool Succeeded(const pg_result* result)
{
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

void Quietly(const PgEngine& engine, pg_conn* conn, const char* sql)
{
    engine.CountRoundTrip();
    PQclear(Exec(engine, conn, sql));
}

// Gives one result per step, by the step's index, and the caller must clear them. After a step
// fails the server skips the rest up to the sync, and those stay null. A refused statement is not
// thrown here, only a failure to send.
std::vector<pg_result*> Pipeline(const PgEngine& engine, pg_conn* conn, const std::vector<Step>& steps,
                                 const QString& context)
{
    std::vector<PGresult*> results(steps.size(), nullptr);
    engine.CountRoundTrip();
    if (!PQenterPipelineMode(conn))
        ThrowPgError(engine, conn, nullptr, context);
    bool sent = true;
    for (const Step& s : steps)
        sent = sent && Send(conn, s);
    sent = sent && PQpipelineSync(conn);
    for (std::size_t i = 0; sent && i < steps.size(); ++i) {
        PGresult* r = NextResult(engine, conn);
        if (r && PQresultStatus(r) != PGRES_PIPELINE_ABORTED)
            results[i] = r;
        else
            PQclear(r);
        // Each step's results end with a null, which must be read before the next step's result
        // comes.
        while ((r = NextResult(engine, conn)) != nullptr)
            PQclear(r);
    }
    // the sync's own result ends the round
    for (PGresult* r = NextResult(engine, conn); r; r = NextResult(engine, conn)) {
        const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync)
            break;
    }
    // libpq leaves pipeline mode only when no result is waiting, hence the reading up to the sync
    // above.
    PQexitPipelineMode(conn);
    if (!sent) {
        for (PGresult* r : results)
            PQclear(r);
        ThrowPgError(engine, conn, nullptr, context);
    }
    return results;
}

// The caller owns the result taken; the others are freed here.
PGresult* TakeOnly(std::vector<PGresult*>& results, std::size_t index)
{
    PGresult* taken = results[index];
    results[index] = nullptr;
    for (PGresult* r : results)
        PQclear(r);
    return taken;
}

// Skipped steps are null and count as failed, but they come after the step that failed, so the
// index found is that of the real error.
int FirstFailure(const std::vector<PGresult*>& results)
{
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (!results[i] || !Succeeded(results[i]))
            return int(i);
    }
    return -1;
}

// Gives the wanted step's result, or that of the first failed step, so the caller must check it.
// In a transaction, Prepare's two steps with wanted 1 become savepoint, prepare, describe, release
// with wanted 2; a refused prepare is then index 1, and its error is returned.
pg_result* Guarded(const PgEngine& engine, pg_conn* conn, std::vector<Step> steps, std::size_t wanted,
                   const QString& context)
{
    const bool guarded = PQtransactionStatus(conn) == PQTRANS_INTRANS;
    if (guarded) {
        steps.insert(steps.begin(), Step{QByteArrayLiteral("SAVEPOINT kyx_step")});
        steps.push_back(Step{QByteArrayLiteral("RELEASE SAVEPOINT kyx_step")});
        ++wanted;
    }
    std::vector<PGresult*> results = Pipeline(engine, conn, steps, context);
    const int failed = FirstFailure(results);
    // Without going back to the savepoint, the failed step would leave the caller's whole
    // transaction refusing further statements.
    if (failed >= 0 && guarded)
        Quietly(engine, conn, "ROLLBACK TO SAVEPOINT kyx_step; RELEASE SAVEPOINT kyx_step");
    return TakeOnly(results, failed >= 0 ? std::size_t(failed) : wanted);
}

SharedResult Shared(PGresult* result)
{
    return SharedResult(result, PQclear);
}

// An empty name in the answer means failure, with the failed result in place of the description.
// The caller's types may be changed by retype on the way.
Prepared Prepare(const PgEngine& engine, pg_conn* conn, const QByteArray& sql, const QByteArray& key,
                 std::vector<unsigned int>& types, const Retype& retype, const QString& context)
{
    // Taken before retype can change the types, so the next call with the same first types finds
    // the name at once.
    const QByteArray text = TextKey(sql, key, types);
    QByteArray name = engine.State().preparedByText.value(text);
    if (!name.isEmpty()) {
        if (const SharedResult kept = engine.State().descriptions.value(name))
            return {name, kept};
        Step describe{QByteArray(), 0, nullptr, nullptr, nullptr, nullptr, Step::Describe, name};
        const SharedResult description = Shared(Guarded(engine, conn, {describe}, 0, context));
        if (Succeeded(description.get())) {
            engine.State().descriptions.insert(name, description);
            return {name, description};
        }
        // Only a stale statement is worth preparing again; another failure goes to the caller.
        if (!PreparedIsStale(description.get()))
            return {QByteArray(), description};
        Forget(engine, name);
    }
    name = NewName(engine, conn);
    // Ends when the server accepts the types or retype has nothing more to offer, so retype must
    // give up at some point.
    for (;;) {
        Step prepare{sql, int(types.size()), types.data(), nullptr, nullptr, nullptr, Step::Prepare, name};
        Step describe{QByteArray(), 0, nullptr, nullptr, nullptr, nullptr, Step::Describe, name};
        const SharedResult description = Shared(Guarded(engine, conn, {prepare, describe}, 1, context));
        if (Succeeded(description.get())) {
            engine.State().preparedByText.insert(text, name);
            engine.State().descriptions.insert(name, description);
            return {name, description};
        }
        // A refused text leaves no statement behind: the name is free for the next try.
        if (!description || !retype(description.get(), types))
            return {QByteArray(), description};
    }
}

void Forget(const PgEngine& engine, const QByteArray& name)
{
    ConnectionState& state = engine.State();
    // The names are the values of this table, so it is searched through. Nothing is sent to the
    // server.
    for (auto at = state.preparedByText.begin(); at != state.preparedByText.end();) {
        if (at.value() == name)
            at = state.preparedByText.erase(at);
        else
            ++at;
    }
    state.shortResults.remove(name);
    state.descriptions.remove(name);
}

bool PreparedIsStale(const pg_result* failed)
{
    if (!failed)
        return false;
    const QByteArray state(PQresultErrorField(failed, PG_DIAG_SQLSTATE));
    // no such prepared statement (a connection made anew), or a result whose columns changed since it was prepared
    return state == "26000" || state == "0A000";
}

} // namespace kyx::db::pg
