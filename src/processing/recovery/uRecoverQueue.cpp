// Queues a control number in the company's recovery list when the host accepted a record whose answer could
// not be written, or left its outcome unknown: the clerk recovers it later from the host, which already holds
// the transaction.
#include "platform/text/CaseInsensitivePath.h"
#include "platform/text/Cp1252.h"
#include "processing/recovery/uRecover.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

using namespace kyx;

namespace
{

// The numbers already queued, in file order (one per line; blank lines are not numbers).
QStringList readQueued(const QString& path, bool& ok)
{
    ok = true;
    QStringList numbers;
    if (path.isEmpty())
        return numbers;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ok = false;
        return numbers;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QString number = fromCp1252(line).trimmed();
        if (!number.isEmpty() && !numbers.contains(number))
            numbers.append(number);
    }
    return numbers;
}

bool writeQueued(const QString& path, const QStringList& numbers)
{
    QByteArray content;
    for (const QString& number : numbers)
        content += toCp1252(number) + "\r\n";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A failed buffered write must not replace the old list: check before the rename.
    if (file.write(content) != content.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

bool QueueForRecovery(const QString& companyFolder, const QString& control, QString& error)
{
    const QString number = control.trimmed();
    if (companyFolder.isEmpty() || number.isEmpty()) {
        error = QStringLiteral("There is no company folder or no number to queue.");
        return false;
    }
    // Under the list's lock: the recovery dialog of another workstation may be rewriting it.
    return WithRecoverFileLock(
        companyFolder,
        [&number](const QString& path, QString& error) {
            bool readable = true;
            QStringList numbers = readQueued(QFile::exists(path) ? path : QString(), readable);
            if (!readable) {
                error = QStringLiteral("%1 cannot be read.").arg(path);
                return false;
            }
            if (numbers.contains(number))
                return true;
            numbers.append(number);
            if (!writeQueued(path, numbers)) {
                error = QStringLiteral("%1 cannot be written.").arg(path);
                return false;
            }
            return true;
        },
        error);
}
