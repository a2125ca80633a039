#include "admin/backup/PgServer.h"

#include "platform/wait/WorkerWait.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QVersionNumber>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
QString newestServerBinDir()
{
    QString best;
    QVersionNumber bestVersion;
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    for (const QString& major : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QVersionNumber version = QVersionNumber::fromString(major);
        const QString bin = root.filePath(major + QStringLiteral("/bin"));
        if (!version.isNull() && version > bestVersion && QFileInfo(bin + QStringLiteral("/pg_dump")).isExecutable()) {
            best = bin;
            bestVersion = version;
        }
    }
    return best;
}

// The password file's one line: any host, port, database and user, with ':' and '\' escaped.
QByteArray passFileLine(const QString& password)
{
    QString escaped = password;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return QStringLiteral("*:*:*:*:%1\n").arg(escaped).toUtf8();
}
} // namespace

QString TPgServer::ToolConninfo() const
{
    kyx::db::PgConnectionOptions withoutPassword = *this;
    withoutPassword.Password.clear();
    return withoutPassword.Conninfo();
}

QString TPgServer::Tool(const QString& name) const
{
    const QString dir = BinDir.isEmpty() ? newestServerBinDir() : BinDir;
    return dir.isEmpty() ? name : dir + QLatin1Char('/') + name;
}

namespace
{
// The password file a child reads: a file in memory, reached by the child through its own descriptor. Nothing
// reaches a disk, and it is gone once the last process that holds it ends, also when the program is killed.
class TMemoryPassFile
{
public:
    explicit TMemoryPassFile(const QString& password) : m_fd(::memfd_create("kyx-pgpass", MFD_CLOEXEC))
    {
        const QByteArray line = passFileLine(password);
        // libpq reads only a password file that its owner alone may read.
        if (m_fd >= 0 && (::fchmod(m_fd, S_IRUSR | S_IWUSR) != 0 ||
                          ::write(m_fd, line.constData(), size_t(line.size())) != line.size())) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~TMemoryPassFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TMemoryPassFile(const TMemoryPassFile&) = delete;
    TMemoryPassFile& operator=(const TMemoryPassFile&) = delete;

    bool Ok() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    // The name by which the child, which inherits the descriptor, opens the file.
    QString ChildPath() const { return QStringLiteral("/proc/self/fd/%1").arg(m_fd); }

private:
    int m_fd;
};

TPgToolRun runToolHere(const TPgServer& server, const QString& tool, const QStringList& args, int timeoutMs,
                       const std::function<void()>& started)
{
    TPgToolRun run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSWORD"));
    env.remove(QStringLiteral("PGPASSFILE"));
    QProcess proc;
    std::optional<TMemoryPassFile> passFile;
    if (!server.Password.isEmpty()) {
        passFile.emplace(server.Password);
        if (!passFile->Ok()) {
            run.Errors = QStringLiteral("Cannot hand the password to %1: %2").arg(tool, QString::fromLocal8Bit(std::strerror(errno)));
            return run;
        }
        env.insert(QStringLiteral("PGPASSFILE"), passFile->ChildPath());
        // Only this child inherits the descriptor: it is closed on every other program's start.
        proc.setChildProcessModifier([fd = passFile->Fd()] { ::fcntl(fd, F_SETFD, 0); });
    }
    proc.setProcessEnvironment(env);
    proc.start(server.Tool(tool), args);
    if (!proc.waitForStarted(30000)) {
        run.Errors = QStringLiteral("%1 cannot be started: %2").arg(tool, proc.errorString());
        return run;
    }
    if (started)
        started();
    const bool finished = proc.waitForFinished(timeoutMs);
    if (!finished) {
        proc.kill();
        proc.waitForFinished(5000);
    }
    run.Output = proc.readAllStandardOutput();
    run.Errors = QString::fromLocal8Bit(proc.readAllStandardError()).trimmed();
    run.Ok = finished && proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0;
    if (!run.Ok && run.Errors.isEmpty())
        run.Errors = finished ? QStringLiteral("%1 failed").arg(tool) : QStringLiteral("%1 did not finish").arg(tool);
    return run;
}
} // namespace

TPgToolRun RunPgTool(const TPgServer& server, const QString& tool, const QStringList& args, int timeoutMs,
                     const std::function<void()>& started)
{
    TPgToolRun run;
    // A dump or a restore takes minutes: the window keeps painting meanwhile and takes no input.
    const std::exception_ptr failure =
        kyx::runOffGuiThread(QString::fromUtf16(kPgToolWorkerName),
                             {QStringLiteral("Waiting for the database server's %1").arg(tool), true},
                             [&] { run = runToolHere(server, tool, args, timeoutMs, started); });
    if (failure) {
        run.Ok = false;
        run.Errors = kyx::failureText(failure);
    }
    return run;
}

namespace
{
// A table's rebuild or check takes as long as the table is large: the clerk's limit on one statement is not its.
kyx::db::PgConnectionOptions withoutStatementLimit(kyx::db::PgConnectionOptions server)
{
    server.StatementTimeoutSeconds = 0;
    return server;
}
} // namespace

TPgLink::TPgLink(const kyx::db::PgConnectionOptions& server) : m_engine(withoutStatementLimit(server))
{
    m_engine.Connect();
}

std::vector<QStringList> TPgLink::Exec(const QString& sql, const QStringList& params)
{
    const std::unique_ptr<kyx::db::EngineStatement> statement = m_engine.Prepare(sql, {});
    for (int i = 0; i < params.size(); ++i)
        statement->Bind(i + 1, params[i].isNull() ? QVariant() : QVariant(params[i]));
    std::vector<QStringList> rows;
    while (statement->Step()) {
        QStringList cells;
        for (int col = 0; col < statement->ColumnCount(); ++col)
            cells << (statement->ColumnIsNull(col) ? QString() : statement->Column(col).toString());
        rows.push_back(cells);
    }
    return rows;
}

QString TPgLink::Scalar(const QString& sql, const QStringList& params)
{
    const std::vector<QStringList> rows = Exec(sql, params);
    return rows.empty() || rows.front().isEmpty() ? QString() : rows.front().front();
}

void TPgLink::CopyIn(const QString& copySql, const std::function<bool(QByteArray& line)>& nextLine)
{
    m_engine.CopyIn(copySql, nextLine, {});
}
