/*
 * Translates field types to and from the forms that table definitions use: dictionary codes,
 * Paradox letters and SQL column declarations. One constant table serves both directions, indexed
 * by type number through Info and scanned when a letter or declaration has to be matched.
 * ColumnDeclaration and FieldDefFromDeclaration form a pair that carries a column's type and size
 * through the database, with affinity rules as the fallback for declarations not in the table.
 * Index options have a similar pair for their letters. The functions keep no state between calls.
 */
#include "platform/db/FieldType.h"

#include "platform/db/SqlTranslator.h"

#include <array>

namespace kyx::db
{
namespace
{

// One row of kTypes. The declaration is also the key by which a column is recognized again, so it
// must be unique, in capitals and with single blanks between words. Changing one makes existing
// columns declared the old way fall through to TypeByAffinity.
struct TypeInfo {
    FieldType type;
    const char* name;
    const char* declaration; // SQLite declared type without size
    bool sized;              // the declaration carries the size
    char paradox;            // Paradox letter, 0 when none
    StorageClass storage;
};

// In enumeration order, so that kTypes[type] describes type.
constexpr std::array<TypeInfo, kLastFieldType + 1> kTypes{{
    {ftUnknown, "ftUnknown", "", false, 0, StorageClass::Text},
    {ftString, "ftString", "VARCHAR", true, 'A', StorageClass::Text},
    {ftSmallint, "ftSmallint", "SMALLINT", false, 'S', StorageClass::Integer},
    {ftInteger, "ftInteger", "INTEGER", false, 'I', StorageClass::Integer},
    {ftWord, "ftWord", "UNSIGNED SMALLINT", false, 0, StorageClass::Integer},
    {ftBoolean, "ftBoolean", "BOOLEAN", false, 'L', StorageClass::Boolean},
    {ftFloat, "ftFloat", "FLOAT", false, 'N', StorageClass::Real},
    {ftCurrency, "ftCurrency", "CURRENCY", false, '$', StorageClass::Money},
    {ftBCD, "ftBCD", "BCD", true, '#', StorageClass::Money},
    {ftDate, "ftDate", "DATE", false, 'D', StorageClass::Date},
    {ftTime, "ftTime", "TIME", false, 'T', StorageClass::Time},
    {ftDateTime, "ftDateTime", "DATETIME", false, '@', StorageClass::DateTime},
    {ftBytes, "ftBytes", "BYTES BLOB", true, 'Y', StorageClass::Blob},
    {ftVarBytes, "ftVarBytes", "VARBYTES BLOB", true, 0, StorageClass::Blob},
    {ftAutoInc, "ftAutoInc", "AUTOINC", false, '+', StorageClass::Integer},
    {ftBlob, "ftBlob", "BLOB", true, 'B', StorageClass::Blob},
    {ftMemo, "ftMemo", "MEMO TEXT", true, 'M', StorageClass::Text},
    {ftGraphic, "ftGraphic", "GRAPHIC BLOB", true, 'G', StorageClass::Blob},
    {ftFmtMemo, "ftFmtMemo", "FMTMEMO TEXT", true, 'F', StorageClass::Text},
    {ftParadoxOle, "ftParadoxOle", "PARADOXOLE BLOB", true, 'O', StorageClass::Blob},
    {ftDBaseOle, "ftDBaseOle", "DBASEOLE BLOB", true, 0, StorageClass::Blob},
    {ftTypedBinary, "ftTypedBinary", "TYPEDBINARY BLOB", true, 0, StorageClass::Blob},
}};

const TypeInfo& Info(FieldType type)
{
    const int i = static_cast<int>(type);
    // A number outside the enumeration gets row 0, ftUnknown, so a type cast from any number can
    // be looked up.
    return kTypes[(i < 0 || i > kLastFieldType) ? 0 : i];
}

// Affinity rules of SQLite for declarations this layer did not write.
FieldType TypeByAffinity(const QString& upper, int size)
{
    // The order of the tests matters, as in SQLite: "INT" comes first, so "BIGINT" is an integer
    // and so is "FLOATING POINT".
    if (upper.contains(QLatin1String("INT")))
        return ftInteger;
    // The size tells a string from a memo: "NVARCHAR(40)" becomes ftString, plain "TEXT" becomes
    // ftMemo.
    if (upper.contains(QLatin1String("CHAR")) || upper.contains(QLatin1String("CLOB")) ||
        upper.contains(QLatin1String("TEXT")))
        return size > 0 ? ftString : ftMemo;
    if (upper.isEmpty() || upper.contains(QLatin1String("BLOB")))
        return ftBlob;
    if (upper.contains(QLatin1String("REAL")) || upper.contains(QLatin1String("FLOA")) ||
        upper.contains(QLatin1String("DOUB")) || upper.contains(QLatin1String("NUMERIC")) ||
        upper.contains(QLatin1String("DECIMAL")))
        return ftFloat;
    // What is left is taken as text, for example "TIMESTAMP", where SQLite itself would apply
    // numeric affinity.
    return ftString;
}

} // namespace

StorageClass StorageOf(FieldType type)
{
    return Info(type).storage;
}

bool IsTextType(FieldType type)
{
    return type == ftString || type == ftMemo || type == ftFmtMemo;
}

bool IsBlobType(FieldType type)
{
    return StorageOf(type) == StorageClass::Blob;
}

bool IsMemoType(FieldType type)
{
    return type == ftMemo || type == ftFmtMemo;
}

bool IsIntegerType(FieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc;
}

QString FieldTypeName(FieldType type)
{
    return QLatin1String(Info(type).name);
}

FieldType FieldTypeFromCode(const QString& code)
{
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    // The range is checked before the cast: " 5 " gives ftBoolean, while "22" and "-1" give
    // ftUnknown.
    return (ok && n >= 0 && n <= kLastFieldType) ? static_cast<FieldType>(n) : ftUnknown;
}

FieldType FieldTypeFromParadoxLetter(QChar letter)
{
    const QChar upper = letter.toUpper();
    for (const TypeInfo& info : kTypes) {
        // Rows without a letter are passed over, so the null QChar that ParadoxLetter gives for
        // them matches no row.
        if (info.paradox != 0 && upper == QLatin1Char(info.paradox))
            return info.type;
    }
    return ftUnknown;
}

QChar ParadoxLetter(FieldType type)
{
    const char c = Info(type).paradox;
    return c == 0 ? QChar() : QChar(QLatin1Char(c));
}

// Order and repetition of the letters make no difference, as each one only sets its flag.
IndexOptions IndexOptionsFromLetters(const QString& letters)
{
    IndexOptions options;
    if (letters.contains(QLatin1Char('P')))
        options |= ixPrimary;
    if (letters.contains(QLatin1Char('U')))
        options |= ixUnique;
    if (letters.contains(QLatin1Char('D')))
        options |= ixDescending;
    if (letters.contains(QLatin1Char('C')))
        options |= ixCaseInsensitive;
    if (letters.contains(QLatin1Char('E')))
        options |= ixExpression;
    if (letters.contains(QLatin1Char('S')))
        options |= ixContains;
    return options;
}

// Writes the letters in one fixed order, so a text read and written again may change: "SNU" comes
// back as "US".
QString IndexOptionLetters(IndexOptions options)
{
    QString letters;
    if (options & ixPrimary)
        letters += QLatin1Char('P');
    if (options & ixUnique)
        letters += QLatin1Char('U');
    if (options & ixDescending)
        letters += QLatin1Char('D');
    if (options & ixCaseInsensitive)
        letters += QLatin1Char('C');
    if (options & ixExpression)
        letters += QLatin1Char('E');
    if (options & ixContains)
        letters += QLatin1Char('S');
    return letters;
}

QStringList IndexDef::FieldList() const
{
    QStringList list;
    for (const QString& part : Fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        // SkipEmptyParts drops only parts of no length, so a part of blanks has to be caught after
        // trimming: "Name; ;Town" gives Name and Town.
        if (!name.isEmpty())
            list << name;
    }
    return list;
}

QString ColumnDeclaration(const FieldDef& def)
{
    const TypeInfo& info = Info(def.DataType);
    QString decl = QLatin1String(info.declaration);
    // A size is written only for types that carry one: ftString with 30 gives "VARCHAR(30)", but
    // ftInteger gives "INTEGER" whatever its Size.
    if (info.sized && def.Size > 0)
        decl += QStringLiteral("(%1)").arg(def.Size);
    return decl;
}

namespace
{

// A declaration's digits, in ASCII as the engines write them.
bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Digits with blanks around them, from `from`; the index after them, or -1 when there are no digits.
qsizetype SkipNumber(QStringView text, qsizetype from)
{
    while (from < text.size() && IsSqlBlank(text[from]))
        ++from;
    const qsizetype digits = from;
    while (from < text.size() && IsDigit(text[from]))
        ++from;
    // Blanks alone are no number, so "( )" and "(10,)" are not taken as sizes.
    if (from == digits)
        return -1;
    while (from < text.size() && IsSqlBlank(text[from]))
        ++from;
    return from;
}

// A column's declared type, "TYPE", "TYPE(n)" or "TYPE(n, m)" with blanks anywhere between: its words as
// written, and n (0 without). Read by hand: every query that opens reads one declaration per column, and a
// regular expression here also had to be compiled by every start.
QStringView SplitDeclaration(QStringView declaration, int& size)
{
    qsizetype begin = 0;
    qsizetype end = declaration.size();
    while (begin < end && IsSqlBlank(declaration[begin]))
        ++begin;
    while (end > begin && IsSqlBlank(declaration[end - 1]))
        --end;
    // The views returned point into the caller's text, which must outlive them.
    const QStringView text = declaration.sliced(begin, end - begin);
    // Set before the first return: a declaration that does not fit the pattern comes back whole,
    // with size 0.
    size = 0;
    if (!text.endsWith(u')'))
        return text;
    const qsizetype open = text.lastIndexOf(u'(');
    if (open < 0)
        return text;
    // Without the closing bracket, a well-formed list of numbers ends exactly at the end of this
    // view, which the check below relies on.
    const QStringView inside = text.first(text.size() - 1);
    qsizetype at = SkipNumber(inside, open + 1);
    if (at < 0)
        return text;
    // Keeps the end of n before m is read. In "BCD(10, 2)" the bracket is at 3 and n ends at 6, so
    // two characters, "10", are taken; m is checked but not returned.
    const qsizetype firstEnd = at;
    if (at < inside.size() && inside[at] == u',')
        at = SkipNumber(inside, at + 1);
    // Catches a second number that is missing (-1) as well as other text after the numbers, as in
    // "VARCHAR(30 CHAR)".
    if (at != inside.size())
        return text;
    // A number too large for an int gives 0, the same as no size.
    size = inside.sliced(open + 1, firstEnd - open - 1).trimmed().toInt();
    return text.first(open);
}

} // namespace

FieldDef FieldDefFromDeclaration(const QString& name, const QString& declaration, bool notNull)
{
    int size = 0;
    // Blanks left before the bracket or doubled between words go here, and case is evened out:
    // "memo  text (240)" gives "MEMO TEXT" and 240.
    const QString keyword = SplitDeclaration(declaration, size).toString().simplified().toUpper();
    FieldDef def{name, ftUnknown, 0, notNull};
    for (const TypeInfo& info : kTypes) {
        // The empty declaration of ftUnknown is skipped, so a column without a declared type goes
        // on to the affinity rules and becomes ftBlob.
        if (info.type != ftUnknown && keyword == QLatin1String(info.declaration)) {
            def.DataType = info.type;
            // A size on a fixed-size type is dropped: "INTEGER(11)" gives ftInteger with Size 0.
            def.Size = info.sized ? size : 0;
            return def;
        }
    }
    def.DataType = TypeByAffinity(keyword, size);
    // Only a string keeps its size here: "NVARCHAR(40)" keeps 40, while "DECIMAL(10, 2)" becomes
    // ftFloat with 0.
    def.Size = (def.DataType == ftString) ? size : 0;
    return def;
}

} // namespace kyx::db
