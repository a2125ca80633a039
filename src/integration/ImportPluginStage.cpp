#include "integration/ImportPluginStage.h"

#include "integration/ImportBuffer.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <unistd.h>

namespace
{

constexpr int kLockWaitMs = 10000;

bool takeLock(QLockFile& lock, const QString& buffer, QString& why)
{
    lock.setStaleLockTime(60000);
    if (lock.tryLock(kLockWaitMs))
        return true;
    why = QStringLiteral("%1 is being written by another workstation or program; try again later.").arg(buffer);
    return false;
}

QList<QByteArray> linesOf(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of after that before does not hold, in their order.
QList<QByteArray> addedLines(const QByteArray& before, const QByteArray& after)
{
    const QList<QByteArray> old = linesOf(before);
    const QSet<QByteArray> known(old.cbegin(), old.cend());
    QList<QByteArray> added;
    for (const QByteArray& line : linesOf(after)) {
        if (!known.contains(line))
            added << line;
    }
    return added;
}

// Appends the lines the buffer does not hold yet in one checked write; on a fault the file is cut back to its
// former end (and removed when there was none), so the lines arrive together or not at all.
bool appendLines(const QString& bufferPath, const QList<QByteArray>& lines, QString& why)
{
    QFile out(bufferPath);
    const bool existed = out.exists();
    if (!out.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        why = QStringLiteral("%1 cannot be written: %2").arg(bufferPath, out.errorString());
        return false;
    }
    const QByteArray before = out.readAll();
    const QList<QByteArray> present = linesOf(before);
    const QSet<QByteArray> known(present.cbegin(), present.cend());
    QByteArray added;
    if (!before.isEmpty() && !before.endsWith('\n'))
        added += "\r\n"; // a last line without its end must not run into the first new one
    for (const QByteArray& line : lines) {
        if (!known.contains(line))
            added += line + "\r\n";
    }
    const bool written =
        out.seek(before.size()) && out.write(added) == added.size() && out.flush() && ::fsync(out.handle()) == 0;
    if (written)
        return true;
    why = QStringLiteral("%1 cannot be written: %2").arg(bufferPath, out.errorString());
    out.resize(before.size());
    if (!existed)
        out.remove();
    return false;
}

} // namespace

bool TPluginStage::Prepare(const QString& companyFolder, const QStringList& files, QString& why)
{
    m_company = companyFolder;
    m_files = files;
    if (!m_dir.isValid() || !QDir().mkpath(CompanyFolder()) ||
        !QDir().mkpath(m_dir.filePath(QStringLiteral("files")))) {
        why = QStringLiteral("no working folder can be made: %1").arg(m_dir.errorString());
        return false;
    }
    for (int i = 0; i < files.size(); ++i) {
        if (QFileInfo(files[i]).isFile() && !QFile::copy(files[i], copyOf(i))) {
            why = QStringLiteral("%1 cannot be copied to the working folder").arg(files[i]);
            return false;
        }
    }
    if (m_company.isEmpty())
        return true;
    const TImportBufferFile buffer(m_company);
    QLockFile lock(QDir(m_company).filePath(TImportBufferFile::kLockName));
    if (!takeLock(lock, buffer.FileName(), why))
        return false;
    if (!buffer.Exists())
        return true;
    QFile source(buffer.FileName());
    if (!source.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("%1 cannot be read: %2").arg(source.fileName(), source.errorString());
        return false;
    }
    m_before = source.readAll();
    QFile copy(CompanyFolder() + TImportBufferFile::kFileName);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(m_before) != m_before.size() || !copy.flush()) {
        why = QStringLiteral("%1 cannot be copied to the working folder").arg(source.fileName());
        return false;
    }
    return true;
}

QString TPluginStage::CompanyFolder() const
{
    return m_dir.filePath(QStringLiteral("company")) + QStringLiteral("/");
}

QString TPluginStage::copyOf(int index) const
{
    return m_dir.filePath(QStringLiteral("files/%1").arg(index));
}

bool TPluginStage::Commit(QString& why) const
{
    if (m_company.isEmpty())
        return true;
    const TImportBufferFile staged(CompanyFolder());
    const QList<QByteArray> lines = addedLines(m_before, staged.Exists() ? readFile(staged.FileName()) : QByteArray());
    if (lines.isEmpty())
        return true;
    const TImportBufferFile buffer(m_company);
    QLockFile lock(QDir(m_company).filePath(TImportBufferFile::kLockName));
    return takeLock(lock, buffer.FileName(), why) && appendLines(buffer.FileName(), lines, why);
}

QStringList TPluginStage::RestoreConsumed() const
{
    QStringList restored;
    for (int i = 0; i < m_files.size(); ++i) {
        if (QFileInfo::exists(copyOf(i)) && !QFileInfo::exists(m_files[i]) && QFile::copy(copyOf(i), m_files[i]))
            restored << m_files[i];
    }
    return restored;
}
