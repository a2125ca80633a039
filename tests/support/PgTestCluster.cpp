/*
 * Runs a throwaway PostgreSQL server through the server's own command-line tools, each a child
 * process whose exit code decides success. Start finds the tools, makes the folder, runs initdb,
 * writes the settings and then tries ports until StartServer succeeds; Restart enters at
 * StartServer again with the folder and port kept. Two members carry the state: m_folder says that
 * a cluster exists on disk, m_running that its server was started and not stopped since. Kill
 * clears only the second, Stop clears both, and the folder must outlive the server. Shared wraps
 * one such cluster for the whole process and stops it before the Qt application object is gone.
 */
#include "PgTestCluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <mutex>

#include <csignal>
#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kyxtest {

namespace {

// As root, this account owns every file the server reads or writes and runs the tools, so it must
// be in the passwd database.
const char* const kServerUser = "kyxtest";

// All four tools must be there and executable: a folder with only the client (psql without initdb)
// does not count.
bool HasServerTools(const QString& dir)
{
    for (const char* tool : {"initdb", "pg_ctl", "postgres", "psql"})
        if (!QFileInfo(dir + QLatin1Char('/') + QLatin1String(tool)).isExecutable())
            return false;
    return true;
}

// A port nobody listens on right now; the server may still lose it to another process before it binds, which
// the start notices and answers with another port.
int FreeLoopbackPort()
{
    // Returns 0 when no port could be had, which the caller takes as a failed attempt.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to port 0 lets the kernel choose a free port; getsockname then reads back which one.
    // The socket is closed before the return, or the server could not bind the port itself.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

bool IsRoot() { return ::geteuid() == 0; }

// Gives a path to the server user when the suite runs as root, so that the server (never root) may use it.
bool HandToServerUser(const QString& path)
{
    // Without root the server runs as the user who made the file, so the ownership is right
    // already.
    if (!IsRoot())
        return true;
    const passwd* pw = ::getpwnam(kServerUser);
    return pw && ::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) == 0;
}

// A single quote inside a value is doubled, as the server's configuration syntax wants it:
// /tmp/o'x becomes '/tmp/o''x'.
QString QuoteConf(const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The default mode replaces the file's content; Append keeps what is there. A short write counts
// as a failure, and the file changes hands only after it is closed and complete.
bool WriteFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile f(path);
    if (!f.open(mode) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return HandToServerUser(path);
}

} // namespace

// Kept out of the header, so that its users need no QTemporaryDir. Destroying it removes the
// folder with all it holds.
struct PgTestCluster::TempFolder {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/kyxpg-XXXXXX")};
};

// Constructor and destructor are defined here, after TempFolder, because the unique_ptr needs the
// complete type to delete it.
PgTestCluster::PgTestCluster() = default;

PgTestCluster::~PgTestCluster() { Stop(); }

QString PgTestCluster::FindBinDir()
{
    const QString fromEnv = qEnvironmentVariable("KYX_PG_BIN");
    // A variable that is set decides alone: if its folder lacks a tool the result is empty, with
    // no fall back to the system's folders.
    if (!fromEnv.isEmpty())
        return HasServerTools(fromEnv) ? fromEnv : QString();
    QString best;
    QVersionNumber bestVersion;
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    for (const QString& major : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QVersionNumber version = QVersionNumber::fromString(major);
        const QString bin = root.filePath(major + QStringLiteral("/bin"));
        // Versions compare as numbers, so 16 beats 9.6, which a text comparison would turn round.
        // A folder whose name is no number gives a null version and is passed over, and a newer
        // version without all the tools does not hide an older complete one.
        if (!version.isNull() && version > bestVersion && HasServerTools(bin)) {
            best = bin;
            bestVersion = version;
        }
    }
    return best;
}

// Empty before Start and after Stop.
QString PgTestCluster::Folder() const { return m_folder ? m_folder->dir.path() : QString(); }

// A host that begins with a slash makes libpq use the unix socket in that folder. The port still
// matters there, since it is part of the socket file's name.
QString PgTestCluster::Conninfo(const QString& database) const
{
    return QStringLiteral("host='%1' port=%2 dbname='%3' user=%4 connect_timeout=10")
        .arg(SocketDir(), QString::number(m_port), database, Role());
}

QString PgTestCluster::TcpConninfo(const QString& database) const
{
    return QStringLiteral("host=127.0.0.1 port=%1 dbname='%2' user=%3 connect_timeout=10")
        .arg(QString::number(m_port), database, Role());
}

// Success means that the tool started, ended in time and returned 0. Output and errors come back
// as one text, which goes to output in either case and into the reason on failure.
bool PgTestCluster::RunTool(const QString& tool, const QStringList& args, QString* why, bool asServerUser,
                            QString* output, int timeoutMs) const
{
    QProcess proc;
    // The tools start in the cluster's folder because the caller's directory may be closed to the
    // server user.
    proc.setWorkingDirectory(Folder());
    proc.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = m_binDir + QLatin1Char('/') + tool;
    // The "--" ends runuser's own options, so that those after the program name reach the tool.
    if (asServerUser && IsRoot())
        proc.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QLatin1String(kServerUser),
                                                          QStringLiteral("--"), program} + args);
    else
        proc.start(program, args);
    const bool finished = proc.waitForStarted(10000) && proc.waitForFinished(timeoutMs);
    const QString text = QString::fromLocal8Bit(proc.readAll());
    if (output)
        *output = text;
    if (finished && proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0)
        return true;
    if (!finished)
        proc.kill();
    if (why)
        *why = QStringLiteral("%1 failed (%2): %3").arg(tool, proc.errorString(), text.trimmed());
    return false;
}

// At most the last 1500 bytes, or an empty text when the server never wrote a log.
QString PgTestCluster::LogTail() const
{
    QFile log(Folder() + QStringLiteral("/server.log"));
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray all = log.readAll();
    return QString::fromLocal8Bit(all.right(1500));
}

bool PgTestCluster::Start(QString* why)
{
    if (m_running)
        return true;
    m_binDir = FindBinDir();
    // Stays true through the two checks below, so a return from either reports a machine without a
    // server. Once it is cleared, a failure counts as the server's own.
    m_missing = true;
    if (m_binDir.isEmpty()) {
        *why = QStringLiteral("no PostgreSQL server binaries (initdb, pg_ctl, postgres, psql) under "
                              "/usr/lib/postgresql/<major>/bin or $KYX_PG_BIN");
        return false;
    }
    if (IsRoot() && !::getpwnam(kServerUser)) {
        *why = QStringLiteral("run as root, the server needs the user \"kyxtest\" to run as, and there is none");
        return false;
    }
    m_missing = false;
    m_folder = std::make_unique<TempFolder>();
    // The folder must change hands before initdb runs, as initdb creates the data folder in it as
    // the server user.
    if (!m_folder->dir.isValid() || !HandToServerUser(Folder())) {
        *why = QStringLiteral("cannot make the cluster's folder under ") + QDir::tempPath();
        return false;
    }
    const QString data = Folder() + QStringLiteral("/data");
    if (!RunTool(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), Role(), QStringLiteral("--auth=trust"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                  QStringLiteral("--no-sync")},
                 why, true))
        return false;
    const QString role = Role();
    // The server takes the first line that matches a connection, so the test role's trust lines
    // must stand above those for all roles. Below them, the test role would be asked for a
    // password too.
    const QByteArray hba = QStringLiteral("local all %1 trust\n"
                                          "host all %1 127.0.0.1/32 trust\n"
                                          "local all all scram-sha-256\n"
                                          "host all all 127.0.0.1/32 scram-sha-256\n")
                               .arg(role)
                               .toUtf8();
    // Syncing to disk is of no use to a throwaway cluster (a sudden stop of the server still keeps every commit:
    // commits stay synchronous, so a suite may cut the server off and count on what it committed).
    const QByteArray conf = QStringLiteral("listen_addresses = '127.0.0.1'\n"
                                           "unix_socket_directories = %1\n"
                                           "fsync = off\nfull_page_writes = off\n"
                                           "shared_buffers = 16MB\nmax_connections = 40\n"
                                           "include_if_exists = 'port.conf'\n")
                               .arg(QuoteConf(Folder()))
                               .toUtf8();
    // pg_hba.conf is replaced whole, while the settings are appended to initdb's postgresql.conf:
    // for a setting given twice the server takes the last one.
    if (!WriteFile(data + QStringLiteral("/pg_hba.conf"), hba)
        || !WriteFile(data + QStringLiteral("/postgresql.conf"), conf, QIODevice::Append)) {
        *why = QStringLiteral("cannot write the cluster's settings");
        return false;
    }
    // Each attempt takes a new port, so losing one to another process costs one try of three. The
    // reason left behind is that of the last start that failed.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = FreeLoopbackPort();
        if (m_port != 0 && StartServer(why))
            return true;
    }
    return false;
}

// Needs m_folder and m_port set. Start calls it with a new port, Restart with the old one, so that
// clients find the server where it was.
bool PgTestCluster::StartServer(QString* why)
{
    const QString data = Folder() + QStringLiteral("/data");
    // The port has a file of its own, included by postgresql.conf, so each attempt overwrites it
    // instead of adding another line to the main settings.
    if (!WriteFile(data + QStringLiteral("/port.conf"), QStringLiteral("port = %1\n").arg(m_port).toUtf8())) {
        *why = QStringLiteral("cannot write the cluster's port");
        return false;
    }
    QString ignored;
    // With -w, pg_ctl returns only when the server accepts connections or 60 seconds are over,
    // which lies within RunTool's limit of 120 seconds.
    if (!RunTool(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), data, QStringLiteral("-l"), Folder() + QStringLiteral("/server.log"),
                  QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
                 &ignored, true)) {
        *why = ignored + QStringLiteral("\nserver log: ") + LogTail();
        return false;
    }
    m_running = true;
    return true;
}

// The server goes before its folder. With the folder gone Restart refuses, while Start may make a
// new cluster.
void PgTestCluster::Stop()
{
    if (m_running) {
        QString ignored;
        RunTool(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), Folder() + QStringLiteral("/data"), QStringLiteral("-m"),
                 QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
                &ignored, true);
        m_running = false;
    }
    m_folder.reset();
}

// An immediate stop writes no shutdown checkpoint, so the next start recovers from the write-ahead
// log. If pg_ctl fails, the server still counts as running.
bool PgTestCluster::Kill(QString* why)
{
    if (!m_running)
        return true;
    if (!RunTool(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), Folder() + QStringLiteral("/data"), QStringLiteral("-m"),
                  QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
                 why, true))
        return false;
    m_running = false;
    return true;
}

bool PgTestCluster::Restart(QString* why)
{
    if (m_running)
        return true;
    if (!m_folder) {
        *why = QStringLiteral("the cluster was never made");
        return false;
    }
    return StartServer(why);
}

namespace {

// The processes whose parent is pid (the server's workers under its postmaster).
QList<qint64> ChildrenOf(qint64 pid)
{
    QList<qint64> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        // A process may end between the listing and this open; it is then skipped like an entry
        // that is no number.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, the fields after its last ')' do not.
        const QByteArray line = stat.readAll();
        // For "812 (postgres) S 800 ..." the text after the last ')' and its blank is "S 800 ...",
        // so field 0 is the state and field 1 the parent, 800.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == pid)
            children << child;
    }
    return children;
}

} // namespace

bool PgTestCluster::SignalServer(int signal, QString* why)
{
    QFile pidFile(Folder() + QStringLiteral("/data/postmaster.pid"));
    // The first line of postmaster.pid holds the process number. An unreadable file or line gives
    // 0, which is refused below: kill with 0 would signal the caller's own process group.
    const qint64 postmaster = pidFile.open(QIODevice::ReadOnly) ? pidFile.readLine().trimmed().toLongLong() : 0;
    if (!m_running || postmaster <= 0) {
        *why = QStringLiteral("the server is not running");
        return false;
    }
    // The postmaster first on the way down (it starts no worker meanwhile), last on the way up.
    QList<qint64> processes = ChildrenOf(postmaster);
    if (signal == SIGSTOP)
        processes.prepend(postmaster);
    else
        processes.append(postmaster);
    for (const qint64 pid : std::as_const(processes)) {
        // A worker may have ended since it was listed, so a signal that fails is an error only for
        // the postmaster.
        if (::kill(pid_t(pid), signal) != 0 && pid == postmaster) {
            *why = QStringLiteral("cannot signal the server's process %1: %2").arg(pid).arg(qt_error_string(errno));
            return false;
        }
    }
    return true;
}

// Neither Pause nor Resume touches m_running, so a paused server still counts as running.
bool PgTestCluster::Pause(QString* why) { return SignalServer(SIGSTOP, why); }

bool PgTestCluster::Resume(QString* why) { return SignalServer(SIGCONT, why); }

bool PgTestCluster::Sql(const QString& database, const QString& sql, QString* output, QString* why) const
{
    QProcess proc;
    proc.setWorkingDirectory(Folder());
    // psql runs as the current user even under root, since the test role needs no password. -X
    // keeps a personal psqlrc from changing the output, and "-f -" reads the SQL from standard
    // input.
    proc.start(m_binDir + QStringLiteral("/psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), Conninfo(database),
                QStringLiteral("-f"), QStringLiteral("-")});
    if (!proc.waitForStarted(10000)) {
        if (why)
            *why = proc.errorString();
        return false;
    }
    proc.write(sql.toUtf8());
    // psql reads until its input ends; without this it would wait for more until the time is up.
    proc.closeWriteChannel();
    const bool finished = proc.waitForFinished(120000);
    // Filled on failure too, with the rows that came before the error. Trimming also takes blanks
    // off the start of the first row and the end of the last.
    if (output)
        *output = QString::fromUtf8(proc.readAllStandardOutput()).trimmed();
    if (finished && proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0)
        return true;
    if (!finished)
        proc.kill();
    if (why)
        *why = QString::fromLocal8Bit(proc.readAllStandardError()).trimmed();
    return false;
}

// Both statements run from the "postgres" database, because a session cannot drop the one it is
// connected to. FORCE ends sessions that an earlier test left open, and a quote in the name is
// doubled: a"b becomes "a""b".
bool PgTestCluster::CreateDatabase(const QString& name, QString* why) const
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return Sql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE);\n").arg(quoted),
               nullptr, why)
        && Sql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\";\n").arg(quoted), nullptr, why);
}

// A variable that is set but empty counts as not set.
bool PgTestCluster::Required() { return !qEnvironmentVariableIsEmpty("KYX_PG_REQUIRED"); }

namespace {

std::unique_ptr<PgTestCluster>& SharedCluster()
{
    static std::unique_ptr<PgTestCluster> shared;
    return shared;
}

// Held while the shared cluster stops: a program's exit path and a signal's may both come to stop it.
std::mutex& SharedStop()
{
    static std::mutex stopping;
    return stopping;
}

} // namespace

// The object itself stays, so pointers handed out by Shared remain valid and the later reset finds
// nothing left to stop.
void PgTestCluster::StopShared()
{
    const std::lock_guard<std::mutex> hold(SharedStop());
    if (PgTestCluster* cluster = SharedCluster().get())
        cluster->Stop();
}

PgTestCluster* PgTestCluster::Shared(QString* why, bool* missing)
{
    std::unique_ptr<PgTestCluster>& shared = SharedCluster();
    static QString failure;
    static bool tried = false;
    static bool wasMissing = false;
    if (!tried) {
        // Set before the attempt, so a failed start is not repeated by every test: later calls get
        // the kept reason at once.
        tried = true;
        auto cluster = std::make_unique<PgTestCluster>();
        const bool started = cluster->Start(&failure);
        // Read before the cluster is moved or, after a failed start, destroyed with its folder at
        // the end of this block.
        wasMissing = cluster->m_missing;
        if (started) {
            shared = std::move(cluster);
            // Stopped while Qt still stands (QProcess needs it), when the application object goes.
            qAddPostRoutine([] {
                const std::lock_guard<std::mutex> hold(SharedStop());
                SharedCluster().reset();
            });
        }
    }
    if (!shared && why)
        *why = failure;
    if (missing)
        *missing = !shared && wasMissing;
    return shared.get();
}

// No password is set, as the test role is trusted on the socket.
kyx::db::PgConnectionOptions PgTestCluster::Options(const QString& database) const
{
    kyx::db::PgConnectionOptions o;
    o.Host = SocketDir();
    o.Port = Port();
    o.Database = database;
    o.User = Role();
    return o;
}

} // namespace kyxtest
