#pragma once
// Bringing a backup archive back.
//
// Nothing of the live data changes until the whole archive is proven: it must be a readable zip whose manifest
// names this program and the current company, every member must lie in the folders a backup writes (no
// absolute, "..", link or foreign member), the members must fit on the disk, and every database (a member under
// a database's name, or that begins as one, or that replaces one) must be a database and pass SQLite's integrity
// check after it was extracted into a staging folder. Only then, holding the exclusive lock of
// every live database (waited on for a bounded time: another workstation may be using them), the live files
// are moved aside into a folder of replaced files and the staged files take their places; a failure part-way
// moves everything back.
//
// What the host and the dealer's system already hold is kept of the replaced data (RestoreCarryOver.h): the
// control-number counters that had moved on and the days posted since the backup.
//
// The field key is not replaced: other companies' tables are enciphered with the installation's key. An archive
// made under another key is restored with a warning that its owner ids will not read.
//
// A workstation on the database server restores an archive of the server's tables (PgBackup.h) by the same road:
// the archive's copy of the tables is proven with the other members, before anything changes; once the other
// members (the saved reports, a missing field key) are in place, the tables are applied in one server
// transaction, and a failure there puts the replaced files back too. Each kind of workstation refuses the other
// kind's archive: it would bring back none of its tables.
#include "admin/backup/BackupArchive.h"

#include <QString>
#include <QStringList>
#include <functional>

// The database server's part of a restore: Prove sees the archive's copy of the server's tables once it is
// extracted, before any file is replaced; Apply puts it on the server after the files are placed, keeping what
// RestoreCarryOver.h keeps of the replaced tables, and returns the lines it recorded. Either throws
// std::runtime_error with a message for the clerk, the server's tables then unchanged.
class IServerTablesRestore
{
public:
    virtual ~IServerTablesRestore() = default;
    virtual void Prove(const QString& stagedDump) = 0;
    virtual QStringList Apply() = 0;
};

struct TRestoreOptions {
    int LockWaitMs = 5000;
    std::function<void(const QString& member)> Restored; // called for each member put in place
    // Progress: each member as it is extracted (1-based index of count).
    std::function<void(const QString& member, int index, int count)> Member;
    // Free bytes on the data root's disk (empty: asked of the file system).
    std::function<qint64(const QString& folder)> FreeSpace;
    // For tests: called after each live file was replaced; may throw to simulate a failure part-way.
    std::function<void(const QString& member)> SwapHook;
    // Set on a workstation whose tables are on the database server (not owned).
    IServerTablesRestore* ServerTables = nullptr;
};

struct TRestoreOutcome {
    TBackupManifest Manifest;
    QString ReplacedFolder; // where the replaced live files were kept
    bool OtherFieldKey = false;
    // What was kept of the replaced data (RestoreCarryOver.h), in the clerk's words.
    QStringList CarriedOver;
    // The replaced databases that were damaged, so that nothing of theirs could be kept, and what that lost: the
    // control-number counters (the data database), the days posted to the dealer's system (the company's).
    QStringList Unread;
    bool CountersUnread = false;
    bool PostingsUnread = false;
};

// After a program that was killed while swapping files: puts the replaced live files back, so the data is as it
// was before that restore began. Run at start before any database is opened. The number of files put back.
int FinishInterruptedRestore(const QString& dataRoot);

// Proves and restores zipName into the scope's data root. Throws std::runtime_error with a message for the clerk;
// the live data is then as it was.
TRestoreOutcome RestoreBackupArchive(const TBackupScope& scope, const QString& zipName,
                                     const TRestoreOptions& options = {});
