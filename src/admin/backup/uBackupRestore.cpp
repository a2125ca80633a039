/*
 * Runs a backup or a restore while the program's other windows and tables are closed. DoBackup and
 * DoRestore pass their work as a function to Exclusive, which closes everything, runs it, turns
 * its exceptions into a failed result and reopens the data. Whether m_server is set decides
 * between the database server's archive functions and those for embedded files. A restore on the
 * server also claims the data before anything is closed and keeps the claim until the data is open
 * again.
 */
#include "admin/backup/uBackupRestore.h"

#include "admin/backup/BackupArchive.h"
#include "admin/backup/PgBackup.h"
#include "admin/backup/BackupWorkFolder.h"
#include "admin/backup/RestoreArchive.h"
#include "framework/DataClaims.h"

#include <QDir>
#include <stdexcept>

TBackupRestore::TBackupRestore(TAdminEnvironment environment, TBackupScope scope, std::optional<TPgServer> server)
    : m_env(std::move(environment)), m_scope(std::move(scope)), m_server(std::move(server))
{
}

// The log callback is optional; without one the text is dropped and the work goes on.
void TBackupRestore::Log(TLogType type, TMsgDlgType kind, const QString& text, bool stamp) const
{
    if (m_env.Log)
        m_env.Log(type, kind, text, stamp);
}

// The work signals failure by throwing or by a result without Ok. Whatever it does, a
// std::exception included, the steps after the try block still run, so progress ends and the
// tables are reopened before the result is returned.
TAdminResult TBackupRestore::Exclusive(TLogType log, const std::function<TAdminResult()>& work,
                                       const std::function<void(TAdminResult&)>& afterReopen)
{
    TAdminResult result;
    // A missing callback counts as a refusal, since nothing then shows that the other windows are
    // closed.
    if (!m_env.KillAll || !m_env.KillAll()) {
        result.Message = QStringLiteral("Other windows could not be closed; nothing was done.");
        Log(log, mtError, result.Message, true);
        return result;
    }
    // ReopenData is tested before CloseData is called, so the tables are not closed when there is
    // no way to open them again.
    if (!m_env.CloseData || !m_env.ReopenData || !m_env.CloseData()) {
        result.Message = QStringLiteral("The open tables could not be closed; nothing was done.");
        Log(log, mtError, result.Message, true);
        // A close that failed may have closed some tables already, so they are reopened here too.
        if (m_env.ReopenData)
            m_env.ReopenData();
        return result;
    }
    // Begin comes after both refusals, so a refused run shows no progress and each Begin is
    // matched by the End below.
    if (m_progress)
        m_progress->Begin(log == ltBackup, m_scope.CompanyFolder);
    try {
        result = work();
    } catch (const std::exception& e) {
        result = {};
        result.Message = QString::fromUtf8(e.what());
    }
    if (m_progress)
        m_progress->End();
    // A failed reopening is only a warning: the finished backup or restore still counts as done,
    // and Ok stays as the work set it.
    if (!m_env.ReopenData())
        result.Warnings << QStringLiteral("Some tables could not be opened again; see the error log.");
    // Follow-up steps run only after a success and only once reopening has been tried, because
    // they read the databases.
    if (result.Ok && afterReopen)
        afterReopen(result);
    // Only failures are logged here; the work logs its own success.
    if (!result.Ok)
        Log(log, mtError, result.Message, true);
    return result;
}

void TBackupRestore::WriteArchive(const QString& zipName)
{
    // The snapshots are as large as the databases: they go to the data root's disk, which holds the databases
    // already, rather than to a temp folder that may be small or held in memory. What a killed backup left
    // there goes first, so that the disk is not filled by them one after the other.
    const QString parent = BackupWorkParent(m_scope.DataRoot);
    // If the folder cannot be made, the path stays empty, the sweep is skipped and the archive is
    // still attempted with an empty work folder.
    const QString work = QDir().mkpath(parent) ? parent : QString();
    if (!work.isEmpty())
        SweepBackupWorkFolders(work);
    // The server branch passes on only the work folder. The lock wait, the compression log lines
    // and the progress callbacks below are set for embedded files alone.
    if (m_server) {
        TPgBackupOptions options;
        options.WorkFolder = work;
        WritePgBackupArchive(*m_server, m_scope, zipName, options);
        return;
    }
    TBackupOptions options;
    options.BusyMs = m_busyMs;
    options.WorkFolder = work;
    options.Compressed = [this](const QString& member) {
        Log(ltBackup, mtInformation, member + QStringLiteral(" was compressed."), false);
    };
    if (m_progress) {
        options.Member = [this](const QString& name, int index, int count) { m_progress->Member(name, index, count); };
        options.Written = [this](double share) { m_progress->Written(share); };
    }
    WriteBackupArchive(m_scope, zipName, options);
}

// WriteArchive returns nothing and reports failure by throwing, so the lines after it are reached
// only when the archive was written. The exception goes to Exclusive, which makes it the failure
// message.
TAdminResult TBackupRestore::DoBackup(const QString& zipName)
{
    return Exclusive(ltBackup, [&] {
        Log(ltBackup, mtInformation, QStringLiteral("Backup started"), true);
        WriteArchive(zipName);
        TAdminResult result;
        result.Ok = true;
        result.Message = QStringLiteral("Backup Completed Successfully to %1").arg(zipName);
        Log(ltBackup, mtInformation, result.Message, true);
        return result;
    });
}

TRestoreOutcome TBackupRestore::RestoreArchive(const QString& zipName)
{
    TRestoreOptions options;
    // The one wait set by SetBusyMs serves both directions: as BusyMs in a backup of embedded
    // files and as the lock wait here.
    options.LockWaitMs = m_busyMs;
    options.Restored = [this](const QString& member) {
        Log(ltRestore, mtInformation, member + QStringLiteral(" was restored."), false);
    };
    if (m_progress)
        options.Member = [this](const QString& name, int index, int count) { m_progress->Member(name, index, count); };
    if (!m_server)
        return RestoreBackupArchive(m_scope, zipName, options);
    // The server restore wraps the file options, so the lock wait, the log lines and the progress
    // callback go along unchanged.
    TPgRestoreOptions server;
    server.Files = options;
    // Never the system's temp folder: a dump left there by a killed restore would be swept by nothing.
    if (QDir().mkpath(BackupWorkParent(m_scope.DataRoot)))
        server.WorkFolder = BackupWorkParent(m_scope.DataRoot);
    return RestorePgBackupArchive(*m_server, m_scope, zipName, server);
}

// Builds up to three parts: the date of the data, what was carried over, and what the damaged
// files may cause. A manifest created at 14:05 reads "02:05 PM". The last part appears only when
// some file could not be read.
QString RestoredAsOf(const TRestoreOutcome& outcome)
{
    const QString asOf = QStringLiteral("The data is now as it was on %1.")
                             .arg(outcome.Manifest.Created.toString(QStringLiteral("MM/dd/yyyy hh:mm AP")));
    QString said = asOf;
    if (!outcome.CarriedOver.isEmpty())
        said += QStringLiteral(" Kept from the replaced data, so that nothing the host or the dealer's system holds is "
                               "issued or posted again: %1.")
                    .arg(outcome.CarriedOver.join(QStringLiteral("; ")));
    if (outcome.Unread.isEmpty())
        return said;
    // Nothing issued or posted since the backup is known any more: the clerk must hear what that may bring.
    QStringList lost;
    // The two flags are independent, so either warning can stand alone; with both set they are
    // joined by "; ".
    if (outcome.CountersUnread)
        lost << QStringLiteral("control numbers issued since the backup may be refused by the host, which holds them "
                               "already");
    if (outcome.PostingsUnread)
        lost << QStringLiteral("days posted to the dealer's system since the backup may be posted again");
    return said + QStringLiteral(" Nothing could be carried over from the damaged files %1: %2.")
                      .arg(outcome.Unread.join(QStringLiteral(", ")), lost.join(QStringLiteral("; ")));
}

// On success the returned object stands for the claim, so the caller must keep it for as long as
// the data has to stay its own. On refusal the local object is destroyed on return and only the
// message in refused remains.
std::unique_ptr<TDataAlone> TBackupRestore::TakeDataAlone(TAdminResult& refused)
{
    // A missing callback and a null session are treated alike: without claims the restore is
    // refused rather than run unprotected.
    kyx::db::ClaimSession* claims = m_env.Claims ? m_env.Claims() : nullptr;
    if (claims == nullptr) {
        refused.Message = QStringLiteral("The restore did not start: the program holds no claims on the database "
                                         "server, so it cannot make sure that no other workstation works on the "
                                         "data. Nothing was restored.");
        return nullptr;
    }
    auto alone = std::make_unique<TDataAlone>(*claims);
    QString why;
    if (alone->Take(m_scope.CompanyId, why))
        return alone;
    // Take fails in two ways. An empty reason means that others hold the data, and they are
    // listed; a filled one means that the server could not be asked.
    refused.Message =
        why.isEmpty()
            ? QStringLiteral("The restore did not start: other workstations are signed on to the data: %1. The "
                             "restore would take their work away; nothing was restored. Restore when they have "
                             "signed off.")
                  .arg(alone->Others().join(QStringLiteral(", ")))
            : QStringLiteral("The restore did not start: the database server could not be asked which workstations "
                             "work on the data (%1). Nothing was restored.")
                  .arg(why);
    return nullptr;
}

TAdminResult TBackupRestore::DoRestore(const QString& zipName)
{
    // Declared outside the work so that it outlives Exclusive: the claim is dropped only after the
    // tables are reopened and the follow-up checks are done.
    std::unique_ptr<TDataAlone> alone;
    if (m_server) {
        TAdminResult refused;
        // Refused before Exclusive is entered, so the clerk's windows and tables stay open.
        if (!(alone = TakeDataAlone(refused))) {
            Log(ltRestore, mtError, refused.Message, true);
            return refused;
        }
    }
    return Exclusive(ltRestore, [&] {
        // A claim lost with its connection holds nothing: another workstation may have signed on since.
        if (alone && !alone->StillHeld())
            throw std::runtime_error("The restore did not start: the claim on the data was lost with the "
                                     "connection to the database server. Nothing was restored.");
        Log(ltRestore, mtInformation, QStringLiteral("Restore started"), true);
        const TRestoreOutcome outcome = RestoreArchive(zipName);
        TAdminResult result;
        result.Ok = true;
        result.Message = QStringLiteral("Restore Completed Successfully from %1").arg(zipName);
        Log(ltRestore, mtInformation, result.Message, true);
        result.Warnings << RestoredAsOf(outcome);
        if (outcome.OtherFieldKey)
            result.Warnings << QStringLiteral("The archive was made under another field key: its owner ids will "
                                              "not read on this installation.");
        result.Warnings << QStringLiteral("The replaced files were kept in %1.").arg(outcome.ReplacedFolder);
        return result;
    }, [this](TAdminResult& result) {
        // The dictionary checks and the company's row need the reopened databases.
        if (!m_env.CheckDictionary || !m_env.CheckDictionary())
            result.Warnings << QStringLiteral("The table check after the restore failed; see the error log.");
        if (!m_env.ReloadCompany || !m_env.ReloadCompany())
            result.Warnings << QStringLiteral("The current company could not be read again: change company before "
                                              "going on.");
        // Logs all warnings in one place, those from the work, the reopening and the checks above,
        // so code that adds a warning should not log it as well.
        for (const QString& warning : std::as_const(result.Warnings))
            Log(ltRestore, mtWarning, warning, true);
    });
}
