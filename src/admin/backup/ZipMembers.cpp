/*
 * Adds files and buffers to a libzip archive and reads members back with checks. Adding only
 * registers a source and its settings; libzip reads and compresses the data in zip_close, so an
 * added file must stay in place until then. Failures to add a member or write a target throw
 * through Fail, while faults in the archive's own data come back as a TZipRead value.
 */
#include "admin/backup/ZipMembers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace kyx::admin
{

// The message travels as UTF-8, which TBackupRestore::Exclusive decodes again for the result.
void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

TZipArchive::~TZipArchive()
{
    if (archive)
        zip_discard(archive);
}

QString TZipArchive::Error() const
{
    return QString::fromUtf8(zip_strerror(archive));
}

namespace
{
// Only records the method and deflate level (6 or 1) for the member; the compression itself runs
// when the archive is closed.
void setPacking(zip_t* archive, zip_uint64_t index, TZipPacking packing)
{
    switch (packing) {
    case TZipPacking::Default:
        break;
    case TZipPacking::Store:
        zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
        break;
    case TZipPacking::Deflate:
        zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, 6);
        break;
    case TZipPacking::DeflateFast:
        zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, 1);
        break;
    }
}
} // namespace

void AddZipFile(TZipArchive& zip, const QString& name, const QString& file, const TZipFileOptions& options)
{
    zip_source_t* source = zip_source_file(zip.archive, QFile::encodeName(file).constData(), 0, -1);
    if (!source)
        Fail(QStringLiteral("Cannot read %1: %2").arg(file, zip.Error()));
    const zip_int64_t index = zip_file_add(zip.archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    // libzip takes over the source only when the add succeeds. After a failure it is still ours to
    // free; after a success freeing it would be a double free.
    if (index < 0) {
        zip_source_free(source);
        Fail(QStringLiteral("Cannot add %1: %2").arg(name, zip.Error()));
    }
    if (options.Changed.isValid())
        zip_file_set_mtime(zip.archive, zip_uint64_t(index), time_t(options.Changed.toSecsSinceEpoch()), 0);
    setPacking(zip.archive, zip_uint64_t(index), options.Packing);
}

void AddZipBuffer(TZipArchive& zip, const QString& name, const QByteArray& bytes)
{
    // libzip copies nothing here: the bytes must live until zip_close, so the source owns a copy.
    void* copy = std::malloc(size_t(bytes.size()));
    if (!copy)
        Fail(QStringLiteral("Out of memory"));
    std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
    // The last argument makes the source release the buffer with free(), hence malloc above. From
    // here on, freeing the source frees the copy as well.
    zip_source_t* source = zip_source_buffer(zip.archive, copy, zip_uint64_t(bytes.size()), 1);
    if (!source) {
        std::free(copy);
        Fail(zip.Error());
    }
    if (zip_file_add(zip.archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        Fail(QStringLiteral("Cannot add %1: %2").arg(name, zip.Error()));
    }
}

bool IsZipLink(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    // Unix archives keep the file mode in the upper 16 bits: 0xA1FF0000 gives 0xA1FF, whose type
    // bits 0xA000 mean a link.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

TZipRead ReadZipMember(zip_t* archive, zip_uint64_t index, zip_uint64_t size, QByteArray& bytes)
{
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file)
        return TZipRead::Unopened;
    bytes = QByteArray(qsizetype(size), Qt::Uninitialized);
    const zip_int64_t got = size == 0 ? 0 : zip_fread(file, bytes.data(), size);
    char extra = 0;
    // A result of 0 means the end was reached with a matching CRC, 1 means more data than
    // recorded, and a negative value means a read or CRC error.
    const zip_int64_t tail = zip_fread(file, &extra, 1); // reaches the end, where the CRC is compared
    zip_fclose(file);
    return got < 0 || zip_uint64_t(got) != size || tail != 0 ? TZipRead::Damaged : TZipRead::Read;
}

// Why a file could not be written, in the clerk's words where the cause is plain.
static QString writeFault(const QFile& out)
{
    const QStorageInfo disk(QFileInfo(out.fileName()).absolutePath());
    if (disk.isValid() && disk.bytesAvailable() == 0)
        return QStringLiteral("the disk is full");
    return out.errorString();
}

TZipRead ExtractZipMember(zip_t* archive, zip_uint64_t index, zip_uint64_t size, const QString& target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile out(target);
    // Unbuffered, so a full disk shows as a short write in the loop and not later at close.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        Fail(QStringLiteral("Cannot write %1").arg(target));
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file)
        return TZipRead::Unopened;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    // With a size of 10 the first read asks for 11 bytes. If it gets 10, the next asks for 1: 0
    // ends the loop with the CRC compared, while 1 makes 11 > 10 and returns Oversized.
    zip_uint64_t total = 0;
    zip_int64_t got = 0;
    // Each read asks for at most one byte past the recorded size, so a byte too many is seen, never written.
    while ((got = zip_fread(file, buffer.data(), qMin<zip_uint64_t>(zip_uint64_t(buffer.size()), size - total + 1))) >
           0) {
        if (total + zip_uint64_t(got) > size) {
            zip_fclose(file);
            out.remove();
            return TZipRead::Oversized;
        }
        total += zip_uint64_t(got);
        if (out.write(buffer.constData(), got) != got) {
            zip_fclose(file);
            // The cause is looked up before the removal, which would give disk space back and
            // could hide that the disk was full.
            const QString why = writeFault(out);
            out.remove();
            Fail(QStringLiteral("Cannot write %1: %2").arg(target, why));
        }
    }
    zip_fclose(file);
    return got < 0 || total != size ? TZipRead::Damaged : TZipRead::Read;
}

} // namespace kyx::admin
