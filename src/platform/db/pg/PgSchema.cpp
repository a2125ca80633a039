#include "platform/db/pg/PgSchema.h"

#include "platform/db/DbError.h"
#include "platform/db/Schema.h"
#include "platform/db/SearchIndex.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"
#include "platform/db/WorkstationLocks.h"
#include "platform/db/pg/PgEngine.h"

#include <algorithm>
#include <QRegularExpression>

#include <algorithm>


namespace kyx::db
{
namespace
{

QString Ident(const QString& name)
{
    return QuoteIdent(name.toLower());
}

// A column's values are text: only those take a collation on the server (a term over a date with one is an
// error there, where the embedded files ignore it).
bool IsTextColumn(const FieldDefList& fields, const QString& name)
{
    for (const FieldDef& f : fields) {
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
            return StorageOf(f.DataType) == StorageClass::Text;
    }
    return false;
}

// The arguments of the call whose "(" is at open, split at its top-level commas; end: just past its ")".
QStringList CallArguments(const QString& text, qsizetype open, qsizetype& end)
{
    QStringList args;
    QString arg;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u'(' && depth++ == 0)
            continue;
        if (!quoted && c == u')' && --depth == 0) {
            args << arg.trimmed();
            end = i + 1;
            return args;
        }
        if (!quoted && c == u',' && depth == 1) {
            args << arg.trimmed();
            arg.clear();
            continue;
        }
        arg += c;
    }
    throw DbError(DbError::Kind::InvalidOperation, QStringLiteral("Unbalanced parentheses in the index term %1").arg(text));
}

// An index term the dictionary writes in the embedded files' SQL, in the server's: IFNULL is COALESCE, IIF a CASE,
// GLOB a case-sensitive LIKE (written as its operator, which no later step turns into ILIKE) whose "*" and "?" are "%" and "_". Unquoted names fold to lower case by themselves.
QString ServerTerm(const QString& term)
{
    static const QRegularExpression glob(QStringLiteral(R"(\bGLOB\s+'((?:[^']|'')*)')"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression iif(QStringLiteral(R"(\bIIF\s*\()"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ifnull(QStringLiteral(R"(\bIFNULL\s*\()"), QRegularExpression::CaseInsensitiveOption);
    QString out = term;
    for (auto m = glob.match(out); m.hasMatch(); m = glob.match(out, m.capturedStart() + 1)) {
        QString pattern;
        for (const QChar c : m.captured(1))
            pattern += c == u'*' ? QStringLiteral("%") : c == u'?' ? QStringLiteral("_")
                     : (c == u'%' || c == u'_' || c == u'\\') ? QStringLiteral("\\") + c : QString(c);
        out.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("~~ '%1'").arg(pattern));
    }
    out.replace(ifnull, QStringLiteral("COALESCE("));
    for (auto m = iif.match(out); m.hasMatch(); m = iif.match(out)) {
        qsizetype end = 0;
        const QStringList args = CallArguments(out, m.capturedEnd() - 1, end);
        if (args.size() != 3)
            throw DbError(DbError::Kind::InvalidOperation, QStringLiteral("IIF takes three arguments: %1").arg(term));
        out.replace(m.capturedStart(), end - m.capturedStart(),
                    QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(args[0], args[1], args[2]));
    }
    return out;
}

QString IndexTerms(const IndexDef& index, const QString& table, const FieldDefList& fields)
{
    QStringList parts;
    for (const QString& field : index.FieldList()) {
        const bool expression = index.Options & ixExpression;
        QString part = expression ? QLatin1Char('(') + ServerTerm(field) + QLatin1Char(')') : Ident(field);
        if ((index.Options & ixCaseInsensitive) && (expression || IsTextColumn(fields, field)))
            part += QStringLiteral(" COLLATE public.") + QuoteIdent(kPgNoCaseCollation);
        // Nulls where the statements put them (see ServerNullOrder), so that the index serves their order.
        part += (index.Options & ixDescending) ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" NULLS FIRST");
        parts << part;
    }
    if (parts.isEmpty())
        throw DbError(DbError::Kind::InvalidOperation,
                      QStringLiteral("%1: index %2 has no fields").arg(table, index.Name), table);
    return parts.join(QStringLiteral(", "));
}

bool IsPrimaryKeyConstraint(const IndexDef& index)
{
    return (index.Options & ixPrimary) && !(index.Options & (ixCaseInsensitive | ixExpression | ixDescending));
}

QString IndexPrefixSchema(const QString& table)
{
    return table.toLower() + QLatin1Char('$');
}

const QString kPrimaryNote = QStringLiteral("primary");
// A plain primary index: the table's key (see PrimaryKeyColumns).
const QString kKeyNote = QStringLiteral("key");
const QString kNoCaseNote = QStringLiteral("nocase");
const QString kTermsNote = QStringLiteral("terms=");
// Names fold to lower case on the server; the comment keeps a field's or an index's name as it was declared.
const QString kNameNote = QStringLiteral("name=");
// The most a row may take of a page before the server compresses its values or moves them out to a side table
// (the largest the server allows).
constexpr int kRowKeptWholeUpTo = 8160;

// The options of one term of an index as the catalog gives them.
struct IndexTerm {
    QString index;
    bool unique = false;
    bool primaryKey = false;
    QString term; // the column, or the expression as the server prints it
    bool descending = false;
    bool noCase = false;
    QString note; // the index's comment
};

QList<IndexTerm> ReadIndexTerms(Session& session, const QString& schema, const QString& table)
{
    Statement terms(session,
                    QStringLiteral("SELECT ic.relname, x.indisunique, x.indisprimary, "
                                   "pg_catalog.pg_get_indexdef(x.indexrelid, k.n, false), "
                                   "(x.indoption[k.n - 1] & 1) <> 0, coalesce(co.collname, ''), "
                                   "coalesce(pg_catalog.obj_description(x.indexrelid, 'pg_class'), '') "
                                   "FROM pg_catalog.pg_index x "
                                   "JOIN pg_catalog.pg_class ic ON ic.oid = x.indexrelid "
                                   "JOIN pg_catalog.pg_class t ON t.oid = x.indrelid "
                                   "JOIN pg_catalog.pg_namespace ns ON ns.oid = t.relnamespace "
                                   "CROSS JOIN LATERAL generate_series(1, x.indnkeyatts) AS k(n) "
                                   "LEFT JOIN pg_catalog.pg_collation co ON co.oid = x.indcollation[k.n - 1] "
                                   "WHERE ns.nspname = ?1 AND t.relname = ?2 ORDER BY ic.relname, k.n"));
    terms.Bind(1, schema.toLower());
    terms.Bind(2, table.toLower());
    QList<IndexTerm> out;
    while (terms.Step()) {
        IndexTerm t;
        t.index = terms.Column(0).toString();
        t.unique = terms.Column(1).toBool();
        t.primaryKey = terms.Column(2).toBool();
        t.term = terms.Column(3).toString();
        t.descending = terms.Column(4).toBool();
        t.noCase = terms.Column(5).toString() == kPgNoCaseCollation;
        t.note = terms.Column(6).toString();
        out << t;
    }
    return out;
}

// What the notes of an index say of it (letter case, contains, its expression); gives the name it was declared
// with, empty when no note names it.
QString ApplyIndexNotes(const QStringList& notes, IndexDef& index)
{
    QString declaredName;
    for (const QString& note : notes) {
        if (note.startsWith(kNameNote))
            declaredName = note.mid(kNameNote.size());
        if (note == kNoCaseNote)
            index.Options |= ixCaseInsensitive;
        if (note == kPgContainsNote)
            index.Options |= ixContains;
        if (note.startsWith(kTermsNote)) {
            index.Fields = note.mid(kTermsNote.size());
            index.Options |= ixExpression;
        }
    }
    return declaredName;
}

// One index from its terms; false for the unique index of the server's own row number.
bool IndexFromTerms(const QList<IndexTerm>& terms, const QString& table, IndexDef& index)
{
    const IndexTerm& first = terms.first();
    if (terms.size() == 1 && first.term == QLatin1String("rowid"))
        return false;
    const QStringList notes = first.note.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList fields;
    for (const IndexTerm& t : terms) {
        const bool quoted = t.term.size() > 1 && t.term.startsWith(u'"') && t.term.endsWith(u'"');
        fields << (quoted ? t.term.mid(1, t.term.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\"")) : t.term);
        if (t.descending)
            index.Options |= ixDescending;
        if (t.noCase)
            index.Options |= ixCaseInsensitive;
    }
    index.Fields = fields.join(QLatin1Char(';'));
    const QString declaredName = ApplyIndexNotes(notes, index);
    if (first.unique)
        index.Options |= ixUnique;
    if (first.primaryKey || notes.contains(kPrimaryNote)) {
        index.Options |= ixPrimary | ixUnique;
        return true;
    }
    const QString prefix = IndexPrefixSchema(table);
    index.Name = first.index.startsWith(prefix) ? first.index.mid(prefix.size()) : first.index;
    if (declaredName.compare(index.Name, Qt::CaseInsensitive) == 0)
        index.Name = declaredName;
    return true;
}

const QString kKeyDrawName = QStringLiteral("kyx_key_draw");

// The trigger function that numbers an empty key (its column: the trigger's argument) with the table's highest
// value + 1. It takes the draw lock of the table that every other draw from it takes (DrawLockName's name, keyed
// as PgEngine::LockKey keys it), so that it never hands out a number a draw in another transaction is about to
// write; the lock is held until the transaction ends. Written in one literal: the layer leaves quoted text alone.
QString KeyDrawFunctionStatement(const QString& schema)
{
    const QString body = QStringLiteral(
        "DECLARE drawn bigint; "
        "BEGIN "
        "PERFORM pg_catalog.pg_advisory_xact_lock(('x' || pg_catalog.left(pg_catalog.encode(pg_catalog.sha256("
        "pg_catalog.convert_to('kyx lock draw ' || pg_catalog.lower(TG_TABLE_SCHEMA) || '.' || "
        "pg_catalog.lower(TG_TABLE_NAME), 'UTF8')), 'hex'), 16))::bit(64)::bigint); "
        "EXECUTE pg_catalog.format('SELECT pg_catalog.max(%I) FROM %I.%I', TG_ARGV[0], TG_TABLE_SCHEMA, "
        "TG_TABLE_NAME) INTO drawn; "
        "NEW := pg_catalog.jsonb_populate_record(NEW, pg_catalog.jsonb_build_object(TG_ARGV[0], "
        "COALESCE(drawn, 0) + 1)); "
        "RETURN NEW; "
        "END");
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1.%2() RETURNS trigger LANGUAGE plpgsql AS %3")
        .arg(Ident(schema), kKeyDrawName, QuoteLiteral(body));
}

// A column type as the catalog prints it, in the words PgColumnType writes it.
QString ServerTypeName(const QString& formatted)
{
    QString type = formatted;
    return type.remove(QStringLiteral(" without time zone"));
}

// The field a column describes that the layer did not make (no declaration of ours, or one its type contradicts):
// by the kind of values the server keeps in it.
FieldDef FieldDefFromServerType(const QString& name, const QString& formatted, bool notNull)
{
    struct Kind {
        const char* prefix;
        const char* declaration;
    };
    static constexpr Kind kKinds[] = {{"timestamp", "DATETIME"}, {"time", "TIME"},   {"date", "DATE"},
                                      {"bytea", "BLOB"},         {"boolean", "BOOLEAN"}};
    for (const Kind& kind : kKinds) {
        if (formatted.startsWith(QLatin1String(kind.prefix)))
            return FieldDefFromDeclaration(name, QLatin1String(kind.declaration), notNull);
    }
    // Integers, text with or without a width, numeric and floating point: the embedded files' affinity rules.
    return FieldDefFromDeclaration(name, formatted, notNull);
}

} // namespace

QString PgKeyDrawColumn(const FieldDefList& fields, const IndexDefList& indexes)
{
    for (const IndexDef& index : indexes) {
        if (!IsPrimaryKeyConstraint(index) || index.FieldList().size() != 1)
            continue;
        for (const FieldDef& f : fields) {
            if (f.Name.compare(index.FieldList().first(), Qt::CaseInsensitive) == 0)
                return (f.DataType == ftInteger || f.DataType == ftAutoInc) ? f.Name : QString();
        }
    }
    return {};
}

QStringList PgKeyDrawStatements(const QString& schema, const QString& table, const FieldDefList& fields,
                                const IndexDefList& indexes)
{
    const QString column = PgKeyDrawColumn(fields, indexes);
    if (column.isEmpty())
        return {};
    const QString qualified = Ident(schema) + QLatin1Char('.') + Ident(table);
    // The server keeps every key column NOT NULL; whether a row must be given its key before it is posted is the
    // declaration's, as on the embedded files: a declared NOT NULL travels as the trigger's second argument
    // (PgTableColumns reads a column the trigger numbers without it as one a row need not be given).
    const bool declaredRequired = std::any_of(fields.begin(), fields.end(), [&column](const FieldDef& f) {
        return f.Required && f.Name.compare(column, Qt::CaseInsensitive) == 0;
    });
    const QString arguments =
        QuoteLiteral(column.toLower()) + (declaredRequired ? QStringLiteral(", 'required'") : QString());
    // One function per schema, which a backup of the schema carries with its tables. Two workstations making
    // tables of one schema at once would otherwise write the function's row side by side.
    return {QStringLiteral("SELECT pg_catalog.pg_advisory_xact_lock(%1)")
                .arg(PgEngine::LockKey(QStringLiteral("key draw of ") + schema.toLower())),
            KeyDrawFunctionStatement(schema),
            // Again when a rebuilt table takes its name: the table keeps one trigger.
            QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(kKeyDrawName, qualified),
            QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW WHEN (NEW.%3 IS NULL) "
                           "EXECUTE FUNCTION %4.%1(%5)")
                .arg(kKeyDrawName, qualified, Ident(column), Ident(schema), arguments)};
}

QString PgKeyDrawOf(Session& session, const QString& schema, const QString& table)
{
    Statement trigger(session,
                      QStringLiteral("SELECT pg_catalog.encode(g.tgargs, 'escape') FROM pg_catalog.pg_trigger g "
                                     "JOIN pg_catalog.pg_class c ON c.oid = g.tgrelid JOIN pg_catalog.pg_namespace n "
                                     "ON n.oid = c.relnamespace WHERE n.nspname = ?1 AND c.relname = ?2 AND "
                                     "g.tgname = ?3 AND g.tgenabled <> 'D'"));
    trigger.Bind(1, schema.toLower());
    trigger.Bind(2, table.toLower());
    trigger.Bind(3, kKeyDrawName);
    // The trigger's arguments, each ended by a zero byte, which the escape form writes as "\000".
    return trigger.Step() ? trigger.Column(0).toString().section(QStringLiteral("\\000"), 0, 0) : QString();
}

QString PgColumnType(const FieldDef& def)
{
    switch (StorageOf(def.DataType)) {
    case StorageClass::Integer:
    case StorageClass::Money:
        return QStringLiteral("bigint");
    case StorageClass::Boolean:
        return QStringLiteral("smallint");
    case StorageClass::Real:
        return QStringLiteral("double precision");
    case StorageClass::Date:
        return QStringLiteral("date");
    case StorageClass::Time:
        return QStringLiteral("time(3)");
    case StorageClass::DateTime:
        return QStringLiteral("timestamp(3)");
    case StorageClass::Blob:
        return QStringLiteral("bytea");
    case StorageClass::Text:
        break;
    }
    return QStringLiteral("text");
}

QStringList PgCreateIndexStatements(const QString& schema, const QString& table, const IndexDef& index,
                                    const FieldDefList& fields)
{
    const QString name = index.Name.isEmpty() ? index.FieldList().join(QLatin1Char('_')) : index.Name;
    const QString qualifiedIndex = Ident(schema) + QLatin1Char('.') + Ident(IndexPrefixSchema(table) + name);
    const bool unique = index.Options & (ixUnique | ixPrimary);
    QStringList statements{
        (index.Options & ixContains)
            ? PgSearchIndexStatement(schema, table, index)
            : QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                  .arg(unique ? QStringLiteral("UNIQUE ") : QString(), Ident(IndexPrefixSchema(table) + name),
                       Ident(schema) + QLatin1Char('.') + Ident(table), IndexTerms(index, table, fields))};
    // What the catalog cannot say: that the index is the table's primary one, and its terms as written.
    QStringList notes;
    if (index.Options & ixContains)
        notes << kPgContainsNote;
    if (index.Options & ixPrimary)
        notes << kPrimaryNote;
    if (IsPrimaryKeyConstraint(index))
        notes << kKeyNote;
    if (index.Options & ixCaseInsensitive)
        notes << kNoCaseNote;
    if (index.Options & ixExpression)
        notes << kTermsNote + index.Fields;
    if (!index.Name.isEmpty() && index.Name != index.Name.toLower())
        notes << kNameNote + index.Name;
    if (!notes.isEmpty())
        statements << QStringLiteral("COMMENT ON INDEX %1 IS %2")
                          .arg(qualifiedIndex, QuoteLiteral(notes.join(QLatin1Char('\n'))));
    return statements;
}

// The table's name as declared, which the server keeps in lower case, in the table's comment.
static QString TableNameNote(const QString& qualified, const QString& table)
{
    return QStringLiteral("COMMENT ON TABLE %1 IS %2")
        .arg(qualified, table == table.toLower() ? QStringLiteral("NULL") : QuoteLiteral(kNameNote + table));
}

// Statements that return nothing, sent as one block: one round trip instead of one a statement (the notes of a
// registration table's 257 columns). Sent apart when a text would end the block early.
static QStringList InOneStatement(const QStringList& statements)
{
    const QString tag = QStringLiteral("$kyx_block$");
    const QString body = statements.join(QStringLiteral("; "));
    if (statements.size() < 2 || body.contains(tag))
        return statements;
    return {QStringLiteral("DO %1 BEGIN %2; END %1").arg(tag, body)};
}

QStringList PgCreateTableStatements(const QString& schema, const QString& table, const FieldDefList& fields,
                                    const IndexDefList& indexes, bool keyDraw)
{
    // The server's own row number is a column of every table.
    CheckTableDefinitions(table, fields, indexes, {QStringLiteral("rowid")});
    const QString qualified = Ident(schema) + QLatin1Char('.') + Ident(table);
    QStringList columns{QStringLiteral("rowid bigint GENERATED BY DEFAULT AS IDENTITY UNIQUE")};
    // A plain primary index is a unique index noted as the table's key rather than a key constraint, whose index
    // cannot place nulls first: its columns are never null, as the constraint would make them.
    QStringList keyColumns;
    for (const IndexDef& index : indexes) {
        if (IsPrimaryKeyConstraint(index))
            keyColumns << index.FieldList();
    }
    for (const FieldDef& f : fields) {
        const bool required = f.Required || keyColumns.contains(f.Name, Qt::CaseInsensitive);
        columns << Ident(f.Name) + QLatin1Char(' ') + PgColumnType(f) + (required ? QStringLiteral(" NOT NULL") : QString());
    }
    QStringList after;
    for (const IndexDef& index : indexes)
        after << PgCreateIndexStatements(schema, table, index, fields);
    // A row is kept whole in its page as long as it fits one: by default the server moves a row's values out to a
    // side table once the row passes a quarter of a page, and a registration row of all its columns would then
    // cost a lookup in that table per value each time a list reads it.
    QStringList statements{QStringLiteral("CREATE TABLE %1 (%2) WITH (toast_tuple_target = %3)")
                               .arg(qualified, columns.join(QStringLiteral(", ")))
                               .arg(kRowKeptWholeUpTo)};
    QStringList notes{TableNameNote(qualified, table)};
    for (const FieldDef& f : fields)
        notes << QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3")
                     .arg(qualified, Ident(f.Name),
                          QuoteLiteral(ColumnDeclaration(f) + (f.Name == f.Name.toLower()
                                                                   ? QString()
                                                                   : QLatin1Char('\n') + kNameNote + f.Name)));
    statements << InOneStatement(notes);
    if (keyDraw)
        after << PgKeyDrawStatements(schema, table, fields, indexes);
    return statements + after;
}

QStringList PgTableNames(Session& session, const QString& schema)
{
    Statement list(session, QStringLiteral("SELECT c.relname, obj_description(c.oid, 'pg_class') FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                                           "ON n.oid = c.relnamespace WHERE n.nspname = ?1 AND c.relkind IN ('r', "
                                           "'p') ORDER BY c.relname"));
    list.Bind(1, schema.toLower());
    QStringList names;
    while (list.Step()) {
        const QString name = list.Column(0).toString();
        const QString note = list.Column(1).toString();
        const bool declared = note.startsWith(kNameNote) && note.mid(kNameNote.size()).compare(name, Qt::CaseInsensitive) == 0;
        names << (declared ? note.mid(kNameNote.size()) : name);
    }
    return names;
}

// A column as its comment declares it (its type, and its name in the letter case it was declared with).
static FieldDef ColumnFromComment(QString name, QString declared, const QString& serverType, bool notNull)
{
    const qsizetype note = declared.indexOf(QLatin1Char('\n') + kNameNote);
    if (note >= 0) {
        const QString declaredName = declared.mid(note + 1 + kNameNote.size());
        if (declaredName.compare(name, Qt::CaseInsensitive) == 0)
            name = declaredName;
        declared.truncate(note);
    }
    const FieldDef def = FieldDefFromDeclaration(name, declared, notNull);
    // A column whose type is not the one its declaration gives (another program or build changed it, the comment
    // stayed) holds values of its own type: the check is to see that type, and restructure.
    const bool asDeclared = PgColumnType(def) == ServerTypeName(serverType);
    return asDeclared ? def : FieldDefFromServerType(name, serverType, notNull);
}

FieldDefList PgTableColumns(Session& session, const QString& schema, const QString& table)
{
    Statement columns(session,
                      QStringLiteral("SELECT a.attname, col_description(a.attrelid, a.attnum), "
                                     "format_type(a.atttypid, a.atttypmod), a.attnotnull AND NOT EXISTS (SELECT 1 "
                                     "FROM pg_catalog.pg_trigger g WHERE g.tgrelid = c.oid AND g.tgname = ?3 AND "
                                     "g.tgenabled <> 'D' AND g.tgargs = pg_catalog.convert_to(a.attname, 'UTF8') || "
                                     "pg_catalog.decode('00', 'hex')) FROM pg_catalog.pg_attribute a "
                                     "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid JOIN pg_catalog.pg_namespace n "
                                     "ON n.oid = c.relnamespace WHERE n.nspname = ?1 AND c.relname = ?2 AND a.attnum > "
                                     "0 AND NOT a.attisdropped AND a.attname <> 'rowid' ORDER BY a.attnum"));
    columns.Bind(1, schema.toLower());
    columns.Bind(2, table.toLower());
    // The key the server numbers when an insert leaves it empty, and that was not declared NOT NULL, is no field
    // a row must be given before it is posted, as on the embedded files.
    columns.Bind(3, kKeyDrawName);
    FieldDefList defs;
    while (columns.Step()) {
        const QString serverType = columns.Column(2).toString();
        const bool notNull = columns.ColumnInt64(3) != 0;
        const QString name = columns.Column(0).toString();
        defs << (columns.ColumnIsNull(1) ? FieldDefFromServerType(name, serverType, notNull)
                                         : ColumnFromComment(name, columns.Column(1).toString(), serverType, notNull));
    }
    return defs;
}

// The fields of an index under the names the fields were declared with (the server's are lower case).
static QStringList DeclaredFieldNames(const FieldDefList& columns, const QStringList& fields)
{
    QStringList names;
    for (const QString& field : fields) {
        const auto declared = std::find_if(columns.begin(), columns.end(), [&field](const FieldDef& column) {
            return column.Name.compare(field, Qt::CaseInsensitive) == 0;
        });
        names << (declared != columns.end() ? declared->Name : field);
    }
    return names;
}

IndexDefList PgTableIndexes(Session& session, const QString& schema, const QString& table)
{
    const FieldDefList columns = PgTableColumns(session, schema, table);
    const QList<IndexTerm> terms = ReadIndexTerms(session, schema, table);
    IndexDefList indexes;
    for (qsizetype i = 0; i < terms.size();) {
        qsizetype end = i;
        while (end < terms.size() && terms[end].index == terms[i].index)
            ++end;
        IndexDef index;
        if (IndexFromTerms(terms.mid(i, end - i), table, index)) {
            if (!(index.Options & ixExpression))
                index.Fields = DeclaredFieldNames(columns, index.FieldList()).join(QLatin1Char(';'));
            if (index.Options & ixPrimary)
                indexes.prepend(index);
            else
                indexes << index;
        }
        i = end;
    }
    return indexes;
}

QStringList PgRenameTableStatements(Session& session, const QString& schema, const QString& from, const QString& to)
{
    const QString oldPrefix = IndexPrefixSchema(from);
    QStringList statements{QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(Ident(schema), Ident(from), Ident(to)),
                           TableNameNote(Ident(schema) + QLatin1Char('.') + Ident(to), to)};
    QStringList seen;
    for (const IndexTerm& t : ReadIndexTerms(session, schema, from)) {
        if (!t.index.startsWith(oldPrefix) || seen.contains(t.index))
            continue;
        seen << t.index;
        statements << QStringLiteral("ALTER INDEX %1.%2 RENAME TO %3")
                          .arg(Ident(schema), Ident(t.index),
                               Ident(IndexPrefixSchema(to) + t.index.mid(oldPrefix.size())));
    }
    return statements;
}

QString PgStructureLockName(const QString& schema, const QString& table)
{
    return QStringLiteral("structure of %1.%2").arg(schema.toLower(), table.toLower());
}

} // namespace kyx::db
