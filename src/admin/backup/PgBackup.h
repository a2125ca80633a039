#pragma once
// Backup, restore, verify and rebuild of an installation whose tables live on the database server.
//
// A backup is the server's own consistent snapshot of the company's schemas (the installation's shared schema
// "data" and the company's "company_<id>"): pg_dump in its custom format, run as a child process, placed as the
// member "DATA/Server.pgdump" into the same zip archive, with the same manifest, as a backup of the embedded
// files; the field key and the company's saved reports travel beside it as they do there.
//
// A restore proves the archive before it touches the server: a readable zip (its CRC checks every member as it
// is read), a manifest of this program for the current company whose members are exactly the archive's, member
// names inside the data folders, and a dump that pg_restore can list and that holds no schema but the company's
// backup schemas. Only then is it applied, in one transaction: the schemas are dropped and made again from the
// dump. A failure anywhere (a damaged dump, the server gone mid-way) rolls all of it back. The saved reports and
// the field key in the archive are not put back: the restore is of the server's tables.
#include "admin/backup/BackupArchive.h"
#include "admin/backup/PgServer.h"

#include <QString>
#include <QStringList>
#include <functional>

inline const QString kPgDumpMember = QStringLiteral("DATA/Server.pgdump");

// The schemas a backup of the company holds.
QStringList PgBackupSchemas(int companyId);

struct TPgBackupOptions {
    QString WorkFolder; // where the dump is made before it is archived (empty: the system's temp folder)
};

// Writes the archive of the company to zipName (under a temporary name first, renamed when complete). Throws
// std::runtime_error with a message for the clerk; zipName is then unchanged.
void WritePgBackupArchive(const TPgServer& server, const TBackupScope& scope, const QString& zipName,
                          const TPgBackupOptions& options = {});

struct TPgRestoreOptions {
    QString WorkFolder;            // where the dump is extracted (empty: the system's temp folder)
    // How long the restore waits for a table that another workstation holds before it gives up, unchanged.
    int LockWaitMs = 30000;
    std::function<void()> Applying; // called once the proven dump is being applied (for tests)
};

// Proves and restores the archive. Throws std::runtime_error with a message for the clerk; the server's tables
// are then as they were.
TBackupManifest RestorePgBackupArchive(const TPgServer& server, const TBackupScope& scope, const QString& zipName,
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
