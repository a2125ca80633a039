#pragma once
// A real, small, full filesystem for tests of what a full disk does: a 64 KB tmpfs mounted on a scratch
// folder. Mounting needs root (or the right to mount); where it is refused the test says so and is skipped.
#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace kyxtest
{

class SmallFilesystem
{
public:
    explicit SmallFilesystem(const QString& folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") == 0)
            m_mounted = true;
        else
            m_why = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallFilesystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    bool mounted() const { return m_mounted; }
    // Why the mount was refused.
    QString why() const { return m_why; }

    // Fills what room is left with one file, until a write fails: the filesystem is then full.
    void fill() const
    {
        QFile filler(m_folder + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(512, 'x');
        while (filler.write(block) == block.size()) {
        }
        // The last bytes of a page may still take a few bytes more.
        while (filler.write("x", 1) == 1) {
        }
    }

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_why;
};

} // namespace kyxtest
