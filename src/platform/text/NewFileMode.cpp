#include "platform/text/NewFileMode.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace kyx
{
namespace
{

// The umask as the kernel reports it: umask() cannot be read without being set, which would race with the
// files other threads create meanwhile.
bool ReadProcessUmask(mode_t* umask)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // A /proc file tells no size: it is read to its end, not line by line up to a size.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (!line.startsWith("Umask:"))
            continue;
        bool ok = false;
        const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
        if (ok && value <= 0777)
            *umask = mode_t(value);
        return ok && value <= 0777;
    }
    return false;
}

} // namespace

mode_t NewFileMode()
{
    mode_t umask = 0;
    return ReadProcessUmask(&umask) ? 0666 & ~umask : 0644;
}

bool GiveNewFileTheProcessMode(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0 || st.st_uid != ::geteuid())
        return false;
    mode_t umask = 0;
    if (!ReadProcessUmask(&umask))
        return false;
    const mode_t wanted = 0666 & ~umask;
    if ((st.st_mode & 07777) == wanted)
        return false;
    return ::chmod(name.constData(), wanted) == 0;
}

} // namespace kyx
