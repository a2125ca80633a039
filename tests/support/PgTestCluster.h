#pragma once
// A private PostgreSQL cluster for the suites that need a server: initdb and pg_ctl of the machine's PostgreSQL
// server binaries make it in a temporary folder, it listens on a free loopback port and on a unix socket inside
// that folder, and it is stopped and removed again. The test role ("kyx_test", a superuser) logs on without a
// password; every other role must give its password, so that a suite can prove a password really travels.
// Run as root, the server runs as the unprivileged user "kyxtest" (the server refuses to run as root).
#include "platform/db/pg/PgEngine.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kyxtest {

class PgTestCluster {
public:
    PgTestCluster();
    ~PgTestCluster();
    PgTestCluster(const PgTestCluster&) = delete;
    PgTestCluster& operator=(const PgTestCluster&) = delete;

    // The folder of the server binaries (initdb, pg_ctl, postgres, psql, pg_dump, pg_restore): $KYX_PG_BIN when
    // set, else the newest /usr/lib/postgresql/<major>/bin that has them; empty when none has them.
    static QString FindBinDir();

    // Makes and starts the cluster; false with the reason when it cannot (no binaries, no "kyxtest" user when
    // run as root, initdb or the server failing: the reason carries the server log's tail).
    bool Start(QString* why);
    // Stops the server (fast shutdown) and removes the folder; harmless when not started.
    void Stop();
    // Stops the server at once, as a cut network or a crashed host would look to its clients; Restart brings
    // the same cluster up again on the same port.
    bool Kill(QString* why);
    bool Restart(QString* why);
    // Stops every process of the server where it stands (SIGSTOP), as a hung server host looks to its clients:
    // their connections stay open and nothing answers on them, nor on a new one. Resume lets them run on.
    bool Pause(QString* why);
    bool Resume(QString* why);
    bool IsRunning() const { return m_running; }
    // After a Start that failed: whether the machine has no server to start (no binaries, or no "kyxtest" user
    // under root), as against a server that failed.
    bool Missing() const { return m_missing; }

    QString BinDir() const { return m_binDir; }
    QString Folder() const;           // the temporary folder (the socket lives here, the data below it)
    QString SocketDir() const { return Folder(); }
    int Port() const { return m_port; }
    static QString Role() { return QStringLiteral("kyx_test"); }
    // libpq connection strings for the test role: over the unix socket, and over loopback TCP.
    QString Conninfo(const QString& database = QStringLiteral("postgres")) const;
    QString TcpConninfo(const QString& database = QStringLiteral("postgres")) const;
    // The engine's connection options for the test role over the unix socket.
    kyx::db::PgConnectionOptions Options(const QString& database) const;

    // Runs SQL through psql as the test role (stops at the first error); the output rows are unaligned,
    // tuples only, '|' between columns. False with psql's message when the SQL fails.
    bool Sql(const QString& database, const QString& sql, QString* output = nullptr, QString* why = nullptr) const;
    // A fresh, empty database (dropped first when it exists).
    bool CreateDatabase(const QString& name, QString* why = nullptr) const;

    // One cluster shared by every test of the executable, started on first use and stopped when the
    // application object goes; null with the reason when it cannot start (the reason is kept for later calls).
    // `missing` tells that the machine has no server to start (no binaries, or no "kyxtest" user under root),
    // as against a server that failed.
    static PgTestCluster* Shared(QString* why, bool* missing = nullptr);
    // Stops the shared cluster when one was started, and starts none: for a program ended by a signal, whose
    // application object never goes.
    static void StopShared();
    // $KYX_PG_REQUIRED set (CI sets it): a machine without a server fails the suites instead of skipping them.
    static bool Required();

private:
    bool RunTool(const QString& tool, const QStringList& args, QString* why, bool asServerUser,
                 QString* output = nullptr, int timeoutMs = 120000) const;
    bool StartServer(QString* why);
    bool SignalServer(int signal, QString* why);
    bool m_missing = false;
    QString LogTail() const;

    struct TempFolder;
    std::unique_ptr<TempFolder> m_folder;
    QString m_binDir;
    int m_port = 0;
    bool m_running = false;
};

} // namespace kyxtest

// Skips the running test, with the reason, when this machine has no PostgreSQL server to start (unless
// $KYX_PG_REQUIRED), fails it when the server would not start; otherwise binds `var` to the shared cluster.
#define KYX_PG_CLUSTER_OR_SKIP(var)                                                                                  \
    QString var##Why;                                                                                                \
    bool var##Missing = false;                                                                                       \
    kyxtest::PgTestCluster* var = kyxtest::PgTestCluster::Shared(&var##Why, &var##Missing);                          \
    if (!var && var##Missing && !kyxtest::PgTestCluster::Required())                                                 \
        GTEST_SKIP() << "no private PostgreSQL server: " << var##Why.toStdString();                                  \
    if (!var)                                                                                                        \
    FAIL() << "the private PostgreSQL server did not start: " << var##Why.toStdString()
