#pragma once
// The database server of a multi-workstation installation as the administration tools reach it: the engine's
// own connection (PgEngine) for statements and COPY, and the server's client programs (pg_dump, pg_restore,
// psql) as child processes. The password travels to a child only through a password file in memory named by
// PGPASSFILE, never on its command line nor on a disk, and is never logged.
#include "platform/db/pg/PgEngine.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The connection of the workstation and where the server's client programs are.
struct TPgServer : kyx::db::PgConnectionOptions {
    QString BinDir; // folder of pg_dump, pg_restore, psql (empty: the newest /usr/lib/postgresql/*/bin, else PATH)

    // The connection string for a client program's command line: everything but the password.
    QString ToolConninfo() const;
    // Hidden: it carries the password, which must never reach a command line.
    QString Conninfo() const = delete;
    // The full path of one of the server's client programs.
    QString Tool(const QString& name) const;
};

// The result of a child program: its exit, and what it wrote to its error channel.
struct TPgToolRun {
    bool Ok = false;
    QString Errors;
    QByteArray Output;
};
// The name of the thread that waits for a client program.
inline constexpr char16_t kPgToolWorkerName[] = u"Database-server tool";

// Runs one of the server's client programs with the arguments as a list, on a thread of its own through the
// program's waiter (platform/wait/WorkerWait.h); the password reaches it through a password file in memory that
// only it inherits. `started` (when set) is called, on that thread, once it runs.
TPgToolRun RunPgTool(const TPgServer& server, const QString& tool, const QStringList& args,
                     int timeoutMs = 3600 * 1000, const std::function<void()>& started = {});

// One connection to the server, logged on and checked as the program's own, without the workstation's limit on a
// statement's time (administration work on a large table takes long). Every call throws
// kyx::db::DbError (a std::runtime_error) with the server's message on failure.
class TPgLink {
public:
    explicit TPgLink(const kyx::db::PgConnectionOptions& server);

    // Runs a statement with bound parameters ($1, $2, ...); the rows as text (a NULL is a null QString).
    std::vector<QStringList> Exec(const QString& sql, const QStringList& params = {});
    // The first column of the first row (null when there is no row).
    QString Scalar(const QString& sql, const QStringList& params = {});
    // COPY ... FROM STDIN: `copySql` starts it, every line `nextLine` gives is sent in the text format.
    void CopyIn(const QString& copySql, const std::function<bool(QByteArray& line)>& nextLine);
    int ServerVersion() const { return m_engine.ServerVersion(); }

private:
    kyx::db::PgEngine m_engine;
};
