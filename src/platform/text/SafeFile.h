#pragma once
// Writing a file in place without ever losing its old content, and reading a text file the program ships or
// receives without trusting its bytes.
//
// WriteFileSafely writes the new content into a temporary file in the same folder, flushes it, checks every
// step (a full disk shows up at the flush, not at write()) and syncs it to disk; only then is it renamed over
// the target. When any step fails the temporary file is discarded and the target keeps its old content.
//
// ReadTextFileBytes reads a whole text file, refusing one larger than a bound (a damaged or hostile file must
// not make the program allocate without limit) and one holding control bytes other than tab, CR and LF (a NUL
// or a stray escape means the file is not the text its reader expects). The message names the file and line.
#include <QByteArray>
#include <QString>
#include <functional>

class QFileDevice;

namespace kyx
{

bool WriteFileSafely(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// WriteFileSafely for a file only its owner may read (one that carries a password in clear): whatever stood at path
// is removed first (its permissions, or another user's file, are not taken over), and the new file is made readable
// and writable by its owner alone before any byte reaches it.
bool WriteOwnerOnlyFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Why a write to file failed, in words: "the disk is full" when no room was left (no space or no quota: the
// write's own error, the system error of a later step such as fsync, or a disk with no room left after a short
// write, which the file layer does not count as an error), else the system's or the file layer's reason (an I/O
// error is not a full disk, whatever room its disk has).
QString WriteFailure(const QFileDevice& file, int systemError = 0);

// Whether path names a device or a pipe (something that exists and is neither a plain file nor a folder). Such a
// target is written as it is: there is nothing beside it to write into and rename.
bool NamesDeviceOrPipe(const QString& path);

// For tests: called with the target of every WriteFileSafely; a non-empty answer makes that write fail at the
// file layer with this reason (after the temporary file was opened), as a full disk would. Empty: no fault.
using WriteFault = std::function<QString(const QString& path)>;
void SetWriteFault(WriteFault fault);

// The bound most text files of the program stay far below (the largest shipped one is a few megabytes).
constexpr qint64 kMaxTextFileBytes = 64 * 1024 * 1024;

// The first control byte (not tab, CR or LF) of bytes, as "line N: control character 0xHH"; empty when none.
QString FindControlByte(const QByteArray& bytes);

// Reads path whole into bytes. False with error ("<file> ...: why") when the file cannot be opened or read, is
// larger than maxBytes, or (checkControlBytes) holds a control byte.
bool ReadTextFileBytes(const QString& path, QByteArray* bytes, QString* error, qint64 maxBytes = kMaxTextFileBytes,
                       bool checkControlBytes = true);

} // namespace kyx
