#pragma once
// The clerk's administrative commands of the session module: backup, restore, rebuild, host password, log view.
// Each works on the current company, settings and logs of the application object it is handed (nullptr: the
// program has none, and the command tells the clerk there is no company or does nothing).
#include "framework/LogFile.h"

class QWidget;
struct TAdminEnvironment;
class TCustomKYXApplication;

// Asks for an archive name and writes the backup; true when it was written.
bool BackupCommand(TCustomKYXApplication* app, const TAdminEnvironment& env, QWidget* parent = nullptr);
// Asks for the support access code, then for an archive, and restores it; true when restored.
bool RestoreCommand(TCustomKYXApplication* app, const TAdminEnvironment& env, QWidget* parent = nullptr);
// Checks and rebuilds the current company's tables; true on success.
bool RebuildAllCommand(TCustomKYXApplication* app, const TAdminEnvironment& env, QWidget* parent = nullptr);
// Changes the host password of the signed-on user.
void UpdatePasswordCommand(TCustomKYXApplication* app, QWidget* parent = nullptr);
// Lists the current company's backup archives ("Backup Report Selection") and shows the chosen one's members.
void DisplayBackupFileCommand(TCustomKYXApplication* app, QWidget* parent = nullptr);
// Closes every other window, then gives the rows of a company table whose id repeats an earlier row's the next
// ids from nextId; the outcome is told to the clerk. True when the table was repaired.
bool RebuildTableIDCommand(TCustomKYXApplication* app, const TAdminEnvironment& env, const QString& table,
                           qint64 nextId);
// Shows one of the application's logs.
void DisplayTextFileCommand(TCustomKYXApplication* app, TLogType logType, bool allowClear, QWidget* parent = nullptr);
