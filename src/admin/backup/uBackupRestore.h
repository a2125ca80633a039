#pragma once
// The backup and restore work of the progress form, without the form: every other window is closed first, the
// datasets are recorded and closed, the archive is written or brought back, and the datasets come back on every
// path. A refusal or failure is reported in the result (for the clerk) and in the backup or restore log.
// A workstation on the database server backs up and restores the server's tables (PgBackup.h) in the same
// archive; one on its own files, those files.
#include "admin/AdminEnvironment.h"
#include "admin/backup/BackupMembers.h"
#include "admin/backup/PgServer.h"
#include "admin/backup/RestoreArchive.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TDataAlone;

// What the work tells the progress form while it runs (the form is the program's; tests record the calls).
class IBackupProgress
{
public:
    virtual ~IBackupProgress() = default;
    // The work begins (backup or restore) for the company of this folder.
    virtual void Begin(bool backup, const QString& companyFolder) = 0;
    // A member taken in hand: 1-based index of count.
    virtual void Member(const QString& name, int index, int count) = 0;
    // The share of the archive written, 0 to 1 (a backup compresses its members as it closes the archive).
    virtual void Written(double share) = 0;
    // The work ended, whatever its outcome.
    virtual void End() = 0;
};

class TBackupRestore
{
public:
    // server: the database server the workstation works on (none: its embedded files).
    TBackupRestore(TAdminEnvironment environment, TBackupScope scope, std::optional<TPgServer> server = {});

    TAdminResult DoBackup(const QString& zipName);
    // The caller has checked the support access code of the day. On the database server the data is every
    // workstation's: the restore first takes it alone on the environment's claim session (framework/DataClaims.h)
    // and holds it until the data is open again; while another workstation is signed on to it, nothing is done and
    // the clerk is told which workstations they are.
    TAdminResult DoRestore(const QString& zipName);

    void SetBusyMs(int ms) { m_busyMs = ms; }
    void SetProgress(IBackupProgress* progress) { m_progress = progress; }

private:
    // Runs work between KillAll/CloseData and ReopenData; the datasets come back whatever happened.
    TAdminResult Exclusive(TLogType log, const std::function<TAdminResult()>& work,
                           const std::function<void(TAdminResult&)>& afterReopen = {});
    void Log(TLogType type, TMsgDlgType kind, const QString& text, bool stamp) const;
    // The data alone for a restore on the server; nullptr (and refused says why) when it is not to be had.
    std::unique_ptr<TDataAlone> TakeDataAlone(TAdminResult& refused);
    void WriteArchive(const QString& zipName);
    TRestoreOutcome RestoreArchive(const QString& zipName);

    TAdminEnvironment m_env;
    TBackupScope m_scope;
    std::optional<TPgServer> m_server;
    int m_busyMs = 5000;
    IBackupProgress* m_progress = nullptr;
};

// The restore's word on the day the data is back to, and on what was kept of the replaced data.
QString RestoredAsOf(const TRestoreOutcome& outcome);
