#pragma once
// Backup, restore, verify and rebuild of an installation whose tables live on the database server.
//
// A backup is the server's own consistent snapshot of the company's schemas (the installation's shared schema
// "data" and the company's "company_<id>"): pg_dump in its custom format, run as a child process, placed as the
// member "DATA/Server.pgdump" into the same zip archive, with the same manifest, as a backup of the embedded
// files; the field key and the company's saved reports travel beside it as they do there.
//
// A restore (RestoreArchive.h) proves the whole archive before it touches the server: its manifest and members
// as for the embedded files, and a dump that pg_restore can list and that holds no schema but the company's
// backup schemas. The saved reports and a missing field key are placed as there; then the dump is applied in one
// transaction: the schemas are dropped and made again from it. A failure anywhere (a damaged dump, the server
// gone mid-way) rolls the tables back and puts the replaced files back.
#include "admin/backup/BackupArchive.h"
#include "admin/backup/PgServer.h"
#include "admin/backup/RestoreArchive.h"

#include <QString>
#include <QStringList>
#include <functional>

// The schemas a backup of the company holds.
QStringList PgBackupSchemas(int companyId);

struct TPgBackupOptions {
    // where the dump is made before it is archived, in a work folder of its own (BackupWorkFolder.h; empty: the
    // system's temp folder)
    QString WorkFolder;
};

// Writes the archive of the company to zipName (under a temporary name first, renamed when complete). Throws
// std::runtime_error with a message for the clerk; zipName is then unchanged.
void WritePgBackupArchive(const TPgServer& server, const TBackupScope& scope, const QString& zipName,
                          const TPgBackupOptions& options = {});

struct TPgRestoreOptions {
    QString WorkFolder;            // where the dump's script is made (empty: the system's temp folder)
    // How long the restore waits for a table that another workstation holds before it gives up, unchanged.
    int LockWaitMs = 30000;
    std::function<void()> Applying; // called once the proven dump is being applied (for tests)
    TRestoreOptions Files;          // the restore of the archive's files (ServerTables is set by the restore)
};

// Proves and restores the archive. Throws std::runtime_error with a message for the clerk; the server's tables
// and the data folders are then as they were.
TRestoreOutcome RestorePgBackupArchive(const TPgServer& server, const TBackupScope& scope, const QString& zipName,
                                       const TPgRestoreOptions& options = {});

struct TPgVerifyOutcome {
    bool Checked = false;  // false: the server offers no check (the reason is in Note)
    QStringList Problems;  // one line per damaged table or index
    QString Note;
};
// Checks every table and index of the schemas with the server's amcheck extension, when it is installed in the
// database; without it, says that the server cannot check them.
TPgVerifyOutcome VerifyPgSchemas(TPgLink& link, const QStringList& schemas);

// Rebuilds one table: its rows are copied aside and back into a table made anew (heap and indexes) inside one
// transaction, which is rolled back unless every row came back. The number of rows. Throws std::runtime_error.
qint64 RebuildPgTable(TPgLink& link, const QString& schema, const QString& table);
