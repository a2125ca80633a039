#pragma once
// The conversion of the shipped CSV import plug-in: the bytes of one dealer-system CSV file, whose header line
// names the buffer keys, into buffer lines (BufferLineFormat.h), one per data row. Kept apart from the file
// and buffer handling so that it can be tested and fuzzed on its own.
#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

namespace kyx::csvimport
{

// The largest CSV file taken; a larger one is refused before it is read.
inline constexpr qint64 kMaxImportFileBytes = 32 * 1024 * 1024;

// The text of a CSV file as UTF-8: a UTF-8 byte order mark is dropped, UTF-16 with its byte order mark is
// re-encoded, valid UTF-8 stays as it is, and anything else is read as Windows-1252.
QByteArray AsUtf8(const QByteArray& bytes);

// The buffer lines of a CSV file's bytes. False, with the reason naming the file (as given in name) and its
// line, when the file cannot be converted whole: a NUL byte anywhere, another control character outside
// double quotes, a double quote that does not close, a value or line beyond the size cap, no imp_Control
// column, a row without a control number. No line is given back then.
bool ConvertCsv(const QByteArray& bytes, const QString& name, std::vector<std::string>& lines, QString& why);

} // namespace kyx::csvimport
