#pragma once
// The databases of a workstation: one SQLite file per data folder, all held by ONE connection. The first
// database opened is SQLite's "main"; every further one is ATTACHed under its own schema name, so a statement
// can join across them and a transaction that writes several files commits them atomically.
//
// Databases are registered by name ("dbTbls", "dbData", "dbCompany"; names compare case-insensitively) or are
// opened on demand for a folder path (a dataset whose database name is a folder). Re-pointing a name at another
// folder (the company database at a company change) closes the datasets bound to it first, because SQLite
// refuses to DETACH while a statement on that schema is open.
//
// Sharing the folders between workstations: every file uses the rollback journal (journal_mode=DELETE; WAL
// needs shared memory, which a network folder does not give), synchronous=FULL so that a post is on disk when
// it returns, and a busy timeout so that a lock held by another workstation is waited on for a bounded time and
// then reported as a LockError naming what was locked. Writes take the lock up front (BEGIN IMMEDIATE), which
// keeps two workstations from deadlocking on a lock upgrade, or with their first statement when that writes (see
// Transaction::Lock).
#include "platform/db/SqlTranslator.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kyx::db
{

class Dataset;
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

    explicit Session(const QString& connectionName = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The session datasets use when they are given none (the application installs its session at start).
    static Session* Default();
    static void SetDefault(Session* session);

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

    QSqlDatabase QtDatabase() const;
    sqlite3* Handle() const { return m_handle; }
    QString ConnectionName() const { return m_connectionName; }

    // --- for the dataset layer ---
    void RegisterDataset(Dataset* dataset);
    void UnregisterDataset(Dataset* dataset);
    // Records that a dataset wrote inside the current transaction; a rollback refreshes it.
    void NoteWrite(Dataset* dataset);
    // Grows with every row this connection writes and every rollback: rows read before it last changed may be
    // out of date.
    qint64 WriteCount() const;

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
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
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
    QString NewSchemaName(const QString& name) const;
    void OpenMain(const QString& file);
    // Reopens the connection over a stand-in main file and attaches `others` again, as they were.
    void ReopenOverStandIn(const QList<Database>& others);
    void RemoveStandIn();
    void CloseConnection();
    void Attach(const Database& db);
    void Detach(const Database& db);
    void Configure(const QString& schema, const QString& file);
    void CloseDatasetsOn(const QString& name);
    void FinalizeStatements();

    // A prepared statement for sql: from the cache (entry returned) or prepared for this use only (nullptr).
    CachedStatement* Acquire(const QString& sql, sqlite3_stmt*& statement, const QString& context);
    void Release(CachedStatement* entry, sqlite3_stmt* statement);

    void BeginLevel(const QString& context, bool lockUpFront);
    void CommitLevel(const QString& context);
    void RollbackLevel();

    QString m_connectionName;
    QSqlDatabase m_db;
    sqlite3* m_handle = nullptr;
    QList<Database> m_databases;
    QString m_standIn; // the stand-in main file while the main database is released
    int m_busyTimeout = 5000;
    std::unordered_map<QString, CachedStatement, Hasher> m_statements; // nodes stay put while in use
    std::vector<Dataset*> m_datasets;
    std::vector<Level> m_levels;
    qint64 m_rollbacks = 0;
};

} // namespace kyx::db
