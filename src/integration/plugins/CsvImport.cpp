// The import plug-in shipped with the program, "CSVImport.so": it reads CSV files whose header line names the
// buffer keys (imp_Control ... imp_Buyer2Zip, imp_Buyer1Suffix, or any other key an "[IMPORT MAP]" line uses)
// and appends one buffer line per data row to FBuffer.txt of the company folder (CsvConvert.h). The buffer is
// UTF-8; a CSV file in UTF-8, UTF-16 or Windows-1252 keeps its characters. A file is converted whole or not at
// all, and its lines reach the buffer together or not at all; a file that was converted is renamed with
// ".done" appended, so it is not offered again; a file with a fault is left alone and reported.
#include "integration/BufferLineFormat.h"
#include "integration/ImportPluginApi.h"
#include "integration/plugins/CsvConvert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QString>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// The buffer lines of one CSV file; false with a reason when the file cannot be converted.
bool convert(const QString& path, std::vector<std::string>& lines, QString& why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("%1 cannot be read").arg(path);
        return false;
    }
    const qint64 cap = kyx::csvimport::kMaxImportFileBytes;
    const QByteArray bytes = file.read(cap + 1);
    if (bytes.size() > cap) {
        why = QStringLiteral("%1 is larger than %2 MB; it is not imported").arg(path).arg(cap / (1024 * 1024));
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        why = QStringLiteral("%1 cannot be read").arg(path);
        return false;
    }
    return kyx::csvimport::ConvertCsv(bytes, path, lines, why);
}

QString bufferFile(const QString& companyFolder)
{
    const QDir dir(companyFolder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (name.compare(QLatin1String("FBuffer.txt"), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return dir.filePath(QStringLiteral("FBuffer.txt"));
}

// The lines of the buffer as it is, to leave out what an earlier, interrupted run already appended.
QSet<QByteArray> linesIn(const QByteArray& bytes)
{
    QSet<QByteArray> lines;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines.insert(line);
    }
    return lines;
}

// Appends the lines in one write, checked whole; on a fault the file is cut back to its former end, so the
// lines arrive together or not at all. A line the buffer already holds is not appended again.
bool append(const QString& companyFolder, const std::vector<std::string>& lines, QString& why)
{
    if (lines.empty())
        return true;
    QLockFile lock(QDir(companyFolder).filePath(QStringLiteral("FBuffer.lck")));
    lock.setStaleLockTime(60000);
    if (!lock.tryLock(10000)) {
        why = QStringLiteral("the buffer is locked by another workstation");
        return false;
    }
    QFile out(bufferFile(companyFolder));
    if (!out.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        why = QStringLiteral("%1 cannot be written").arg(out.fileName());
        return false;
    }
    const QByteArray before = out.readAll();
    const QSet<QByteArray> present = linesIn(before);
    QByteArray added;
    // A last line written without its line end must not run into the first new one.
    if (!before.isEmpty() && !before.endsWith('\n'))
        added += "\r\n";
    for (const std::string& line : lines) {
        const QByteArray bytes = QByteArray::fromStdString(line);
        if (!present.contains(bytes))
            added += bytes + "\r\n";
    }
    const bool written =
        out.seek(before.size()) && out.write(added) == added.size() && out.flush() && ::fsync(out.handle()) == 0;
    if (!written) {
        why = QStringLiteral("%1 cannot be written: %2").arg(out.fileName(), out.errorString());
        out.resize(before.size());
        if (before.isEmpty())
            out.remove(); // no buffer was there before: none is left behind
        return false;
    }
    return true;
}

void report(const QString& text, char* message, int size)
{
    if (message == nullptr || size <= 0)
        return;
    const QByteArray bytes = text.toUtf8();
    const int n = std::min<int>(int(bytes.size()), size - 1);
    std::memcpy(message, bytes.constData(), size_t(n));
    message[n] = '\0';
}

} // namespace

extern "C" __attribute__((visibility("default"))) int ImportAbiVersion(void)
{
    return KYX_IMPORT_ABI_VERSION;
}

extern "C" __attribute__((visibility("default"))) int ImportFiles(const char* const* files, int fileCount,
                                                                  const char* const* params, int paramCount,
                                                                  char* message, int messageSize)
{
    QString company;
    for (int i = 0; i < paramCount; ++i) {
        const QString param = QString::fromUtf8(params[i]);
        if (param.startsWith(QLatin1String("CompPath=")))
            company = param.mid(9);
    }
    if (company.isEmpty() || !QFileInfo(company).isDir()) {
        report(QStringLiteral("no company folder (CompPath) was given"), message, messageSize);
        return 2;
    }
    QStringList faults;
    for (int i = 0; i < fileCount; ++i) {
        const QString path = QString::fromUtf8(files[i]);
        std::vector<std::string> lines;
        QString why;
        if (!convert(path, lines, why) || !append(company, lines, why)) {
            faults << why;
            continue;
        }
        if (!QFile::rename(path, path + QStringLiteral(".done")))
            faults << QStringLiteral("%1 was converted but cannot be renamed").arg(path);
    }
    if (faults.isEmpty())
        return 0;
    report(faults.join(QStringLiteral("; ")), message, messageSize);
    return 1;
}
