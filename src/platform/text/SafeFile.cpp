#include "platform/text/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace kyx
{
namespace
{

struct FaultHook {
    std::mutex mutex;
    WriteFault fault;
};

FaultHook& faultHook()
{
    static FaultHook hook;
    return hook;
}

QString injectedFault(const QString& path)
{
    WriteFault fault;
    {
        std::lock_guard lock(faultHook().mutex);
        fault = faultHook().fault;
    }
    return fault ? fault(path) : QString();
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool fail(QString* error, const QString& path, const QString& why)
{
    if (error)
        *error = QStringLiteral("%1 cannot be written: %2").arg(path, why);
    return false;
}

// Reads the open file to its end, but no more than `limit` bytes. The buffer starts at the file's size and a
// little more (a file that grows meanwhile, or reports no size, takes it further in steps), never at the limit:
// a small file must not cost an allocation of the largest one allowed.
bool readUpTo(QFile& file, qint64 limit, QByteArray* bytes)
{
    constexpr qint64 kSlack = 4096;
    bytes->resize(static_cast<qsizetype>(qMin(file.size() + kSlack, limit)));
    qint64 total = 0;
    for (;;) {
        if (total == bytes->size()) {
            if (total >= limit)
                break;
            bytes->resize(static_cast<qsizetype>(qMin(total * 2, limit)));
        }
        const qint64 n = file.read(bytes->data() + total, bytes->size() - total);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        total += n;
    }
    bytes->resize(static_cast<qsizetype>(total));
    return file.error() == QFileDevice::NoError;
}

} // namespace

void SetWriteFault(WriteFault fault)
{
    std::lock_guard lock(faultHook().mutex);
    faultHook().fault = std::move(fault);
}

QString WriteFailure(const QFileDevice& file, int systemError)
{
    const QString full = QStringLiteral("the disk is full");
    const auto noRoom = [](int error) { return error == ENOSPC || error == EDQUOT; };
    if (noRoom(systemError))
        return full;
    if (systemError != 0)
        return QString::fromLocal8Bit(std::strerror(systemError));
    if (file.error() != QFileDevice::NoError) {
        // Qt reports ENOSPC of a write as a resource error; of a sync, and a quota, only in the system's words.
        const QString why = file.errorString();
        if (file.error() == QFileDevice::ResourceError || why == QLatin1String("No space left on device") ||
            why == QString::fromLocal8Bit(std::strerror(ENOSPC)) ||
            why == QString::fromLocal8Bit(std::strerror(EDQUOT)))
            return full;
        return why; // any other failed write (an I/O error, a file that takes no writes) is told as it is
    }
    // A short write without an error: the disk took what room it had.
    const QStorageInfo disk(QFileInfo(file.fileName()).absolutePath());
    if (disk.isValid() && disk.bytesAvailable() == 0)
        return full;
    return QStringLiteral("not every byte reached the file");
}

bool NamesDeviceOrPipe(const QString& path)
{
    const QFileInfo target(path);
    return target.exists() && !target.isDir() && !target.isFile();
}

bool WriteFileSafely(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, path, file.errorString());
    QString why = injectedFault(path);
    if (why.isEmpty()) {
        // QSaveFile::commit() renames the temporary file even when its buffered data failed to reach the disk:
        // every step is checked here, before the rename.
        if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError)
            why = file.errorString();
        else if (::fsync(file.handle()) != 0)
            why = systemError();
    }
    if (!why.isEmpty()) {
        file.cancelWriting();
        return fail(error, path, why);
    }
    if (!file.commit())
        return fail(error, path, file.errorString());
    return true;
}

bool WriteOwnerOnlyFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QFile::remove(path);
    // Made with the owner's permissions alone and never opened wider: the safe write's temporary file takes them
    // over from it, and no other user can have opened either on the way.
    const int made = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made < 0)
        return fail(error, path, systemError());
    ::close(made);
    if (WriteFileSafely(path, bytes, error))
        return true;
    QFile::remove(path);
    return false;
}

namespace
{

bool IsControlByte(unsigned char c)
{
    return (c < 32 && c != '\t' && c != '\r' && c != '\n') || c == 127;
}

// Whether any of the eight bytes of word is below 32 or is 127: the words of plain text pass with one test
// instead of eight, and only a word that may hold a control byte (a line end, a tab) is looked at byte by byte.
bool MayHoldControlByte(std::uint64_t word)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const std::uint64_t below32 = (word - 32 * kOnes) & ~word & kHigh;
    const std::uint64_t is127 = ((word ^ (127 * kOnes)) - kOnes) & ~(word ^ (127 * kOnes)) & kHigh;
    return (below32 | is127) != 0;
}

} // namespace

QString FindControlByte(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    for (; at < size; ++at) {
        if (at + 8 <= size && at % 8 == 0) {
            std::uint64_t word;
            std::memcpy(&word, data + at, sizeof word);
            if (!MayHoldControlByte(word)) {
                at += 7;
                continue;
            }
        }
        if (IsControlByte(data[at]))
            break;
    }
    if (at == size)
        return {};
    const auto line = 1 + std::count(data, data + at, static_cast<unsigned char>('\n'));
    return QStringLiteral("line %1: control character 0x%2").arg(line).arg(int(data[at]), 2, 16, QLatin1Char('0'));
}

bool ReadTextFileBytes(const QString& path, QByteArray* bytes, QString* error, qint64 maxBytes, bool checkControlBytes)
{
    bytes->clear();
    QFile file(path);
    auto refuse = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("%1 %2").arg(path, why);
        bytes->clear();
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("cannot be read: ") + file.errorString());
    if (file.size() > maxBytes)
        return refuse(QStringLiteral("is larger than %1 bytes and is not read").arg(maxBytes));
    if (!readUpTo(file, maxBytes + 1, bytes))
        return refuse(QStringLiteral("cannot be read: ") + file.errorString());
    if (bytes->size() > maxBytes)
        return refuse(QStringLiteral("is larger than %1 bytes and is not read").arg(maxBytes));
    if (checkControlBytes) {
        const QString where = FindControlByte(*bytes);
        if (!where.isEmpty())
            return refuse(where + QStringLiteral(": the file is damaged and is not read"));
    }
    return true;
}

} // namespace kyx
