/*
 * Runs an SQL statement either for its effect or as an open dataset, and writes changed rows back
 * to the table they came from. Opening translates the text, keeps the translated SQL and its
 * values, works out the origin table and its key, and then picks one of several ways to read. Row
 * data lives in m_store under a row id, while m_all holds the ids in display order, so inserting
 * or deleting moves ids and not data. Edits go to the database at once in their own transaction,
 * or wait in m_log until ApplyUpdates sends them together or CancelUpdates undoes them from the
 * newest back. Both roads end in Apply, which uses the update object if there is one and generated
 * SQL otherwise.
 */
#include "platform/db/Query.h"

#include "platform/db/DbError.h"
#include "platform/db/Engine.h"
#include "platform/db/FieldValue.h"
#include "platform/db/QueryColumns.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <algorithm>

namespace kyx::db
{
namespace
{

QStringList ParameterNames(const QString& sql)
{
    // Both callbacks answer "main" because only the parameter names are kept and the translated
    // SQL is dropped; the names can thus be had before a session or database is involved.
    SqlContext lenient;
    lenient.SchemaForMacro = [](const QString&) { return QStringLiteral("main"); };
    lenient.SchemaForFolder = [](const QString&) { return QStringLiteral("main"); };
    return TranslateSql(sql, lenient).ParamNames;
}

// How many table reads the statement's plan has: a result is updatable row by row only when it has one.
int TablesRead(Session& session, const QString& sql, const QList<QVariant>& values)
{
    using Step = Engine::PlanStep;
    const QList<Step> plan = session.GetEngine().QueryPlan(sql, values);
    // Steps that touch no table are left out, so the number tells real reads: a table joined to
    // itself gives two although only one table is named.
    return int(std::count_if(plan.begin(), plan.end(),
                             [](Step s) { return s != Step::Other && s != Step::ConstantRow; }));
}

// Goes by the type the value is held in, so 7 gives ftInteger and 7.5 gives ftFloat. Whatever is
// not matched, text included, becomes ftString.
FieldType TypeOfValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return ftInteger;
    case QMetaType::Double:
        return ftFloat;
    case QMetaType::QByteArray:
        return ftBlob;
    default:
        return ftString;
    }
}

// The result's columns as the statement declares them; ftUnknown where it declares no type.
QList<FieldDef> DeclaredResultColumns(Statement& statement)
{
    QList<FieldDef> columns;
    const QStringList names = ResultFieldNames(statement);
    for (int i = 0; i < statement.ColumnCount(); ++i) {
        const QString& name = names[i];
        const QString declared = statement.ColumnDeclaredType(i);
        // An expression such as count(*) has no declared type in SQLite. ftUnknown marks the
        // column for TypeUndeclaredColumns, which can decide only once rows have been read.
        columns << (declared.isEmpty() ? FieldDef{name, ftUnknown, 0, false}
                                       : FieldDefFromDeclaration(name, declared, false));
    }
    return columns;
}

// A column of no declared type takes the type of its first value among the rows read at open.
void TypeUndeclaredColumns(QList<FieldDef>& columns, RowStore& rows)
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].DataType != ftUnknown)
            continue;
        // Set before the search so that a column with no rows, or with nothing but NULL in those
        // read, ends as text and not as ftUnknown.
        columns[i].DataType = ftString;
        for (qint64 id = 0; id < rows.Size(); ++id) {
            const RowBlob row = rows.Get(id);
            // The first value that is not NULL decides and the later ones are not looked at: NULL,
            // 7, 'x' makes the column ftInteger.
            if (!row.IsNull(i)) {
                columns[i].DataType = TypeOfValue(row.Value(i));
                break;
            }
        }
    }
}

// The result columns that tell the origin table's rows apart: its primary key where the result has all of it
// (isPrimary then), else every column that comes from the table.
QList<int> KeyColumnsOf(const QStringList& primaryKey, const QStringList& originColumns, bool& isPrimary)
{
    QList<int> keyColumns;
    for (const QString& key : primaryKey) {
        const qsizetype column = originColumns.indexOf(key);
        if (column < 0) {
            // Part of a key does not single out a row, so one missing column discards the parts
            // already found. With the key (A, B) and the result columns A, C, the 0 found for A is
            // dropped and the fallback below returns 0 and 1.
            keyColumns.clear();
            break;
        }
        keyColumns << int(column);
    }
    // Must be settled before the fallback fills the list, or a result without its primary key
    // would pass for one that has it. A table with no primary key gives false as well.
    isPrimary = !keyColumns.isEmpty();
    if (keyColumns.isEmpty()) {
        for (int i = 0; i < originColumns.size(); ++i) {
            if (!originColumns[i].isEmpty())
                keyColumns << i;
        }
    }
    return keyColumns;
}

// The INSERT or UPDATE of a row's values to the origin table (table). binds holds the key's old values on entry
// (the UPDATE's keys bind them) and the values the statement binds on return.
QString GeneratedWriteSql(bool insert, const QString& table, const QStringList& keys,
                          const QStringList& originColumns, const QList<QVariant>& newValues, QList<QVariant>& binds)
{
    QStringList names;
    QStringList marks;
    QList<QVariant> values;
    for (int i = 0; i < originColumns.size(); ++i) {
        // An empty name is a column computed by the statement; there is nothing in the table to
        // write it to.
        if (originColumns[i].isEmpty())
            continue;
        values << newValues.value(i);
        names << QuoteIdent(originColumns[i]);
        // In an UPDATE the key values come first in binds, so the new values are numbered after
        // them: with one key and two columns the marks are ?2 and ?3. An INSERT has no keys and
        // starts at ?1.
        marks << QLatin1Char('?') + QString::number(insert ? values.size() : binds.size() + values.size());
    }
    if (insert) {
        // Replaces the key values the caller put in: an INSERT has no WHERE to bind them.
        binds = values;
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    QStringList sets;
    for (int i = 0; i < names.size(); ++i)
        sets << names[i] + QStringLiteral(" = ") + marks[i];
    // Appended behind the keys, the order the numbers in marks were counted for.
    binds << values;
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
        .arg(table, sets.join(QStringLiteral(", ")), keys.join(QStringLiteral(" AND ")));
}

} // namespace

// --- Param ---

void Param::SetValue(const QVariant& value)
{
    // Brings a value into the form the database stores before it is bound. Null is tested first,
    // so that it clears the parameter whatever type the variant carries.
    if (value.isNull() || !value.isValid()) {
        m_value = QVariant();
    } else if (value.metaType() == QMetaType::fromType<kyx::Currency>()) {
        // Money is bound as its raw whole number, so no floating point rounding comes in.
        m_value = QVariant(qlonglong(value.value<kyx::Currency>().raw()));
    } else if (value.typeId() == QMetaType::QDate) {
        m_value = DateToStored(value.toDate());
    } else if (value.typeId() == QMetaType::QDateTime) {
        m_value = DateTimeToStored(value.toDateTime());
    } else if (value.typeId() == QMetaType::QTime) {
        m_value = TimeToStored(value.toTime());
    } else if (value.typeId() == QMetaType::Bool) {
        m_value = QVariant(qlonglong(value.toBool() ? 1 : 0));
    } else if (value.typeId() == QMetaType::QString) {
        // Text alone depends on the parameter's declared type, so it takes the same road as
        // SetAsString.
        SetAsString(value.toString());
    } else {
        m_value = value;
    }
}

void Param::SetAsString(const QString& value)
{
    // The type counts as it is at this call: with ftUnknown the text is kept as it came, otherwise
    // it is converted to that type's stored form. Set the data type before the value.
    m_value = m_type == ftUnknown ? QVariant(value) : TextToStored(m_type, 0, value, m_name);
}

void Param::SetAsDate(const QDate& value)
{
    // An invalid date makes the parameter NULL instead of being handed to the conversion.
    m_value = value.isValid() ? QVariant(DateToStored(value)) : QVariant();
}

void Param::SetAsDateTime(const QDateTime& value)
{
    m_value = value.isValid() ? QVariant(DateTimeToStored(value)) : QVariant();
}

// --- Query ---

Query::Query(Session* session) : Dataset(session)
{
    SetDefaultName(QStringLiteral("Query"));
    // The reader captures this query, so it is usable only as long as the query stands; it lets
    // the store get a row again by its key through ReadAgain.
    m_store.SetReader([this](qint64 key) { return ReadAgain(key); });
}

Query::Query(Session* session, const QString& databaseName, const QString& sql) : Query(session)
{
    SetDatabaseName(databaseName);
    SetSQL(sql);
}

Query::~Query()
{
    // Has to happen in this destructor: by the time the base class's destructor runs, the members
    // here are gone and virtual calls no longer reach Query's overrides.
    CloseForDestruction();
}

void Query::SetSQL(const QString& sql)
{
    Close();
    // Parsed before anything is replaced, so if the translation throws, the former SQL and
    // parameters are still in place, though the query is closed.
    const QStringList names = ParameterNames(sql);
    std::vector<std::unique_ptr<Param>> params;
    for (const QString& name : names) {
        // Parameters whose names occur in both texts keep their type and value. Going from :A, :B
        // to :B, :C keeps B, starts C empty and drops A. A nameless parameter cannot be matched
        // and starts afresh.
        Param* old = name.isEmpty() ? nullptr : FindParam(name);
        params.push_back(std::make_unique<Param>(name));
        if (old) {
            // The type goes first because SetValue converts text according to the type in force.
            params.back()->SetDataType(old->DataType());
            params.back()->SetValue(old->Value());
        }
    }
    // Replaced only after the loop, which still looks up the old ones. This destroys them, so a
    // Param pointer obtained earlier must not be used after SetSQL.
    m_params = std::move(params);
    m_sql = sql;
    // Order and search name columns of the former statement; left standing, they would send the
    // next open to OpenOrdered with columns the new result may not have.
    m_orderColumn.clear();
    m_orderTerms.clear();
    m_searchColumn.clear();
    m_searchText.clear();
    m_orderDescending = false;
}

// Returns the first match, or nullptr when there is none. The query keeps ownership of the
// parameter.
Param* Query::FindParam(const QString& name) const
{
    for (const auto& p : m_params) {
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    }
    return nullptr;
}

Param* Query::ParamByName(const QString& name) const
{
    if (Param* p = FindParam(name))
        return p;
    throw DbError(DbError::Kind::InvalidOperation, QStringLiteral("%1: Parameter '%2' not found").arg(Name(), name),
                  Name());
}

void Query::BindParams(Statement& statement, const QStringList& names) const
{
    statement.BindAll(ParamValues(names));
}

QList<QVariant> Query::ParamValues(const QStringList& names) const
{
    // Values are paired with placeholders by position and not by name, so the two lists must be
    // equally long; both come from translating the same SQL text, once in SetSQL and once for the
    // run.
    if (names.size() != qsizetype(m_params.size()))
        Fail(QStringLiteral("the parameters do not match the SQL text"));
    QList<QVariant> values;
    for (int i = 0; i < names.size(); ++i)
        values << m_params[i]->Value();
    return values;
}

void Query::ExecSQL()
{
    // Translates at each call, so a database name changed since SetSQL takes effect. The statement
    // is local, and nothing of an open result is touched.
    Session& session = GetSession();
    const QString database = DatabaseName().isEmpty() ? QString() : session.ResolveDatabase(DatabaseName());
    const TranslatedSql t = session.Translate(m_sql, database);
    Statement statement(session, t.Sql, Name());
    BindParams(statement, t.ParamNames);
    m_rowsAffected = statement.Exec();
}

void Query::SetCachedUpdates(bool cached)
{
    // A switch with changes waiting would mix the two modes: later edits would be written at once
    // while earlier ones still sat in the log.
    if (UpdatesPending())
        Fail(QStringLiteral("Apply or cancel the cached updates first"));
    m_cachedUpdates = cached;
}

bool Query::CanModify() const
{
    // Says only that editing was asked for. Whether the result can be traced to one table shows
    // when a change is written, in ApplyGenerated.
    return !ReadOnly() && (m_cachedUpdates || m_requestLive);
}

// --- reading ---

void Query::InternalOpen(QList<FieldDef>& columns)
{
    Session& session = GetSession();
    // Kept for as long as the result is open, since the update object's statements are translated
    // against the same database later.
    SetBoundDatabase(DatabaseName().isEmpty() ? QString() : session.ResolveDatabase(DatabaseName()));
    const TranslatedSql t = session.Translate(m_sql, BoundDatabase());
    Statement statement(session, t.Sql, Name());
    const int count = statement.ColumnCount();
    if (count == 0)
        Fail(QStringLiteral("the SQL statement returns no rows; use ExecSQL"));
    m_runSql = t.Sql;
    // A copy, so that a parameter changed after opening does not alter what the count binds. It
    // must be set before ReadOrigin, which asks for the query plan with these values.
    m_runValues = ParamValues(t.ParamNames);
    statement.BindAll(m_runValues);
    columns << DeclaredResultColumns(statement);
    // May run before the closing below, because InternalClose leaves the origin fields alone.
    ReadOrigin(statement);
    // Nothing of a former open stays: what closing drops, the columns asked for and the marks of the reading.
    Query::InternalClose();
    m_wanted.assign(std::size_t(count), false);
    m_wantedColumns.clear();
    m_readNarrow = false;
    m_done = false;
    m_hint = 0;
    m_nextKey = 0;
    m_added = false;
    // An order or search takes precedence. Otherwise OpenByKey is tried, then OpenAsTheyStand, and
    // if both decline the first kFirstRows rows are read from the statement itself. The test of
    // m_byKey keeps that last step away from a result already read by key.
    if (!m_orderColumn.isEmpty() || !m_searchColumn.isEmpty())
        OpenOrdered(statement);
    else if (!OpenByKey(statement) && OpenAsTheyStand(statement)) // the paged road reads its first page itself
        ReadFirstRows();
    else if (!m_byKey)
        ReadRows(statement, kFirstRows);
    // Comes last because it needs the rows just read to find a type.
    TypeUndeclaredColumns(columns, m_store);
}

qsizetype Query::PositionInAll(RowId id)
{
    // A walk keeps asking near the same place, so the remembered position is tried before
    // searching the whole list. It is only a guess, which inserts and deletes can make stale,
    // hence the comparison with the id.
    if (m_hint < qsizetype(m_all.size()) && m_all[std::size_t(m_hint)] == id)
        return m_hint;
    const auto it = std::find(m_all.begin(), m_all.end(), id);
    if (it != m_all.end())
        return m_hint = qsizetype(it - m_all.begin());
    // An id no longer in m_all may belong to a row dropped by a later Locate; ReturnTo brings it
    // back, and a negative answer means the record is gone.
    const qsizetype back = m_droppedKeys.contains(id) ? ReturnTo(id) : -1; // a row found by Locate before
    if (back < 0)
        throw RecordDeletedError(Name() + QStringLiteral(": Record/Key deleted"), Name());
    return m_hint = back;
}

// Returns up to count ids next to the anchor, nearest first in either direction; a negative anchor
// starts from the first or the last row. Backwards from position 5 with a count of 3, end is 5 and
// begin is 2, and the ids at 4, 3, 2 are returned. Fewer come back at either end of the result.
std::vector<Dataset::RowId> Query::InternalBatch(RowId anchor, bool forward, int count, const FilterExpression*)
{
    if (!forward) {
        // The last row is known only when everything has been read.
        if (anchor < 0)
            ReadAll();
        qsizetype end = anchor < 0 ? qsizetype(m_all.size()) : PositionInAll(anchor);
        // The walk back would cross the gap of unread rows. With the gap at 10, the anchor at 12
        // and a count of 5, two rows lie on this side, so 5 - (12 - 10) = 3 are read from the
        // gap's end.
        if (GapBefore(end) && end - count < *m_gapAt) {
            // only the rows the walk comes to: the row found may stand a million rows down the order
            ReadGapTail(count - (end - *m_gapAt));
            // The rows just read stand in front of the anchor and have shifted it.
            end = PositionInAll(anchor);
        }
        const qsizetype begin = std::max<qsizetype>(0, end - count);
        m_hint = begin;
        return std::vector<RowId>(m_all.rend() - end, m_all.rend() - begin);
    }
    const qsizetype begin = anchor < 0 ? 0 : PositionInAll(anchor) + 1;
    // The same towards the end: with the gap at 10, begin at 8 and a count of 5, the first 8 + 5 -
    // 10 = 3 rows of the gap are read. If begin lies behind the gap, the gap does not matter.
    if (m_gapAt && begin <= *m_gapAt && begin + count > *m_gapAt)
        ReadGapHead(begin + count - *m_gapAt); // the walk comes to the rows not read yet
    while (qsizetype(m_all.size()) < begin + count && !m_done)
        ReadMore();
    const qsizetype end = std::min<qsizetype>(qsizetype(m_all.size()), begin + count);
    // The last row handed out is the likely anchor of the next batch, which then finds it without
    // a search.
    m_hint = std::max<qsizetype>(0, end - 1);
    // begin can lie past the end when the anchor is the last row; std::max then gives an empty
    // batch instead of a reversed range.
    return std::vector<RowId>(m_all.begin() + begin, m_all.begin() + std::max(begin, end));
}

qint64 Query::InternalCount(const FilterExpression*, RowId before)
{
    // the rows a Locate jumped over are counted, not read
    if (before >= 0) {
        // With before given, the answer is the number of rows in front of that row: position 12
        // behind a gap of 1000 rows gives 1012.
        const qsizetype position = PositionInAll(before);
        return position + (GapBefore(position) ? GapRows() : 0);
    }
    if (m_done)
        return qint64(m_all.size()) + GapRows();
    if (m_byKey && m_sparse) // the rowids not read yet are taken as rows still there
        return qint64(m_all.size()) + qint64(m_keys.size() - m_nextKey);
    // counted by SQLite without reading the rows; then the rows deleted and inserted here are taken into account
    Statement count(GetSession(), CountStatement(), Name());
    count.BindAll(m_runValues);
    // The search text is one more placeholder behind the statement's own values: with three of
    // those it is number 4.
    if (m_byKey && m_searchApplied)
        count.Bind(int(m_runValues.size()) + 1, m_searchText);
    count.Step();
    const auto fromResult =
        std::count_if(m_all.begin(), m_all.end(), [this](RowId id) { return m_store.FromResult(id); });
    // With cached updates: SQLite counts 1000, 200 rows were read, and m_all holds 201, of which
    // 198 are from the result. Two were deleted and three inserted here, so 1000 - 2 + 3 = 1001.
    return count.ColumnInt64(0) - (m_read - fromResult) + (qint64(m_all.size()) - fromResult);
}

bool Query::InternalContains(RowId id, const FilterExpression*)
{
    // An id beyond the store's size may belong to a row not read yet, so reading goes on until the
    // store reaches it or the result ends.
    while (id >= m_store.Size() && !m_done)
        ReadMore();
    // A row found by Locate and taken out by the next one comes back when it is gone to.
    return std::find(m_all.begin(), m_all.end(), id) != m_all.end() || m_droppedKeys.contains(id);
}

void Query::ReadOrigin(Statement& statement)
{
    // Cleared first because the early returns below rely on it: an empty m_originTable is what
    // later tells ApplyGenerated that the result cannot be updated.
    m_originDatabase.clear();
    m_originTable.clear();
    m_originColumns.clear();
    m_keyColumns.clear();
    m_keyIsPrimary = false;
    QString schema;
    QString table;
    for (int i = 0; i < statement.ColumnCount(); ++i) {
        const ColumnOrigin origin = statement.Origin(i);
        const QString columnTable = origin.Table;
        const QString columnSchema = origin.Schema;
        // Added for computed columns too, with an empty name, so that an index here is also the
        // result's column index.
        m_originColumns << origin.Column;
        if (columnTable.isEmpty())
            continue;
        // The schema is compared as well, since two attached databases can hold tables of the same
        // name.
        if (!table.isEmpty() && (columnTable != table || columnSchema != schema))
            return; // columns of several tables: not updatable without an update object
        table = columnTable;
        schema = columnSchema;
    }
    if (table.isEmpty() || TablesRead(GetSession(), statement.Sql(), m_runValues) != 1)
        return; // nothing from a table, or the same table read twice (a self-join or a union)
    m_originDatabase = schema;
    m_originTable = table;
    m_keyColumns = KeyColumnsOf(GetSession().GetEngine().PrimaryKeyColumns(schema, table), m_originColumns,
                                m_keyIsPrimary);
}

void Query::InternalClose()
{
    m_store.Clear();
    m_all.clear();
    // Changes still waiting are dropped with the rows; their ids mean nothing once the store is
    // empty. The order, the search and the origin fields are kept, so a sorted query opens sorted
    // again.
    m_log.clear();
    m_lastRead = RowBlob();
    m_read = 0;
    // True while closed, so the loops that read until m_done do not start; InternalOpen sets it to
    // false.
    m_done = true;
    m_resume = ResumeBy::Undecided;
    m_lastKey.reset();
    m_unkeyed = {};
    m_byKey = false;
    m_sparse = false;
    m_keys = {};
    m_idOfKey = {};
    m_gapAt.reset();
    m_dropped = {};
    m_droppedKeys = {};
    m_searchApplied = false;
    m_locateShape.reset();
    m_locatePlan.reset();
}

void Query::InternalRefresh()
{
    // InternalOpen goes through InternalClose, which empties the log, so waiting changes would be
    // lost.
    if (UpdatesPending())
        Fail(QStringLiteral("Apply or cancel the cached updates before refreshing"));
    const QList<FieldDef> before = Columns();
    QList<FieldDef> columns;
    InternalOpen(columns);
    if (columns.size() != before.size())
        Fail(QStringLiteral("the result changed its columns"));
}

RowBlob Query::InternalFetch(RowId id)
{
    RowBlob row = m_store.Get(id);
    // Reads the row again only if a column asked for since is absent; otherwise the row in the
    // store is enough.
    return LacksWanted(row) ? WholeRow(id) : row;
}

void Query::WantColumn(int column)
{
    if (column < 0 || std::size_t(column) >= m_wanted.size() || m_wanted[std::size_t(column)])
        return;
    // Kept twice: the flags answer at once whether a column is already wanted, and the list lets
    // LacksWanted visit only the wanted ones.
    m_wanted[std::size_t(column)] = true;
    m_wantedColumns.push_back(column);
}

// Whether a row read with fewer columns lacks one that has been read since.
bool Query::LacksWanted(const RowBlob& row) const
{
    return m_readNarrow && std::any_of(m_wantedColumns.begin(), m_wantedColumns.end(),
                       [&row](int column) { return row.IsAbsent(column); });
}

// The row with every column: read again by its rowid when it was read with fewer (as it stands now; when it is
// gone, as it was read).
RowBlob Query::WholeRow(RowId id)
{
    RowBlob row = m_store.Get(id);
    const std::optional<qint64> key = m_store.KeyOf(id);
    bool narrow = false;
    for (int c = 0; c < row.Count() && !narrow; ++c)
        narrow = row.IsAbsent(c);
    // Without a key the row cannot be found again, so it is returned with the columns it has.
    if (!narrow || !key)
        return row;
    RowBlob whole = ReadAgain(*key);
    if (whole.IsEmpty())
        return row;
    // Put back into the store, so the next fetch finds the row complete and does not read it
    // again.
    m_store.Refill(id, whole);
    return whole;
}

// An edit starts from every column of the row, also those a walk did not read.
QList<QVariant> Query::InternalEditValues(RowId id)
{
    QList<QVariant> values = WholeRow(id).Values();
    // Gives one value per column, also where the row holds fewer; those added are NULL.
    values.resize(Columns().size());
    return values;
}

int Query::PositionOf(RowId id, const std::vector<RowId>& rows, int insertPosition)
{
    // insertPosition counts within rows, the caller's list, and has to be turned into a place in
    // m_all. With ids 4, 5, 6, 7 in m_all and rows 5, 6, position 1 puts the new id before 6 and
    // position 2 right after 6. With no rows it goes to the end. The value returned is still the
    // position within rows.
    const int position = std::clamp(insertPosition, 0, int(rows.size()));
    if (std::find(m_all.begin(), m_all.end(), id) == m_all.end()) {
        auto at = m_all.end();
        if (position < int(rows.size()))
            at = std::find(m_all.begin(), m_all.end(), rows[position]);
        else if (!rows.empty())
            at = std::next(std::find(m_all.begin(), m_all.end(), rows.back()));
        m_all.insert(at, id);
    }
    return position;
}

// --- writing ---

Query::CachedUpdate* Query::LogEntry(RowId id)
{
    // The pointer refers into m_log and holds only until an entry is added or removed.
    for (CachedUpdate& entry : m_log) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

Dataset::RowId Query::InternalInsert(QList<QVariant>& values)
{
    if (!m_cachedUpdates) {
        // Written before the store is touched: if the database refuses the row, the exception
        // leaves no trace of it here. The id enters m_all later, through PositionOf.
        ApplyNow(Kind::Insert, values, {});
        m_added = true;
    }
    const RowId id = m_store.Add(RowBlob::FromValues(values), false);
    if (m_cachedUpdates)
        m_log.push_back({Kind::Insert, id, {}, -1});
    return id;
}

void Query::InternalUpdate(RowId id, const QList<QVariant>& oldValues, const QList<QVariant>& newValues,
                           const QList<bool>&)
{
    // A row already in the log gets no second entry. Its first old values are the ones still in
    // the database, needed to find the row and to cancel, and ApplyUpdates takes the newest values
    // from the store. An edited new row therefore stays a single Insert.
    if (!m_cachedUpdates)
        ApplyNow(Kind::Modify, newValues, oldValues);
    else if (!LogEntry(id))
        m_log.push_back({Kind::Modify, id, oldValues, -1});
    m_store.Set(id, RowBlob::FromValues(newValues));
}

void Query::InternalDelete(RowId id, const QList<QVariant>& givenValues)
{
    // A row deleted while browsing gives the values of its record, which lacks the columns a walk did not read.
    const QList<QVariant> oldValues = State() == dsEdit ? givenValues : InternalEditValues(id);
    const auto at = std::find(m_all.begin(), m_all.end(), id);
    // Taken before the row leaves m_all, so that CancelUpdates can put it back there.
    const int position = int(at - m_all.begin());
    if (!m_cachedUpdates) {
        ApplyNow(Kind::Delete, {}, oldValues);
    } else if (CachedUpdate* entry = LogEntry(id)) {
        // The row never reached the database, so dropping its entry is all there is to do.
        if (entry->kind == Kind::Insert) {
            m_log.erase(m_log.begin() + (entry - m_log.data()));
        } else {
            // The old values of the earlier edit are kept, since the DELETE must match what the
            // database still holds.
            entry->kind = Kind::Delete;
            entry->position = position;
        }
    } else {
        m_log.push_back({Kind::Delete, id, oldValues, position});
    }
    if (at != m_all.end())
        m_all.erase(at);
}

void Query::ApplyNow(Kind kind, const QList<QVariant>& newValues, const QList<QVariant>& oldValues)
{
    Session& session = GetSession();
    Transaction tx(session, Name());
    Apply(kind, newValues, oldValues);
    // Reached only if Apply did not throw; the session is told of the write after the commit, when
    // it holds.
    tx.Commit();
    session.NoteWrite(this);
}

void Query::Apply(Kind kind, const QList<QVariant>& newValues, const QList<QVariant>& oldValues)
{
    if (m_updateObject)
        ApplyWithUpdateObject(kind, newValues, oldValues);
    else
        ApplyGenerated(kind, newValues, oldValues);
}

void Query::ApplyWithUpdateObject(Kind kind, const QList<QVariant>& newValues, const QList<QVariant>& oldValues)
{
    const QString sql = kind == Kind::Modify   ? m_updateObject->ModifySQL
                        : kind == Kind::Insert ? m_updateObject->InsertSQL
                                               : m_updateObject->DeleteSQL;
    if (sql.trimmed().isEmpty())
        Fail(QStringLiteral("the update object has no statement for this change"));
    Session& session = GetSession();
    const TranslatedSql t = session.Translate(sql, BoundDatabase());
    Statement statement(session, t.Sql, Name());
    for (int i = 0; i < t.ParamNames.size(); ++i) {
        const QString& name = t.ParamNames[i];
        // OLD_Id binds the value of Id before the change, and plain Id the new one. The prefix is
        // taken off to find the column.
        const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        const QString field = old ? name.mid(4) : name;
        const int column = ColumnIndex(field);
        if (column < 0)
            throw MissingFieldError(
                QStringLiteral("%1: the update statement names the field '%2', which the query does not have")
                    .arg(Name(), field),
                Name(), field);
        // QList::value gives an empty variant past the end, so a deletion, which has no new
        // values, binds NULL for a name without the prefix.
        statement.Bind(i + 1, old ? oldValues.value(column) : newValues.value(column));
    }
    const int changed = statement.Exec();
    // Exactly one row must change. None means the row is gone or differs from the old values, and
    // several mean the condition does not single it out. The exception comes before the callers'
    // Commit.
    if (changed != 1)
        throw UpdateFailedError(QStringLiteral("%1: Update failed (%2 rows changed)").arg(Name()).arg(changed), Name());
}

void Query::ApplyGenerated(Kind kind, const QList<QVariant>& newValues, const QList<QVariant>& oldValues)
{
    if (m_originTable.isEmpty())
        Fail(QStringLiteral("the result cannot be updated: its columns do not come from one table"));
    const QString table = QuoteIdent(m_originDatabase) + QLatin1Char('.') + QuoteIdent(m_originTable);
    QList<QVariant> binds;
    QStringList keys;
    for (int column : m_keyColumns) {
        binds << oldValues.value(column);
        // IS is used because = does not match NULL, and an old value may be NULL. The first key
        // reads like "Id" IS ?1. An INSERT ignores these conditions.
        keys << QStringLiteral("%1 IS ?%2").arg(QuoteIdent(m_originColumns[column])).arg(binds.size());
    }
    const QString sql = kind == Kind::Delete
                            ? QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, keys.join(QStringLiteral(" AND ")))
                            : GeneratedWriteSql(kind == Kind::Insert, table, keys, m_originColumns, newValues, binds);
    Statement statement(GetSession(), sql, Name());
    statement.BindAll(binds);
    const int changed = statement.Exec();
    if (changed != 1)
        throw UpdateFailedError(QStringLiteral("%1: Update failed (%2 rows changed)").arg(Name()).arg(changed), Name());
}

void Query::ApplyUpdates()
{
    CheckActive();
    CheckBrowseMode();
    if (m_log.empty())
        return;
    Session& session = GetSession();
    // One transaction covers the whole log, so a failing entry keeps the earlier ones from being
    // committed.
    Transaction tx(session, Name());
    for (const CachedUpdate& entry : m_log) {
        // New values come from the store now and not from the log, so a row edited three times is
        // written once, as it stands.
        QList<QVariant> current = entry.kind == Kind::Delete ? QList<QVariant>() : m_store.Get(entry.id).Values();
        current.resize(Columns().size());
        Apply(entry.kind, current, entry.oldValues);
    }
    tx.Commit();
    // Emptied only after the commit: when an entry fails, the log is intact and can be applied
    // again or cancelled.
    m_log.clear();
    session.NoteWrite(this);
}

void Query::CancelUpdates()
{
    if (!Active()) {
        m_log.clear();
        return;
    }
    Cancel();
    // Goes from the newest entry back because a position was taken with the earlier deletions
    // already made. Deleting A and then B from A, B, C records 0 twice; undone backwards, B and
    // then A are inserted at 0, giving A, B, C, where the other direction would give B, A, C.
    for (auto it = m_log.rbegin(); it != m_log.rend(); ++it) {
        switch (it->kind) {
        case Kind::Insert:
            // Only the id is taken out of the order; the row's data stays in the store,
            // unreferenced.
            m_all.erase(std::remove(m_all.begin(), m_all.end(), it->id), m_all.end());
            break;
        case Kind::Modify:
            m_store.Set(it->id, RowBlob::FromValues(it->oldValues));
            break;
        case Kind::Delete:
            // The row may have been edited before it was deleted, so its values are put back along
            // with its place.
            m_store.Set(it->id, RowBlob::FromValues(it->oldValues));
            m_all.insert(m_all.begin() + std::clamp(it->position, 0, int(m_all.size())), it->id);
            break;
        }
    }
    m_log.clear();
    Resync(true);
}

} // namespace kyx::db
