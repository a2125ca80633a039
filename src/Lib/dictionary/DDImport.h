#pragma once
// The CSV import of the data dictionary (ImportTextFile): line 1 of the file names the destination fields,
// matched to the table's fields ignoring case; a value goes to the field named by its column's header name;
// columns the destination lacks and values past the last header name are ignored; an auto-increment field is
// never filled from the file. When the destination's first field is named "ID" (any case) a row whose id stays
// empty gets its data line number (1 for the first data line).
//
// A row that cannot be stored (a value that does not fit its field, a key violation) is reported as
// "Error saving record: " followed by the row's values, one per line, and the import goes on with the next
// line. Any other failure of the database (a full disk, a lock) ends the import with the error, so that the
// caller's transaction takes back what was written.
#include "Lib/dictionary/DDCsv.h"
#include "platform/db/FieldType.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kyx::db
{
class Dataset;
class Session;
} // namespace kyx::db

struct TDDImportResult {
    int Stored = 0;
    QStringList Errors; // one text per row that was not stored
};

// Imports the rows into table of database (a registered name or folder) in the caller's transaction.
// strict: the first row that cannot be stored (or a broken line) throws kyx::db::DbError naming the file and
// line, instead of being reported and skipped.
TDDImportResult DDImportCsvIntoTable(kyx::db::Session& session, const QString& database, const QString& table,
                                     const TDDCsvFile& csv, const QString& fileName, bool strict);

// The same through a dataset (each row appended and posted; a row that fails is cancelled).
TDDImportResult DDImportCsvIntoDataset(kyx::db::Dataset& destination, const TDDCsvFile& csv);

// Numbers for the auto-increment fields of a table written by statements: an empty value gets the highest
// value so far + 1 (read from the table when made, raised by every value given).
class TDDAutoIncrement
{
public:
    TDDAutoIncrement(kyx::db::Session& session, const QString& database, const QString& table,
                     const kyx::db::FieldDefList& columns);
    // Raises the counter of column (an index into columns) to at least value.
    void Raise(int column, qint64 value);
    // Fills the empty auto-increment values of a row (stored values, in column order).
    void Fill(QList<QVariant>& values);
    const QList<int>& Columns() const { return m_columns; }

private:
    QList<int> m_columns;
    QList<qint64> m_highest;
};

// "Error saving record: " followed by the values, one per line.
QString DDErrorSavingRecord(const QStringList& values);
