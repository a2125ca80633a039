#pragma once
// The database server of a multi-workstation installation as the administration tools reach it: libpq for
// statements and COPY, and the server's own client programs (pg_dump, pg_restore, psql) as child processes.
// The password travels to a child only through a private password file named by PGPASSFILE, never on its
// command line, and is never logged.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct TPgServer {
    QString Host;      // a name, an address or a unix socket folder
    int Port = 5432;
    QString Database;
    QString User;
    QString Password;  // plain, in memory only
    QString BinDir;    // folder of pg_dump, pg_restore, psql (empty: the newest /usr/lib/postgresql/*/bin, else PATH)

    // libpq's connection string without the password (values quoted as libpq reads them).
    QString Conninfo() const;
    // The full path of one of the server's client programs.
    QString Tool(const QString& name) const;
};

// A schema or table name quoted for SQL ("a""b").
QString PgIdent(const QString& name);
// A string quoted as an SQL literal ('it''s').
QString PgLiteral(const QString& text);

// The result of a child program: its exit, and what it wrote to its error channel.
struct TPgToolRun {
    bool Ok = false;
    QString Errors;
    QByteArray Output;
};
// Runs one of the server's client programs with the arguments as a list; the password reaches it through a
// password file that exists only while it runs. `started` (when set) is called once it runs.
TPgToolRun RunPgTool(const TPgServer& server, const QString& tool, const QStringList& args,
                     int timeoutMs = 3600 * 1000, const std::function<void()>& started = {});

// One libpq connection. Every call throws std::runtime_error with the server's message on failure.
class TPgLink {
public:
    explicit TPgLink(const TPgServer& server);
    ~TPgLink();
    TPgLink(const TPgLink&) = delete;
    TPgLink& operator=(const TPgLink&) = delete;

    // Runs a statement with bound parameters ($1, $2, ...); the rows as text (a NULL is a null QString).
    std::vector<QStringList> Exec(const QString& sql, const QStringList& params = {});
    // The first column of the first row (null when there is no row).
    QString Scalar(const QString& sql, const QStringList& params = {});
    // COPY ... FROM STDIN: `copySql` starts it, `rows` are sent as text-format lines, and the copy is ended.
    void CopyIn(const QString& copySql, const std::function<bool(QByteArray& line)>& nextLine);
    int ServerVersion() const;

private:
    struct Conn;
    std::unique_ptr<Conn> m_conn;
};
