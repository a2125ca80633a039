#include "admin/backup/BackupWorkFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <fcntl.h>
#include <vector>
#include <sys/file.h>
#include <unistd.h>

namespace
{
// Every work folder's name starts with one of these; the sweep touches nothing else.
const QStringList kWorkKinds{kBackupWork, kPgBackupWork, kPgRestoreWork};
const QString kWorkPrefix = QStringLiteral("kyx-");
// The note of the temporary archive, inside the work folder.
const QString kArchiveNote = QStringLiteral("archive.part");
const QString kPartSuffix = QStringLiteral(".part");

int openLocked(const QString& folder, int how)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, how) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QTemporaryDir makeDir(const QString& parent, const QString& kind)
{
    const QString folder = parent.isEmpty() ? QDir::tempPath() : parent;
    QDir().mkpath(folder);
    return QTemporaryDir(folder + QLatin1Char('/') + kWorkPrefix + kind + QStringLiteral("XXXXXX"));
}

QString notedArchive(const QString& folder)
{
    QFile note(folder + QLatin1Char('/') + kArchiveNote);
    return note.open(QIODevice::ReadOnly) ? QString::fromUtf8(note.readAll()) : QString();
}

// The temporary archive a killed backup noted: the file itself and the zip library's own temporary copies of it
// ("<part>.XXXXXX"), nothing else of the clerk's folder. One that a running backup writes again stays.
void removeNotedArchive(const QString& folder, const QStringList& running)
{
    const QFileInfo part(notedArchive(folder));
    if (!part.isAbsolute() || !part.fileName().endsWith(kPartSuffix) || running.contains(part.filePath()))
        return;
    QFile::remove(part.absoluteFilePath());
    const QDir beside = part.absoluteDir();
    for (const QString& name : beside.entryList({part.fileName() + QStringLiteral(".??????")},
                                                QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(beside.filePath(name));
}
} // namespace

TBackupWorkFolder::TBackupWorkFolder(const QString& parent, const QString& kind) : m_dir(makeDir(parent, kind))
{
    if (m_dir.isValid())
        m_lock = openLocked(m_dir.path(), LOCK_EX);
    // A sweep of another process may have taken the new folder for a left one before it was held here.
    if (m_lock >= 0 && !QFileInfo(m_dir.path()).isDir()) {
        ::close(m_lock);
        m_lock = -1;
    }
}

TBackupWorkFolder::~TBackupWorkFolder()
{
    // Removed while still held, so that no sweep can find it half-removed and unheld.
    m_dir.remove();
    if (m_lock >= 0)
        ::close(m_lock);
}

bool TBackupWorkFolder::NoteTemporaryArchive(const QString& partName) const
{
    QSaveFile note(filePath(kArchiveNote));
    return note.open(QIODevice::WriteOnly) && note.write(QFileInfo(partName).absoluteFilePath().toUtf8()) >= 0 &&
           note.commit();
}

QString BackupWorkParent(const QString& dataRoot)
{
    return QDir(dataRoot).filePath(QStringLiteral("TEMP"));
}

int SweepBackupWorkFolders(const QString& parent)
{
    QStringList patterns;
    for (const QString& kind : kWorkKinds)
        patterns << kWorkPrefix + kind + QLatin1Char('*');
    const QDir dir(parent);
    QStringList left, running;
    std::vector<int> locks;
    for (const QString& name : dir.entryList(patterns, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden |
                                                           QDir::NoSymLinks)) {
        const QString folder = dir.filePath(name);
        const int lock = openLocked(folder, LOCK_EX | LOCK_NB);
        if (lock < 0) {
            running << notedArchive(folder); // a running backup's, or not to be opened: left alone
            continue;
        }
        left << folder;
        locks.push_back(lock);
    }
    int removed = 0;
    for (qsizetype i = 0; i < left.size(); ++i) {
        const QString& folder = left.at(i);
        removeNotedArchive(folder, running);
        if (QDir(folder).removeRecursively())
            ++removed;
        ::close(locks.at(size_t(i)));
    }
    return removed;
}
