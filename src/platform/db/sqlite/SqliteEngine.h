#pragma once
// The embedded engine: one SQLite file per data folder, all held by ONE connection. The first database opened is
// SQLite's "main"; every further one is ATTACHed under its own schema name, so a statement can join across them
// and a transaction that writes several files commits them atomically. Re-pointing or closing the main database
// reopens the connection (over an empty stand-in file in the temporary folder while others stay open) and
// attaches the others again.
//
// Sharing the folders between workstations: every file uses the rollback journal (journal_mode=DELETE; WAL
// needs shared memory, which a network folder does not give), synchronous=FULL so that a post is on disk when
// it returns, and a busy wait so that a lock held by another workstation is waited on for a bounded time and
// then reported as a LockError naming what was locked.
#include "platform/db/Engine.h"

#include <QList>

struct sqlite3;
struct sqlite3_stmt;

namespace kyx::db
{

class SqliteEngine : public Engine
{
public:
    explicit SqliteEngine(const QString& connectionName);
    ~SqliteEngine() override;

    Kind EngineKind() const override { return Kind::Sqlite; }
    bool Connected() const override { return m_handle != nullptr; }
    std::unique_ptr<Engine> Twin(const QString& connectionName) const override;
    QString FirstSchema() const override;
    QString SchemaFor(const QString&, const QString&) const override { return {}; }
    void Open(const QString& schema, const QString& folder, const QString& context) override;
    void Repoint(const QString& schema, const QString& folder, const QString& context) override;
    void Close(const QString& schema) override;
    bool IsOpen(const QString& schema) const override;
    void Disconnect() override;

    std::unique_ptr<EngineStatement> Prepare(const QString& sql, const QString& context) override;
    QString TableExistsSql(const QString& schema) const override;
    QString BeginSql(bool lockUpFront) const override;
    void RollbackQuietly(const QString& savepoint) override;
    qint64 TotalChanges() const override;
    qint64 LastInsertId() const override;
    void SetBusyTimeout(int milliseconds) override;
    SqlDialect Dialect() const override { return SqlDialect::Sqlite; }
    QList<PlanStep> QueryPlan(const QString& sql, const QList<QVariant>& values) override;
    QStringList PrimaryKeyColumns(const QString& schema, const QString& table) override;

    sqlite3* Handle() const { return m_handle; }
    int BusyTimeout() const { return m_busyTimeout; }

private:
    struct File {
        QString schema;
        QString path;
        QString context;
    };
    void OpenMain(const QString& file);
    void Attach(const File& file);
    void Detach(const QString& schema);
    void Configure(const QString& schema, const QString& file);
    void Exec(const QString& sql, const QString& context);
    // Reopens the connection over `main` (without a schema: the stand-in) and attaches `others` again.
    void Reopen(const File& main, const QList<File>& others);
    void RemoveStandIn();

    QString m_connectionName;
    sqlite3* m_handle = nullptr;
    QList<File> m_files; // main first
    QString m_standIn;   // the stand-in main file while the main database is released
    int m_busyTimeout = 5000;
};

// A statement of the SQLite engine; its handle is for the readers that copy rows straight out of SQLite.
class SqliteStatement : public EngineStatement
{
public:
    SqliteStatement(SqliteEngine& engine, sqlite3_stmt* statement, const QString& context);
    ~SqliteStatement() override;

    void Bind(int index, const QVariant& value) override;
    void ClearBindings() override;
    int ParameterCount() const override;
    bool Step() override;
    int Changes() const override;
    void Reset() override;
    int ColumnCount() const override;
    QString ColumnName(int column) const override;
    QVariant Column(int column) const override;
    qint64 ColumnInt64(int column) const override;
    bool ColumnIsNull(int column) const override;
    QString ColumnDeclaredType(int column) const override;
    ColumnOrigin Origin(int column) const override;
    QString Sql() const override;

    sqlite3_stmt* Handle() const { return m_stmt; }

private:
    SqliteEngine& m_engine;
    sqlite3_stmt* m_stmt;
    QString m_context;
};

// The value of a column of the statement's current row, typed as SQLite stored it (a null is an invalid QVariant);
// for every reader of SQLite rows, the engine's own and those on a connection of their own.
QVariant SqliteColumnValue(sqlite3_stmt* statement, int column);

// Throws the DbError for an SQLite result code of the engine's connection.
[[noreturn]] void ThrowSqliteError(const SqliteEngine& engine, int resultCode, const QString& context);

} // namespace kyx::db
