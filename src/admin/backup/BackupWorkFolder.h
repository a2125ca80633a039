#pragma once
// The work folder of a backup or restore: the database snapshots or the server's dump, the restore's script, as
// large as the tables. It is private to its owner (mode 700) and held by a lock on the folder while in use, so
// that the start of the program (and the next backup) clears what a killed backup or restore left (whole copies
// of the company's data) while a running one's stays, whichever process of the installation runs it.
//
// A backup also names in its folder the temporary archive it writes beside the clerk's target ("<name>.part",
// and the ".part.XXXXXX" the zip library writes before it renames): a killed backup's are removed with its
// folder, since nothing else knows where the clerk chose to write.
#include <QString>
#include <QTemporaryDir>

class TBackupWorkFolder
{
public:
    // A new folder "kyx-<kind>XXXXXX" in `parent` (made when missing; empty: the system's temp folder).
    TBackupWorkFolder(const QString& parent, const QString& kind);
    ~TBackupWorkFolder();
    TBackupWorkFolder(const TBackupWorkFolder&) = delete;
    TBackupWorkFolder& operator=(const TBackupWorkFolder&) = delete;

    bool isValid() const { return m_lock >= 0; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // Notes the temporary archive this backup writes, before it is begun; false when the note cannot be written.
    bool NoteTemporaryArchive(const QString& partName) const;

private:
    QTemporaryDir m_dir;
    int m_lock = -1;
};

// The kinds of work folder.
inline const QString kBackupWork = QStringLiteral("backup-");
inline const QString kPgBackupWork = QStringLiteral("pgbackup-");
inline const QString kPgRestoreWork = QStringLiteral("pgrestore-");

// The folder of the data root that holds the work folders.
QString BackupWorkParent(const QString& dataRoot);

// Removes the work folders in `parent` that no running program holds, with the temporary archives they note; the
// number of folders removed.
int SweepBackupWorkFolders(const QString& parent);
