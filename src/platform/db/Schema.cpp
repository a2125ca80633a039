#include "platform/db/Schema.h"

#include "platform/db/DbError.h"
#include "platform/db/SearchIndex.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/db/pg/PgSchema.h"

#include <QSet>

namespace kyx::db
{
namespace
{

struct Where {
    QString database; // registered name
    // The name that qualifies tables in the SQL text; the registered name above serves the
    // existence check on the server and the error messages.
    QString schema;
    QString table; // as stored in the database (or as written when it does not exist)
};

// Finds the table's stored spelling, so that "orders" gives "Orders" when SQLite has it under that
// name. A table that is not there is no error here: the name comes back as written, and callers
// that need the table ask Exists next.
Where Locate(Session& session, const QString& database, const QString& table)
{
    Where w;
    w.database = session.ResolveDatabase(database);
    w.schema = session.Schema(w.database);
    w.table = ParseTableName(table).Name;
    if (OnServer(session))
        return w; // as written: the server's statements fold it to lower case, its comment keeps it as declared
    Statement probe(
        session, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE")
                     .arg(QuoteIdent(w.schema)));
    probe.Bind(1, w.table);
    if (probe.Step())
        w.table = probe.Column(0).toString();
    return w;
}

// The SQLite comparison is exact in case, so w has to come from Locate, which has already put the
// stored spelling in it.
bool Exists(Session& session, const Where& w)
{
    if (OnServer(session))
        return session.TableExists(w.database, w.table);
    Statement probe(
        session,
        QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ?1").arg(QuoteIdent(w.schema)));
    probe.Bind(1, w.table);
    return probe.Step();
}

[[noreturn]] void Missing(const Where& w)
{
    throw MissingTableError(QStringLiteral("Table %1 does not exist in %2").arg(w.table, w.database), w.table);
}

QString Qualified(const Where& w)
{
    return QuoteIdent(w.schema) + QLatin1Char('.') + QuoteIdent(w.table);
}

// Index names share one namespace within a SQLite schema, so the table's name goes in front:
// ByDate on Orders is stored as Orders$ByDate, and another table can have a ByDate of its own.
QString IndexPrefix(const QString& table)
{
    return table + QLatin1Char('$');
}

// "a" COLLATE NOCASE DESC, ...; the terms of an expression index each in parentheses, "(term) DESC".
QString IndexColumns(const IndexDef& index, const QString& table)
{
    QStringList parts;
    for (const QString& field : index.FieldList()) {
        QString part = (index.Options & ixExpression) ? QLatin1Char('(') + field + QLatin1Char(')') : QuoteIdent(field);
        // SQLite's grammar wants the collation before the direction. ReadExpressionTerms cuts the
        // two off from the end in the opposite order, so both places must agree.
        if (index.Options & ixCaseInsensitive)
            part += QStringLiteral(" COLLATE NOCASE");
        if (index.Options & ixDescending)
            part += QStringLiteral(" DESC");
        parts << part;
    }
    if (parts.isEmpty())
        throw DbError(DbError::Kind::InvalidOperation,
                      QStringLiteral("%1: index %2 has no fields").arg(table, index.Name), table);
    return parts.join(QStringLiteral(", "));
}

// Ends the term with the suffix (outside its parentheses), which is cut off.
bool CutSuffix(QString& term, const QString& suffix)
{
    // The suffix counts as an option of the index when the term opens with a parenthesis, as the
    // terms written by IndexColumns do. A bare term is left whole.
    if (!term.endsWith(suffix, Qt::CaseInsensitive) || !term.startsWith(u'('))
        return false;
    term = term.left(term.size() - suffix.size()).trimmed();
    return true;
}

// The terms of an expression index as its statement gives them, with the options written after them.
void ReadExpressionTerms(Session& session, const Where& w, const QString& name, IndexDef& index)
{
    Statement sql(session, QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'index' AND name = ?1")
                               .arg(QuoteIdent(w.schema)));
    sql.Bind(1, name);
    index.Options = ixExpression;
    QStringList terms = sql.Step() ? ParenthesisTerms(sql.Column(0).toString()) : QStringList();
    for (QString& term : terms) {
        // The direction is written last and so is cut first. (lower(name)) COLLATE NOCASE DESC
        // loses DESC, then COLLATE NOCASE, then its outer parentheses, which leaves lower(name)
        // and both options set.
        if (CutSuffix(term, QStringLiteral(" DESC")))
            index.Options |= ixDescending;
        if (CutSuffix(term, QStringLiteral(" COLLATE NOCASE")))
            index.Options |= ixCaseInsensitive;
        if (term.startsWith(u'(') && term.endsWith(u')'))
            term = term.mid(1, term.size() - 2);
    }
    index.Fields = terms.join(QLatin1Char(';'));
}

QString CreateIndexSql(const QString& schema, const QString& table, const IndexDef& index)
{
    // An unnamed index is called after its fields: one over a and b on Orders becomes Orders$a_b.
    // DropIndexBeforeRename derives the name the same way and would miss the index if the two
    // differed.
    const QString name = index.Name.isEmpty() ? index.FieldList().join(QLatin1Char('_')) : index.Name;
    // SQLite takes the schema on the index name and not on the table, which is looked up in the
    // schema of the index.
    return QStringLiteral("CREATE %1INDEX %2.%3 ON %4 (%5)")
        .arg((index.Options & ixUnique) ? QStringLiteral("UNIQUE ") : QString(), QuoteIdent(schema),
             QuoteIdent(IndexPrefix(table) + name), QuoteIdent(table), IndexColumns(index, table));
}

// A contains-index is a table of its own with triggers; any other index one statement.
QStringList IndexStatements(const QString& schema, const QString& table, const IndexDef& index)
{
    if (index.Options & ixContains)
        return SearchIndexStatements(schema, table, index);
    return {CreateIndexSql(schema, table, index)};
}

// Describes the primary key from the table's columns, for a key that has no index in SQLite's
// list. The result has empty Fields when the table has no primary key, which is what TableIndexes
// tests.
IndexDef PrimaryFromColumns(Session& session, const Where& w)
{
    const QStringList names = session.GetEngine().PrimaryKeyColumns(w.schema, w.table);
    return IndexDef{QString(), names.join(QLatin1Char(';')),
                    names.isEmpty() ? IndexOptions() : IndexOptions(ixPrimary | ixUnique)};
}

IndexDef ReadIndex(Session& session, const Where& w, const QString& name, bool unique, const QString& origin)
{
    // The condition key = 1 keeps the indexed columns and leaves out those SQLite adds to an index
    // entry to find the table row.
    Statement columns(session, QStringLiteral("SELECT name, \"desc\", coll, cid FROM pragma_index_xinfo(?1, ?2) "
                                              "WHERE key = 1 ORDER BY seqno"));
    columns.Bind(1, name);
    columns.Bind(2, w.schema);
    IndexDef index;
    QStringList fields;
    bool expression = false;
    while (columns.Step()) {
        fields << columns.Column(0).toString();
        // Options describe the index as a whole, so one descending column is enough to set the
        // flag; the same goes for the collation below.
        if (columns.ColumnInt64(1) != 0)
            index.Options |= ixDescending;
        if (columns.Column(2).toString().compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0)
            index.Options |= ixCaseInsensitive;
        // SQLite gives the column number -2 to a term that is an expression. Such a term has no
        // column name, so the list gathered here is replaced from the index's own statement below.
        expression = expression || columns.ColumnInt64(3) == -2;
    }
    index.Fields = fields.join(QLatin1Char(';'));
    if (expression) // its terms carry collations of their own
        ReadExpressionTerms(session, w, name, index);
    if (unique)
        index.Options |= ixUnique;
    // SQLite reports the origin pk for an index it made for a PRIMARY KEY clause. Its generated
    // name is of no use to callers, so Name stays empty.
    if (origin == QLatin1String("pk")) {
        index.Options |= ixPrimary;
    } else {
        const QString prefix = IndexPrefix(w.table);
        // Takes off what CreateIndexSql put in front: Orders$ByDate on Orders is given as ByDate.
        // An index made without the prefix keeps its full name.
        index.Name = name.startsWith(prefix, Qt::CaseInsensitive) ? name.mid(prefix.size()) : name;
    }
    return index;
}

// The indexes SQLite lists for the table, the newest first.
struct IndexListEntry {
    QString name;
    bool unique;
    QString origin;
};

QList<IndexListEntry> IndexListEntries(Session& session, const Where& w)
{
    // The list is read to its end before ReadIndex runs statements of its own for the entries.
    QList<IndexListEntry> entries;
    Statement list(session, QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?1, ?2) "
                                           "ORDER BY seq DESC"));
    list.Bind(1, w.table);
    list.Bind(2, w.schema);
    while (list.Step())
        entries << IndexListEntry{list.Column(0).toString(), list.ColumnInt64(1) != 0, list.Column(2).toString()};
    return entries;
}

// A secondary index is dropped before its table is renamed and made again under the new name after: its name, with
// the table's prefix or without, would not follow the table.
void DropIndexBeforeRename(Session& session, const Where& w, const IndexDef& index)
{
    if (index.Options & ixContains) {
        for (const QString& sql : DropSearchIndexStatements(w.schema, w.table, index.Name))
            Statement(session, sql, w.table).Exec();
        return;
    }
    const QString name = index.Name.isEmpty() ? index.FieldList().join(QLatin1Char('_')) : index.Name;
    Statement(session,
              QStringLiteral("DROP INDEX IF EXISTS %1.%2")
                  .arg(QuoteIdent(w.schema), QuoteIdent(IndexPrefix(w.table) + name)),
              w.table)
        .Exec();
    // ReadIndex gives the same name for Orders$ByDate and for a plain ByDate, so which of them
    // exists is no longer known here. Both are tried, and IF EXISTS lets the absent one pass.
    Statement(session, QStringLiteral("DROP INDEX IF EXISTS %1.%2").arg(QuoteIdent(w.schema), QuoteIdent(name)),
              w.table)
        .Exec();
}

} // namespace

// Throws InvalidOperation at the first definition that cannot be made. The fields are checked
// first because the index check needs the full set of names collected from them.
void CheckTableDefinitions(const QString& table, const FieldDefList& fields, const IndexDefList& indexes,
                           const QStringList& reserved)
{
    auto fail = [&](const QString& message) {
        throw DbError(DbError::Kind::InvalidOperation, table + QStringLiteral(": ") + message, table);
    };
    if (fields.isEmpty())
        fail(QStringLiteral("a table needs at least one field"));
    // Field names are compared in lower case, so Id and ID clash. The reserved names go in as
    // given and must be lower case to match; a field that uses one is reported as defined twice.
    QSet<QString> names(reserved.cbegin(), reserved.cend());
    for (const FieldDef& f : fields) {
        if (f.Name.trimmed().isEmpty())
            fail(QStringLiteral("a field has no name"));
        if (f.DataType == ftUnknown)
            fail(QStringLiteral("field '%1' has no known type").arg(f.Name));
        if (names.contains(f.Name.toLower()))
            fail(QStringLiteral("field '%1' is defined twice").arg(f.Name));
        names.insert(f.Name.toLower());
    }
    int primaries = 0;
    for (const IndexDef& index : indexes) {
        primaries += (index.Options & ixPrimary) ? 1 : 0;
        if (index.Options & ixExpression)
            continue; // the database checks the columns its terms read
        for (const QString& field : index.FieldList()) {
            if (!names.contains(field.toLower()))
                fail(QStringLiteral("index '%1' names the field '%2', which the table does not have")
                         .arg(index.Name, field));
        }
    }
    if (primaries > 1)
        fail(QStringLiteral("a table can have only one primary index"));
}

QStringList TableNames(Session& session, const QString& database)
{
    const QString schema = session.Schema(session.ResolveDatabase(database));
    if (OnServer(session))
        return PgTableNames(session, schema);
    // An underscore matches any character in LIKE, so it is escaped: without that, a table named
    // sqliteLog would be hidden along with SQLite's own sqlite_ tables.
    Statement list(session, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                           "'sqlite\\_%' ESCAPE '\\' ORDER BY name")
                                .arg(QuoteIdent(schema)));
    QStringList names;
    while (list.Step())
        names << list.Column(0).toString();
    return names;
}

FieldDefList TableColumns(Session& session, const QString& database, const QString& table)
{
    const Where w = Locate(session, database, table);
    if (OnServer(session)) {
        // A table has columns: only a list without any asks the server whether the table is there at all.
        FieldDefList defs = PgTableColumns(session, w.schema, w.table);
        if (defs.isEmpty() && !Exists(session, w))
            Missing(w);
        return defs;
    }
    if (!Exists(session, w))
        Missing(w);
    // The condition hidden = 0 leaves out generated columns and the hidden columns of virtual
    // tables.
    Statement columns(session, QStringLiteral("SELECT name, type, \"notnull\" FROM pragma_table_xinfo(?1, ?2) "
                                              "WHERE hidden = 0 ORDER BY cid"));
    columns.Bind(1, w.table);
    columns.Bind(2, w.schema);
    FieldDefList defs;
    while (columns.Step())
        defs << FieldDefFromDeclaration(columns.Column(0).toString(), columns.Column(1).toString(),
                                        columns.ColumnInt64(2) != 0);
    return defs;
}

IndexDefList TableIndexes(Session& session, const QString& database, const QString& table)
{
    const Where w = Locate(session, database, table);
    if (OnServer(session)) {
        // Indexes are there only on a table that is: only an empty list asks whether the table is there at all.
        IndexDefList indexes = PgTableIndexes(session, w.schema, w.table);
        if (indexes.isEmpty() && !Exists(session, w))
            Missing(w);
        return indexes;
    }
    if (!Exists(session, w))
        Missing(w);
    IndexDefList indexes;
    bool hasPrimary = false;
    for (const IndexListEntry& e : IndexListEntries(session, w)) {
        IndexDef index = ReadIndex(session, w, e.name, e.unique, e.origin);
        hasPrimary = hasPrimary || (index.Options & ixPrimary);
        // The primary index goes to the front whatever its place in SQLite's list.
        if (index.Options & ixPrimary)
            indexes.prepend(index);
        else
            indexes << index;
    }
    // An INTEGER PRIMARY KEY column is the rowid itself and has no index of its own, so the list
    // above does not show it. The key is then taken from the columns, and a table without one adds
    // nothing.
    if (!hasPrimary) {
        const IndexDef primary = PrimaryFromColumns(session, w);
        if (!primary.Fields.isEmpty())
            indexes.prepend(primary);
    }
    // Contains-indexes are separate tables that SQLite does not list as indexes, so they are
    // looked up apart and put last.
    return indexes << SearchIndexes(session, w.schema, w.table);
}

QStringList CreateTableStatements(const QString& schema, const QString& table, const FieldDefList& fields,
                                  const IndexDefList& indexes)
{
    CheckTableDefinitions(table, fields, indexes);
    QStringList columns;
    for (const FieldDef& f : fields)
        columns << QuoteIdent(f.Name) + QLatin1Char(' ') + ColumnDeclaration(f) +
                       (f.Required ? QStringLiteral(" NOT NULL") : QString());
    QStringList statements;
    for (const IndexDef& index : indexes) {
        // SQLite cannot add a primary key to an existing table, so it becomes a clause of CREATE
        // TABLE: a primary index on id adds PRIMARY KEY ("id") after the columns. The other
        // indexes follow as statements of their own, once the table is there.
        if (index.Options & ixPrimary)
            columns << QStringLiteral("PRIMARY KEY (%1)").arg(IndexColumns(index, table));
    }
    statements << QStringLiteral("CREATE TABLE %1.%2 (%3)")
                      .arg(QuoteIdent(schema), QuoteIdent(table), columns.join(QStringLiteral(", ")));
    for (const IndexDef& index : indexes) {
        if (!(index.Options & ixPrimary))
            statements << IndexStatements(schema, table, index);
    }
    return statements;
}

QStringList CreateTableStatements(Session& session, const QString& schema, const QString& table,
                                  const FieldDefList& fields, const IndexDefList& indexes)
{
    return OnServer(session) ? PgCreateTableStatements(schema, table, fields, PgIndexesToMake(session, indexes))
                             : CreateTableStatements(schema, table, fields, indexes);
}

// The server's collation is written with its schema, so that finding it does not depend on the
// connection's search path.
QString NoCaseCollation(Session& session)
{
    return OnServer(session) ? QStringLiteral("COLLATE public.") + QuoteIdent(kPgNoCaseCollation)
                             : QStringLiteral("COLLATE NOCASE");
}

// Does nothing on SQLite, which lets one connection write at a time. CreateTable and AddKeyDraw
// call it after opening their transaction and before their first change; a new caller should keep
// that order, as the lock is asked for on behalf of a transaction.
void LockTableStructure(Session& session, const QString& database, const QString& table)
{
    if (!OnServer(session))
        return;
    const Where w = Locate(session, database, table);
    session.GetEngine().NamedLockForTransaction(PgStructureLockName(w.schema, w.table), w.table);
}

void CreateTable(Session& session, const QString& database, const QString& table, const FieldDefList& fields,
                 const IndexDefList& indexes)
{
    const Where w = Locate(session, database, table);
    const bool server = OnServer(session);
    // The statements are built before anything is dropped, so a definition that fails the checks
    // throws while the old table is still whole. SQLite gets the name as the caller wrote it and
    // not w.table, which may hold the old table's spelling.
    const QStringList statements = server ? PgCreateTableStatements(w.schema, w.table, fields,
                                                                    PgIndexesToMake(session, indexes))
                                          : CreateTableStatements(w.schema, ParseTableName(table).Name, fields, indexes);
    Transaction tx(session, w.table);
    LockTableStructure(session, database, table); // two workstations do not make the same table at once
    // DROP TABLE takes the table's ordinary indexes and triggers with it, but a contains-index is
    // a table of its own and would be left behind.
    if (!server)
        DropSearchIndexes(session, w.schema, w.table);
    // An existing table of this name goes with its rows. The drop and the new table are committed
    // together.
    Statement(session, QStringLiteral("DROP TABLE IF EXISTS %1").arg(Qualified(w)), w.table).Exec();
    for (const QString& sql : statements)
        Statement(session, sql, w.table).Exec();
    tx.Commit();
}

// True when the statements were run. False on SQLite, when the definitions give no such column, or
// when the table already has it on that column, so a repeated call changes nothing.
bool AddKeyDraw(Session& session, const QString& database, const QString& table, const FieldDefList& fields,
                const IndexDefList& indexes)
{
    if (!OnServer(session))
        return false;
    const QString column = PgKeyDrawColumn(fields, indexes);
    const Where w = Locate(session, database, table);
    if (column.isEmpty() || PgKeyDrawOf(session, w.schema, w.table) == column.toLower())
        return false;
    Transaction tx(session, w.table);
    LockTableStructure(session, database, table);
    for (const QString& sql : PgKeyDrawStatements(w.schema, w.table, fields, indexes))
        Statement(session, sql, w.table).Exec();
    tx.Commit();
    return true;
}

void CreateIndex(Session& session, const QString& database, const QString& table, const IndexDef& index)
{
    const Where w = Locate(session, database, table);
    if (!Exists(session, w))
        Missing(w);
    if (index.Options & ixPrimary)
        throw DbError(DbError::Kind::InvalidOperation,
                      QStringLiteral("%1: a primary index is made with the table").arg(w.table), w.table);
    if (!OnServer(session)) {
        // A contains-index takes several statements, a table and its triggers, which are committed
        // as one.
        Transaction tx(session, w.table);
        for (const QString& sql : IndexStatements(w.schema, w.table, index))
            Statement(session, sql, w.table).Exec();
        tx.Commit();
        return;
    }
    // The server route needs the table's columns twice: to check the names the index uses, and to
    // write its statements.
    const FieldDefList fields = TableColumns(session, database, table);
    CheckTableDefinitions(w.table, fields, {index});
    if (PgIndexesToMake(session, {index}).isEmpty())
        return; // a contains-index the server cannot have
    Transaction tx(session, w.table);
    for (const QString& sql : PgCreateIndexStatements(w.schema, w.table, index, fields))
        Statement(session, sql, w.table).Exec();
    tx.Commit();
}

void DropTable(Session& session, const QString& database, const QString& table)
{
    const Where w = Locate(session, database, table);
    if (!Exists(session, w))
        Missing(w);
    // Done while the table is still there, since dropping it would leave its contains-indexes
    // behind.
    if (!OnServer(session))
        DropSearchIndexes(session, w.schema, w.table);
    Statement(session, QStringLiteral("DROP TABLE %1").arg(Qualified(w)), w.table).Exec();
}

void RenameTable(Session& session, const QString& database, const QString& from, const QString& to)
{
    const Where w = Locate(session, database, from);
    if (!Exists(session, w))
        Missing(w);
    const Where target = Locate(session, database, to);
    // A rename that changes just the case, Orders to ORDERS, finds the table itself as its target
    // and must not be refused.
    if (Exists(session, target) && target.table.compare(w.table, Qt::CaseInsensitive) != 0)
        throw DbError(DbError::Kind::InvalidOperation,
                      QStringLiteral("Cannot rename %1 to %2: a table of that name exists").arg(w.table, target.table),
                      w.table);
    if (OnServer(session)) {
        if (target.table == w.table)
            return; // names compare in lower case on the server
        Transaction tx(session, w.table);
        for (const QString& sql : PgRenameTableStatements(session, w.schema, w.table, target.table))
            Statement(session, sql, w.table).Exec();
        tx.Commit();
        return;
    }
    // Taken from the caller's text, because target.table holds the stored spelling: for Orders to
    // ORDERS that is still Orders, and the rename would change nothing.
    const QString newName = ParseTableName(to).Name;
    IndexDefList secondary;
    // The indexes are read while the table has its old name, since they are looked up by it. The
    // primary one is part of the table and moves with it.
    for (const IndexDef& index : TableIndexes(session, database, from)) {
        if (!(index.Options & ixPrimary))
            secondary << index;
    }
    Transaction tx(session, w.table);
    // Drop, rename, make again: the order turns Orders$ByDate into Sales$ByDate. An index left in
    // place would follow the table but keep the old prefix, and ReadIndex would then give its full
    // name.
    for (const IndexDef& index : secondary)
        DropIndexBeforeRename(session, w, index);
    Statement(session, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(Qualified(w), QuoteIdent(newName)), w.table)
        .Exec();
    for (const IndexDef& index : secondary) {
        for (const QString& sql : IndexStatements(w.schema, newName, index))
            Statement(session, sql, newName).Exec();
    }
    tx.Commit();
}

void EmptyTable(Session& session, const QString& database, const QString& table)
{
    const Where w = Locate(session, database, table);
    if (!Exists(session, w))
        Missing(w);
    Transaction tx(session, w.table);
    // Deleting the rows keeps the table with its indexes and fires its delete triggers, which a
    // contains-index is built on.
    Statement(session, QStringLiteral("DELETE FROM %1").arg(Qualified(w)), w.table).Exec();
    tx.Commit();
}

} // namespace kyx::db
