#pragma once
// Field types of the dataset layer, numbered as the data dictionary stores them, with the Paradox type letters
// of table definitions, the SQLite column declarations that keep type and size, and index options.
//
// Storage in SQLite (chosen so that SQL ordering, comparison and SUM stay exact and correct):
//   text types (ftString, ftMemo, ftFmtMemo)       TEXT; an empty text is stored as NULL
//   ftSmallint, ftInteger, ftWord, ftAutoInc        INTEGER
//   ftBoolean                                       INTEGER 0 or 1
//   ftFloat                                         REAL
//   ftCurrency, ftBCD                               INTEGER count of ten-thousandths (kyx::Currency::raw()), so
//                                                   SUM() and comparisons are exact; divide by 10000 for units
//   ftDate                                          TEXT "yyyy-MM-dd"
//   ftTime                                          TEXT "HH:mm:ss" (".zzz" appended when there are milliseconds)
//   ftDateTime                                      TEXT "yyyy-MM-ddTHH:mm:ss" (same rule for milliseconds)
//   binary types                                    BLOB
// An empty date is NULL. ISO text sorts and compares in SQL like the dates themselves.
#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>

namespace kyx::db
{

enum FieldType : int {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftGraphic = 17,
    ftFmtMemo = 18,
    ftParadoxOle = 19,
    ftDBaseOle = 20,
    ftTypedBinary = 21,
};
inline constexpr int kLastFieldType = ftTypedBinary;

// How a type's values are kept in SQLite.
enum class StorageClass { Text, Integer, Real, Money, Date, Time, DateTime, Boolean, Blob };
StorageClass StorageOf(FieldType type);

bool IsTextType(FieldType type);    // ftString, ftMemo, ftFmtMemo
bool IsBlobType(FieldType type);    // binary types, not memos
bool IsMemoType(FieldType type);    // ftMemo, ftFmtMemo
bool IsIntegerType(FieldType type); // ftSmallint, ftInteger, ftWord, ftAutoInc

// "ftString" for ftString; "ftUnknown" for a number outside the enumeration.
QString FieldTypeName(FieldType type);
// The type of a dictionary code ("1" = ftString); ftUnknown for text that is not a known code.
FieldType FieldTypeFromCode(const QString& code);

// Paradox type letters: A N $ D T @ I S L M F B G O + # Y. Unknown letters give ftUnknown.
FieldType FieldTypeFromParadoxLetter(QChar letter);
// The letter of a type; a null QChar for a type Paradox has no letter for.
QChar ParadoxLetter(FieldType type);

// One field of a table definition. Size: characters for ftString; the declared size for ftBCD, memos, blobs
// and byte fields; 0 for the fixed-size types.
struct FieldDef {
    QString Name;
    FieldType DataType = ftUnknown;
    int Size = 0;
    bool Required = false;

    bool operator==(const FieldDef&) const = default;
};
using FieldDefList = QList<FieldDef>;

enum IndexOption : unsigned {
    ixPrimary = 1u << 0,
    ixUnique = 1u << 1,
    ixDescending = 1u << 2,
    ixCaseInsensitive = 1u << 3,
    ixExpression = 1u << 4, // the fields are SQL terms over the table's columns (an index of a computed order)
    ixContains = 1u << 5,   // finds the rows whose text column holds a text anywhere in it (SearchIndex.h)
};
Q_DECLARE_FLAGS(IndexOptions, IndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(IndexOptions)

// Option letters of the dictionary ("P", "U", "D", "C", "E", "S" for ixContains; upper case only, anywhere in the text; other
// letters such as "N" are ignored).
IndexOptions IndexOptionsFromLetters(const QString& letters);
QString IndexOptionLetters(IndexOptions options);

// One index of a table definition. Fields: names joined by ";" (with ixExpression, terms such as
// "lower(\"Name\") COLLATE NOCASE", written as they stand; none holds a ";"). The primary index has no name.
struct IndexDef {
    QString Name;
    QString Fields;
    IndexOptions Options;

    QStringList FieldList() const;
    bool operator==(const IndexDef&) const = default;
};
using IndexDefList = QList<IndexDef>;

// The SQLite declared type that keeps a field's type and size: "VARCHAR(30)", "SMALLINT", "CURRENCY",
// "MEMO TEXT(240)". Each declaration gives the column the affinity its storage needs.
QString ColumnDeclaration(const FieldDef& def);
// The field a column declaration describes (the reverse of ColumnDeclaration). Declarations this layer did
// not write are mapped by their SQLite affinity.
FieldDef FieldDefFromDeclaration(const QString& name, const QString& declaration, bool notNull);

} // namespace kyx::db
