#include "Lib/dictionary/DDDictionary.h"

#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"

#include <QSet>
#include <algorithm>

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

bool ReadTable(Session& session, const QString& schema, const QString& table, const QStringList& columns,
               const std::function<void(Statement&)>& row)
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
    Statement select(session,
                     QStringLiteral("SELECT %1 FROM %2.%3 ORDER BY rowid")
                         .arg(quoted.join(QStringLiteral(", ")), QuoteIdent(schema), QuoteIdent(table)),
                     table);
    while (select.Step())
        row(select);
    return true;
}

QString Str(Statement& s, int column)
{
    return s.Column(column).toString();
}

int Num(Statement& s, int column)
{
    return int(s.ColumnInt64(column));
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
    const FieldDef probe{DbFieldName, Type(), DbFieldLen, false};
    return FieldDefFromDeclaration(DbFieldName, ColumnDeclaration(probe), false).Size;
}

FieldDefList DDTablesFieldDefs()
{
    return {Text("TableName", 40), Text("Table Idea", 80),
            Text("Alias", 10),     Text("DBRecordVariants", 10),
            Text("File Name", 40), FieldDef{QStringLiteral("MigrationSQL"), ftMemo, 240}};
}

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
    return rowVariants.isEmpty() || rowVariants.contains(tableVariant, Qt::CaseInsensitive);
}

void TDDDictionary::Load(Session& session, const QString& database)
{
    const QString schema = session.Schema(session.ResolveDatabase(database));
    std::vector<TDDTableRow> tables;
    std::vector<TDDFieldRow> fields;
    ReadTable(session, schema, kDDTablesTable,
              {QStringLiteral("TableName"), QStringLiteral("Table Idea"), QStringLiteral("Alias"),
               QStringLiteral("DBRecordVariants"), QStringLiteral("File Name"), QStringLiteral("MigrationSQL")},
              [&](Statement& s) {
                  tables.push_back({Str(s, 0), Str(s, 1), Str(s, 2), Str(s, 3), Str(s, 4), Str(s, 5)});
              });
    QStringList names;
    for (const FieldDef& f : DDFieldsFieldDefs())
        names << f.Name;
    ReadTable(session, schema, kDDFieldsTable, names, [&](Statement& s) {
        TDDFieldRow r;
        r.TableName = Str(s, 0);
        r.FieldIdea = Str(s, 1);
        r.Description = Str(s, 2);
        r.Hint = Str(s, 3);
        r.DbOrder = Num(s, 4);
        r.DbFieldName = Str(s, 5);
        r.DbFieldType = Str(s, 6);
        r.DbFieldLen = Num(s, 7);
        r.DbRecordVariants = Str(s, 8);
        r.ParseSNum = Num(s, 9);
        r.ParseFNum = Num(s, 10);
        r.ParseFName = Str(s, 11);
        r.ParseFtype = Str(s, 12);
        r.Encryption = Str(s, 13);
        fields.push_back(std::move(r));
    });
    SetRows(std::move(tables), std::move(fields));
}

void TDDDictionary::SetRows(std::vector<TDDTableRow> tables, std::vector<TDDFieldRow> fields)
{
    m_tables = std::move(tables);
    m_fields = std::move(fields);
    m_byTable.clear();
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
    std::stable_sort(layout.Rows.begin(), layout.Rows.end(), RowBefore);
    // A table has one index of a name. Rows for different record variants may declare it (unique for one
    // variant, plain for the others); a table that several of them apply to takes the first.
    QSet<QString> indexNames;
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
        if (row.Type() == ftUnknown)
            throw DbError(DbError::Kind::InvalidOperation,
                          QStringLiteral("%1: the dictionary gives the field %2 the unknown type code '%3'")
                              .arg(tableName, row.DbFieldName, row.DbFieldType),
                          tableName, row.DbFieldName);
        layout.Fields << FieldDef{row.DbFieldName, row.Type(), row.NormalizedSize(), false};
        if (row.Encrypted())
            layout.EncryptedFields << row.DbFieldName;
    }
    return layout;
}
