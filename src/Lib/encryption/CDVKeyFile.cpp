#include "Lib/encryption/CDVKeyFile.h"

#include "Lib/encryption/CDVCipher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kHeader = QByteArrayLiteral("XOQKYX field key 1");

QByteArray KeyFileText(const QByteArray& key)
{
    return kHeader + '\n' + key.toBase64() + '\n';
}

QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Writes the whole text to a new file readable by its owner and its group only; false (errno set) on failure.
bool WriteNewKeyFile(const QByteArray& path, const QByteArray& text)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR | S_IRGRP);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int saved = errno;
            ::close(fd);
            ::unlink(path.constData());
            errno = saved;
            return false;
        }
        done += n;
    }
    const bool synced = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    if (!synced) {
        ::unlink(path.constData());
        errno = saved;
    }
    return synced;
}

enum class Placed { Ours, Theirs, Failed };

// Puts a complete key file in place unless one exists (then another start placed its key first).
Placed PlaceKeyFile(const QString& fileName, const QByteArray& text, QString* error)
{
    const QByteArray target = QFile::encodeName(fileName);
    // A random name: workstations sharing the folder may well run under the same process id.
    const QByteArray temp = target + ".new-" + cdvcipher::RandomBytes(8).toHex();
    if (!WriteNewKeyFile(temp, text)) {
        *error = QStringLiteral("The field key file %1 cannot be written: %2").arg(fileName, SystemError());
        return Placed::Failed;
    }
    // link() never replaces an existing name: whoever links first wins, the other reads the winner's key.
    const bool linked = ::link(temp.constData(), target.constData()) == 0;
    const int linkErrno = errno;
    ::unlink(temp.constData());
    if (linked)
        return Placed::Ours;
    if (linkErrno == EEXIST)
        return Placed::Theirs;
    // A file system without hard links: create the file itself exclusively.
    if (WriteNewKeyFile(target, text))
        return Placed::Ours;
    if (errno == EEXIST)
        return Placed::Theirs;
    *error = QStringLiteral("The field key file %1 cannot be written: %2").arg(fileName, SystemError());
    return Placed::Failed;
}

} // namespace

TCDVKeyFileResult ReadFieldKeyFile(const QString& fileName)
{
    TCDVKeyFileResult result;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.Error = QStringLiteral("The field key file %1 cannot be read: %2").arg(fileName, file.errorString());
        return result;
    }
    // A key file is a header and one line of Base64; anything much larger is not one (and is not read whole).
    constexpr qint64 kMaxKeyFileBytes = 4096;
    const QList<QByteArray> lines =
        file.size() > kMaxKeyFileBytes ? QList<QByteArray>() : file.read(kMaxKeyFileBytes).split('\n');
    const QByteArray key = lines.size() >= 2 ? QByteArray::fromBase64(lines.at(1).trimmed()) : QByteArray();
    if (lines.value(0).trimmed() != kHeader || key.size() != cdvcipher::kKeySize) {
        result.Error = QStringLiteral("The field key file %1 is damaged; the enciphered values cannot be read "
                                      "until it is restored from a backup")
                           .arg(fileName);
        return result;
    }
    result.Key = key;
    // The group is the installation's clerks (or the clerk's own): only users outside it are a concern.
    const QFileDevice::Permissions others = QFileDevice::ReadOther | QFileDevice::WriteOther;
    if (QFileInfo(fileName).permissions() & others)
        result.Warning = QStringLiteral("The field key file %1 can be read by other users").arg(fileName);
    return result;
}

TCDVKeyFileResult LoadOrCreateFieldKey(const QString& dataRoot)
{
    const QString fileName = QDir(dataRoot).filePath(kFieldKeyFileName);
    bool created = false;
    if (!QFileInfo::exists(fileName)) {
        QString error;
        try {
            const QByteArray key = cdvcipher::RandomBytes(cdvcipher::kKeySize);
            const Placed placed = PlaceKeyFile(fileName, KeyFileText(key), &error);
            if (placed == Placed::Failed)
                return TCDVKeyFileResult{{}, false, error, {}};
            created = placed == Placed::Ours;
        } catch (const std::exception& e) {
            return TCDVKeyFileResult{{}, false, QString::fromLocal8Bit(e.what()), {}};
        }
    }
    TCDVKeyFileResult result = ReadFieldKeyFile(fileName);
    // Another workstation may have placed its key first; what counts is the key now on disk.
    result.Created = created && result.Ok();
    return result;
}
