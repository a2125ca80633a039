#include "platform/text/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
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

} // namespace

void SetWriteFault(WriteFault fault)
{
    std::lock_guard lock(faultHook().mutex);
    faultHook().fault = std::move(fault);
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

QString FindControlByte(const QByteArray& bytes)
{
    int line = 1;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n')
            ++line;
        else if ((c < 32 && c != '\t' && c != '\r') || c == 127)
            return QStringLiteral("line %1: control character 0x%2").arg(line).arg(int(c), 2, 16, QLatin1Char('0'));
    }
    return {};
}

bool ReadTextFileBytes(const QString& path, QByteArray* bytes, QString* error, qint64 maxBytes,
                       bool checkControlBytes)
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
    *bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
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
