#pragma once
// The data dictionary: the tables ddTables and ddFields of the reference-table folder, which describe every
// table the program owns (its folder alias, its file name, its fields with type and width, its indexes, its
// record variant and which fields hold enciphered values), read once into memory.
//
// ddFields rows: a "Field Idea" starting with "_" is an index row (DbFieldName = index name, Description = the
// index's fields joined by ";", DbFieldType = option letters); any other row is a field row (DbFieldType = the
// field-type code as a decimal number, DbFieldLen = the size). A row applies to a table when its
// DbRecordVariants is empty or contains the table's variant text; of several index rows of one name that apply,
// the first in dictionary order is the table's index.
#include "platform/db/FieldType.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace kyx::db
{
class Session;
}

// One row of ddTables.
struct TDDTableRow {
    QString TableName;        // logical name: the key of its ddFields rows
    QString TableIdea;        // the table's file name ("Regt.db")
    QString Alias;            // "TBLS", "CMNAPPTBLS", "DATA", "BASE" or "COMPANY"
    QString DBRecordVariants; // the table's record variant
    QString FileName;
    QString MigrationSQL;
};

// One row of ddFields.
struct TDDFieldRow {
    QString TableName;
    QString FieldIdea;
    QString Description;
    QString Hint;
    int DbOrder = 0;
    QString DbFieldName;
    QString DbFieldType;
    int DbFieldLen = 0;
    QString DbRecordVariants;
    int ParseSNum = 0;
    int ParseFNum = 0;
    QString ParseFName;
    QString ParseFtype;
    QString Encryption;

    bool IsIndex() const { return FieldIdea.startsWith(QLatin1Char('_')); }
    kyx::db::FieldType Type() const { return kyx::db::FieldTypeFromCode(DbFieldType); }
    // The size as a table of that type keeps it (0 for the fixed-size types, whatever the row says).
    int NormalizedSize() const;
    bool Encrypted() const { return Encryption.trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0; }
};

// The structure of one table as the dictionary gives it for one record variant.
struct TDDTableLayout {
    std::vector<TDDFieldRow> Rows; // field and index rows, in dictionary order (DbOrder, then DbFieldName)
    kyx::db::FieldDefList Fields;
    kyx::db::IndexDefList Indexes;
    QStringList EncryptedFields; // DbFieldName of the field rows marked Encryption "Y"
    bool IsEmpty() const { return Rows.empty(); }
};

// The layouts of the two dictionary tables themselves.
kyx::db::FieldDefList DDTablesFieldDefs();
kyx::db::FieldDefList DDFieldsFieldDefs();
kyx::db::IndexDefList DDFieldsIndexDefs();
inline const QString kDDTablesTable = QStringLiteral("ddTables");
inline const QString kDDFieldsTable = QStringLiteral("ddFields");

class TDDDictionary
{
public:
    // Reads both dictionary tables of the database (any that is missing reads as empty).
    void Load(kyx::db::Session& session, const QString& database);
    void SetRows(std::vector<TDDTableRow> tables, std::vector<TDDFieldRow> fields);
    // A digest of every value Load read, each with its kind and its bytes as the database gave them: two loads
    // give the same print exactly when they read the same rows (empty after SetRows).
    const QByteArray& Print() const { return m_print; }

    const std::vector<TDDTableRow>& Tables() const { return m_tables; }
    const std::vector<TDDFieldRow>& FieldRows() const { return m_fields; }
    // The ddTables rows of an alias (case-insensitive), in table order.
    std::vector<TDDTableRow> TablesOfAlias(const QString& alias) const;
    // The ddTables row whose file name (without extension) is that name; nullptr when none.
    const TDDTableRow* FindByFile(const QString& fileName) const;
    // The rows that apply to logical table tableName with record variant variant, in dictionary order, and
    // the definitions they give. Throws kyx::db::DbError naming the table for a field row with an unknown
    // type code.
    TDDTableLayout Layout(const QString& tableName, const QString& variant) const;

private:
    std::vector<TDDTableRow> m_tables;
    std::vector<TDDFieldRow> m_fields;
    QHash<QString, std::vector<int>> m_byTable; // lower-case TableName -> indexes into m_fields
    QByteArray m_print;
};

// Whether a row with variants rowVariants applies to a table of variant tableVariant (the "like '%v%'" test).
bool DDVariantApplies(const QString& rowVariants, const QString& tableVariant);
