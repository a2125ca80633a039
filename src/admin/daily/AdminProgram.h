#pragma once
// The running program's parts that exclusive administrative work uses, gathered in a TAdminEnvironment: the
// window closing of the session module, the datasets of every data module and the session's databases, the
// dictionary's checks, the current company and the application's logs. The session module makes it at start.
//
// Each takes the application object (nullptr: the program has none; what needs it does nothing).
#include "admin/AdminEnvironment.h"
#include "admin/backup/BackupMembers.h"
#include "admin/backup/PgServer.h"

#include <QDateTime>
#include <optional>

class ISessionAdmin;
class TCustomKYXApplication;
class TdmDataDictionary;
namespace kyx::db
{
class Session;
}

// An environment over the live program; each part is present only when the program has it (the window closing
// only with a session module, the dictionary's checks only with a dictionary; both must outlive the environment).
TAdminEnvironment ProgramAdminEnvironment(TCustomKYXApplication* app, ISessionAdmin* session,
                                          TdmDataDictionary* dictionary);
// The data root, company folder and id of the current company (CompanyId 0 when there is none).
TBackupScope CurrentBackupScope(TCustomKYXApplication* app);
// The database server the session works on, as it connects there; none on the embedded files or without one.
std::optional<TPgServer> CurrentDatabaseServer(const kyx::db::Session* session);

// The whole-folder log purge of the daily pass, when due by the workstation's settings; the number of logs
// deleted (the last purge date is set when it ran).
int RunLogsPurgeIfDue(TCustomKYXApplication* app, const QDateTime& now);
// The dated-file purge of the current company's backup and printer folders by "FilePurgeDays". False when a file
// due for deletion stayed (each such file is named in the error log).
bool RunFilePurge(TCustomKYXApplication* app, const QDateTime& now);
