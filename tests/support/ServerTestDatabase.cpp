/*
 * Gives the test process its own database on a PostgreSQL server, or leaves it on the embedded
 * engine, by setting the factory from which sessions get their engines. Installing only reads the
 * connection string; the database is made when a session or a test first needs its name. From then
 * on the listener empties it before each test, and it is dropped when the engine is replaced,
 * removed or the process exits. Installed() holds the one current database, and the factory keeps
 * a bare pointer to it, so the factory must be cleared first.
 */
#include "ServerTestDatabase.h"

#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/db/sqlite/SqliteEngine.h"
#include "support/EngineUse.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace kyxtest {

namespace {

using kyx::db::DbError;

// The pattern in ProcessGone and the LIKE in Create spell this prefix out again; the three must
// change together, or stale databases are no longer found.
const char* const kPrefix = "kyx_t_";

// One libpq connection, closed when it goes.
struct Connection {
    pg_conn* conn = nullptr;
    // PQconnectdb waits for the outcome and reports a failure through the connection's status, so
    // Ok must be asked before Run.
    explicit Connection(const QByteArray& conninfo) : conn(PQconnectdb(conninfo.constData())) {}
    ~Connection() { PQfinish(conn); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    bool Ok() const { return PQstatus(conn) == CONNECTION_OK; }
    QString Error() const { return QString::fromUtf8(PQerrorMessage(conn)).trimmed(); }

    // Runs SQL of the server's own; the first column of every row. Throws DbError with the server's message.
    QStringList Run(const QString& sql, const QString& what) const
    {
        // Several statements in one string run as one transaction, and only the last result comes
        // back. DROP DATABASE and CREATE DATABASE refuse to run in a transaction block, so each is
        // sent alone.
        PGresult* result = PQexec(conn, sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(result);
        QStringList rows;
        if (status == PGRES_TUPLES_OK) {
            for (int row = 0; row < PQntuples(result); ++row)
                rows << QString::fromUtf8(PQgetvalue(result, row, 0));
        }
        // The message belongs to the result, so it is copied before PQclear frees it; the throw
        // comes after, so that nothing leaks.
        const QString error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        PQclear(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw DbError(DbError::Kind::General, QStringLiteral("%1: %2").arg(what, error));
        return rows;
    }
};

// Quotes inside are doubled: a"b becomes "a""b".
QString QuoteIdentifier(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The process that named a test database is gone (a process of another user still counts as running).
bool ProcessGone(const QString& database)
{
    // From kyx_t_4711_a3f this takes 4711. A name of another form is not reported as gone and so
    // is never dropped.
    static const QRegularExpression named(QStringLiteral("^kyx_t_(\\d+)_"));
    const auto m = named.match(database);
    if (!m.hasMatch())
        return false;
    const qint64 pid = m.captured(1).toLongLong();
    // Signal 0 only asks whether the process exists. A number of 0 is ruled out first, as kill
    // would take it for the caller's own group. If the number has been given to a new process, the
    // database is kept until that one ends too.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// An empty m_name means that no database exists. The mutex guards the name and the clearing
// connection, as sessions on several threads may ask for the database at once.
class ServerDatabase
{
public:
    explicit ServerDatabase(QString conninfo) : m_conninfo(std::move(conninfo)) {}
    ~ServerDatabase() { Drop(); }

    // Takes the string apart without connecting, so false means an unreadable string and not an
    // absent server. A database named in it is not copied, because Options puts in the one made
    // here.
    bool ReadOptions(QString* why)
    {
        char* error = nullptr;
        PQconninfoOption* parsed = PQconninfoParse(m_conninfo.toUtf8().constData(), &error);
        if (!parsed) {
            *why = QStringLiteral("KYX_TEST_PG_CONNINFO cannot be read: %1")
                       .arg(error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory"));
            PQfreemem(error);
            return false;
        }
        for (PQconninfoOption* o = parsed; o->keyword; ++o) {
            // A keyword that the string does not give has no value, and the option keeps its
            // default.
            if (!o->val)
                continue;
            const QString key = QString::fromLatin1(o->keyword);
            const QString value = QString::fromUtf8(o->val);
            if (key == u"host" || key == u"hostaddr")
                m_options.Host = value;
            else if (key == u"port")
                m_options.Port = value.toInt();
            else if (key == u"user")
                m_options.User = value;
            else if (key == u"password")
                m_options.Password = value;
        }
        PQconninfoFree(parsed);
        return true;
    }

    // Made on first use: the stale databases of gone processes are dropped first.
    QString Name()
    {
        // Create runs with this lock held and must not take it again: the mutex is not recursive.
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_name.isEmpty())
            Create();
        return m_name;
    }

    // Takes no lock itself, because Name does. The first call therefore makes the database and may
    // throw.
    kyx::db::PgConnectionOptions Options()
    {
        kyx::db::PgConnectionOptions options = m_options;
        options.Database = Name();
        return options;
    }

    // Drops each schema except public, information_schema and those starting with pg_, with all
    // they contain. Without a database there is nothing to clear, and none is made for a test that
    // may not need it.
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_name.isEmpty())
            return;
        // The connection is kept from test to test and made anew only when it is missing or
        // broken.
        if (!m_own || !m_own->Ok())
            m_own = std::make_unique<Connection>(DatabaseConninfo(m_name));
        if (!m_own->Ok())
            throw DbError(DbError::Kind::General,
                          QStringLiteral("Cannot connect to the test database %1: %2").arg(m_name, m_own->Error()));
        // A session of the last test still holding a lock is a fault of that test: wait a little, then say so.
        m_own->Run(QStringLiteral("SET client_min_messages = warning; SET lock_timeout = 10000; DO $$ DECLARE s text; BEGIN FOR s IN SELECT nspname "
                                  "FROM pg_catalog.pg_namespace WHERE nspname NOT LIKE 'pg\\_%' AND nspname NOT IN "
                                  "('public', 'information_schema') LOOP EXECUTE format('DROP SCHEMA %I CASCADE', "
                                  "s); END LOOP; END $$"),
                   QStringLiteral("Clearing the test database %1").arg(m_name));
    }

    void Drop()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_own.reset();
        if (m_name.isEmpty())
            return;
        const QString name = m_name;
        // Forgotten before the attempt, so a second Drop, such as the destructor's, does nothing
        // even if this one fails.
        m_name.clear();
        // Connects with the string as given, not to the test database, since a session cannot drop
        // its own.
        Connection admin(m_conninfo.toUtf8());
        // This runs from the destructor and at exit, where an escaping exception would end the
        // process, so a failure is only printed.
        try {
            if (admin.Ok())
                admin.Run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QuoteIdentifier(name)),
                          QStringLiteral("Dropping the test database"));
        } catch (const DbError& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
    }

private:
    QByteArray DatabaseConninfo(const QString& database) const
    {
        // A later keyword wins in a connection string; the names made here need no quoting.
        return (m_conninfo + QStringLiteral(" dbname=") + database).toUtf8();
    }

    void Create()
    {
        Connection admin(m_conninfo.toUtf8());
        if (!admin.Ok())
            throw DbError(DbError::Kind::General,
                          QStringLiteral("Cannot connect to the test server (KYX_TEST_PG_CONNINFO): %1").arg(admin.Error()));
        // The underscores are escaped because a bare one in LIKE stands for any character.
        const QStringList existing =
            admin.Run(QStringLiteral("SELECT datname FROM pg_catalog.pg_database WHERE datname LIKE 'kyx\\_t\\_%'"),
                      QStringLiteral("Listing the test databases"));
        for (const QString& stale : existing) {
            // Databases of living processes stay, so several test programs can share one server.
            if (ProcessGone(stale))
                admin.Run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QuoteIdentifier(stale)),
                          QStringLiteral("Dropping the stale test database %1").arg(stale));
        }
        // Process 4711 with the random number 0xa3f gets kyx_t_4711_a3f. The random part, at most
        // six hex digits, tells apart databases that one process makes in turn.
        const QString name = QLatin1String(kPrefix) + QString::number(::getpid()) + QLatin1Char('_') +
                             QString::number(QRandomGenerator::global()->generate() & 0xffffff, 16);
        admin.Run(QStringLiteral("CREATE DATABASE %1").arg(QuoteIdentifier(name)),
                  QStringLiteral("Making the test database"));
        // Set only after the server made it; if that failed, the name stays empty and the next
        // call tries again.
        m_name = name;
    }

    QString m_conninfo;
    kyx::db::PgConnectionOptions m_options;
    QString m_name;
    std::unique_ptr<Connection> m_own; // on the test database: clears it before each test
    std::mutex m_mutex;
};

std::unique_ptr<ServerDatabase>& Installed()
{
    static std::unique_ptr<ServerDatabase> installed;
    return installed;
}

// A failed clearing is recorded as a failure of the test about to start, so it cannot pass on what
// an earlier test left.
class ClearBeforeEachTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        try {
            ClearServerTestDatabase();
        } catch (const DbError& e) {
            ADD_FAILURE() << "the test cannot start on an empty server database: " << e.what();
        }
    }
};

} // namespace

bool InstallTestEngine(const TestEngine& engine, QString* why)
{
    // The former engine goes first, with its database, so a false below leaves sessions on their
    // default engine.
    RemoveTestEngine();
    // Any name but "pg" means the embedded engine. Unless its use is recorded no factory is set,
    // as the session's default already does the same.
    if (engine.Name != u"pg") {
        // The embedded engine as a session makes it by default, counted when the engine use is recorded.
        if (EngineUseRecorded()) {
            kyx::db::Session::SetEngineFactory([](const QString& connectionName) -> std::unique_ptr<kyx::db::Engine> {
                NoteEngineUse();
                return std::make_unique<kyx::db::SqliteEngine>(connectionName);
            });
        }
        return true;
    }
    auto server = std::make_unique<ServerDatabase>(engine.Conninfo);
    if (!server->ReadOptions(why))
        return false;
    ServerDatabase* database = server.get();
    Installed() = std::move(server);
    // The factory runs for each new session engine; the first one makes the database through
    // Options.
    kyx::db::Session::SetEngineFactory([database](const QString&) -> std::unique_ptr<kyx::db::Engine> {
        NoteEngineUse();
        return std::make_unique<kyx::db::PgEngine>(database->Options());
    });
    // At exit (after the application object and the sessions it held, also when a test ends the process early):
    // the database does not outlive the process.
    static bool atExit = false;
    // Registered once however often engines are installed; if atexit refuses, the flag stays false
    // and the next install tries again.
    if (!atExit)
        atExit = std::atexit([] { RemoveTestEngine(); }) == 0;
    return true;
}

void RemoveTestEngine()
{
    if (!Installed())
        return;
    // Cleared before the database object goes, since the factory holds a bare pointer to it.
    kyx::db::Session::SetEngineFactory({});
    Installed()->Drop();
    Installed().reset();
}

// Does nothing without a server engine, so the listener may also stand when the suites run on the
// embedded one.
void ClearServerTestDatabase()
{
    if (Installed())
        Installed()->Clear();
}

// GoogleTest takes ownership of the listener. Each call adds another, so one call per program is
// enough.
void ClearServerTestDatabaseBeforeEachTest()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new ClearBeforeEachTest);
}

// Empty on the embedded engine; on a server the first call makes the database and may throw.
QString ServerTestDatabaseName()
{
    NoteEngineUse();
    return Installed() ? Installed()->Name() : QString();
}

QStringList ServerTestDatabaseEnvironment()
{
    // The helper program opens the database the test hands it.
    NoteEngineUse();
    if (!Installed())
        return {};
    // Options makes the database if there is none yet, so the helper is handed one that exists.
    const kyx::db::PgConnectionOptions o = Installed()->Options();
    return {QStringLiteral("KYX_TEST_PG_HOST=") + o.Host, QStringLiteral("KYX_TEST_PG_PORT=%1").arg(o.Port),
            QStringLiteral("KYX_TEST_PG_USER=") + o.User, QStringLiteral("KYX_TEST_PG_DATABASE=") + o.Database};
}

} // namespace kyxtest
