#pragma once
// The databases of a workstation, held by ONE connection of a database engine (see Engine.h): the embedded
// SQLite files (one per data folder, see sqlite/SqliteEngine.h) unless the session is given another engine.
// Every database has its own schema name, so a statement can join across them and a transaction that writes
// several of them commits them atomically.
//
// Databases are registered by name ("dbTbls", "dbData", "dbCompany"; names compare case-insensitively) or are
// opened on demand for a folder path (a dataset whose database name is a folder). Re-pointing a name at another
// folder (the company database at a company change) closes the datasets bound to it first, because SQLite
// refuses to DETACH while a statement on that schema is open.
//
// Writes take the lock up front (BEGIN IMMEDIATE on SQLite), which keeps two workstations from deadlocking on a
// lock upgrade, or with their first statement when that writes (see Transaction::Lock). A lock held by another
// workstation is waited on for the busy timeout and then reported as a LockError naming what was locked.
#include "platform/db/SqlTranslator.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace kyx::db
{

class Dataset;
class Engine;
class EngineStatement;
class Statement;
class Transaction;

class Session
{
public:
    // The three databases of the system.
    static const QString dbTbls;
    static const QString dbData;
    static const QString dbCompany;
    // The name of the SQLite file kept in each data folder.
    static const QString DatabaseFileName;

    // A session on the engine the engine factory makes: the embedded SQLite files unless one is installed.
    explicit Session(const QString& connectionName = {});
    // A session on the given engine.
    explicit Session(std::unique_ptr<Engine> engine);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Makes the engine of every session made without one from now on; empty (the program's case): the embedded
    // SQLite files. The suites install one to run the same tests on the database server.
    using EngineFactory = std::function<std::unique_ptr<Engine>(const QString& connectionName)>;
    static void SetEngineFactory(EngineFactory factory);

    // Opens the database `name` on `folder` (which must exist; the file is created when missing), or re-points
    // it when it is open on another folder. Throws CorruptDatabaseError for a file that is not a database,
    // DbError when the folder does not exist, LockError when the wait for a lock runs out.
    void OpenDatabase(const QString& name, const QString& folder);
    // Closes the datasets bound to it and releases its file. The others stay open under their schema names,
    // their datasets with them: when it is the main database, the connection is reopened over an empty stand-in
    // file (in the temporary folder, removed when the session closes) and the others are attached again.
    void CloseDatabase(const QString& name);
    bool IsOpen(const QString& name) const;
    QStringList DatabaseNames() const;

    // For a registered name (any case) or the folder of an open database: its registered name. A folder that
    // no database is open on is opened under its own path as name. Throws DbError for an unknown name.
    QString ResolveDatabase(const QString& nameOrFolder);
    QString Folder(const QString& name) const;
    // The SQLite file of the database (embedded engine only).
    QString FilePath(const QString& name) const;
    QString Schema(const QString& name) const;

    void SetBusyTimeout(int milliseconds);
    int BusyTimeout() const { return m_busyTimeout; }

    // SQL of the system -> SQLite SQL: macros, table names, parameters (see SqlTranslator.h). Bare table names
    // that exist in `database` are qualified with its schema.
    TranslatedSql Translate(const QString& sql, const QString& database = {});

    // Runs SQL (translated first) with positional values bound to its parameters in order; returns the number
    // of rows changed. Values are stored values or any type ValueToStored understands for text columns.
    int ExecSQL(const QString& sql, const QList<QVariant>& params = {}, const QString& database = {});
    // The first column of the first row (null when there is no row).
    QVariant SelectValue(const QString& sql, const QList<QVariant>& params = {}, const QString& database = {});
    // Does the table (name as the system writes it, ".db" allowed) exist in the database?
    bool TableExists(const QString& database, const QString& table);

    bool InTransaction() const { return !m_levels.empty(); }
    // Runs fn after the outermost transaction commits (at once when none is active); dropped on rollback.
    void AfterCommit(std::function<void()> fn);

    Engine& GetEngine() const { return *m_engine; }
    // A new session on the same data (the same files, or the same server and its watch) with nothing open: a
    // session is used by one thread at a time, so a worker opens what it needs on a twin of its own, on its own
    // thread.
    std::unique_ptr<Session> Twin() const;
    // SQLite only: the connection of the embedded engine (nullptr when closed or on another engine), for the
    // tools that work on the files themselves (repair, backup).
    sqlite3* Handle() const;
    QString ConnectionName() const { return m_connectionName; }

    // --- for the dataset layer ---
    void RegisterDataset(Dataset* dataset);
    void UnregisterDataset(Dataset* dataset);
    // Records that a dataset wrote inside the current transaction; a rollback refreshes it.
    void NoteWrite(Dataset* dataset);
    // Grows with every row this connection writes and every rollback: rows read before it last changed may be
    // out of date.
    qint64 WriteCount() const;
    // The statements found in the statement cache by their text, or prepared: a user that keeps a hint (see
    // StatementHint) takes its statement again without either.
    qint64 StatementLookups() const { return m_lookups; }

private:
    friend class Statement;
    friend class Transaction;

    struct Database {
        QString name;
        QString folder;
        QString schema;
    };

public:
    struct CachedStatement {
        std::unique_ptr<EngineStatement> statement;
        bool inUse = false;
    };
    // Where a statement run again and again was found in the cache the last time: while the cache still holds
    // it, the next run of the same text takes it at once, without hashing and comparing the whole text. The
    // text is kept (shared, not copied), so that the same characters mean the same text.
    struct StatementHint {
        QString text;
        CachedStatement* entry = nullptr;
        quint64 generation = 0;
    };

private:
    struct Hasher {
        std::size_t operator()(const QString& text) const noexcept { return qHash(text); }
    };
    struct Level {
        std::vector<Dataset*> touched;
        std::vector<std::function<void()>> afterCommit;
    };

    const Database* Find(const QString& name) const;
    const Database* FindByFolder(const QString& folder) const;
    QString NewSchemaName(const QString& name, const QString& folder) const;
    void CloseConnection();
    // After an engine failed to open, re-point or close: forgets (and closes the datasets of) what it lost.
    void ForgetLostDatabases();
    void CloseDatasetsOn(const QString& name);
    void FinalizeStatements();
    bool SchemaHasTable(const QString& schema, const QString& table);

    // A prepared statement for sql: from the cache (entry returned) or prepared for this use only (nullptr, and
    // `owned` holds it).
    CachedStatement* Acquire(const QString& sql, EngineStatement*& statement, std::unique_ptr<EngineStatement>& owned,
                             const QString& context, StatementHint* hint);
    void Release(CachedStatement* entry, EngineStatement* statement);

    void BeginLevel(const QString& context, bool lockUpFront);
    void CommitLevel(const QString& context);
    void RollbackLevel();

    QString m_connectionName;
    std::unique_ptr<Engine> m_engine;
    QList<Database> m_databases;
    int m_busyTimeout = 5000;
    std::unordered_map<QString, CachedStatement, Hasher> m_statements; // nodes stay put while in use
    quint64 m_statementsDropped = 0; // grows whenever statements leave the cache (hints taken before are void)
    qint64 m_lookups = 0;
    std::vector<Dataset*> m_datasets;
    std::vector<Level> m_levels;
    qint64 m_rollbacks = 0;
};

} // namespace kyx::db
