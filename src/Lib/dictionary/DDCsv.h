#pragma once
// The comma-separated files of the data dictionary: the dictionary sources ddTables.csv and ddFields.csv, the
// update files of the UPDATES folder and the seed files of the reference-table folder.
//
// Format (the comma text of the original platform's string lists):
//   - the file is read as lines of text (UTF-8 when the bytes are valid UTF-8, else Windows-1252; CR LF or LF);
//   - line 1 names the destination fields; every further line is one row; the n-th value of a line goes to the
//     field named by the n-th name of line 1; empty lines are skipped;
//   - values are separated by commas; a value holding a blank, a comma or a double quote is written in double
//     quotes, an inner double quote twice; an unquoted blank also ends a value (so "a b" is two values);
//   - a line whose first non-blank character is "#" is a comment (the shipped files explain their choices so).
// A line with a quote that is never closed is broken: it is reported with its line number, never guessed at.
// A file larger than kyx::kMaxTextFileBytes or holding a control character (a NUL, say) is refused whole with
// a message naming the file and line.
#include <QString>
#include <QStringList>
#include <vector>

struct TDDCsvLine {
    int LineNumber = 0; // in the file, counted from 1
    QStringList Values;
    QString Error; // empty when the line was read; else why it is broken
};

struct TDDCsvFile {
    QStringList Header;
    std::vector<TDDCsvLine> Rows; // data lines in file order (line 1 and comments excluded)
    QString Error;                // the file could not be read at all
};

// Splits one line by the comma-text rule. error (when given) receives a message for an unclosed quote.
QStringList DDSplitCsvLine(const QString& line, QString* error = nullptr);
// Reads the whole file. A missing or unreadable file gives Error; a broken line gives its row's Error.
TDDCsvFile DDReadCsvFile(const QString& fileName);
// Decodes file bytes: UTF-8 when valid (a byte-order mark is dropped), else Windows-1252.
QString DDDecodeText(const QByteArray& bytes);
