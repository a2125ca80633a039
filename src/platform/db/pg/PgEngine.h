#pragma once
// The database server engine, on PostgreSQL's client library (libpq): the databases of a workstation are
// schemas of ONE server database, shared by every workstation of the installation: "tbls" and "data" for the
// two fixed ones, "company_<id>" for the folder of company <id> ("Company <id>"), and the folder's own name
// for any other folder. Schemas are made when first opened. Every identifier on the server is lower case (see
// SqlTranslator.h); statements the layer writes itself pass through ServerSql on their way in.
//
// A statement runs when it is first stepped and its whole result is fetched at once, so that another statement
// can run on the connection while its rows are read. A lock another workstation holds is waited on for the busy
// timeout (lock_timeout) and then reported as a LockError.
//
// A connection lost between transactions (the server restarted, the network was cut and came back) is made anew
// by the next statement; a read or the start of a transaction that found it lost is sent once more on the new
// one. A transaction the loss cut off was undone by the server: every further statement of it is refused until
// it is rolled back, so that nothing of it is taken for saved.
#include "platform/db/Engine.h"
#include "platform/db/WaitBreaker.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

struct pg_conn;
struct pg_result;

namespace kyx::db
{

// Where the server is and who logs on (the workstation INI's [Database] section). The password is plain here:
// it never leaves the process except to the server.
struct PgConnectionOptions {
    QString Host;
    int Port = 5432;
    QString Database;
    QString User;
    QString Password;
    int ConnectTimeoutSeconds = 10;
    // A link that stops answering (a cut cable, a server machine gone) is given up after about twice this many
    // seconds without a word from the server; 0 leaves it to the system (hours). As the workstation INI's default.
    int KeepaliveSeconds = 15;
    // A statement the server has not finished after this many seconds is given up by the server; 0: no limit.
    int StatementTimeoutSeconds = 0;
    // A server that has said nothing for this many seconds since a statement went to it is asked for a new
    // connection. One that does not take it either (stopped, or its host hung: it keeps its connections, answers
    // no cancel and never reaches its own time-out) is given up: the connection is dropped, the server undoes the
    // transaction it cut off, and the next statement connects anew. One that takes it is at work and is waited on
    // up to StatementTimeoutSeconds more. 0: no limit. The default with the connection's own time-out for the
    // question keeps the clerk's wait for the word under a minute.
    int AnswerSeconds = 20;
    // A libpq connection string: every value quoted, quotes and backslashes escaped.
    QString Conninfo() const;
    // The same without the password, for messages.
    QString Describe() const;
};

// The layer's own SQL (numbered "?n" or bare "?" placeholders, quoted identifiers in any case) as the server's:
// "$n" placeholders and lower-case quoted identifiers. Text in single quotes is kept as it is.
QString ServerSql(const QString& sql);
// Server SQL with every ORDER BY term that does not place its nulls given the embedded engine's place for them:
// NULLS FIRST ascending, NULLS LAST descending (the row id, never null, is left as it is).
QString ServerNullOrder(const QString& sql);

// The server's channel on which a workstation that changed a table (made, restructured, dropped it, or changed its
// indexes) tells the others when its change commits: what they keep of the shapes of tables is then asked anew.
inline constexpr char kPgTablesChangedChannel[] = "kyx_tables_changed";

class PgStatement;
class ServerWatch;
namespace pg
{
struct Attempt;
struct ConnectionState;
} // namespace pg

class PgEngine : public Engine
{
public:
    // The oldest server major version the engine works with.
    static constexpr int kOldestServerVersion = 13;

    // watch: what every connection of the workstation to this server reports to; none: a watch of the engine's
    // own, which its twins share.
    explicit PgEngine(PgConnectionOptions options, std::shared_ptr<ServerWatch> watch = nullptr);
    ~PgEngine() override;

    Kind EngineKind() const override { return Kind::Postgres; }
    bool Connected() const override { return m_conn != nullptr; }
    std::unique_ptr<Engine> Twin(const QString& connectionName) const override;
    ServerWatch* Watch() const override { return m_watch.get(); }
    void Interrupt() override { m_breaker.Break(); }
    // What cuts the engine's waits short (see WaitBreaker.h).
    const WaitBreaker& Breaker() const { return m_breaker; }
    // How long the watch's probe rests between two tries while the server is given up, and the longest the probe's
    // own connection waits (the connection time-out when shorter).
    static constexpr int kProbeRestMs = 5000;
    static constexpr int kProbeConnectSeconds = 5;
    QString FirstSchema() const override { return {}; }
    QString SchemaFor(const QString& name, const QString& folder) const override;
    void Open(const QString& schema, const QString& folder, const QString& context) override;
    void Repoint(const QString& schema, const QString& folder, const QString& context) override;
    void Close(const QString& schema) override;
    bool IsOpen(const QString& schema) const override { return m_schemas.contains(schema); }
    void Disconnect() override;

    std::unique_ptr<EngineStatement> Prepare(const QString& sql, const QString& context) override;
    QString TableExistsSql(const QString& schema) const override;
    QString BeginSql(bool lockUpFront) const override;
    void RollbackQuietly(const QString& savepoint) override;
    qint64 TotalChanges() const override { return m_totalChanges; }
    qint64 LastInsertId() const override;
    void SetBusyTimeout(int milliseconds) override;
    SqlDialect Dialect() const override { return SqlDialect::Postgres; }
    // Plans (see PgPlan.cpp): no step reads in rowid order, and none is a search by rowid.
    QList<PlanStep> QueryPlan(const QString& sql, const QList<QVariant>& values) override;
    QStringList PrimaryKeyColumns(const QString& schema, const QString& table) override;
    bool HasNamedLocks() const override { return true; }
    bool TryNamedLock(const QString& name) override;
    void ReleaseNamedLock(const QString& name) override;
    bool TryNamedLockShared(const QString& name) override;
    void ReleaseNamedLockShared(const QString& name) override;
    bool HoldsNamedLock(const QString& name, bool shared) override;
    void ConnectForLocks() override { Connect(); }
    void NamedLockForTransaction(const QString& name, const QString& context) override;
    // The server's advisory lock key of a lock name (the same on every workstation).
    static qint64 LockKey(const QString& name);
    // The condition that finds the granted rows of a named lock in the server's lock list (pg_catalog.pg_locks under
    // alias), for the questions who holds it and how.
    static QString HeldLockCondition(const QString& name, const QString& alias);

    // Runs SQL of the server's own (no parameters, several statements allowed). Throws DbError.
    void ExecServer(const QString& sql, const QString& context);
    int ServerVersion() const;
    int BusyTimeout() const { return m_busyTimeout; }
    // Where the engine connects (the administration tools reach the same server with the same role).
    const PgConnectionOptions& Options() const { return m_options; }

    // For the administration tools (backup, move), which work on the server before any schema is open:
    // connects now (nothing when connected). Throws DbError.
    void Connect();
    // The connection for the next statement, made anew when it was lost between transactions. Throws DbError
    // when it cannot be made, or when the loss cut off a transaction that has not been rolled back yet.
    pg_conn* LiveConnection(const QString& context);
    // After a statement failed: whether the connection is lost. `inTransaction`: the statement belonged to a
    // transaction of the caller's, which the loss has undone.
    bool ConnectionLost(bool inTransaction);
    // Whether a transaction of the caller's (not the readers' own) is going on on the live connection.
    bool InCallersTransaction() const;
    // COPY ... FROM STDIN: `copySql` starts it, every line `nextLine` gives is sent in the text format, and the
    // copy ends when it returns false. Throws DbError (the copy is then cancelled).
    void CopyIn(const QString& copySql, const std::function<bool(QByteArray& line)>& nextLine, const QString& context);

    // Round trips to the server since the engine was made: every wait for the server's answer counts one (steps
    // sent together count one). An operation's count is part of its cost that no later change should raise
    // unnoticed.
    quint64 RoundTrips() const { return m_roundTrips; }
    // Times the engine read from the connection what the server may have sent unasked (a system call each, see
    // HearOtherWorkstations): like round trips, a count no later change should raise unnoticed.
    quint64 Hearings() const { return m_hearings; }
    // For the engine's own parts: one more round trip taken; the state kept about the connection (there must be
    // one).
    void CountRoundTrip() const { ++m_roundTrips; }
    pg::ConnectionState& State() const { return *m_state; }
    // Reads what the server has sent unasked (without waiting for it): when another workstation has changed a
    // table, what the engine keeps of the shapes of tables is let go. The server tells a connection only outside a
    // transaction, so inside one the engine asks the catalogue itself (see PgStatement).
    void HearOtherWorkstations();

private:
    friend class PgStatement;
    // The settings every new connection starts with.
    void Configure();
    void Reconnect(const QString& context);
    void CountChanges(qint64 rows) { m_totalChanges += rows; }
    void SearchOpenSchemas(const QString& context);
    // The single value of a query of the server's own (null for none). Throws DbError.
    QByteArray ServerValue(const QString& sql, const QString& context);
    // The table, schema, column and declared type of a result column's source (cached by table and column).
    struct Source {
        ColumnOrigin origin;
        QString declared; // as the dictionary declared the field, else as the server has it
        QString name;     // the field's name as declared (the server's is lower case)
    };
    Source SourceOf(unsigned int table, int column);
    // A column's source from a row of the catalogue query of SourceOf.
    static Source SourceFromCatalogue(const pg_result* result, int row);
    static QString TableName(const QString& schema, const QString& table);
    // After a statement that can make, change or drop tables: what the engine keeps of their shapes (keys, the
    // columns of statements) is asked of the server again.
    void TablesMayHaveChanged();
    // After another workstation changed tables: the sources of columns by table id go too (a table keeps its id
    // when a column is added or a comment changes).
    void OtherWorkstationChangedTables();
    // The number of a table's last column (its columns are never dropped on the server: tables are made anew).
    int LastColumnOf(unsigned int table);

    // A connection that could not be made: the message that says why (after the context), `unreachable` when the
    // server could not be reached, which the watch then gives up (see ServerWatch.h); a server that refused it
    // answers.
    QString NotConnected(const pg::Attempt& attempt, const QString& context, const QString& unreachable) const;

    PgConnectionOptions m_options;
    std::shared_ptr<ServerWatch> m_watch;
    WaitBreaker m_breaker;
    pg_conn* m_conn = nullptr;
    std::unique_ptr<pg::ConnectionState> m_state; // made and let go with m_conn
    mutable quint64 m_roundTrips = 0;
    quint64 m_hearings = 0;
    QStringList m_schemas;
    int m_busyTimeout = 5000;
    bool m_lostTransaction = false; // the connection was lost inside a transaction not rolled back yet
    qint64 m_totalChanges = 0;
    QHash<quint64, Source> m_sources;
    QHash<unsigned int, int> m_lastColumns;
    // A table's key columns by its id, and the id of the table a result column came from last by its name: a
    // list opened again finds its key without asking, and a table made anew under the same name has another id.
    QHash<unsigned int, QStringList> m_keysOf;
    QHash<QString, unsigned int> m_tableNamed;
    QHash<QString, QList<PlanStep>> m_plans; // QueryPlan's answers by statement text
};

// Throws the DbError for a failed result (or, without one, the connection's error).
[[noreturn]] void ThrowPgError(const PgEngine& engine, pg_conn* conn, const pg_result* result, const QString& context);
// The same for a result the caller owns: it is freed on the way out.
[[noreturn]] void ThrowPgErrorAndClear(const PgEngine& engine, pg_conn* conn, pg_result* result, const QString& context);

} // namespace kyx::db
