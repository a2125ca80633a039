// Moves a single workstation's installation onto the database server, or points another workstation at a
// server that already holds the installation, and writes the workstation INI's [Database] section.
//
// Usage: pgmove --data-root DIR --host HOST [--port 5432] --database NAME --user ROLE [--ini FILE]
//               [--settings-only]
// The password is read from the environment variable PGPASSWORD, else from the first line of standard input
// (not shown when typed at a terminal);
// it is never taken from the command line (other users of the machine can read that). Without --ini the
// workstation INI of the data root is written: the one the program beside this tool reads there (XOCONFIG.INI
// for XOQKYX). The file written is always named on the way out. --settings-only copies nothing: it checks that the server holds the installation's
// tables and writes the settings.
#include "Lib/encryption/CDVEncBase.h"
#include "Lib/encryption/CDVKeyFile.h"
#include "Lib/encryption/CDVSecretSealer.h"
#include "admin/backup/PgMove.h"
#include "framework/cAppFolders.h"
#include "framework/cDatabaseSettings.h"
#include "framework/cIniFiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace
{
QString readPassword()
{
    if (qEnvironmentVariableIsSet("PGPASSWORD"))
        return qEnvironmentVariable("PGPASSWORD");
    // Typed at a terminal, the password is not shown.
    termios saved{};
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::fputs("Password: ", stderr);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    QTextStream in(stdin);
    const QString password = in.readLine();
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    return password;
}

// The workstation program this tool is shipped beside: its name gives the workstation INI's name.
const QString kWorkstationProgram = QStringLiteral("XOQKYX");

// The INI to write: the one named, else the workstation INI the program keeps in the data root. The tool's own
// name must not name it: the program would never read a "PGCONFIG.INI" nor one in a "pgmove" folder.
std::unique_ptr<TXOQIniFile> settingsFile(const QCommandLineParser& args, const QString& dataRoot)
{
    if (args.isSet(QStringLiteral("ini")))
        return std::make_unique<TXOQIniFile>(icConfig, args.value(QStringLiteral("ini")));
    SetProgramFilePath(QDir(QCoreApplication::applicationDirPath()).filePath(kWorkstationProgram));
    return TXOQIniFile::CreateInFolder(icConfig, QDir(dataRoot).absolutePath());
}

// The server named on the command line; the password is asked for on the terminal.
kyx::db::PgConnectionOptions serverOptions(const QCommandLineParser& args, const QString& dataRoot)
{
    kyx::db::PgConnectionOptions server;
    server.Host = args.value(QStringLiteral("host"));
    server.Port = args.value(QStringLiteral("port")).toInt();
    server.Database = args.value(QStringLiteral("database"));
    server.User = args.value(QStringLiteral("user"));
    if (server.Host.isEmpty() || server.Database.isEmpty() || server.User.isEmpty() || dataRoot.isEmpty() ||
        server.Port <= 0 || server.Port > 65535)
        throw std::invalid_argument("--data-root, --host, --database and --user are needed, and --port 1 to 65535");
    server.Password = readPassword();
    return server;
}

// The INI's password is sealed with the installation's field key, and the owner columns on the server are
// enciphered with it: a workstation must have the installation's key file, never a new one of its own.
void loadInstallationKey(TCDVEncBase& cipher, const QString& dataRoot)
{
    if (!QFileInfo(QDir(dataRoot).filePath(kFieldKeyFileName)).isFile())
        throw std::runtime_error(
            QStringLiteral("%1 has no field key (%2): copy the installation's key file there first")
                .arg(dataRoot, kFieldKeyFileName)
                .toStdString());
    QString keyError;
    if (!cipher.LoadInstallationKey(dataRoot, &keyError))
        throw std::runtime_error((QStringLiteral("the installation's field key: ") + keyError).toStdString());
}

// Moves the data root's tables to the server, or with --settings-only checks that an installation is there.
void moveOrFindInstallation(const QCommandLineParser& args, TPgLink& link, const QString& dataRoot, QTextStream& out)
{
    if (args.isSet(QStringLiteral("settings-only"))) {
        if (link.Scalar(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = 'data' OR "
                                       "nspname ~ '^company_[0-9]+$' LIMIT 1"))
                .isNull())
            throw std::runtime_error("the server database holds no installation (no schema \"data\" nor "
                                     "\"company_<id>\"): move one there first");
        return;
    }
    const QList<TPgMovedTable> moved =
        MoveDataRootToServer(dataRoot, link, [&out](const QString& line) { out << line << Qt::endl; });
    out << moved.size() << " tables moved; counts and sums agree." << Qt::endl;
}

int run(const QCommandLineParser& args)
{
    QTextStream out(stdout);
    const QString dataRoot = args.value(QStringLiteral("data-root"));
    const kyx::db::PgConnectionOptions server = serverOptions(args, dataRoot);
    TCDVEncBase cipher;
    loadInstallationKey(cipher, dataRoot);
    RegisterSecretSealer(&cipher);
    const std::unique_ptr<TXOQIniFile> ini = settingsFile(args, dataRoot);
    TPgLink link(server);
    moveOrFindInstallation(args, link, dataRoot, out);
    WriteDatabaseServer(*ini, server);
    out << "The workstation settings in " << ini->IniFileName() << " now name the server." << Qt::endl;
    RegisterSecretSealer(nullptr);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // What it writes in the data root is the program's: for the clerks' group, never for other users.
    ShareNewFilesWithTheGroupOnly();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Moves a workstation's embedded files onto the database server."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("data-root"), QStringLiteral("The data root (the folder that holds DATA)."), QStringLiteral("dir")},
        {QStringLiteral("host"), QStringLiteral("The server's host name, address or socket folder."), QStringLiteral("host")},
        {QStringLiteral("port"), QStringLiteral("The server's port."), QStringLiteral("port"), QStringLiteral("5432")},
        {QStringLiteral("database"), QStringLiteral("The server database (empty, for a move)."), QStringLiteral("name")},
        {QStringLiteral("user"), QStringLiteral("The role to log on as."), QStringLiteral("role")},
        {QStringLiteral("ini"), QStringLiteral("The INI to write (default: the workstation INI XOCONFIG.INI of the data root)."),
         QStringLiteral("file")},
        {QStringLiteral("settings-only"), QStringLiteral("Copy nothing: only write the settings.")},
    });
    parser.process(app);
    try {
        return run(parser);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pgmove: %s\n", e.what());
        return 1;
    }
}
