// One clerk's plain program step over the data root, without windows: the program's own start (umask, data
// root, folders, logs, workstation INI, the data database), its field key, and one enciphered owner value
// written or every one read back. The shared-data-root suite runs it as several users.
//   users_data_root_clerk PROGRAM_FOLDER CLERK write VALUE   stores VALUE enciphered under CLERK
//   users_data_root_clerk PROGRAM_FOLDER CLERK read          prints each stored "clerk=value", deciphered
// Exit 0 when the step did all it was asked, 1 otherwise (the reason on stderr).
#include "Lib/encryption/CDVEncBase.h"
#include "framework/cAppFolders.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <exception>

namespace
{

using kyx::db::Session;
using kyx::db::Statement;

int Fail(const QString& why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
}

QString NoteTable(Session& session)
{
    return QStringLiteral("%1.ClerkNote").arg(session.Schema(Session::dbData));
}

void WriteNote(Session& session, const TCDVEncBase& cipher, const QString& clerk, const QString& value)
{
    Statement(session, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Clerk TEXT, Owner TEXT)").arg(NoteTable(session)))
        .Exec();
    Statement insert(session, QStringLiteral("INSERT INTO %1 (Clerk, Owner) VALUES (?1, ?2)").arg(NoteTable(session)));
    insert.Bind(1, clerk);
    insert.Bind(2, cipher.EncryptString(value));
    insert.Exec();
}

void PrintNotes(Session& session, const TCDVEncBase& cipher)
{
    Statement select(session, QStringLiteral("SELECT Clerk, Owner FROM %1 ORDER BY rowid").arg(NoteTable(session)));
    while (select.Step()) {
        const QString stored = select.Column(1).toString();
        if (!cipher.IsEncrypted(stored))
            throw std::runtime_error("a value was stored in clear");
        std::printf("%s=%s\n", qPrintable(select.Column(0).toString()),
                    qPrintable(cipher.DecryptString(stored).toString()));
    }
}

int RunStep(const QStringList& args)
{
    SetProgramFilePath(QDir(args.at(1)).filePath(QStringLiteral("XOQKYX")));
    const QString clerk = args.at(2);
    TCustomKYXApplication app;
    TCustomKYXApplication::TStartOptions options;
    options.otherInstanceRunning = [](const QString&) { return false; };
    if (app.Start(options) != TCustomKYXApplication::TStartResult::Started)
        return Fail(QStringLiteral("the start failed: ") + app.StartError());
    app.SetUserId(clerk);
    app.Log(ltInformation, mtInformation, clerk + QStringLiteral(" works on the shared data root"));
    app.LogError(clerk + QStringLiteral(" leaves a line in the error log"));
    TCDVEncBase cipher;
    QString keyError;
    if (!cipher.LoadInstallationKey(app.ExePath(), &keyError))
        return Fail(keyError);
    if (args.at(3) == QLatin1String("write") && args.size() == 5)
        WriteNote(*app.DatabaseSession(), cipher, clerk, args.at(4));
    else if (args.at(3) == QLatin1String("read"))
        PrintNotes(*app.DatabaseSession(), cipher);
    else
        return Fail(QStringLiteral("unknown step ") + args.at(3));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program: what this step writes is shared with the clerks' group only.
    ShareNewFilesWithTheGroupOnly();
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4)
        return Fail(QStringLiteral("usage: users_data_root_clerk PROGRAM_FOLDER CLERK write VALUE | read"));
    TDialogService::Instance().SetMode(TDialogService::Mode::Scripted);
    bool boxShown = false;
    TDialogService::Instance().SetUnansweredHandler([&boxShown](const QString& what) {
        boxShown = true;
        std::fprintf(stderr, "message: %s\n", qPrintable(what));
    });
    try {
        const int result = RunStep(args);
        return boxShown ? 1 : result;
    } catch (const std::exception& e) {
        return Fail(QString::fromLocal8Bit(e.what()));
    }
}
