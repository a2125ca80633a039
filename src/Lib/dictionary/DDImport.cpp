#include "Lib/dictionary/DDImport.h"

#include "platform/db/Dataset.h"
#include "platform/db/Engine.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldValue.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"

#include <algorithm>
#include <memory>
#include <vector>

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
    return !columns.isEmpty() && columns.first().Name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0;
}

[[noreturn]] void Fail(const QString& fileName, int line, const QString& why)
{
    throw DbError(DbError::Kind::InvalidValue, QStringLiteral("%1 line %2: %3").arg(fileName).arg(line).arg(why));
}

// The stored values of one line: the values of mapped columns converted by their field's type (a text too long
// for its column refuses the line).
QList<QVariant> RowValues(const TDDCsvLine& line, const QList<int>& map, const FieldDefList& columns, int rowNumber,
                          const QString& table)
{
    QList<QVariant> values(columns.size());
    for (int i = 0; i < line.Values.size() && i < map.size(); ++i) {
        const int c = map[i];
        if (c >= 0)
            values[c] = TextToStored(columns[c].DataType, columns[c].Size, line.Values[i], columns[c].Name, table);
    }
    if (FirstFieldIsId(columns) && values[0].isNull())
        values[0] = QVariant(qlonglong(rowNumber));
    return values;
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
        m_columns << c;
        m_highest << (most.Step() ? most.ColumnInt64(0) : 0);
    }
}

void TDDAutoIncrement::Raise(int column, qint64 value)
{
    const qsizetype i = m_columns.indexOf(column);
    if (i >= 0)
        m_highest[i] = std::max(m_highest[i], value);
}

void TDDAutoIncrement::Fill(QList<QVariant>& values)
{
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

namespace
{

// The rows of one import go to the table: on the embedded files one statement a row; on the database server
// several rows a statement, because a round trip to the server costs more than storing a row (the shipped zip
// codes took tens of seconds a table). A row that cannot be stored refuses its whole batch; the batch is then sent
// again a row at a time, so that each row is stored or reported exactly as it would have been on its own.
class TImportRows
{
public:
    TImportRows(Session& session, const QString& schema, const QString& table, const FieldDefList& columns,
                const QString& fileName, bool strict, TDDImportResult& result)
        : m_session(session), m_table(table), m_fileName(fileName), m_strict(strict), m_result(result),
          m_width(int(columns.size()))
    {
        QStringList names;
        for (const FieldDef& c : columns)
            names << QuoteIdent(c.Name);
        m_head = QStringLiteral("INSERT INTO %1.%2 (%3) VALUES ")
                     .arg(QuoteIdent(schema), QuoteIdent(ParseTableName(table).Name),
                          names.join(QStringLiteral(", ")));
        m_single = std::make_unique<Statement>(session, m_head + Places(1), table);
        // Within the server's limit of parameters a statement, and few enough rows that a refused batch sent again
        // a row at a time stays short.
        constexpr int kMostParameters = 30000;
        constexpr int kMostRows = 500;
        m_batchRows = OnServer(session) ? std::clamp(kMostParameters / std::max(m_width, 1), 1, kMostRows) : 1;
    }

    // Stores the row now, or with the rows after it.
    void Add(const TDDCsvLine& line, QList<QVariant> values)
    {
        m_pending.push_back({&line, std::move(values)});
        if (int(m_pending.size()) >= m_batchRows)
            Flush();
    }

    // A row refused before it reached the table: the rows read before it are stored (or reported) first.
    void Refuse(const TDDCsvLine& line, const DbError& e)
    {
        Flush();
        Report(line, e);
    }

    void Flush()
    {
        std::vector<Pending> batch;
        batch.swap(m_pending); // gone from the waiting rows even when storing them throws
        if (batch.size() > 1 && StoreBatch(batch))
            m_result.Stored += int(batch.size());
        else
            StoreEach(batch);
    }

private:
    struct Pending {
        const TDDCsvLine* line;
        QList<QVariant> values;
    };

    QString Places(int rows) const
    {
        QStringList tuples;
        for (int r = 0; r < rows; ++r) {
            QStringList places;
            for (int c = 1; c <= m_width; ++c)
                places << QStringLiteral("?%1").arg(r * m_width + c);
            tuples << QLatin1Char('(') + places.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        return tuples.join(QStringLiteral(", "));
    }

    // False when a row of the batch was refused (the batch then stored nothing).
    bool StoreBatch(const std::vector<Pending>& batch)
    {
        const int rows = int(batch.size());
        if (!m_batch || m_batchSize != rows) {
            m_batch = std::make_unique<Statement>(m_session, m_head + Places(rows), m_table);
            m_batchSize = rows;
        }
        QList<QVariant> values;
        values.reserve(rows * m_width);
        for (const Pending& p : batch)
            values += p.values;
        try {
            m_batch->Reset();
            m_batch->BindAll(values);
            m_batch->Exec();
            return true;
        } catch (const DbError& e) {
            m_batch->Reset();
            if (!IsRowError(e))
                throw;
            return false;
        }
    }

    void StoreEach(const std::vector<Pending>& batch)
    {
        for (const Pending& p : batch) {
            try {
                m_single->Reset();
                m_single->BindAll(p.values);
                m_single->Exec();
                ++m_result.Stored;
            } catch (const DbError& e) {
                m_single->Reset();
                if (!IsRowError(e))
                    throw;
                Report(*p.line, e);
            }
        }
    }

    void Report(const TDDCsvLine& line, const DbError& e)
    {
        if (m_strict)
            Fail(m_fileName, line.LineNumber, e.message());
        m_result.Errors << DDErrorSavingRecord(line.Values) +
                               QStringLiteral("\n(line %1: %2)").arg(line.LineNumber).arg(e.message());
    }

    Session& m_session;
    QString m_table, m_fileName, m_head;
    bool m_strict;
    TDDImportResult& m_result;
    int m_width;
    int m_batchRows = 1;
    std::unique_ptr<Statement> m_single, m_batch;
    int m_batchSize = 0;
    std::vector<Pending> m_pending;
};

} // namespace

TDDImportResult DDImportCsvIntoTable(Session& session, const QString& database, const QString& table,
                                     const TDDCsvFile& csv, const QString& fileName, bool strict)
{
    TDDImportResult result;
    const QString name = session.ResolveDatabase(database);
    const FieldDefList columns = TableColumns(session, name, table);
    const QList<int> map = MapHeader(csv.Header, columns);
    TDDAutoIncrement autoIncrement(session, name, table, columns);
    TImportRows rows(session, session.Schema(name), table, columns, fileName, strict, result);
    int rowNumber = 0;
    for (const TDDCsvLine& line : csv.Rows) {
        ++rowNumber;
        QList<QVariant> values;
        try {
            if (!line.Error.isEmpty())
                throw InvalidValueError(line.Error, table);
            values = RowValues(line, map, columns, rowNumber, ParseTableName(table).Name);
            autoIncrement.Fill(values);
        } catch (const DbError& e) {
            if (!IsRowError(e))
                throw;
            rows.Refuse(line, e);
            continue;
        }
        rows.Add(line, std::move(values));
    }
    rows.Flush();
    return result;
}

TDDImportResult DDImportCsvIntoDataset(Dataset& destination, const TDDCsvFile& csv)
{
    TDDImportResult result;
    FieldDefList columns;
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
            if (FirstFieldIsId(columns) && destination.Fields(0)->IsNull())
                destination.Fields(0)->SetAsInteger(rowNumber);
            destination.Post();
            ++result.Stored;
        } catch (const DbError& e) {
            if (destination.State() == dsInsert)
                destination.Cancel();
            if (!IsRowError(e))
                throw;
            result.Errors << DDErrorSavingRecord(line.Values);
        }
    }
    return result;
}
