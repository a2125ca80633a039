/*
 * Loads parsed CSV rows into a table, either through one prepared INSERT or through a dataset's
 * append and post. Both paths first turn the header into a list of column indexes, then take the
 * rows one at a time: convert, fill in the id, store, count. A row's own error is caught inside
 * the loop and recorded, while other database errors leave it. The statement path also numbers
 * counter fields itself, through TDDAutoIncrement, whose state lives for the whole import.
 */
#include "Lib/dictionary/DDImport.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldValue.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"

#include <algorithm>

using namespace kyx::db;

namespace
{

// Errors that belong to one row; anything else ends the import.
bool IsRowError(const DbError& e)
{
    switch (e.kind()) {
    case DbError::Kind::KeyViolation:
    case DbError::Kind::RequiredField:
    case DbError::Kind::InvalidValue:
        return true;
    default:
        return false;
    }
}

// For each header position: the destination column, or -1.
QList<int> MapHeader(const QStringList& header, const FieldDefList& columns)
{
    // With columns ID and Name, the header "name, Foo, id" gives 1, -1, 0. A counter column stays
    // at -1 even when the header names it.
    QList<int> map;
    for (const QString& name : header) {
        int found = -1;
        for (int c = 0; c < columns.size(); ++c) {
            if (columns[c].DataType != ftAutoInc && columns[c].Name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                found = c;
        }
        map << found;
    }
    return map;
}

bool FirstFieldIsId(const FieldDefList& columns)
{
    // Callers rely on the position as well as the name: they write the id to index 0.
    return !columns.isEmpty() && columns.first().Name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0;
}

[[noreturn]] void Fail(const QString& fileName, int line, const QString& why)
{
    // Called from within a catch block, so the new error leaves the row loop instead of being
    // caught there again.
    throw DbError(DbError::Kind::InvalidValue, QStringLiteral("%1 line %2: %3").arg(fileName).arg(line).arg(why));
}

// The stored values of one line: the values of mapped columns converted by their field's type (a text too long
// for its column refuses the line).
QList<QVariant> RowValues(const TDDCsvLine& line, const QList<int>& map, const FieldDefList& columns, int rowNumber,
                          const QString& table)
{
    QList<QVariant> values(columns.size());
    // A line shorter than the header leaves its remaining columns null.
    for (int i = 0; i < line.Values.size() && i < map.size(); ++i) {
        const int c = map[i];
        if (c >= 0)
            values[c] = TextToStored(columns[c].DataType, columns[c].Size, line.Values[i], columns[c].Name, table);
    }
    // This runs before the counters are filled, so an ID column that is itself a counter gets the
    // row number, not the next counter value.
    if (FirstFieldIsId(columns) && values[0].isNull())
        values[0] = QVariant(qlonglong(rowNumber));
    return values;
}

// The statement that stores one row of every column, each value bound.
QString ImportInsertSql(const QString& schema, const QString& table, const FieldDefList& columns)
{
    QStringList names, places;
    for (int c = 0; c < columns.size(); ++c) {
        names << QuoteIdent(columns[c].Name);
        // The numbered places follow the column order, so the bound values must be in that order
        // too.
        places << QStringLiteral("?%1").arg(c + 1);
    }
    return QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
        .arg(QuoteIdent(schema), QuoteIdent(table), names.join(QStringLiteral(", ")),
             places.join(QStringLiteral(", ")));
}

} // namespace

TDDAutoIncrement::TDDAutoIncrement(Session& session, const QString& database, const QString& table,
                                   const FieldDefList& columns)
{
    const QString name = session.ResolveDatabase(database);
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].DataType != ftAutoInc)
            continue;
        Statement most(session, QStringLiteral("SELECT max(%1) FROM %2.%3")
                                    .arg(QuoteIdent(columns[c].Name), QuoteIdent(session.Schema(name)),
                                         QuoteIdent(ParseTableName(table).Name)));
        // The two lists run in parallel: m_highest[i] belongs to the column m_columns[i].
        m_columns << c;
        m_highest << (most.Step() ? most.ColumnInt64(0) : 0);
    }
}

void TDDAutoIncrement::Raise(int column, qint64 value)
{
    // A column that is not a counter is ignored, and a lower value changes nothing.
    const qsizetype i = m_columns.indexOf(column);
    if (i >= 0)
        m_highest[i] = std::max(m_highest[i], value);
}

void TDDAutoIncrement::Fill(QList<QVariant>& values)
{
    // From a highest value of 7, an empty value becomes 8; a given 20 is kept and the next empty
    // one becomes 21. The counter is not set back when the row later fails to store, so numbers
    // can be skipped.
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        QVariant& v = values[m_columns[i]];
        if (v.isNull())
            v = QVariant(qlonglong(++m_highest[i]));
        else
            m_highest[i] = std::max(m_highest[i], v.toLongLong());
    }
}

QString DDErrorSavingRecord(const QStringList& values)
{
    return QStringLiteral("Error saving record: ") + values.join(QLatin1Char('\n'));
}

TDDImportResult DDImportCsvIntoTable(Session& session, const QString& database, const QString& table,
                                     const TDDCsvFile& csv, const QString& fileName, bool strict)
{
    TDDImportResult result;
    const QString name = session.ResolveDatabase(database);
    const FieldDefList columns = TableColumns(session, name, table);
    const QList<int> map = MapHeader(csv.Header, columns);
    TDDAutoIncrement autoIncrement(session, name, table, columns);
    Statement insert(session, ImportInsertSql(session.Schema(name), ParseTableName(table).Name, columns), table);
    int rowNumber = 0;
    for (const TDDCsvLine& line : csv.Rows) {
        // Counted before anything can fail, so a refused row uses up its number: if row 2 fails,
        // row 3 still gets id 3.
        ++rowNumber;
        try {
            // A line the reader found broken is thrown here to share the handling of rows that
            // fail to store.
            if (!line.Error.isEmpty())
                throw InvalidValueError(line.Error, table);
            insert.Reset();
            QList<QVariant> values = RowValues(line, map, columns, rowNumber, ParseTableName(table).Name);
            autoIncrement.Fill(values);
            insert.BindAll(values);
            insert.Exec();
            ++result.Stored;
        } catch (const DbError& e) {
            // Frees the statement from the failed row before the error is passed on or the next
            // row is bound.
            insert.Reset();
            // Tested before strict, so a database failure keeps its own kind instead of being
            // reworded as an invalid value.
            if (!IsRowError(e))
                throw;
            if (strict)
                Fail(fileName, line.LineNumber, e.message());
            result.Errors << DDErrorSavingRecord(line.Values) +
                                 QStringLiteral("\n(line %1: %2)").arg(line.LineNumber).arg(e.message());
        }
    }
    return result;
}

TDDImportResult DDImportCsvIntoDataset(Dataset& destination, const TDDCsvFile& csv)
{
    TDDImportResult result;
    FieldDefList columns;
    // Built in the dataset's field order, so that a mapped index can be passed to Fields().
    for (Field* f : destination.FieldList())
        columns << FieldDef{f->FieldName(), f->DataType(), f->Size(), false};
    const QList<int> map = MapHeader(csv.Header, columns);
    int rowNumber = 0;
    for (const TDDCsvLine& line : csv.Rows) {
        ++rowNumber;
        try {
            if (!line.Error.isEmpty())
                throw InvalidValueError(line.Error, destination.Name());
            destination.Append();
            for (int i = 0; i < line.Values.size() && i < map.size(); ++i) {
                if (map[i] >= 0)
                    destination.Fields(map[i])->SetAsString(line.Values[i]);
            }
            // Has to wait until the line's values are set, and to come before Post, which stores
            // the row.
            if (FirstFieldIsId(columns) && destination.Fields(0)->IsNull())
                destination.Fields(0)->SetAsInteger(rowNumber);
            destination.Post();
            ++result.Stored;
        } catch (const DbError& e) {
            // A broken line throws before Append, leaving no new row to cancel. The cancel
            // precedes the rethrow, so a database failure does not leave a half-filled row pending
            // either.
            if (destination.State() == dsInsert)
                destination.Cancel();
            if (!IsRowError(e))
                throw;
            result.Errors << DDErrorSavingRecord(line.Values);
        }
    }
    return result;
}
