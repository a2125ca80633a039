#pragma once
// The backup and restore work of the progress form, without the form: every other window is closed first, the
// datasets are recorded and closed, the archive is written or brought back, and the datasets come back on every
// path. A refusal or failure is reported in the result (for the clerk) and in the backup or restore log.
#include "admin/AdminEnvironment.h"
#include "admin/backup/BackupMembers.h"

#include <QString>
#include <functional>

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
    TBackupRestore(TAdminEnvironment environment, TBackupScope scope);

    TAdminResult DoBackup(const QString& zipName);
    // The caller has checked the support access code of the day.
    TAdminResult DoRestore(const QString& zipName);

    void SetBusyMs(int ms) { m_busyMs = ms; }
    void SetProgress(IBackupProgress* progress) { m_progress = progress; }

private:
    // Runs work between KillAll/CloseData and ReopenData; the datasets come back whatever happened.
    TAdminResult Exclusive(TLogType log, const std::function<TAdminResult()>& work,
                           const std::function<void(TAdminResult&)>& afterReopen = {});
    void Log(TLogType type, TMsgDlgType kind, const QString& text, bool stamp) const;

    TAdminEnvironment m_env;
    TBackupScope m_scope;
    int m_busyMs = 5000;
    IBackupProgress* m_progress = nullptr;
};
