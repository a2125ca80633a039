#include "Lib/dictionary/DDFolderFiles.h"

#include "platform/text/CaseInsensitivePath.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>
#include <sys/stat.h>

QString DDFindFile(const QString& folder, const QString& name)
{
    QString dir = QDir::fromNativeSeparators(folder);
    const QString given = dir.isEmpty() || dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
    if (QFileInfo::exists(given))
        return given;
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    // The folder as spelled is there: one pass over its entries tells (a missing file is the usual case).
    if (!dir.isEmpty() && QFileInfo(dir).isDir()) {
        QDirIterator entries(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (entries.hasNext()) {
            entries.next();
            if (entries.fileName().compare(name, Qt::CaseInsensitive) == 0)
                return entries.filePath();
        }
        return {};
    }
    return kyx::findPathIgnoringCase(given);
}

// ---- the stamp of a database file's definitions -----------------------------------------------------------------
//
// The first 100 bytes of an SQLite file are its header (the file format is documented and stable): bytes 24-39 count
// writes and give the size and the free pages, bytes 92-99 the write the header is valid for and the library that
// made it. Every write of rows changes them, so the stamp leaves them out; the schema cookie (bytes 40-43) and the
// rest of the page (the root of the table that holds every CREATE statement) change only with the definitions.
//
// The page is read through a connection of its own that holds SQLite's shared lock meanwhile, so no write is half
// done on it, and that never opens or closes the file behind the session's back (closing another descriptor of a
// file would drop the locks the session holds on it). The stamp is left empty, and the caller looks at the
// definitions themselves, when the page cannot be trusted alone: a write-ahead log may hold a newer copy of it, and
// a journal a crashed write left behind (which a read-only connection refuses) means the file is half changed
// until the session rolls it back.

namespace
{

constexpr int kHeaderSize = 100;

struct ReadOnlyConnection {
    sqlite3* db = nullptr;
    ~ReadOnlyConnection()
    {
        if (db) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(db);
        }
    }
};

int PageSize(const unsigned char* header)
{
    const int size = header[16] << 8 | header[17];
    return size == 1 ? 65536 : size;
}

bool UsableHeader(const unsigned char* header)
{
    static const char kMagic[] = "SQLite format 3"; // with its terminating NUL: 16 bytes
    const int size = PageSize(header);
    // write and read versions 1: the rollback journal (2 is the write-ahead log)
    return std::equal(kMagic, kMagic + 16, header) && header[18] == 1 && header[19] == 1 && size >= 512 &&
           size <= 65536 && (size & (size - 1)) == 0;
}

} // namespace

QString DDSchemaStamp(const QString& databaseFile)
{
    const QByteArray path = QFile::encodeName(databaseFile);
    struct stat st {};
    if (databaseFile.isEmpty() || ::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kHeaderSize)
        return {};
    ReadOnlyConnection connection;
    if (sqlite3_open_v2(path.constData(), &connection.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return {};
    // Reading the schema cookie starts a read transaction (the shared lock) without reading the definitions.
    if (sqlite3_exec(connection.db, "BEGIN; PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK)
        return {};
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(connection.db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return {};
    unsigned char header[kHeaderSize];
    if (file->pMethods->xRead(file, header, kHeaderSize, 0) != SQLITE_OK || !UsableHeader(header))
        return {};
    QByteArray page(PageSize(header), Qt::Uninitialized);
    if (file->pMethods->xRead(file, page.data(), int(page.size()), 0) != SQLITE_OK)
        return {};
    std::fill(page.begin() + 24, page.begin() + 40, '\0');
    std::fill(page.begin() + 92, page.begin() + kHeaderSize, '\0');
    return QStringLiteral("%1:%2:%3")
        .arg(st.st_dev)
        .arg(st.st_ino)
        .arg(QString::fromLatin1(QCryptographicHash::hash(page, QCryptographicHash::Md5).toHex()));
}
