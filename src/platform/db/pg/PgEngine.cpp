#include "platform/db/pg/PgEngine.h"

#include "platform/db/DbError.h"
#include "platform/db/ServerWatch.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/pg/PgAnswer.h"
#include "platform/db/pg/PgConnect.h"
#include "platform/db/pg/PgConnectionState.h"
#include "platform/db/pg/PgPipeline.h"
#include "platform/db/pg/PgStatement.h"

#include <QCryptographicHash>
#include <QDir>
#include <QtEndian>
#include <QRegularExpression>
#include <algorithm>
#include <libpq-fe.h>

namespace kyx::db
{
namespace
{

QString ConninfoValue(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// The last part of a folder path, as a schema name: letters, digits and "_" in lower case. The base templates
// (DATA/BASE/DATA, DATA/BASE/COMPANY) take the prefix "base_": without it the base data would share DATA's schema.
QString FolderSchema(const QString& folder)
{
    QString last = QDir::cleanPath(QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const QString parent = last.section(QLatin1Char('/'), -2, -2).toLower();
    last = last.mid(last.lastIndexOf(QLatin1Char('/')) + 1).toLower();
    if (parent == QLatin1String("base"))
        last.prepend(QStringLiteral("base_"));
    static const QRegularExpression company(QStringLiteral(R"(^company\s+(\d+)$)"));
    const auto m = company.match(last);
    if (m.hasMatch())
        return QStringLiteral("company_") + m.captured(1);
    QString schema;
    for (QChar c : last)
        schema += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QLatin1Char('_');
    return schema.isEmpty() ? QStringLiteral("folder") : schema;
}

QString Prefixed(const QString& context, const QString& message)
{
    return context.isEmpty() ? message : context + QStringLiteral(": ") + message;
}

} // namespace

QString PgConnectionOptions::Conninfo() const
{
    QStringList parts;
    if (!Host.isEmpty())
        parts << QStringLiteral("host=") + ConninfoValue(Host);
    parts << QStringLiteral("port=") + QString::number(Port);
    if (!Database.isEmpty())
        parts << QStringLiteral("dbname=") + ConninfoValue(Database);
    if (!User.isEmpty())
        parts << QStringLiteral("user=") + ConninfoValue(User);
    if (!Password.isEmpty())
        parts << QStringLiteral("password=") + ConninfoValue(Password);
    parts << QStringLiteral("connect_timeout=") + QString::number(ConnectTimeoutSeconds);
    if (KeepaliveSeconds > 0) {
        // Probes after KeepaliveSeconds of silence, three of them a third of that apart; data the server has not
        // taken up for as long is given up too (a link cut while a statement is being sent).
        const int interval = std::max(1, KeepaliveSeconds / 3);
        parts << QStringLiteral("keepalives=1") << QStringLiteral("keepalives_idle=") + QString::number(KeepaliveSeconds)
              << QStringLiteral("keepalives_interval=") + QString::number(interval)
              << QStringLiteral("keepalives_count=3")
              << QStringLiteral("tcp_user_timeout=") + QString::number((KeepaliveSeconds + 3 * interval) * 1000);
    }
    parts << QStringLiteral("application_name='kyx'");
    return parts.join(QLatin1Char(' '));
}

static qint64 LastValue(const PGresult* result)
{
    const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
    return ok ? QByteArray(PQgetvalue(result, 0, 0)).toLongLong() : 0;
}

QString PgConnectionOptions::Describe() const
{
    return QStringLiteral("%1@%2:%3/%4").arg(User, Host.isEmpty() ? QStringLiteral("localhost") : Host).arg(Port).arg(Database);
}

// The comparisons the layer writes in the embedded engine's words, outside quotes: "a IS ?" (equal, or both
// null), "a IS NOT ?", "COLLATE NOCASE" and LIKE; `plain` ends where a quoted name begins.
static QString ServerWords(const QString& plain)
{
    static const QRegularExpression isNot(QStringLiteral(R"(\bIS\s+NOT\s+(\$\d+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression is(QStringLiteral(R"(\bIS\s+(\$\d+))"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression noCase(QStringLiteral(R"(\bCOLLATE\s+NOCASE\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // A unary plus before an ordering column (which keeps SQLite from sorting by an index) means nothing on text
    // for the server, which refuses it: the plus is dropped.
    static const QRegularExpression unaryPlus(QStringLiteral(R"((\bBY\s+|,\s*)\+\s*$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString out = plain;
    out.replace(unaryPlus, QStringLiteral("\\1"));
    out.replace(isNot, QStringLiteral("IS DISTINCT FROM \\1"));
    out.replace(is, QStringLiteral("IS NOT DISTINCT FROM \\1"));
    out.replace(noCase, QStringLiteral("COLLATE public.") + kPgNoCaseCollation);
    // The embedded engine's LIKE ignores case: a search for "b%" finds "Bea".
    static const QRegularExpression like(QStringLiteral(R"(\bLIKE\b)"), QRegularExpression::CaseInsensitiveOption);
    out.replace(like, QStringLiteral("ILIKE"));
    return out;
}

static bool EndsWithCollate(const QString& plain)
{
    const QStringView text = QStringView(plain).trimmed();
    const QLatin1String word("COLLATE");
    if (!text.endsWith(word, Qt::CaseInsensitive))
        return false;
    const qsizetype before = text.size() - word.size() - 1;
    return before < 0 || !(text[before].isLetterOrNumber() || text[before] == QLatin1Char('_'));
}

QString ServerSql(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 8);
    QString plain; // the text since the last quote
    int bare = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < sql.size() && !(sql[j] == c && (j + 1 >= sql.size() || sql[j + 1] != c)))
                j += (sql[j] == c) ? 2 : 1;
            const QString quoted = sql.mid(i, j - i + 1);
            // A collation's name keeps its case: the server's byte-order collation is "C", there is no "c".
            const bool name = c == QLatin1Char('"') && !EndsWithCollate(plain);
            out += ServerWords(plain) + (name ? quoted.toLower() : quoted);
            plain.clear();
            i = j;
        } else if (c == QLatin1Char('?')) {
            qsizetype j = i + 1;
            while (j < sql.size() && sql[j].isDigit())
                ++j;
            plain += QLatin1Char('$') + (j > i + 1 ? sql.mid(i + 1, j - i - 1) : QString::number(++bare));
            i = j - 1;
        } else {
            plain += c;
        }
    }
    return ServerNullOrder(out + ServerWords(plain));
}

// The watch's probe: a connection of its own, made and closed again, that waits no longer than the probe's limit. A
// server that refuses it answers too.
static ServerWatch::Probe ConnectionProbe(const PgConnectionOptions& options)
{
    const int limit = PgEngine::kProbeConnectSeconds;
    const int seconds = options.ConnectTimeoutSeconds > 0 ? std::min(options.ConnectTimeoutSeconds, limit) : limit;
    const QByteArray conninfo = options.Conninfo().toUtf8();
    return [conninfo, seconds](const WaitBreaker& stop) { return pg::ServerAnswers(conninfo, seconds, &stop); };
}

PgEngine::PgEngine(PgConnectionOptions options, std::shared_ptr<ServerWatch> watch)
    : m_options(std::move(options)), m_watch(std::move(watch))
{
    if (!m_watch) {
        m_watch = std::make_shared<ServerWatch>();
        m_watch->SetProbe(ConnectionProbe(m_options), kProbeRestMs);
    }
}

std::unique_ptr<Engine> PgEngine::Twin(const QString&) const
{
    auto twin = std::make_unique<PgEngine>(m_options, m_watch);
    twin->SetBusyTimeout(m_busyTimeout);
    return twin;
}

QString PgEngine::NotConnected(const pg::Attempt& attempt, const QString& context, const QString& unreachable) const
{
    switch (attempt.reached) {
    case pg::Reached::Refused: {
        const QString refused = Prefixed(context, QStringLiteral("The database server %1 refused the connection: %2")
                                                      .arg(m_options.Describe(), attempt.why));
        m_watch->Refused(refused);
        return refused;
    }
    case pg::Reached::Broken:
        return Prefixed(context, QStringLiteral("The connection to the database server %1 was not waited for: the "
                                                "work that needed it was let go")
                                     .arg(m_options.Describe()));
    case pg::Reached::Made:
    case pg::Reached::Unreachable:
        break;
    }
    const QString message = Prefixed(context, unreachable);
    m_watch->GiveUp(message);
    return message;
}

PgEngine::~PgEngine()
{
    Disconnect();
}

void PgEngine::Connect()
{
    if (m_conn)
        return;
    pg::Attempt attempt;
    pg_conn* conn = pg::ConnectWithin(m_options.Conninfo().toUtf8(), m_options.ConnectTimeoutSeconds, &m_breaker,
                                      attempt, m_watch->Ending());
    if (attempt.reached != pg::Reached::Made) {
        PQfinish(conn);
        throw DbError(DbError::Kind::General,
                      NotConnected(attempt, QString(), QStringLiteral("Cannot connect to the database server %1: %2")
                                                           .arg(m_options.Describe(), attempt.why)));
    }
    m_watch->Connected();
    const int version = PQserverVersion(conn);
    if (version / 10000 < kOldestServerVersion) {
        PQfinish(conn);
        throw DbError(DbError::Kind::General,
                      QStringLiteral("The database server %1 runs version %2; version %3 or later is needed")
                          .arg(m_options.Describe())
                          .arg(version / 10000)
                          .arg(kOldestServerVersion));
    }
    m_conn = conn;
    m_state = std::make_unique<pg::ConnectionState>();
    m_lostTransaction = false;
    try {
        Configure();
    } catch (...) {
        Disconnect();
        throw;
    }
}

void PgEngine::Configure()
{
    ExecServer(QStringLiteral("SET client_min_messages = warning; SET client_encoding = 'UTF8'; "
                              "SET standard_conforming_strings = on; SET DateStyle = 'ISO, YMD'; "
                              "SET lock_timeout = %1; SET statement_timeout = %2; LISTEN %3")
                   .arg(m_busyTimeout)
                   .arg(qint64(std::max(0, m_options.StatementTimeoutSeconds)) * 1000)
                   .arg(QLatin1String(kPgTablesChangedChannel)),
               m_options.Describe());
    // The collation that compares text without regard to case (the embedded engine's NOCASE), made once per
    // database by the first workstation (the database's owner) that connects.
    ExecServer(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_collation WHERE collname = "
                              "'%1') THEN CREATE COLLATION public.%1 (provider = icu, locale = 'und-u-ks-level2', "
                              "deterministic = false); END IF; EXCEPTION WHEN unique_violation THEN NULL; END $$")
                   .arg(kPgNoCaseCollation),
               m_options.Describe());
}

pg_conn* PgEngine::LiveConnection(const QString& context)
{
    if (!m_conn)
        ThrowInvalidOperation(QStringLiteral("No database is open"), context);
    if (PQstatus(m_conn) == CONNECTION_OK)
        return m_conn;
    if (m_lostTransaction)
        throw DbError(DbError::Kind::General,
                      Prefixed(context, QStringLiteral("The connection to the database server was lost during the "
                                                       "change, and the server undid it: nothing of it was saved")),
                      context);
    Reconnect(context);
    return m_conn;
}

bool PgEngine::ConnectionLost(bool inTransaction)
{
    if (!m_conn || PQstatus(m_conn) == CONNECTION_OK)
        return false;
    m_lostTransaction = m_lostTransaction || inTransaction;
    return true;
}

bool PgEngine::InCallersTransaction() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE &&
           !m_state->cursorsOwnTransaction;
}

// The same connection object made anew: the cursors and statements that hold it meet the server's "no such
// cursor" or "no such prepared statement" instead of a connection that is gone.
void PgEngine::Reconnect(const QString& context)
{
    if (m_watch->GivenUpAtEnd())
        throw DbError(DbError::Kind::General,
                      Prefixed(context, QStringLiteral("The database server %1 does not answer and the program is "
                                                       "ending: nothing more is sent to it")
                                            .arg(m_options.Describe())),
                      context);
    const pg::Attempt attempt =
        pg::ResetWithin(m_conn, m_options.ConnectTimeoutSeconds, &m_breaker, m_watch->Ending());
    if (attempt.reached != pg::Reached::Made) {
        const QString unreachable = QStringLiteral("The database server cannot be reached (%1)").arg(attempt.why);
        throw DbError(DbError::Kind::General, NotConnected(attempt, context, unreachable), context);
    }
    m_watch->Answered();
    // Nothing prepared or open on the old connection is there now; the names of statements go on counting, so that
    // a statement object still holding an old name never runs another statement prepared under it.
    const quint64 lastName = m_state->lastName;
    *m_state = pg::ConnectionState{};
    m_state->lastName = lastName;
    m_lostTransaction = false;
    Configure();
    if (!m_schemas.isEmpty())
        SearchOpenSchemas(context);
    // While the connection was away, other workstations may have changed tables unheard.
    OtherWorkstationChangedTables();
}

void PgEngine::Disconnect()
{
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_state.reset();
    m_schemas.clear();
    m_sources.clear();
    m_lastColumns.clear();
    m_keysOf.clear();
    m_tableNamed.clear();
}

int PgEngine::ServerVersion() const
{
    return m_conn ? PQserverVersion(m_conn) : 0;
}

QString PgEngine::SchemaFor(const QString& name, const QString& folder) const
{
    if (name.compare(Session::dbTbls, Qt::CaseInsensitive) == 0)
        return QStringLiteral("tbls");
    if (name.compare(Session::dbData, Qt::CaseInsensitive) == 0)
        return QStringLiteral("data");
    return FolderSchema(folder);
}

// Two databases of a session can map to one schema (one folder under two names): the schema is listed once
// per database open on it, and stays open until the last of them closes.
void PgEngine::Open(const QString& schema, const QString&, const QString& context)
{
    Connect();
    ExecServer(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(QuoteIdent(schema)), context);
    const bool added = !m_schemas.contains(schema);
    m_schemas << schema;
    if (added)
        SearchOpenSchemas(context);
}

void PgEngine::SearchOpenSchemas(const QString& context)
{
    // A bare table name is looked up in the open databases in the order they were opened, as the embedded
    // engine looks it up in its main file and then in the attached ones.
    QStringList path;
    for (const QString& schema : m_schemas) {
        if (!path.contains(QuoteIdent(schema)))
            path << QuoteIdent(schema);
    }
    path << QStringLiteral("public");
    ExecServer(QStringLiteral("SET search_path TO ") + path.join(QStringLiteral(", ")), context);
}

void PgEngine::Repoint(const QString& schema, const QString&, const QString& context)
{
    // A folder that maps to the same schema is the same data on the server: nothing to do but to make sure.
    Connect();
    ExecServer(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(QuoteIdent(schema)), context);
}

void PgEngine::Close(const QString& schema)
{
    m_schemas.removeOne(schema);
    if (m_schemas.isEmpty())
        Disconnect();
    else if (!m_schemas.contains(schema))
        SearchOpenSchemas(schema);
}

void PgEngine::ExecServer(const QString& sql, const QString& context)
{
    LiveConnection(context);
    const bool inTransaction = InCallersTransaction();
    CountRoundTrip();
    PGresult* result = pg::Exec(*this, m_conn, sql.toUtf8().constData());
    TablesMayHaveChanged(); // the server's own SQL may make, change or drop tables
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        ConnectionLost(inTransaction);
        ThrowPgErrorAndClear(*this, m_conn, result, context);
    }
    PQclear(result);
}

std::unique_ptr<EngineStatement> PgEngine::Prepare(const QString& sql, const QString& context)
{
    if (!m_conn)
        ThrowInvalidOperation(QStringLiteral("No database is open"), context);
    RefuseUncarriedServerDdl(sql); // never a table half made in the embedded files' types
    return std::make_unique<PgStatement>(*this, ServerSql(sql), context);
}

QString PgEngine::TableExistsSql(const QString& schema) const
{
    return QStringLiteral("SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = "
                          "c.relnamespace WHERE n.nspname = %1 AND c.relkind IN ('r', 'v', 'p') AND c.relname = "
                          "lower(?1)")
        .arg(QuoteLiteral(schema.toLower()));
}

QString PgEngine::BeginSql(bool) const
{
    // The server locks rows, not files: there is no lock to take up front.
    return QStringLiteral("BEGIN");
}

void PgEngine::RollbackQuietly(const QString& savepoint)
{
    if (!m_conn)
        return;
    const QString sql = savepoint.isEmpty() ? QStringLiteral("ROLLBACK")
                                            : QStringLiteral("ROLLBACK TO SAVEPOINT %1; RELEASE SAVEPOINT %1")
                                                  .arg(savepoint);
    CountRoundTrip();
    PQclear(pg::Exec(*this, m_conn, sql.toUtf8().constData()));
    if (savepoint.isEmpty()) { // the cursors of the transaction went with it: none is left to settle
        m_state->cursors.clear();
        m_state->cursorsOwnTransaction = false;
        m_lostTransaction = false; // the caller knows now that the transaction is gone
    }
    TablesMayHaveChanged(); // a table made in the transaction is gone
}

qint64 PgEngine::LastInsertId() const
{
    if (!m_conn)
        return 0;
    // Inside a subtransaction, so that a session without a sequence drawn yet does not spoil a transaction.
    const bool inTransaction = PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
    if (!inTransaction) {
        CountRoundTrip();
        PGresult* result = pg::Exec(*this, m_conn, "SELECT lastval()");
        const qint64 id = LastValue(result);
        PQclear(result);
        return id;
    }
    const std::vector<pg::Step> steps{pg::Step{QByteArrayLiteral("SAVEPOINT kyx_lastval")},
                                      pg::Step{QByteArrayLiteral("SELECT lastval()")},
                                      pg::Step{QByteArrayLiteral("RELEASE SAVEPOINT kyx_lastval")}};
    std::vector<PGresult*> results = pg::Pipeline(*this, m_conn, steps, QString());
    const bool failed = pg::FirstFailure(results) >= 0;
    PGresult* result = pg::TakeOnly(results, 1);
    const qint64 id = LastValue(result);
    PQclear(result);
    if (failed)
        pg::Quietly(*this, m_conn, "ROLLBACK TO SAVEPOINT kyx_lastval; RELEASE SAVEPOINT kyx_lastval");
    return id;
}

void PgEngine::SetBusyTimeout(int milliseconds)
{
    m_busyTimeout = std::max(0, milliseconds);
    if (m_conn) {
        CountRoundTrip();
        PQclear(pg::Exec(*this, m_conn, QStringLiteral("SET lock_timeout = %1").arg(m_busyTimeout).toUtf8().constData()));
    }
}

QByteArray PgEngine::ServerValue(const QString& sql, const QString& context)
{
    // A connection the server lost is made again, as for any statement: a lock asked for on it is asked anew.
    LiveConnection(context);
    const bool inTransaction = InCallersTransaction();
    CountRoundTrip();
    PGresult* result = pg::Exec(*this, m_conn, sql.toUtf8().constData());
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        ConnectionLost(inTransaction);
        ThrowPgErrorAndClear(*this, m_conn, result, context);
    }
    const QByteArray value =
        (PQntuples(result) > 0 && !PQgetisnull(result, 0, 0)) ? QByteArray(PQgetvalue(result, 0, 0)) : QByteArray();
    PQclear(result);
    return value;
}

qint64 PgEngine::LockKey(const QString& name)
{
    const QByteArray digest = QCryptographicHash::hash(QStringLiteral("kyx lock ").append(name.toLower()).toUtf8(),
                                                       QCryptographicHash::Sha256);
    return qFromBigEndian<qint64>(digest.constData());
}

bool PgEngine::TryNamedLock(const QString& name)
{
    return ServerValue(QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(LockKey(name)), name) == "t";
}

void PgEngine::ReleaseNamedLock(const QString& name)
{
    ServerValue(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(LockKey(name)), name);
}

bool PgEngine::TryNamedLockShared(const QString& name)
{
    return ServerValue(QStringLiteral("SELECT pg_try_advisory_lock_shared(%1)").arg(LockKey(name)), name) == "t";
}

void PgEngine::ReleaseNamedLockShared(const QString& name)
{
    ServerValue(QStringLiteral("SELECT pg_advisory_unlock_shared(%1)").arg(LockKey(name)), name);
}

QString PgEngine::HeldLockCondition(const QString& name, const QString& alias)
{
    // A key of 64 bits shows in the server's lock list as its two halves.
    const quint64 key = quint64(LockKey(name));
    return QStringLiteral("%1.locktype = 'advisory' AND %1.granted AND %1.objsubid = 1 AND CAST(%1.classid AS bigint) "
                          "= %2 AND CAST(%1.objid AS bigint) = %3")
        .arg(alias)
        .arg(key >> 32)
        .arg(key & 0xffffffffu);
}

bool PgEngine::HoldsNamedLock(const QString& name, bool shared)
{
    return ServerValue(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_locks l WHERE %1 AND l.pid = "
                                      "pg_backend_pid() AND l.mode = '%2'")
                           .arg(HeldLockCondition(name, QStringLiteral("l")),
                                shared ? QStringLiteral("ShareLock") : QStringLiteral("ExclusiveLock")),
                       name) != "0";
}

void PgEngine::NamedLockForTransaction(const QString& name, const QString& context)
{
    ServerValue(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(LockKey(name)), context);
    m_state->lockedInTransaction = true;
}

PgEngine::Source PgEngine::SourceOf(unsigned int table, int column)
{
    const auto keyOf = [table](int number) { return (quint64(table) << 16) | quint64(number); };
    const auto found = m_sources.constFind(keyOf(column));
    if (found != m_sources.constEnd())
        return *found;
    // Every column of the table at once: a list of the registration table reads 257 of them, and a round trip
    // each made its first open wait for 257 answers.
    const QByteArray sql = QStringLiteral("SELECT n.nspname, c.relname, a.attname, format_type(a.atttypid, a.atttypmod), "
                                          "col_description(a.attrelid, a.attnum), a.attnum "
                                          "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = "
                                          "a.attrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE "
                                          "a.attrelid = %1 AND a.attnum > 0 AND NOT a.attisdropped")
                               .arg(table)
                               .toUtf8();
    CountRoundTrip();
    PGresult* result = pg::Exec(*this, m_conn, sql.constData());
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
        int last = 0;
        for (int row = 0; row < PQntuples(result); ++row) {
            const int number = QByteArray(PQgetvalue(result, row, 5)).toInt();
            m_sources.insert(keyOf(number), SourceFromCatalogue(result, row));
            last = std::max(last, number);
        }
        if (PQntuples(result) > 0) {
            m_tableNamed.insert(TableName(QString::fromUtf8(PQgetvalue(result, 0, 0)),
                                          QString::fromUtf8(PQgetvalue(result, 0, 1))),
                                table);
            m_lastColumns.insert(table, last);
        }
    }
    PQclear(result);
    // A column the table does not have (an expression's, a system column) has no source; it is not asked again.
    return *m_sources.insert(keyOf(column), m_sources.value(keyOf(column)));
}

PgEngine::Source PgEngine::SourceFromCatalogue(const pg_result* result, int row)
{
    Source source;
    source.origin = {QString::fromUtf8(PQgetvalue(result, row, 0)), QString::fromUtf8(PQgetvalue(result, row, 1)),
                     QString::fromUtf8(PQgetvalue(result, row, 2))};
    source.declared = QString::fromUtf8(PQgetvalue(result, row, 3)).toUpper();
    source.name = source.origin.Column;
    // The field's declaration and name as the dictionary gave them, which the column's comment keeps.
    const QStringList notes = QString::fromUtf8(PQgetvalue(result, row, 4)).split(QLatin1Char('\n'));
    if (!PQgetisnull(result, row, 4) && !notes.first().isEmpty())
        source.declared = notes.first();
    for (const QString& note : notes) {
        if (note.startsWith(QLatin1String("name=")) && note.mid(5).compare(source.name, Qt::CaseInsensitive) == 0)
            source.name = note.mid(5);
    }
    return source;
}

QString PgEngine::TableName(const QString& schema, const QString& table)
{
    return schema.toLower() + QLatin1Char('.') + table.toLower();
}

void PgEngine::TablesMayHaveChanged()
{
    m_keysOf.clear();
    m_lastColumns.clear(); // a column added keeps the table's id
    if (m_state)
        pg::ForgetDescriptions(*this);
}

void PgEngine::OtherWorkstationChangedTables()
{
    TablesMayHaveChanged();
    m_sources.clear();
    m_tableNamed.clear();
}

void PgEngine::HearOtherWorkstations()
{
    if (!m_conn)
        return;
    ++m_hearings;
    // A connection that cannot read now is left to the next statement, which reports why.
    if (PQconsumeInput(m_conn) == 0)
        return;
    const int self = PQbackendPID(m_conn);
    bool changed = false;
    while (PGnotify* note = PQnotifies(m_conn)) {
        changed = changed || (note->be_pid != self && qstrcmp(note->relname, kPgTablesChangedChannel) == 0);
        PQfreemem(note);
    }
    if (changed)
        OtherWorkstationChangedTables();
}

int PgEngine::LastColumnOf(unsigned int table)
{
    const auto found = m_lastColumns.constFind(table);
    if (found != m_lastColumns.constEnd())
        return *found;
    const QByteArray last = ServerValue(QStringLiteral("SELECT max(attnum) FROM pg_catalog.pg_attribute WHERE attrelid "
                                                       "= %1 AND attnum > 0 AND NOT attisdropped")
                                            .arg(table),
                                        QString());
    return *m_lastColumns.insert(table, last.toInt());
}

void PgEngine::CopyIn(const QString& copySql, const std::function<bool(QByteArray& line)>& nextLine,
                      const QString& context)
{
    if (!m_conn)
        ThrowInvalidOperation(QStringLiteral("No database is open"), context);
    using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;
    const auto drain = [this] {
        while (PGresult* rest = pg::NextResult(*this, m_conn))
            PQclear(rest);
    };
    {
        CountRoundTrip();
        const Result start(pg::Exec(*this, m_conn, ServerSql(copySql).toUtf8().constData()), PQclear);
        if (PQresultStatus(start.get()) != PGRES_COPY_IN)
            ThrowPgError(*this, m_conn, start.get(), context);
    }
    QByteArray line;
    bool sent = true;
    // A line that cannot be sent, or a reader that throws, cancels the copy: the server then refuses it whole.
    try {
        while (sent && nextLine(line))
            sent = PQputCopyData(m_conn, line.constData(), int(line.size())) == 1;
    } catch (...) {
        PQputCopyEnd(m_conn, "the copy was cut off");
        drain();
        throw;
    }
    CountRoundTrip();
    const bool ended = PQputCopyEnd(m_conn, sent ? nullptr : "the copy was cut off") == 1;
    const Result end(ended ? pg::NextResult(*this, m_conn) : nullptr, PQclear);
    drain();
    if (!sent || PQresultStatus(end.get()) != PGRES_COMMAND_OK)
        ThrowPgError(*this, m_conn, end.get(), context);
    CountChanges(QByteArray(PQcmdTuples(end.get())).toLongLong());
}

// The connection is gone: given up because the server did not answer, or lost.
[[noreturn]] static void ThrowLost(const PgEngine& engine, const QString& context, const QString& message)
{
    if (pg::Unanswered(engine))
        pg::ThrowUnanswered(engine, context, false);
    throw DbError(DbError::Kind::General,
                  Prefixed(context, QStringLiteral("The database server cannot be reached (%1)").arg(message)), context);
}

void ThrowPgErrorAndClear(const PgEngine& engine, pg_conn* conn, pg_result* result, const QString& context)
{
    const std::unique_ptr<pg_result, decltype(&PQclear)> owned(result, PQclear);
    ThrowPgError(engine, conn, result, context);
}

void ThrowPgError(const PgEngine& engine, pg_conn* conn, const pg_result* result, const QString& context)
{
    const QString message = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
    const QString state = result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
    const QString column = result ? QString::fromUtf8(PQresultErrorField(result, PG_DIAG_COLUMN_NAME)) : QString();
    const QString table = result ? QString::fromUtf8(PQresultErrorField(result, PG_DIAG_TABLE_NAME)) : QString();
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
        throw LockError(Prefixed(context.isEmpty() ? QStringLiteral("The database") : context,
                                 QStringLiteral("locked by another workstation; gave up after waiting %1 ms (%2)")
                                     .arg(engine.BusyTimeout())
                                     .arg(message)),
                        context);
    if (state == QLatin1String("23502"))
        throw RequiredFieldError(Prefixed(context, QStringLiteral("Field '%1' must have a value").arg(column)), context,
                                 column);
    if (state.startsWith(QLatin1String("23")))
        throw KeyViolationError(Prefixed(context, QStringLiteral("Key violation (%1)").arg(message)), context, column);
    if (state == QLatin1String("42P01"))
        throw MissingTableError(Prefixed(context, QStringLiteral("Table does not exist (%1)").arg(message)),
                                context.isEmpty() ? table : context);
    if (state == QLatin1String("42703"))
        throw MissingFieldError(Prefixed(context, QStringLiteral("Field not found (%1)").arg(message)), context, column);
    if (state == QLatin1String("XX001") || state == QLatin1String("XX002"))
        throw CorruptDatabaseError(Prefixed(context, QStringLiteral("the database is damaged (%1)").arg(message)),
                                   context);
    if (state == QLatin1String("57014") && engine.Options().StatementTimeoutSeconds > 0)
        throw DbError(DbError::Kind::General,
                      Prefixed(context, QStringLiteral("The database server did not answer within %1 seconds; the "
                                                       "statement was given up (%2)")
                                            .arg(engine.Options().StatementTimeoutSeconds)
                                            .arg(message)),
                      context);
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")) ||
        PQstatus(conn) != CONNECTION_OK)
        ThrowLost(engine, context, message);
    throw DbError(DbError::Kind::General, Prefixed(context, message), context);
}

} // namespace kyx::db
