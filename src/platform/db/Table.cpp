/*
 * Presents one database table as a dataset whose rows are addressed by rowid. Opening resolves the
 * database, reads the columns and settles the sort order, on which the SQL for ordering,
 * master-detail and Locate then rests. Reads select just the columns asked for so far, and a
 * Locate may leave its row in the cache that the next fetch looks in first. Inserts, updates and
 * deletes each run in their own transaction and report to the session after the commit. The SQL
 * texts and the Locate shape are kept between calls, so whatever changes the wanted columns must
 * drop them.
 */
#include "platform/db/Table.h"

#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/db/WorkstationLocks.h"

#include <algorithm>

namespace kyx::db
{
namespace
{

// Placeholders(1, 3) gives "?1, ?2, ?3"; a count of zero gives an empty string.
QString Placeholders(int first, int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QLatin1Char('?') + QString::number(first + i);
    return marks.join(QStringLiteral(", "));
}

// The most rowids a Locate hands back when the dataset has to test the rows itself.
constexpr int kLocateCandidates = 256;

} // namespace

Table::Table(Session* session) : Dataset(session)
{
    SetDefaultName(QStringLiteral("Table"));
}

Table::Table(Session* session, const QString& databaseName, const QString& tableName) : Table(session)
{
    SetDatabaseName(databaseName);
    SetTableName(tableName);
}

// The master connection has the source as its context object, not this table, so it does not end
// by itself with the table. It is cut first, so that no signal reaches a table being closed.
Table::~Table()
{
    QObject::disconnect(m_masterConnection);
    CloseForDestruction();
}

void Table::SetTableName(const QString& name)
{
    CheckInactive();
    m_tableName = name;
    SetDefaultName(ParseTableName(name).Name);
}

// The order comes either from field names or from an index name. Setting one clears the other,
// even when the new value is empty.
void Table::SetIndexFieldNames(const QString& names)
{
    CheckInactive();
    m_indexFieldNames = names;
    m_indexName.clear();
}

void Table::SetIndexName(const QString& name)
{
    CheckInactive();
    m_indexName = name;
    m_indexFieldNames.clear();
}

// May be called while the table is open: the rows are then read again under the new master. With a
// null source DetailColumns is empty and the restriction falls away.
void Table::SetMasterSource(DataSource* source)
{
    QObject::disconnect(m_masterConnection);
    m_masterSource = source;
    if (source)
        m_masterConnection = QObject::connect(source, &DataSource::dataChanged, source, [this] { MasterChanged(); });
    if (Active())
        MasterChanged();
}

void Table::SetMasterFields(const QString& names)
{
    m_masterFields = names;
    if (Active())
        MasterChanged();
}

// The table name itself decides first: a macro wins over a folder, and DatabaseName counts only
// when the name has neither.
QString Table::ResolveDatabase()
{
    Session& session = GetSession();
    const kyx::db::TableName name = ParseTableName(m_tableName);
    if (name.Name.isEmpty())
        Fail(QStringLiteral("No table name"));
    if (!name.Macro.isEmpty()) {
        return session.ResolveDatabase(name.Macro == QLatin1String("TBLS")   ? Session::dbTbls
                                       : name.Macro == QLatin1String("DATA") ? Session::dbData
                                                                             : Session::dbCompany);
    }
    if (!name.Folder.isEmpty())
        return session.ResolveDatabase(name.Folder);
    if (DatabaseName().isEmpty())
        Fail(QStringLiteral("No database name"));
    return session.ResolveDatabase(DatabaseName());
}

// Gives, for example, "company"."regt". Both parts are set by InternalOpen, so this holds only
// after it has run.
QString Table::Qualified() const
{
    return QuoteIdent(m_schema) + QLatin1Char('.') + QuoteIdent(m_table);
}

// The names stand in the order of Columns(), which the placeholders of an INSERT rely on.
QString Table::ColumnList() const
{
    QStringList names;
    for (const FieldDef& column : Columns())
        names << QuoteIdent(column.Name);
    return names.join(QStringLiteral(", "));
}

// reverse: the other way round (to read backwards). sortOnly: sorted after the search, so that the planner
// chooses its index for the search rather than for the order.
QString Table::OrderBy(bool reverse, bool sortOnly) const
{
    // In SQLite a unary plus turns a column into an expression, which an index cannot serve for
    // ordering. A case-insensitive Name then reads: ORDER BY +"Name" COLLATE NOCASE, +rowid.
    const QString plus = sortOnly ? QStringLiteral("+") : QString();
    QStringList parts;
    for (const OrderColumn& o : m_order) {
        // Reading a descending column backwards makes it ascending: descending and reverse are
        // both true, so they do not differ and no DESC is written.
        parts << plus + QuoteIdent(Columns()[o.column].Name) +
                     (o.caseInsensitive ? QStringLiteral(" COLLATE NOCASE") : QString()) +
                     (o.descending != reverse ? QStringLiteral(" DESC") : QString());
    }
    // The rowid breaks ties between equal keys, so the order is total and the reverse order is its
    // exact mirror. It also serves as the whole order when m_order is empty.
    parts << plus + QStringLiteral("rowid") + (reverse ? QStringLiteral(" DESC") : QString());
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

// --- open ---

void Table::InternalOpen(QList<FieldDef>& columns)
{
    Session& session = GetSession();
    const QString database = ResolveDatabase();
    // Must come before RecallColumns and ChooseOrder, which read BoundDatabase().
    SetBoundDatabase(database);
    m_schema = session.Schema(database);
    m_table = ParseTableName(m_tableName).Name;
    columns = TableColumns(session, database, m_table);
    m_autoInc = -1;
    // The first auto-increment column is taken; -1 stays when the table has none.
    for (int i = 0; i < columns.size() && m_autoInc < 0; ++i) {
        if (columns[i].DataType == ftAutoInc)
            m_autoInc = i;
    }
    // Sized before RecallColumns, which writes into it by column index.
    m_wanted.assign(std::size_t(columns.size()), false);
    RecallColumns(columns);
    // These texts and keys belong to the columns of the previous open. The unique keys in
    // particular are only ever appended to by NoteUniqueKeys, so they must start empty.
    m_fetchSql.clear();
    m_insertSql.clear();
    m_locateShape.reset();
    m_uniqueKeys.clear();
    ChooseOrder();
}

// The columns read while the table was open before, when it is the same table of the same session.
void Table::RecallColumns(const QList<FieldDef>& columns)
{
    // The line feed keeps the two names apart: "ab" with "c" and "a" with "bc" give different
    // keys.
    const QString table = BoundDatabase() + QLatin1Char('\n') + m_table;
    if (m_learnedSession != &GetSession() || m_learnedTable.compare(table, Qt::CaseInsensitive) != 0) {
        m_learned.clear();
        m_learnedSession = &GetSession();
        m_learnedTable = table;
        return;
    }
    // Matched by name and not by position, so a table whose columns were rearranged since still
    // gets the right ones. A learned name that no longer exists has no effect.
    for (int i = 0; i < columns.size(); ++i)
        m_wanted[std::size_t(i)] = m_learned.contains(columns[i].Name, Qt::CaseInsensitive);
}

void Table::ChooseOrder()
{
    m_order.clear();
    // Turns a field name into its column index, and throws for an unknown name so that m_order
    // holds valid indexes only.
    auto column = [this](const QString& name) {
        const int i = ColumnIndex(name.trimmed());
        if (i < 0)
            throw MissingFieldError(QStringLiteral("%1: Field '%2' not found").arg(Name(), name.trimmed()), Name(),
                                    name.trimmed());
        return i;
    };
    // Explicit field names sort ascending and with case. The indexes are not read here, so no
    // unique keys are noted and a Locate has to look for a second match.
    if (!m_indexFieldNames.isEmpty()) {
        for (const QString& name : m_indexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            m_order << OrderColumn{column(name), false, false};
        return;
    }
    const IndexDefList indexes = TableIndexes(GetSession(), BoundDatabase(), m_table);
    NoteUniqueKeys(indexes);
    const IndexDef* chosen = nullptr;
    for (const IndexDef& index : indexes) {
        // Without an index name the primary index gives the order; otherwise the name is compared
        // without regard to case.
        const bool wanted = m_indexName.isEmpty() ? bool(index.Options & ixPrimary)
                                                  : index.Name.compare(m_indexName, Qt::CaseInsensitive) == 0;
        if (wanted) {
            chosen = &index;
            break;
        }
    }
    if (!chosen && !m_indexName.isEmpty())
        Fail(QStringLiteral("Index '%1' not found").arg(m_indexName));
    // With no primary index m_order stays empty, and the rows come in rowid order.
    if (!chosen)
        return;
    // The index's direction and case options apply to each of its columns alike.
    for (const QString& name : chosen->FieldList())
        m_order << OrderColumn{column(name), bool(chosen->Options & ixDescending),
                               bool(chosen->Options & ixCaseInsensitive)};
}

// The learned columns are left in place on purpose: RecallColumns uses them at the next open.
void Table::InternalClose()
{
    m_cache.Clear();
    m_order.clear();
    m_autoInc = -1;
}

// --- rows ---

QList<int> Table::DetailColumns() const
{
    QList<int> columns;
    if (!m_masterSource || m_masterFields.isEmpty())
        return columns;
    const QStringList master = m_masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int i = 0; i < master.size(); ++i) {
        // Master fields pair with the order's columns by position, whatever their names. With the
        // order on Owner alone and master fields "CustNo;Item", CustNo is matched to Owner, and
        // Item, past the order's end, to this table's own Item column.
        const int column = i < m_order.size() ? m_order[i].column : ColumnIndex(master[i].trimmed());
        if (column < 0)
            throw MissingFieldError(QStringLiteral("%1: Field '%2' not found").arg(Name(), master[i].trimmed()), Name(),
                                    master[i].trimmed());
        columns << column;
    }
    return columns;
}

QList<QVariant> Table::MasterValues() const
{
    QList<QVariant> values;
    const QStringList master = m_masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    Dataset* ds = m_masterSource ? m_masterSource->DataSet() : nullptr;
    // A missing, closed or empty master gives a null for each field, so the list stays as long as
    // the field list. Only rows whose detail columns are null then match.
    for (const QString& name : master)
        values << ((ds && ds->Active() && !ds->IsEmpty()) ? ds->FieldByName(name.trimmed())->StoredValue()
                                                          : QVariant());
    return values;
}

QStringList Table::SourceConditions(const FilterExpression* filter, QList<QVariant>& binds)
{
    QStringList conditions;
    const QList<int> detail = DetailColumns();
    if (!detail.isEmpty()) {
        const QList<QVariant> values = MasterValues();
        for (int i = 0; i < detail.size(); ++i) {
            // The value is added first, so the size of binds is its 1-based placeholder number:
            // the first value in an empty list becomes ?1. IS is used because "=" would never
            // match a null.
            binds << values.value(i);
            conditions << QStringLiteral("%1 IS ?%2").arg(QuoteIdent(Columns()[detail[i]].Name)).arg(binds.size());
        }
    }
    if (filter) {
        const auto resolve = [this](const QString& name) {
            const int i = ColumnIndex(name);
            if (i < 0)
                throw MissingFieldError(QStringLiteral("%1: Field '%2' not found").arg(Name(), name), Name(), name);
            return FilterExpression::FieldInfo{QuoteIdent(Columns()[i].Name), Columns()[i].DataType, Columns()[i].Size};
        };
        // The filter adds its values to the same list, so its placeholders continue after those of
        // the master.
        conditions << filter->ToSql(resolve, GetFilterOptions(), binds);
    }
    return conditions;
}

void Table::WantColumn(int column)
{
    // Out-of-range columns and those already wanted are ignored, so repeated calls do not empty
    // the cache.
    if (column >= 0 && std::size_t(column) < m_wanted.size() && !m_wanted[std::size_t(column)]) {
        m_wanted[std::size_t(column)] = true;
        m_learned << Columns()[column].Name;
        // Both the fetch text and the kept Locate text list the selected columns, so they are made
        // again at their next use.
        m_fetchSql.clear();
        m_locateShape.reset();
        m_cache.Clear(); // the rows held lack the column
    }
}

void Table::PrepareFetch()
{
    // Maps each table column to its place in the SELECT, -1 for one not read. Of four columns with
    // the second and fourth wanted, the map is -1, 0, -1, 1.
    m_fetchMap.assign(m_wanted.size(), -1);
    QStringList names;
    for (std::size_t i = 0; i < m_wanted.size(); ++i) {
        if (m_wanted[i]) {
            m_fetchMap[i] = int(names.size());
            names << SelectedColumn(int(i));
        }
    }
    // When all columns are wanted the map is the identity, so "*" gives the same positions.
    if (names.size() == Columns().size()) {
        names = QStringList{QStringLiteral("*")}; // the table's own order, and a short statement text
    } else if (names.isEmpty()) {
        // A SELECT needs at least one term. The constant still shows whether the row exists, while
        // the map reads nothing from it.
        names << QStringLiteral("1");
    }
    m_fetchSql =
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(names.join(QStringLiteral(", ")), Qualified());
}

RowBlob Table::InternalFetch(RowId id)
{
    // The write count is checked before the lookup, so that rows held from before a write are not
    // taken for current ones.
    m_cache.Validate(GetSession().WriteCount());
    if (const RowBlob* cached = m_cache.Find(id))
        return *cached;
    if (m_fetchSql.isEmpty())
        PrepareFetch();
    Statement statement(GetSession(), m_fetchSql, Name());
    statement.Bind(1, id);
    // An empty blob means that the row no longer exists.
    if (!statement.Step())
        return {};
    return RowBlob::FromStatement(statement, m_fetchMap);
}

// Reads the whole row from the database, past both the cache and the wanted columns. Editing needs
// each value, and InternalUpdate uses it to see whether a row still exists.
RowBlob Table::FetchAll(RowId id)
{
    Statement statement(GetSession(), QStringLiteral("SELECT * FROM %1 WHERE rowid = ?1").arg(Qualified()), Name());
    statement.Bind(1, id);
    if (!statement.Step())
        return {};
    return RowBlob::FromStatement(statement, 0, int(Columns().size()));
}

QList<QVariant> Table::InternalEditValues(RowId id)
{
    const RowBlob row = FetchAll(id);
    if (row.IsEmpty())
        throw RecordDeletedError(Name() + QStringLiteral(": Record/Key deleted"), Name());
    return row.Values();
}

// --- writes ---

void Table::Written()
{
    GetSession().NoteWrite(this);
}

// The INSERT is the first statement of the post: it takes the lock of this table's database only (see
// Transaction::Lock). An empty auto-increment field is numbered by the INSERT itself, under that lock; the other
// fields' placeholders then close up over its place (the server can type no number the text leaves out, and would
// refuse the statement).
Dataset::RowId Table::InternalInsert(QList<QVariant>& values)
{
    Session& session = GetSession();
    const int count = int(Columns().size());
    // Only a null is numbered; a value the caller supplies for the auto-increment column is stored
    // as given.
    const bool numbered = m_autoInc >= 0 && values[m_autoInc].isNull();
    if (m_insertSql.isEmpty())
        m_insertSql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(Qualified(), ColumnList(), Placeholders(1, count));
    QString sql = m_insertSql;
    if (numbered) {
        const QString column = QuoteIdent(Columns()[m_autoInc].Name);
        QStringList marks;
        int mark = 0;
        // With the auto-increment column first of three, the values are the subselect, ?1 and ?2.
        // An empty table starts at 1, and a highest number of 41 gives 42.
        for (int i = 0; i < count; ++i)
            marks << (i == m_autoInc
                          ? QStringLiteral("(SELECT coalesce(max(%1), 0) + 1 FROM %2)").arg(column, Qualified())
                          : QLatin1Char('?') + QString::number(++mark));
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                  .arg(Qualified(), ColumnList(), marks.join(QStringLiteral(", ")), column);
    }
    Transaction tx(session, Name(), Transaction::Lock::ByFirstWrite);
    // Comes before the INSERT, whose subselect reads the highest number.
    if (numbered)
        LockDrawInSchema(session, m_schema, m_table);
    Statement insert(session, sql, Name());
    // The counter skips the numbered column just as the text did, so values and placeholders stay
    // in step.
    for (int i = 0, mark = 0; i < count; ++i) {
        if (!(numbered && i == m_autoInc))
            insert.Bind(++mark, values[i]);
    }
    // RETURNING yields the number as a row, which goes back into the caller's values. Exec then
    // runs the statement to its end.
    if (numbered && insert.Step())
        values[m_autoInc] = insert.ColumnInt64(0);
    insert.Exec();
    // Read before anything else can insert on this connection and replace the id.
    const RowId id = session.GetEngine().LastInsertId();
    tx.Commit();
    Written();
    return id;
}

void Table::InternalUpdate(RowId id, const QList<QVariant>& oldValues, const QList<QVariant>& newValues,
                           const QList<bool>& changed)
{
    QStringList sets;
    QStringList checks;
    QList<QVariant> binds;
    // The new values are bound first, then the old ones, then the rowid. For a single changed
    // column Price this gives SET "Price" = ?1 WHERE rowid = ?3 AND "Price" IS ?2. At least one
    // column must be marked as changed, or the SET list would be empty.
    for (int i = 0; i < changed.size(); ++i) {
        if (!changed[i])
            continue;
        binds << newValues[i];
        sets << QStringLiteral("%1 = ?%2").arg(QuoteIdent(Columns()[i].Name)).arg(binds.size());
    }
    // Only the changed columns are compared with their old values, so two users may edit different
    // fields of one record without a conflict. IS lets an old null match.
    for (int i = 0; i < changed.size(); ++i) {
        if (!changed[i])
            continue;
        binds << oldValues[i];
        checks << QStringLiteral(" AND %1 IS ?%2").arg(QuoteIdent(Columns()[i].Name)).arg(binds.size());
    }
    binds << id;
    Session& session = GetSession();
    Transaction tx(session, Name(), Transaction::Lock::ByFirstWrite); // the UPDATE comes first
    Statement update(session,
                     QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3%4")
                         .arg(Qualified(), sets.join(QStringLiteral(", ")))
                         .arg(binds.size())
                         .arg(checks.join(QString())),
                     Name());
    update.BindAll(binds);
    // No row updated means that the row is gone or that one of the compared values differs.
    // Reading it again inside the same transaction tells which error to raise.
    if (update.Exec() == 0) {
        if (FetchAll(id).IsEmpty())
            throw RecordDeletedError(Name() + QStringLiteral(": Record/Key deleted"), Name());
        throw RecordChangedError(Name() + QStringLiteral(": Couldn't perform the edit because another user changed "
                                                         "the record"),
                                 Name());
    }
    tx.Commit();
    Written();
}

void Table::InternalDelete(RowId id, const QList<QVariant>&)
{
    Session& session = GetSession();
    Transaction tx(session, Name(), Transaction::Lock::ByFirstWrite); // the DELETE comes first
    Statement remove(session, QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(Qualified()), Name());
    remove.Bind(1, id);
    // The old values are not compared, so a row that another user has changed is still deleted;
    // only a missing row is an error.
    if (remove.Exec() == 0)
        throw RecordDeletedError(Name() + QStringLiteral(": Record/Key deleted"), Name());
    tx.Commit();
    Written();
}

// --- order ---

bool Table::MovesRow(const QList<bool>& changed) const
{
    // A row can change its place only through a column of the order. A column beyond the end of
    // the list counts as unchanged.
    return std::any_of(m_order.begin(), m_order.end(), [&](const OrderColumn& o) { return changed.value(o.column); });
}

// --- locate and master-detail ---

// The condition a Locate puts on the rows, its values added to binds.
QString Table::LocateCondition(const QList<int>& columns, const QList<QVariant>& values, LocateOptions options,
                               QList<QVariant>& binds)
{
    // The table's own conditions bind first, and the searched values take the placeholder numbers
    // after them.
    QStringList conditions = SourceConditions(SourceFilter(), binds);
    const QString terms = LocateTerms(columns, values, options, binds, 0);
    if (!terms.isEmpty())
        conditions << terms;
    return conditions.join(QStringLiteral(" AND "));
}

// The matches are found through the searched fields' index. When every row the table gives is shown, the first
// match in the table's order is the one: it is read in the same statement with the columns a batch reads and held
// for the cursor, so that going there costs one statement. Otherwise the dataset tests the first matches itself.
std::optional<std::vector<Dataset::RowId>> Table::InternalLocate(const QList<int>& columns,
                                                                 const QList<QVariant>& values, LocateOptions options)
{
    QList<QVariant> binds;
    Session& session = GetSession();
    std::vector<RowId> ids;
    // The SQL cannot express the whole filter here, so only candidate rowids are returned, in the
    // table's order and without caching any row.
    if (FiltersInMemory()) {
        const QString condition = LocateCondition(columns, values, options, binds);
        Statement statement(session,
                            QStringLiteral("SELECT rowid FROM %1 WHERE %2%3 LIMIT %4")
                                .arg(Qualified(), condition, OrderBy(false, true))
                                .arg(kLocateCandidates),
                            Name());
        statement.BindAll(binds);
        while (statement.Step())
            ids.push_back(statement.ColumnInt64(0));
        return ids;
    }
    const LocateSql sql = LocateStatement(columns, values, options, binds);
    // Returns true when the search is settled, including when nothing matches. It returns false
    // only if a second match exists, and then neither keeps an id nor caches a row.
    const auto readFirst = [&](const QString& text, bool onlyIfAlone) {
        Statement statement(session, text, Name());
        statement.BindAll(binds);
        if (!statement.Step())
            return true;
        const RowId id = statement.ColumnInt64(0);
        RowBlob row = RowBlob::FromStatement(statement, *sql.layout);
        if (onlyIfAlone && statement.Step())
            return false;
        ids.push_back(id);
        m_cache.Validate(session.WriteCount());
        m_cache.Reserve(1, RowBatchCache::kRows);
        m_cache.Put(id, std::move(row));
        return true;
    };
    // An empty ordered text means that one match at most is possible, so the first read is final.
    // If rows 7 and 3 both match, the first read is given up and the ordered one decides between
    // them.
    if (!readFirst(sql.first, !sql.ordered.isEmpty()))
        readFirst(sql.ordered, false);
    return ids;
}

// The statements that read the first match with the columns a batch reads, its values in binds. Their texts
// depend only on the searched columns, the options and which values are null as long as the table adds no
// condition of its own (a filter or a master), so they are made once for a walk of Locates.
//
// A match is most often the only one (a deal's control number, a plate): it is then read where it is found,
// without an order, and a second look at the index shows that no other follows. Only where one does are the
// matches put in the table's order, which costs SQLite a sort of them in a scratch table.
Table::LocateSql Table::LocateStatement(const QList<int>& columns, const QList<QVariant>& values,
                                        LocateOptions options, QList<QVariant>& binds)
{
    // Which values are null is part of the shape because it alters the text of the condition; the
    // values themselves are only bound.
    LocateShape shape{columns, options, {}};
    for (const QVariant& value : values)
        shape.nulls << value.isNull();
    // A filter or master can change its conditions between calls, so a text made under one is not
    // kept.
    const bool constant = !SourceFilter() && DetailColumns().isEmpty();
    if (constant && m_locateShape == shape) {
        // The kept text is reused, but binds still has to be filled with this call's values.
        LocateValues(columns, values, options, binds);
        return m_locateSql;
    }
    const QString condition = LocateCondition(columns, values, options, binds);
    std::vector<int> columnOf;
    const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                               .arg(BatchColumns(columnOf).join(QStringLiteral(", ")), Qualified(), condition);
    LocateSql sql;
    // The layout is shared with the kept statement, so later Locates of the same shape need not
    // build it again.
    sql.layout = std::make_shared<const RowBlob::Layout>(columnOf);
    if (FindsOneRowAtMost(columns, values, options)) {
        sql.first = select + QStringLiteral(" LIMIT 1");
    } else {
        // The second row is fetched only to learn that it exists; the ordered text then picks the
        // right match.
        sql.first = select + QStringLiteral(" LIMIT 2");
        sql.ordered = select + OrderBy(false, true) + QStringLiteral(" LIMIT 1");
    }
    if (constant) {
        m_locateShape = shape;
        m_locateSql = sql;
    } else {
        m_locateShape.reset();
    }
    return sql;
}

// The columns of each unique index among the table's indexes.
void Table::NoteUniqueKeys(const IndexDefList& indexes)
{
    for (const IndexDef& index : indexes) {
        if (!(index.Options & (ixUnique | ixPrimary)))
            continue;
        QList<int> key;
        for (const QString& name : index.FieldList())
            key << ColumnIndex(name.trimmed());
        // A key with a column the table does not know is left out, as a search could never be
        // shown to cover it. A unique index that ignores case does count: rows that differ without
        // case also differ with it.
        if (!key.isEmpty() && !key.contains(-1))
            m_uniqueKeys.push_back(key);
    }
}

// Whether the Locate's values can match one row at most: each is an exact value (not null, which a unique index
// holds many times; text compared whole and with its case), and the columns hold a unique index's columns.
bool Table::FindsOneRowAtMost(const QList<int>& columns, const QList<QVariant>& values, LocateOptions options) const
{
    for (int i = 0; i < columns.size(); ++i) {
        const bool text = IsTextType(Columns()[columns[i]].DataType);
        if (values[i].isNull() || (text && (options & (loPartialKey | loCaseInsensitive))))
            return false;
    }
    // Extra searched columns only narrow the result. For a key of columns 0 and 2, a search on 2,
    // 0 and 5 finds one row at most, while a search on 0 alone may find several.
    return std::any_of(m_uniqueKeys.begin(), m_uniqueKeys.end(), [&columns](const QList<int>& key) {
        return std::all_of(key.begin(), key.end(), [&columns](int column) { return columns.contains(column); });
    });
}

QList<QVariant> Table::NewRecordValues()
{
    // A new record starts with nulls, except that its detail columns take the master's current
    // values, so that it belongs to the rows being shown.
    QList<QVariant> values(Columns().size());
    const QList<int> detail = DetailColumns();
    const QList<QVariant> master = detail.isEmpty() ? QList<QVariant>() : MasterValues();
    for (int i = 0; i < detail.size(); ++i)
        values[detail[i]] = master.value(i);
    return values;
}

void Table::MasterChanged()
{
    // The rows must not be moved while a calculated field or a filter is being evaluated on one of
    // them.
    if (!Active() || State() == dsCalcFields || State() == dsFilter)
        return;
    // Comes before the resync, while the rows of the previous master value are still current.
    CheckBrowseMode();
    DoBeforeScroll();
    Resync(false);
    DoAfterScroll();
}

// --- structure ---

void Table::UpdateDefs()
{
    // Works without opening the table. The definitions read here are the ones CreateTable writes
    // from.
    const QString database = ResolveDatabase();
    m_fieldDefs = TableColumns(GetSession(), database, m_tableName);
    m_indexDefs = TableIndexes(GetSession(), database, m_tableName);
}

void Table::CreateTable()
{
    CheckInactive();
    // The namespace is spelled out because the member function of the same name hides the free
    // one.
    kyx::db::CreateTable(GetSession(), ResolveDatabase(), m_tableName, m_fieldDefs, m_indexDefs);
}

void Table::DeleteTable()
{
    CheckInactive();
    DropTable(GetSession(), ResolveDatabase(), m_tableName);
}

void Table::RenameTable(const QString& newName)
{
    CheckInactive();
    kyx::db::RenameTable(GetSession(), ResolveDatabase(), m_tableName, newName);
    const kyx::db::TableName old = ParseTableName(m_tableName);
    // The macro is put back so that the table stays bound to its database: ":COMPANY:Old" renamed
    // to "New" becomes ":COMPANY:New".
    SetTableName(old.Macro.isEmpty() ? newName : QLatin1Char(':') + old.Macro + QLatin1Char(':') + newName);
}

void Table::EmptyTable()
{
    // Unlike creating, deleting or renaming, this is allowed on an open table, which is brought to
    // browse mode first and shows the empty result afterwards.
    if (Active())
        CheckBrowseMode();
    kyx::db::EmptyTable(GetSession(), ResolveDatabase(), m_tableName);
    if (Active())
        Resync(false);
}

bool Table::Exists()
{
    // Needs only a resolvable database, so it can be asked before the table is opened or created.
    return GetSession().TableExists(ResolveDatabase(), m_tableName);
}

} // namespace kyx::db
