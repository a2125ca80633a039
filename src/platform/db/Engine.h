#pragma once
// What the dataset layer asks of a database engine: a connection that holds the databases of a workstation each
// under its own schema name, prepared statements on it, and the few things whose SQL differs between engines.
// Session keeps the bookkeeping (names, folders, datasets, the statement cache, transaction levels); an engine
// only talks to its database. Errors leave an engine as the layer's DbError types.
#include "platform/db/SqlTranslator.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace kyx::db
{

class ServerWatch;
class Session;

// Where a result column comes from: empty for an expression.
struct ColumnOrigin {
    QString Schema;
    QString Table;
    QString Column;
};

// One prepared statement: bind, step, read; Reset ends a run and leaves the bindings.
class EngineStatement
{
public:
    virtual ~EngineStatement() = default;

    // A stored value (null, integers, Booleans, doubles, text, bytes) for placeholder index (1-based).
    virtual void Bind(int index, const QVariant& value) = 0;
    virtual void ClearBindings() = 0;
    virtual int ParameterCount() const = 0;
    // Runs to the next row; false when there is none. Throws DbError.
    virtual bool Step() = 0;
    // Rows changed by the last run that came to its end.
    virtual int Changes() const = 0;
    virtual void Reset() = 0;

    virtual int ColumnCount() const = 0;
    virtual QString ColumnName(int column) const = 0;
    virtual QVariant Column(int column) const = 0; // null, qlonglong, double, QString or QByteArray
    virtual qint64 ColumnInt64(int column) const = 0;
    virtual bool ColumnIsNull(int column) const = 0;
    // The type the column was declared with in its table; empty for an expression.
    virtual QString ColumnDeclaredType(int column) const = 0;
    virtual ColumnOrigin Origin(int column) const = 0;
    virtual QString Sql() const = 0;
};

class Engine
{
public:
    enum class Kind { Sqlite, Postgres };

    virtual ~Engine() = default;
    virtual Kind EngineKind() const = 0;
    virtual bool Connected() const = 0;
    // A new engine, not connected yet, on the same database as this one (the same files, or the same server with
    // the same watch): for a session of another thread (see Session::Twin).
    virtual std::unique_ptr<Engine> Twin(const QString& connectionName) const = 0;
    // Whether the database server answers, as every connection to it finds (see ServerWatch.h); nullptr for an
    // engine without a server.
    virtual ServerWatch* Watch() const { return nullptr; }
    // From any thread: whatever the engine waits on its database server for, now or later, is given up at once and
    // fails (a worker being let go has no more use for its connection). Nothing for an engine without a server.
    virtual void Interrupt() {}

    // The schema the engine gives the first database it opens itself ("main" for SQLite); empty when the session
    // names every schema.
    virtual QString FirstSchema() const = 0;
    // A schema name for database `name` on `folder`, or empty to let the session make one from the name.
    virtual QString SchemaFor(const QString& name, const QString& folder) const = 0;
    // Opens the database of folder under schema (creating what is missing), points an open schema at another
    // folder, or closes one. The session finalizes its idle statements before a re-point or a close. When one of
    // these throws, the session asks IsOpen of every database it had.
    virtual void Open(const QString& schema, const QString& folder, const QString& context) = 0;
    virtual void Repoint(const QString& schema, const QString& folder, const QString& context) = 0;
    virtual void Close(const QString& schema) = 0;
    virtual bool IsOpen(const QString& schema) const = 0;
    virtual void Disconnect() = 0;

    // One statement of the engine's own SQL. Throws DbError (context names the table or task).
    virtual std::unique_ptr<EngineStatement> Prepare(const QString& sql, const QString& context) = 0;
    // A query with one row when a table or view named by parameter 1 (any case) exists in the schema.
    virtual QString TableExistsSql(const QString& schema) const = 0;

    // The statement that starts an outermost transaction.
    virtual QString BeginSql(bool lockUpFront) const = 0;
    // Rolls back the whole transaction (empty savepoint) or to the savepoint and releases it; never throws.
    virtual void RollbackQuietly(const QString& savepoint) = 0;
    // Grows with every row the connection writes.
    virtual qint64 TotalChanges() const = 0;
    // The row id of the row the connection inserted last.
    virtual qint64 LastInsertId() const = 0;
    virtual void SetBusyTimeout(int milliseconds) = 0;
    // The dialect the translator writes for this engine.
    virtual SqlDialect Dialect() const = 0;

    // Named locks between workstations, which the engine releases itself when a workstation's connection ends
    // (a crashed workstation's too). Engines without them (the embedded files keep lock files in the data folders
    // instead) throw InvalidOperation from the three calls.
    virtual bool HasNamedLocks() const { return false; }
    // Takes the lock for this connection unless another one holds it (false then, at once).
    virtual bool TryNamedLock(const QString& name);
    virtual void ReleaseNamedLock(const QString& name);
    // The same lock, shared: any number of connections hold it together, and while one does nobody takes it
    // alone (TryNamedLock is refused), nor does a connection take it shared while another holds it alone.
    virtual bool TryNamedLockShared(const QString& name);
    virtual void ReleaseNamedLockShared(const QString& name);
    // Does this connection hold the lock (alone, or shared) now? A connection the server lost and the engine made
    // again holds none of the locks taken before.
    virtual bool HoldsNamedLock(const QString& name, bool shared);
    // Makes the engine's connection when it has none yet, without opening a database: a connection that only holds
    // named locks. Nothing for an engine without a server.
    virtual void ConnectForLocks() {}
    // Takes the lock until the current transaction ends, waiting at most the busy timeout (LockError after it).
    virtual void NamedLockForTransaction(const QString& name, const QString& context);

    // How one step of a statement's plan reads. The query layer reads a result after a rowid, or by pages of
    // rowids, only where the plan shows the rows come in rowid order or are found by their rowid; an engine whose
    // plans cannot show that says OtherRead for each table read, and results are then read as they stand.
    enum class PlanStep {
        RowidOrderScan, // the whole table in rowid order
        IndexScan,      // the whole table through an index
        RowidSearch,    // rows found by their rowid
        IndexSearch,    // rows found through an index
        OtherRead,      // a table read some other way
        ConstantRow,    // no table
        Other           // a sort, a subquery, a merge ...
    };
    // The steps of the plan of sql (the layer's SQL, as Prepare takes it), its parameters bound to values.
    // Throws DbError.
    virtual QList<PlanStep> QueryPlan(const QString& sql, const QList<QVariant>& values) = 0;
    // The primary key columns of a table of schema, in key order; empty when it has none or is no table.
    virtual QStringList PrimaryKeyColumns(const QString& schema, const QString& table) = 0;
};

// Whether the session keeps its data on the database server (as against the embedded files): the few statements
// whose SQL or whose way differs between the two ask it.
bool OnServer(Session& session);

} // namespace kyx::db
