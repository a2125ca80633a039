/*
 * Reads the two dictionary tables into memory and answers later questions from there. Load runs
 * ReadTable over each table, and a TRowReader hands out the values while gathering their bytes for
 * the print. SetRows takes the rows over and groups the field rows by lower-case table name;
 * Layout uses these groups to assemble one table's structure for one variant. Load and SetRows
 * replace the rows, so a pointer from FindByFile does not survive them.
 */
#include "Lib/dictionary/DDDictionary.h"

#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"

#include <QCryptographicHash>
#include <QSet>
#include <algorithm>
#include <string>
#include <sqlite3.h>

using namespace kyx::db;

namespace
{

FieldDef Text(const char* name, int size)
{
    return FieldDef{QString::fromLatin1(name), ftString, size, false};
}

FieldDef Int(const char* name)
{
    return FieldDef{QString::fromLatin1(name), ftInteger, 0, false};
}

// The values of the row a statement stands on, each fed to the print as it is read. On the embedded engine a text
// value is taken from SQLite's own bytes, with no variant in between: the dictionary is read at every start.
class TRowReader
{
public:
    TRowReader(Statement& statement, std::string& print)
        : m_statement(statement), m_sqlite(statement.Handle()), m_print(print)
    {
    }

    QString Text(int column)
    {
        // With no SQLite handle the type is set to SQLITE_BLOB, which leads past both branches to
        // the variant, as a number or a real blob does.
        const int type = m_sqlite ? sqlite3_column_type(m_sqlite, column) : SQLITE_BLOB;
        if (type == SQLITE_TEXT) {
            // The text has to be fetched before its size, so that the size is that of the UTF-8
            // form; the bytes last only until the next step and are copied at once.
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_sqlite, column));
            const int size = sqlite3_column_bytes(m_sqlite, column);
            Feed('T', bytes, size);
            return QString::fromUtf8(bytes, size);
        }
        if (type == SQLITE_NULL) {
            // NULL and empty text both read as an empty string, but the print tells them apart: N
            // here, T with length 0 above.
            Feed('N', nullptr, 0);
            return {};
        }
        const QVariant value = m_statement.Column(column);
        if (value.isNull()) {
            Feed('N', nullptr, 0);
            return {};
        }
        const QString text = value.toString();
        const QByteArray bytes = text.toUtf8();
        Feed('V', bytes.constData(), bytes.size());
        return text;
    }

    int Number(int column)
    {
        const qint64 value = m_statement.ColumnInt64(column);
        // All eight bytes go into the print before the value is narrowed to int, so a change lost
        // in the narrowing still shows.
        Feed('I', reinterpret_cast<const char*>(&value), sizeof value);
        return int(value);
    }

private:
    // The kind and the length go first, so that no two different rows feed the same bytes. The bytes are gathered
    // and digested once: a digest fed value by value costs more per call than per byte.
    void Feed(char kind, const char* bytes, qsizetype size)
    {
        const qint32 length = qint32(size);
        // Without the length, the one text aTb and the two texts a and b would both feed TaTb.
        m_print += kind;
        m_print.append(reinterpret_cast<const char*>(&length), sizeof length);
        if (size > 0)
            m_print.append(bytes, std::size_t(size));
    }

    Statement& m_statement;
    sqlite3_stmt* m_sqlite;
    std::string& m_print;
};

// Returns false, with print untouched, when the table is missing; an existing empty table still
// adds its name, so the two cases differ in the digest.
bool ReadTable(Session& session, const QString& schema, const QString& table, const QStringList& columns,
               std::string& print, const std::function<void(TRowReader&)>& row)
{
    {
        Statement probe(session, session.GetEngine().TableExistsSql(schema));
        probe.Bind(1, table);
        if (!probe.Step())
            return false;
    }
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QuoteIdent(c);
    // The fixed rowid order keeps the print the same for the same rows and gives Layout the order
    // in which it leaves ties.
    Statement select(session,
                     QStringLiteral("SELECT %1 FROM %2.%3 ORDER BY rowid")
                         .arg(quoted.join(QStringLiteral(", ")), QuoteIdent(schema), QuoteIdent(table)),
                     table);
    // which table a row came from is part of what was read
    print += table.toStdString();
    TRowReader reader(select, print);
    while (select.Step())
        row(reader);
    return true;
}

bool RowBefore(const TDDFieldRow& a, const TDDFieldRow& b)
{
    if (a.DbOrder != b.DbOrder)
        return a.DbOrder < b.DbOrder;
    return a.DbFieldName < b.DbFieldName;
}

} // namespace

int TDDFieldRow::NormalizedSize() const
{
    // The size goes out into a column declaration and is read back from it, so it is what a column
    // declared that way would have.
    const FieldDef probe{DbFieldName, Type(), DbFieldLen, false};
    return FieldDefFromDeclaration(DbFieldName, ColumnDeclaration(probe), false).Size;
}

FieldDefList DDTablesFieldDefs()
{
    return {Text("TableName", 40), Text("Table Idea", 80),
            Text("Alias", 10),     Text("DBRecordVariants", 10),
            Text("File Name", 40), FieldDef{QStringLiteral("MigrationSQL"), ftMemo, 240}};
}

// Load selects the columns in this order and reads them by number, DbOrder being 4 for instance,
// so inserting or moving a field here means renumbering there.
FieldDefList DDFieldsFieldDefs()
{
    // TableName is as wide as ddTables.TableName: a narrower column would cut long logical names and lose
    // their field rows.
    return {Text("TableName", 40),   Text("Field Idea", 40), Text("Description", 200),
            Text("Hint", 160),       Int("DbOrder"),         Text("DbFieldName", 25),
            Text("DbFieldType", 10), Int("DbFieldLen"),      Text("DbRecordVariants", 10),
            Int("ParseSNum"),        Int("ParseFNum"),       Text("ParseFName", 20),
            Text("ParseFtype", 1),   Text("Encryption", 1)};
}

IndexDefList DDFieldsIndexDefs()
{
    return {IndexDef{QString(), QStringLiteral("TableName;Field Idea"), IndexOptions(ixPrimary | ixUnique)}};
}

bool DDVariantApplies(const QString& rowVariants, const QString& tableVariant)
{
    // This is a substring test: a row with AB applies to the variants A, B and AB, a row with A
    // does not apply to AB, and a table with no variant takes every row.
    return rowVariants.isEmpty() || rowVariants.contains(tableVariant, Qt::CaseInsensitive);
}

void TDDDictionary::Load(Session& session, const QString& database)
{
    const QString schema = session.Schema(session.ResolveDatabase(database));
    // The rows go into locals first, so a read that throws leaves the dictionary as it was.
    std::vector<TDDTableRow> tables;
    std::vector<TDDFieldRow> fields;
    std::string print;
    print.reserve(256 * 1024);
    ReadTable(session, schema, kDDTablesTable,
              {QStringLiteral("TableName"), QStringLiteral("Table Idea"), QStringLiteral("Alias"),
               QStringLiteral("DBRecordVariants"), QStringLiteral("File Name"), QStringLiteral("MigrationSQL")},
              print, [&](TRowReader& r) {
                  // Values in braces are evaluated left to right, which keeps the order of the
                  // bytes in the print fixed.
                  tables.push_back({r.Text(0), r.Text(1), r.Text(2), r.Text(3), r.Text(4), r.Text(5)});
              });
    QStringList names;
    for (const FieldDef& f : DDFieldsFieldDefs())
        names << f.Name;
    ReadTable(session, schema, kDDFieldsTable, names, print, [&](TRowReader& read) {
        TDDFieldRow& r = fields.emplace_back();
        r.TableName = read.Text(0);
        r.FieldIdea = read.Text(1);
        r.Description = read.Text(2);
        r.Hint = read.Text(3);
        r.DbOrder = read.Number(4);
        r.DbFieldName = read.Text(5);
        r.DbFieldType = read.Text(6);
        r.DbFieldLen = read.Number(7);
        r.DbRecordVariants = read.Text(8);
        r.ParseSNum = read.Number(9);
        r.ParseFNum = read.Number(10);
        r.ParseFName = read.Text(11);
        r.ParseFtype = read.Text(12);
        r.Encryption = read.Text(13);
    });
    SetRows(std::move(tables), std::move(fields));
    // Has to follow SetRows, which clears the print.
    m_print = QCryptographicHash::hash(QByteArrayView(print.data(), qsizetype(print.size())), QCryptographicHash::Md5);
}

void TDDDictionary::SetRows(std::vector<TDDTableRow> tables, std::vector<TDDFieldRow> fields)
{
    m_tables = std::move(tables);
    m_fields = std::move(fields);
    m_print.clear();
    m_byTable.clear();
    // Indexes are added in rising order, so each table's rows keep the order they were given in.
    for (int i = 0; i < int(m_fields.size()); ++i)
        m_byTable[m_fields[i].TableName.toLower()].push_back(i);
}

std::vector<TDDTableRow> TDDDictionary::TablesOfAlias(const QString& alias) const
{
    std::vector<TDDTableRow> rows;
    for (const TDDTableRow& t : m_tables) {
        if (t.Alias.trimmed().compare(alias, Qt::CaseInsensitive) == 0)
            rows.push_back(t);
    }
    return rows;
}

const TDDTableRow* TDDDictionary::FindByFile(const QString& fileName) const
{
    const QString wanted = StripTableExtension(fileName);
    for (const TDDTableRow& t : m_tables) {
        if (StripTableExtension(t.TableIdea).compare(wanted, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

TDDTableLayout TDDDictionary::Layout(const QString& tableName, const QString& variant) const
{
    TDDTableLayout layout;
    for (int i : m_byTable.value(tableName.toLower())) {
        if (DDVariantApplies(m_fields[i].DbRecordVariants, variant))
            layout.Rows.push_back(m_fields[i]);
    }
    // Sorting has to come before the removal below, which keeps the first row of each index name;
    // rows that tie stay in load order.
    std::stable_sort(layout.Rows.begin(), layout.Rows.end(), RowBefore);
    // A table has one index of a name. Rows for different record variants may declare it (unique for one
    // variant, plain for the others); a table that several of them apply to takes the first.
    QSet<QString> indexNames;
    // The set is captured by reference since the algorithm may copy the predicate, and the copies
    // must share the names seen.
    std::erase_if(layout.Rows, [&indexNames](const TDDFieldRow& row) {
        if (!row.IsIndex())
            return false;
        const QString name = row.DbFieldName.toLower();
        if (indexNames.contains(name))
            return true;
        indexNames.insert(name);
        return false;
    });
    for (const TDDFieldRow& row : layout.Rows) {
        if (row.IsIndex()) {
            layout.Indexes << IndexDef{row.DbFieldName, row.Description, IndexOptionsFromLetters(row.DbFieldType)};
            continue;
        }
        // One unknown code fails the whole layout, so no caller gets a table with a field silently
        // left out.
        if (row.Type() == ftUnknown)
            throw DbError(DbError::Kind::InvalidOperation,
                          QStringLiteral("%1: the dictionary gives the field %2 the unknown type code '%3'")
                              .arg(tableName, row.DbFieldName, row.DbFieldType),
                          tableName, row.DbFieldName);
        // Fields carry the normalized size, while Rows keep the length as the dictionary has it.
        layout.Fields << FieldDef{row.DbFieldName, row.Type(), row.NormalizedSize(), false};
        if (row.Encrypted())
            layout.EncryptedFields << row.DbFieldName;
    }
    return layout;
}
