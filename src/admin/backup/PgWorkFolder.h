#pragma once
// The work folder of a backup or restore of the server's tables: the dump, the restore's script, as large as the
// tables. It is private to its owner (mode 700) and held by a lock on the folder while in use, so that the start
// of the program clears what a killed backup left (a whole dump of the company) while a running one's stays.
#include <QString>
#include <QTemporaryDir>

class TPgWorkFolder
{
public:
    // A new folder "<prefix>XXXXXX" in `parent` (made when missing; empty: the system's temp folder).
    TPgWorkFolder(const QString& parent, const QString& prefix);
    ~TPgWorkFolder();
    TPgWorkFolder(const TPgWorkFolder&) = delete;
    TPgWorkFolder& operator=(const TPgWorkFolder&) = delete;

    bool isValid() const { return m_lock >= 0; }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    int m_lock = -1;
};

// The folder of the data root that holds the work folders.
QString PgWorkParent(const QString& dataRoot);

// Removes the work folders in `parent` that no running program holds; the number removed.
int SweepPgWorkFolders(const QString& parent);
