#include "admin/backup/PgWorkFolder.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
// Every work folder's name starts so; the sweep touches nothing else.
const QString kWorkPrefix = QStringLiteral("kyx-pg");

int openLocked(const QString& folder, int how)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, how) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QTemporaryDir makeDir(const QString& parent, const QString& prefix)
{
    const QString folder = parent.isEmpty() ? QDir::tempPath() : parent;
    QDir().mkpath(folder);
    return QTemporaryDir(folder + QLatin1Char('/') + kWorkPrefix + prefix + QStringLiteral("XXXXXX"));
}
} // namespace

TPgWorkFolder::TPgWorkFolder(const QString& parent, const QString& prefix) : m_dir(makeDir(parent, prefix))
{
    if (m_dir.isValid())
        m_lock = openLocked(m_dir.path(), LOCK_EX);
}

TPgWorkFolder::~TPgWorkFolder()
{
    // Removed while still held, so that no sweep can find it half-removed and unheld.
    m_dir.remove();
    if (m_lock >= 0)
        ::close(m_lock);
}

QString PgWorkParent(const QString& dataRoot)
{
    return QDir(dataRoot).filePath(QStringLiteral("TEMP"));
}

int SweepPgWorkFolders(const QString& parent)
{
    int removed = 0;
    const QDir dir(parent);
    for (const QString& name : dir.entryList({kWorkPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot |
                                                                                 QDir::Hidden | QDir::NoSymLinks)) {
        const QString folder = dir.filePath(name);
        const int lock = openLocked(folder, LOCK_EX | LOCK_NB);
        if (lock < 0)
            continue; // a running backup's, or not to be opened: left alone
        if (QDir(folder).removeRecursively())
            ++removed;
        ::close(lock);
    }
    return removed;
}
