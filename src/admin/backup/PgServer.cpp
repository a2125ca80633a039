#include "admin/backup/PgServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QVersionNumber>
#include <libpq-fe.h>
#include <stdexcept>

namespace
{
[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// libpq's quoting of a conninfo value: single quotes around it, backslash before ' and \.
QString conninfoValue(const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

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

QString TPgServer::Conninfo() const
{
    QStringList parts;
    if (!Host.isEmpty())
        parts << QStringLiteral("host=") + conninfoValue(Host);
    parts << QStringLiteral("port=%1").arg(Port);
    if (!Database.isEmpty())
        parts << QStringLiteral("dbname=") + conninfoValue(Database);
    if (!User.isEmpty())
        parts << QStringLiteral("user=") + conninfoValue(User);
    parts << QStringLiteral("connect_timeout=15");
    return parts.join(QLatin1Char(' '));
}

QString TPgServer::Tool(const QString& name) const
{
    const QString dir = BinDir.isEmpty() ? newestServerBinDir() : BinDir;
    return dir.isEmpty() ? name : dir + QLatin1Char('/') + name;
}

QString PgIdent(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString PgLiteral(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

TPgToolRun RunPgTool(const TPgServer& server, const QString& tool, const QStringList& args, int timeoutMs,
                     const std::function<void()>& started)
{
    TPgToolRun run;
    QTemporaryFile passFile(QDir::tempPath() + QStringLiteral("/kyx-pgpass-XXXXXX"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSWORD"));
    if (!server.Password.isEmpty()) {
        // QTemporaryFile makes the file readable by its owner only, as libpq demands of a password file.
        if (!passFile.open() || passFile.write(passFileLine(server.Password)) < 0 || !passFile.flush()) {
            run.Errors = QStringLiteral("Cannot write a private password file in %1").arg(QDir::tempPath());
            return run;
        }
        env.insert(QStringLiteral("PGPASSFILE"), passFile.fileName());
    }
    QProcess proc;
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

struct TPgLink::Conn {
    PGconn* pg = nullptr;
    ~Conn()
    {
        if (pg)
            PQfinish(pg);
    }
    QString error() const { return QString::fromUtf8(PQerrorMessage(pg)).trimmed(); }
};

namespace
{
struct Result {
    PGresult* r = nullptr;
    explicit Result(PGresult* result) : r(result) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
};
} // namespace

TPgLink::TPgLink(const TPgServer& server) : m_conn(std::make_unique<Conn>())
{
    // The password goes as its own keyword, never inside a conninfo text that could be shown.
    const QByteArray conninfo = server.Conninfo().toUtf8();
    const QByteArray password = server.Password.toUtf8();
    const char* keys[] = {"dbname", "password", nullptr};
    const char* values[] = {conninfo.constData(), password.isEmpty() ? nullptr : password.constData(), nullptr};
    m_conn->pg = PQconnectdbParams(keys, values, 1);
    if (!m_conn->pg || PQstatus(m_conn->pg) != CONNECTION_OK)
        fail(QStringLiteral("Cannot reach the database server: %1").arg(m_conn->pg ? m_conn->error() : QString()));
}

TPgLink::~TPgLink() = default;

int TPgLink::ServerVersion() const { return PQserverVersion(m_conn->pg); }

std::vector<QStringList> TPgLink::Exec(const QString& sql, const QStringList& params)
{
    std::vector<QByteArray> bytes;
    std::vector<const char*> values;
    bytes.reserve(size_t(params.size()));
    for (const QString& p : params) {
        bytes.push_back(p.toUtf8());
        values.push_back(p.isNull() ? nullptr : bytes.back().constData());
    }
    Result res(PQexecParams(m_conn->pg, sql.toUtf8().constData(), int(values.size()), nullptr, values.data(),
                            nullptr, nullptr, 0));
    const ExecStatusType status = PQresultStatus(res.r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(m_conn->error());
    std::vector<QStringList> rows;
    for (int row = 0; row < PQntuples(res.r); ++row) {
        QStringList cells;
        for (int col = 0; col < PQnfields(res.r); ++col)
            cells << (PQgetisnull(res.r, row, col) ? QString() : QString::fromUtf8(PQgetvalue(res.r, row, col)));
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
    {
        Result start(PQexec(m_conn->pg, copySql.toUtf8().constData()));
        if (PQresultStatus(start.r) != PGRES_COPY_IN)
            fail(m_conn->error());
    }
    QByteArray line;
    QString sendError;
    while (nextLine(line)) {
        if (PQputCopyData(m_conn->pg, line.constData(), int(line.size())) != 1) {
            sendError = m_conn->error();
            break;
        }
    }
    if (PQputCopyEnd(m_conn->pg, sendError.isEmpty() ? nullptr : "the copy was cut off") != 1)
        fail(m_conn->error());
    Result end(PQgetResult(m_conn->pg));
    const bool ok = PQresultStatus(end.r) == PGRES_COMMAND_OK;
    while (PGresult* more = PQgetResult(m_conn->pg))
        PQclear(more);
    if (!ok || !sendError.isEmpty())
        fail(sendError.isEmpty() ? m_conn->error() : sendError);
}
