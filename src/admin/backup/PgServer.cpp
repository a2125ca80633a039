#include "admin/backup/PgServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QVersionNumber>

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

TPgLink::TPgLink(const kyx::db::PgConnectionOptions& server) : m_engine(server)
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
