#pragma once
// The pieces of libzip work the backup archives share: the archive held open (and discarded unless closed), the
// members added from files and from memory, and the members read back with their size and CRC checked.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <zip.h>

namespace kyx::admin
{

[[noreturn]] void Fail(const QString& message); // throws std::runtime_error

// An archive being written or read; discarded (never written) unless closed and set to null.
struct TZipArchive {
    zip_t* archive = nullptr;
    TZipArchive() = default;
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;
    ~TZipArchive();
    QString Error() const; // libzip's text of the archive's last error
};

enum class TZipPacking {
    Default,     // libzip's own choice
    Store,       // data that is compressed already
    Deflate,     // the usual level
    DeflateFast, // the fastest level, for large files
};

struct TZipFileOptions {
    TZipPacking Packing = TZipPacking::Default;
    QDateTime Changed; // the member's time when valid, else the file's own
};

// Adds the file under name; libzip reads it when the archive is closed. Throws when it cannot.
void AddZipFile(TZipArchive& zip, const QString& name, const QString& file, const TZipFileOptions& options = {});
// Adds a copy of the bytes under name. Throws when it cannot.
void AddZipBuffer(TZipArchive& zip, const QString& name, const QByteArray& bytes);

// Is the member a symbolic link (a Unix one, by its attributes)?
bool IsZipLink(zip_t* archive, zip_uint64_t index);

enum class TZipRead {
    Read,
    Unopened,  // libzip would not open the member (zip_strerror tells why)
    Damaged,   // its size or CRC is not the one recorded
    Oversized, // it holds more than its recorded size: extraction stopped there, nothing beyond it was written
};

// Reads a whole member of the given size into bytes; libzip checks its CRC on the read past the end.
TZipRead ReadZipMember(zip_t* archive, zip_uint64_t index, zip_uint64_t size, QByteArray& bytes);
// Copies a member of the given size to target in pieces (it may be large), making target's folder, with the same
// check of its size and CRC. Never writes more than the recorded size: a member that holds more (an archive
// crafted to fill the disk) stops there and its target is removed. Throws "Cannot write ..." with the reason
// (the disk full) when target cannot be written.
TZipRead ExtractZipMember(zip_t* archive, zip_uint64_t index, zip_uint64_t size, const QString& target);

} // namespace kyx::admin
