// The table operations of the record utilities that change a table's structure: column lengths, column
// defaults and compacting. A restructure renames the table aside, creates it again with the new columns and
// its indexes, copies the rows back and drops the old one, all in one transaction: it completes or leaves the
// table as it was.
#include "admin/repair/RecUtils.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Engine.h"
#include "platform/db/Field.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QHash>

#include <optional>

using kyx::db::DbError;

namespace
{

[[noreturn]] void FailStructure(const QString& text)
{
    throw DbError(DbError::Kind::General, text);
}

// The texts of one operation's refusals.
struct Refusals {
    QString mismatch;
    QString notString;
    QString notTable;
    QString notSame;
};

// Where a table lives: its session, registered database, schema and name as stored.
struct TableRef {
    kyx::db::Session* session = nullptr;
    QString database;
    QString schema;
    QString name;
    bool server = false; // the database server keeps every name in lower case
    QString Ident(const QString& n) const { return kyx::db::QuoteIdent(server ? n.toLower() : n); }
    QString Qualified() const { return Ident(schema) + QLatin1Char('.') + Ident(name); }
};

TableRef Locate(kyx::db::Table& table)
{
    TableRef ref;
    ref.session = &table.GetSession();
    const kyx::db::TableName parsed = kyx::db::ParseTableName(table.TableName());
    QString database = table.DatabaseName();
    if (!parsed.Macro.isEmpty())
        database = parsed.Macro == QLatin1String("TBLS")   ? kyx::db::Session::dbTbls
                   : parsed.Macro == QLatin1String("DATA") ? kyx::db::Session::dbData
                                                           : kyx::db::Session::dbCompany;
    else if (!parsed.Folder.isEmpty())
        database = parsed.Folder;
    ref.database = ref.session->ResolveDatabase(database);
    ref.schema = ref.session->Schema(ref.database);
    ref.server = kyx::db::OnServer(*ref.session);
    ref.name = parsed.Name;
    for (const QString& stored : kyx::db::TableNames(*ref.session, ref.database))
        if (stored.compare(parsed.Name, Qt::CaseInsensitive) == 0)
            ref.name = stored;
    return ref;
}

// Every field a string field of one table; the table.
kyx::db::Table& CheckFields(const QList<kyx::db::Field*>& fields, qsizetype values, const Refusals& texts)
{
    if (fields.size() != values)
        FailStructure(texts.mismatch);
    kyx::db::Table* table = nullptr;
    for (kyx::db::Field* field : fields) {
        if (field == nullptr || field->DataType() != kyx::db::ftString)
            FailStructure(texts.notString);
        auto* own = dynamic_cast<kyx::db::Table*>(&field->DataSet());
        if (own == nullptr)
            FailStructure(texts.notTable);
        if (table != nullptr && own != table)
            FailStructure(texts.notSame);
        table = own;
    }
    if (table == nullptr)
        FailStructure(texts.mismatch);
    return *table;
}

// A stored default as the clerk wrote it: the engines keep the literal's SQL text ('ab''c'), the database server
// with its type after it ('ab''c'::text).
QString UnquoteDefault(const QVariant& stored)
{
    if (stored.isNull())
        return {};
    QString text = stored.toString();
    if (!text.startsWith(QLatin1Char('\'')))
        return text;
    QString value;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\''))
            value += text[i];
        else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\''))
            value += text[++i];
        else
            return value;
    }
    return text; // no closing quote: not a literal
}

// The columns' defaults: name and stored SQL text, for the table's own columns.
QString DefaultsSql(const TableRef& t)
{
    if (t.server)
        return QStringLiteral("SELECT a.attname, pg_catalog.pg_get_expr(d.adbin, d.adrelid) FROM pg_catalog.pg_attribute a "
                              "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid JOIN pg_catalog.pg_namespace n "
                              "ON n.oid = c.relnamespace JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid "
                              "AND d.adnum = a.attnum WHERE c.relname = ?1 AND n.nspname = ?2 AND a.attnum > 0 "
                              "AND NOT a.attisdropped");
    return QStringLiteral("SELECT name, dflt_value FROM pragma_table_xinfo(?1, ?2) WHERE hidden = 0");
}

// Column name (lower case) -> default value, for the columns that have one.
QHash<QString, QString> ReadDefaults(const TableRef& t)
{
    kyx::db::Statement columns(*t.session, DefaultsSql(t));
    columns.Bind(1, t.server ? t.name.toLower() : t.name);
    columns.Bind(2, t.server ? t.schema.toLower() : t.schema);
    QHash<QString, QString> defaults;
    while (columns.Step())
        if (!columns.ColumnIsNull(1))
            defaults.insert(columns.Column(0).toString().toLower(), UnquoteDefault(columns.Column(1)));
    return defaults;
}

// The CREATE TABLE statement with each column's default written after its declaration.
QString WithDefaults(QString create, const kyx::db::FieldDefList& fields, const QHash<QString, QString>& defaults)
{
    qsizetype from = create.indexOf(QLatin1Char('('));
    for (const kyx::db::FieldDef& f : fields) {
        const QString column = kyx::db::QuoteIdent(f.Name) + QLatin1Char(' ') + kyx::db::ColumnDeclaration(f);
        const qsizetype at = create.indexOf(column, from);
        from = at + column.size();
        const auto value = defaults.constFind(f.Name.toLower());
        if (at < 0 || value == defaults.cend() || value->isEmpty())
            continue;
        const QString clause = QStringLiteral(" DEFAULT ") + kyx::db::QuoteLiteral(*value);
        create.insert(from, clause);
        from += clause.size();
    }
    return create;
}

// On the database server a column's default is set on the created table (its declaration carries a comment).
QStringList ServerDefaults(const TableRef& t, const kyx::db::FieldDefList& fields, const QHash<QString, QString>& defaults)
{
    QStringList statements;
    for (const kyx::db::FieldDef& f : fields) {
        const auto value = defaults.constFind(f.Name.toLower());
        if (value != defaults.cend() && !value->isEmpty())
            statements << QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET DEFAULT %3")
                              .arg(t.Qualified(), t.Ident(f.Name), kyx::db::QuoteLiteral(*value));
    }
    return statements;
}

// New lengths (by lower-case name) and defaults (by lower-case name; empty drops one) of a table's columns.
struct Change {
    QHash<QString, int> lengths;
    QHash<QString, QString> defaults;
};

void Exec(const TableRef& t, const QString& sql)
{
    kyx::db::Statement(*t.session, sql, t.name).Exec();
}

void RefuseCut(const TableRef& t, const kyx::db::FieldDef& f, int length)
{
    kyx::db::Statement longer(*t.session, QStringLiteral("SELECT count(*) FROM %1 WHERE length(%2) > ?1")
                                              .arg(t.Qualified(), t.Ident(f.Name)));
    longer.Bind(1, length);
    if (longer.Step() && longer.ColumnInt64(0) > 0)
        FailStructure(QStringLiteral("%1 stored values of %2 are longer than %3 characters")
                 .arg(longer.ColumnInt64(0))
                 .arg(f.Name)
                 .arg(length));
}

void Restructure(const TableRef& t, const Change& change)
{
    kyx::db::Session& session = *t.session;
    kyx::db::FieldDefList fields = kyx::db::TableColumns(session, t.database, t.name);
    const kyx::db::IndexDefList indexes = kyx::db::TableIndexes(session, t.database, t.name);
    QHash<QString, QString> defaults = ReadDefaults(t);
    for (auto it = change.defaults.cbegin(); it != change.defaults.cend(); ++it)
        defaults.insert(it.key(), it.value());
    kyx::db::Transaction tx(session, t.name);
    QStringList columns;
    for (kyx::db::FieldDef& f : fields) {
        columns << t.Ident(f.Name);
        const auto length = change.lengths.constFind(f.Name.toLower());
        if (length == change.lengths.cend())
            continue;
        if (*length < f.Size)
            RefuseCut(t, f, *length);
        f.Size = *length;
    }
    QStringList create = kyx::db::CreateTableStatements(session, t.schema, t.name, fields, indexes);
    if (t.server)
        create << ServerDefaults(t, fields, defaults);
    else
        create.first() = WithDefaults(create.first(), fields, defaults);
    const QString aside = t.name + QStringLiteral("$restructure");
    kyx::db::RenameTable(session, t.database, t.name, aside);
    for (const QString& sql : create)
        Exec(t, sql);
    const QString list = columns.join(QLatin1Char(','));
    Exec(t, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3.%4")
                .arg(t.Qualified(), list, t.Ident(t.schema), t.Ident(aside)));
    kyx::db::DropTable(session, t.database, aside);
    tx.Commit();
}

// Closes the table for the duration of the work and re-opens it afterwards when it was open, also on failure.
class ClosedWhileWorking
{
public:
    explicit ClosedWhileWorking(kyx::db::Table& table) : m_table(table), m_wasOpen(table.Active()) { m_table.Close(); }
    ~ClosedWhileWorking()
    {
        if (!m_wasOpen)
            return;
        try {
            m_table.Open();
        } catch (const std::exception&) { // the work's own outcome is the one to report
        }
    }

private:
    kyx::db::Table& m_table;
    bool m_wasOpen;
};

void RunRestructure(kyx::db::Table& table, const Change& change, const QString& notChanged)
{
    try {
        const TableRef ref = Locate(table);
        ClosedWhileWorking closed(table);
        Restructure(ref, change);
    } catch (const std::exception& e) {
        FailStructure(QStringLiteral("BDE Error: %1 %2").arg(QString::fromUtf8(e.what()), notChanged));
    }
}

} // namespace

void TRecUtils::ChangeStringFieldLength(const QList<kyx::db::Field*>& fields, const QList<int>& newLen)
{
    kyx::db::Table& table =
        CheckFields(fields, newLen.size(),
                    {QStringLiteral("Array size mismatch between 'field' and 'newLen'"),
                     QStringLiteral("Can only change length of a string field"),
                     QStringLiteral("Can only change length of fields in a TTable"),
                     QStringLiteral("Can only change length of fields from the same dataset")});
    Change change;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (newLen[i] < 1)
            FailStructure(QStringLiteral("BDE Error: Invalid length %1 String field length not changed").arg(newLen[i]));
        change.lengths.insert(fields[i]->FieldName().toLower(), newLen[i]);
    }
    RunRestructure(table, change, QStringLiteral("String field length not changed"));
}

void TRecUtils::SetStringFieldDefault(const QList<kyx::db::Field*>& fields, const QStringList& newVal)
{
    kyx::db::Table& table =
        CheckFields(fields, newVal.size(),
                    {QStringLiteral("Array size mismatch between 'field' and 'newVal'"),
                     QStringLiteral("Can only change field defaults for a string field"),
                     QStringLiteral("Can only change field defaults for fields of a TTable"),
                     QStringLiteral("Can only change field defaults for fields from the same dataset")});
    Change change;
    for (qsizetype i = 0; i < fields.size(); ++i)
        change.defaults.insert(fields[i]->FieldName().toLower(), newVal[i]);
    RunRestructure(table, change, QStringLiteral("Field defaults not changed"));
}

QString TRecUtils::GetStringFieldDefault(const kyx::db::Field& field)
{
    if (field.DataType() != kyx::db::ftString)
        FailStructure(QStringLiteral("Can only get field defaults for a string field"));
    auto* table = dynamic_cast<kyx::db::Table*>(&field.DataSet());
    if (table == nullptr)
        FailStructure(QStringLiteral("Can only get field defaults for fields of a TTable"));
    try {
        return ReadDefaults(Locate(*table)).value(field.FieldName().toLower());
    } catch (const std::exception& e) {
        FailStructure(QStringLiteral("BDE Error: %1 Field defaults not changed").arg(QString::fromUtf8(e.what())));
    }
}

void TRecUtils::CompactTable(kyx::db::Table& table)
{
    try {
        const TableRef ref = Locate(table);
        ClosedWhileWorking closed(table);
        // A data folder is one database file; compacting it rebuilds the file without the free pages that
        // deleted records left, this table's among them. The database server rewrites the table alone.
        Exec(ref, ref.server ? QStringLiteral("VACUUM FULL %1").arg(ref.Qualified())
                             : QStringLiteral("VACUUM %1").arg(kyx::db::QuoteIdent(ref.schema)));
    } catch (const std::exception& e) {
        FailStructure(QStringLiteral("BDE Error: %1 Table not compacted").arg(QString::fromUtf8(e.what())));
    }
}
