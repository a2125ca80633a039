// The import plug-in shipped with the program, "CSVImport.so": it reads CSV files whose header line names the
// buffer keys (imp_Control ... imp_Buyer2Zip, imp_Buyer1Suffix, or any other key an "[IMPORT MAP]" line uses)
// and appends one buffer line per data row to FBuffer.txt of the company folder. Bytes pass through unchanged:
// the CSV file and the buffer are both single-byte text. A file that was converted whole is renamed with
// ".done" appended, so it is not offered again; a file with a fault is left alone and reported.
#include "integration/BufferLineFormat.h"
#include "integration/ImportPluginApi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QString>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using Row = std::vector<std::string>;

// Splits CSV bytes into rows; false when a quote does not close.
bool parseCsv(const QByteArray& bytes, std::vector<Row>& rows)
{
    Row row;
    std::string field;
    bool quoted = false, any = false;
    auto endField = [&] {
        row.push_back(field);
        field.clear();
        any = true;
    };
    auto endRow = [&] {
        if (any || !field.empty())
            endField();
        bool blank = true;
        for (const std::string& f : row)
            blank = blank && f.find_first_not_of(" \t") == std::string::npos;
        if (!blank)
            rows.push_back(row);
        row.clear();
        any = false;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quoted) {
            if (c == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += (c == '\r' || c == '\n') ? ' ' : c; // a buffer line cannot hold a line break
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            endField();
        } else if (c == '\n') {
            endRow();
        } else if (c != '\r') {
            field += c;
        }
    }
    if (quoted)
        return false;
    endRow();
    return true;
}

std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

bool sameKey(const std::string& a, const char* b)
{
    return QString::fromLatin1(a.c_str()).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The buffer lines of one CSV file; false with a reason when the file cannot be converted.
bool convert(const QString& path, std::vector<std::string>& lines, QString& why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("%1 cannot be read").arg(path);
        return false;
    }
    std::vector<Row> rows;
    if (!parseCsv(file.readAll(), rows)) {
        why = QStringLiteral("%1: a double quote does not close").arg(path);
        return false;
    }
    if (rows.empty())
        return true;
    Row header = rows.front();
    int control = -1;
    for (size_t i = 0; i < header.size(); ++i) {
        header[i] = trimmed(header[i]);
        if (sameKey(header[i], "imp_Control"))
            control = int(i);
    }
    if (control < 0) {
        why = QStringLiteral("%1: the header line names no imp_Control column").arg(path);
        return false;
    }
    for (size_t r = 1; r < rows.size(); ++r) {
        const Row& row = rows[r];
        if (size_t(control) >= row.size() || trimmed(row[control]).empty()) {
            why = QStringLiteral("%1: row %2 has no control number").arg(path).arg(r + 1);
            return false;
        }
        std::vector<std::pair<std::string, std::string>> items;
        for (size_t i = 0; i < header.size(); ++i) {
            if (!header[i].empty())
                items.emplace_back(header[i], i < row.size() ? trimmed(row[i]) : std::string());
        }
        lines.push_back(kyx::import::JoinBufferItems(items));
    }
    return true;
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
    if (!out.open(QIODevice::Append)) {
        why = QStringLiteral("%1 cannot be written").arg(out.fileName());
        return false;
    }
    // A last line written without its line end must not run into the first new one.
    if (out.size() > 0) {
        QFile in(out.fileName());
        if (in.open(QIODevice::ReadOnly) && in.seek(out.size() - 1) && in.read(1) != "\n")
            out.write("\r\n");
    }
    for (const std::string& line : lines)
        out.write((line + "\r\n").c_str());
    if (!out.flush() || out.error() != QFileDevice::NoError) {
        why = QStringLiteral("%1 cannot be written").arg(out.fileName());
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
