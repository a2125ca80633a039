// Query: a result ordered by one of its columns, or narrowed to the rows whose column holds a text. Sorting whole
// rows of a wide table costs SQLite seconds at a million rows, and so does collecting every rowid of the order
// before the first screen. Where the statement gives the rows of one table as they stand, the rows are read a page
// at a time: SQLite gives the rowids that follow the last row read in the order (the order's terms, then the
// rowid), which an index on the order column answers without looking at the other rows, and the rows found are
// then read by rowid. A search that finds few rows collects just those rowids in order at once: walking the
// order for them would look at most rows of the table.
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryTerms.h"
#include "platform/db/Engine.h"
#include "platform/db/SearchIndex.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"

#include <limits>
#include <memory>
#include <utility>

namespace kyx::db
{
namespace
{

// A statement's word characters, in ASCII as SQL's keywords are.
bool IsWordCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Whether the statement reads its one table by a lookup of the row's key: its rowid (the row id column on the
// server), or, where the key is the server table's integer key, whatever way the server finds it (the key is the
// table's primary key, which the catalogue told).
bool FindsRowsByKey(Session& session, const QString& sql, const QList<QVariant>& values, bool integerKey)
{
    using Step = Engine::PlanStep;
    int reads = 0;
    bool byRowid = true;
    for (Step step : session.GetEngine().QueryPlan(sql, values)) {
        if (step == Step::Other)
            continue;
        ++reads;
        byRowid = byRowid && step == Step::RowidSearch;
    }
    return reads == 1 && (byRowid || integerKey);
}

// Whether the statement walks its table in rowid order: one full scan, no index.
bool ScansInRowidOrder(Session& session, const QString& sql, const QList<QVariant>& values)
{
    return session.GetEngine().QueryPlan(sql, values) == QList<Engine::PlanStep>{Engine::PlanStep::RowidOrderScan};
}

bool HasColumn(const Statement& statement, const QString& column)
{
    for (int i = 0; i < statement.ColumnCount(); ++i) {
        if (statement.ColumnName(i).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The table column behind a result column (origins in result order).
QString OriginColumn(const Statement& statement, const QStringList& origins, const QString& column)
{
    for (int i = 0; i < statement.ColumnCount() && i < origins.size(); ++i) {
        if (statement.ColumnName(i).compare(column, Qt::CaseInsensitive) == 0)
            return origins[i];
    }
    return {};
}

// Whether a search finds a screenful of rows (kProbeRowsFound) among the first rows of the keyed statement by its
// rowid key, a look that costs the same at any size: a search that finds one row in kProbeRowsPerRowFound or more
// is then read by walking the order, which finds each page after a few rows looked at for each row found, where
// collecting the rows found, or asking the contains-index for them, costs a look at every one of them and grows
// with the table (a name typed one key at a time finds most rows at its first keys). A rare text pays the look,
// kProbeRowsFound * kProbeRowsPerRowFound rows, before the index or the collection finds it. Only the way the rows
// are read depends on the answer, never which rows they are.
constexpr qint64 kProbeRowsPerRowFound = 16;
constexpr qint64 kProbeRowsFound = 64;

struct SearchProbe {
    QString keyedSql, key, column, test;
    QString keyOrder = QString(); // the ORDER BY term of the key; empty: the key as it stands
};

bool FindsPageEarly(Session& session, const SearchProbe& p, const QList<QVariant>& values, const QString& text,
                    const QString& name)
{
    // Only the key and the column are read: the rows of a wide table cost their width.
    Statement probe(session,
                    QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM (SELECT %1, %2 FROM (%3\r\n) AS kyx_rows "
                                   "ORDER BY %4 LIMIT %5) AS kyx_first WHERE %6 LIMIT %7) AS kyx_found")
                        .arg(p.key, p.column, p.keyedSql, p.keyOrder.isEmpty() ? p.key : p.keyOrder)
                        .arg(kProbeRowsFound * kProbeRowsPerRowFound)
                        .arg(p.test)
                        .arg(kProbeRowsFound),
                    name);
    probe.BindAll(values);
    probe.Bind(int(values.size()) + 1, text);
    return probe.Step() && probe.ColumnInt64(0) >= kProbeRowsFound;
}

// The statement's result columns, quoted; none when a name is given twice (it cannot be told apart outside the
// statement).
std::optional<QStringList> DistinctResultColumns(const Statement& statement)
{
    QStringList columns;
    for (int i = 0; i < statement.ColumnCount(); ++i) {
        const QString column = QuoteIdent(statement.ColumnName(i));
        if (columns.contains(column, Qt::CaseInsensitive))
            return std::nullopt;
        columns << column;
    }
    return columns;
}

// The contains-index a search on the server asks, or none: a text most rows hold is found by walking the order,
// which stops at the first page, where the index would hand over every row holding it, each fetched whole and
// sorted before the first page came. The probe's key is the row id: its index keeps the server's own order of
// nulls (it has none), and the look walks it only where the order says so.
QString IndexForFewRows(Session& session, const QString& index, SearchProbe probe, const QList<QVariant>& values,
                        const QString& text, const QString& name)
{
    probe.keyOrder = probe.key + QStringLiteral(" NULLS LAST");
    return index.isEmpty() || FindsPageEarly(session, probe, values, text, name) ? QString() : index;
}

} // namespace

QString SeekPast(const QStringList& terms, int term, const QList<QVariant>& last, qint64 lastKey,
                 const QString& keyTerm, bool descending, bool after,
                 const std::function<QString(const QVariant&)>& mark)
{
    if (term == terms.size())
        return QStringLiteral("%1 %2 %3")
            .arg(keyTerm, after ? QStringLiteral(">") : QStringLiteral("<"), mark(lastKey));
    // Before a row of an ascending order lies what lies after it in a descending one, and the other way round.
    const bool down = descending == after;
    const QString t = QLatin1Char('(') + terms[term] + QLatin1Char(')');
    const QVariant value = last.value(term);
    QString past, same;
    if (value.isNull()) {
        past = down ? QStringLiteral("1 = 0") : t + QStringLiteral(" IS NOT NULL");
        same = t + QStringLiteral(" IS NULL");
    } else {
        const QString placeholder = mark(value);
        past = down ? QStringLiteral("(%1 < %2 OR %1 IS NULL)").arg(t, placeholder)
                    : t + QStringLiteral(" > ") + placeholder;
        same = QStringLiteral("%1 = %2").arg(t, placeholder);
    }
    return QStringLiteral("(%1 OR (%2 AND %3))")
        .arg(past, same, SeekPast(terms, term + 1, last, lastKey, keyTerm, descending, after, mark));
}

// Read word by word, by hand: every query that opens by its key asks this.
bool PlainSelect(const QString& sql)
{
    static const QLatin1String kOther[] = {
        QLatin1String("distinct"), QLatin1String("all"),       QLatin1String("group"),  QLatin1String("having"),
        QLatin1String("limit"),    QLatin1String("offset"),    QLatin1String("union"),  QLatin1String("intersect"),
        QLatin1String("except"),   QLatin1String("window"),    QLatin1String("over"),   QLatin1String("order"),
        QLatin1String("with"),     QLatin1String("values"),
    };
    const QStringView text(sql);
    qsizetype at = 0;
    while (at < text.size() && IsSqlBlank(text[at]))
        ++at;
    const QLatin1String select("select");
    if (text.size() - at <= select.size() || !text.sliced(at, select.size()).startsWith(select, Qt::CaseInsensitive) ||
        !IsSqlBlank(text[at + select.size()]))
        return false;
    if (text.contains(u"--") || text.contains(u"/*") || text.contains(u';'))
        return false;
    for (qsizetype i = 0; i < text.size();) {
        if (!IsWordCharacter(text[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && IsWordCharacter(text[end]))
            ++end;
        const QStringView word = text.sliced(i, end - i);
        for (const QLatin1String other : kOther)
            if (word.compare(other, Qt::CaseInsensitive) == 0)
                return false;
        i = end;
    }
    return true;
}

QString KeyedStatement(const QString& rowKey, const QString& pageKey, const QString& sql)
{
    return QStringLiteral("SELECT %1 AS %2, ").arg(rowKey, pageKey) +
           sql.trimmed().mid(int(QLatin1String("select").size()));
}

qint64 NewestKeyOf(Session& session, const QString& schema, const QString& table, const QString& key,
                   const QString& name)
{
    Statement newest(session,
                     QStringLiteral("SELECT max(%3) FROM %1.%2").arg(QuoteIdent(schema), QuoteIdent(table), key), name);
    return newest.Step() ? newest.ColumnInt64(0) : 0;
}

QString UnindexedMark(Session& session)
{
    return OnServer(session) ? QString() : QStringLiteral("+");
}

void Query::SetSearch(const QString& column, const QString& text)
{
    Close();
    const bool search = !column.isEmpty() && !text.isEmpty();
    m_searchColumn = search ? column : QString();
    m_searchText = search ? text : QString();
}

void Query::SetOrderBy(const QString& column, bool descending)
{
    SetOrderBy(column, descending, {});
}

void Query::SetOrderBy(const QString& column, bool descending, const QStringList& terms)
{
    Close();
    m_orderColumn = column;
    m_orderTerms = column.isEmpty() ? QStringList() : terms;
    m_orderDescending = !column.isEmpty() && descending;
}

// Reads the first rows in the order and of the search; statement is the one without them, bound and not stepped
// yet.
void Query::OpenOrdered(Statement& statement)
{
    // SQLite would take the name of no column for a text and leave the rows unordered without a word.
    if (!m_orderColumn.isEmpty() && !HasColumn(statement, m_orderColumn))
        throw MissingFieldError(QStringLiteral("%1: Field '%2' not found").arg(Name(), m_orderColumn), Name(),
                                m_orderColumn);
    if (OpenByKey(statement))
        return;
    if (OpenAsTheyStand(statement) || m_orderColumn.isEmpty()) {
        ReadFirstRows();
        return;
    }
    // SQLite's sort keeps tied rows in the order it reads them; the server's gives ties in no fixed order: on one
    // table that is not grouped or merged, its row id orders them as they were added (a view has none).
    QString order = OrderClause();
    if (OnServer(GetSession()) && !m_originTable.isEmpty() && PlainSelect(m_runSql)) {
        try {
            GetSession().GetEngine().QueryPlan(m_runSql + order + QStringLiteral(", rowid"), m_runValues);
            order += QStringLiteral(", rowid");
        } catch (const DbError&) {
        }
    }
    m_runSql += order;
    ReadFirstRows();
}

// Reads the first rows of the statement as it is to be run.
void Query::ReadFirstRows()
{
    Statement first(GetSession(), m_runSql, Name());
    first.BindAll(m_runValues);
    ReadRows(first, kFirstRows);
}

// unindexed: each term as an expression that no index answers ("+term"), so that SQLite orders the rows found
// instead of walking an index of the order over every row.
QString Query::OrderClause(bool unindexed) const
{
    const QString direction = m_orderDescending ? QStringLiteral(" DESC") : QString();
    const QString plus = unindexed ? UnindexedMark(GetSession()) : QString();
    QStringList terms;
    for (const QString& term : PageTerms())
        terms << (unindexed ? plus + QLatin1Char('(') + term + QLatin1Char(')') : term) + direction;
    return QStringLiteral("\r\n ORDER BY ") + terms.join(QStringLiteral(", "));
}

// Every result column is a column of the one table the statement reads.
bool Query::ReadsRowsAsTheyStand()
{
    return !m_originTable.isEmpty() && !m_originColumns.contains(QString()) && PlainSelect(m_runSql);
}

// Opens the statement the paged way; false, with nothing read, when the statement does not lend itself to it (then
// the caller runs it as it stands, with the ORDER BY if any). The embedded files walk a whole table unordered in
// rowid order and page on from there only for a Locate (see PageOnByRowid); the server gives a plain read in no
// fixed order, so there a whole table unordered is paged from the open, in the order the embedded files' rowid
// gives: by the table's integer key (the rowid of such a table there), else by the row id.
bool Query::OpenByKey(const Statement& statement)
{
    if (!ReadsRowsAsTheyStand())
        return false;
    Session& session = GetSession();
    const bool search = !m_searchColumn.isEmpty() && HasColumn(statement, m_searchColumn);
    const bool whole = m_orderColumn.isEmpty() && !search;
    // Unordered and searched, the server's contains-index finds row ids while the rows come by the integer key:
    // such a result is read as it stands there (see OpenAsTheyStand).
    if (m_orderColumn.isEmpty() && whole != OnServer(session))
        return false;
    const QString integerKey = whole ? IntegerKey(statement) : QString();
    const QString rowKey =
        integerKey.isEmpty() ? QStringLiteral("rowid") : QuoteIdent(m_originColumns[m_keyColumns.first()]);
    const QString keyed = KeyedStatement(rowKey, kPageKey, m_runSql);
    const QString fetchSql = QStringLiteral("SELECT * FROM (%1\r\n) AS kyx_rows WHERE %2 = ?%3")
                                 .arg(keyed, kPageKey)
                                 .arg(m_runValues.size() + 1);
    if (!KeyFindsRows(fetchSql, !integerKey.isEmpty()))
        return false;
    StartPagesByKey(statement, search, keyed, fetchSql);
    // A plain read goes on to the rows added since the open, as a walk in rowid order does.
    m_pageMaxKey = whole ? std::numeric_limits<qint64>::max()
                         : NewestKeyOf(session, m_originDatabase, m_originTable, rowKey, Name());
    m_sparse = false;
    if (search)
        PickSearchRoad();
    ReadByKey(kFirstRows);
    return true;
}

// Whether the statement's row of one rowid (fetchSql) is found by that key, so that the result can be read by
// pages of keys.
bool Query::KeyFindsRows(const QString& fetchSql, bool integerKey)
{
    Session& session = GetSession();
    QList<QVariant> probe = m_runValues;
    probe << QVariant(qlonglong(0));
    try {
        // A row is found by its rowid, or the statement is not read this way: a column named "rowid" hides the
        // rowid (its rows would not be told apart), and a view has none. Unordered, the rowids can stand for the
        // statement's own order only where it walks the table in rowid order (an index it uses has another).
        return FindsRowsByKey(session, fetchSql, probe, integerKey) &&
               (!m_orderColumn.isEmpty() || OnServer(session) || ScansInRowidOrder(session, m_runSql, m_runValues));
    } catch (const DbError&) {
        return false;
    }
}

// Sets the query to read its rows by pages of keys from the start: keyed is the statement with the key first,
// fetchSql its row of one key.
void Query::StartPagesByKey(const Statement& statement, bool search, const QString& keyed, const QString& fetchSql)
{
    m_byKey = true;
    m_searchApplied = search;
    m_searchIndex = search ? SearchIndexFor(GetSession(), m_originDatabase, m_originTable,
                                            OriginColumn(statement, m_originColumns, m_searchColumn), m_searchText)
                           : QString();
    m_keyedSql = keyed;
    m_fetchSql = fetchSql;
    m_ahead = PageCursor{};
    m_ahead.nulls = !m_orderColumn.isEmpty() && !m_orderDescending; // ascending, nulls come first
    m_idOfKey.clear();
    m_gapAt.reset();
    m_againSql = fetchSql; // a row read by its rowid alone is read with it when its values are asked for
}

// A search walks the order page by page where it finds a page early; else the rowids it finds are collected at
// once, with the contains-index where the column has one.
void Query::PickSearchRoad()
{
    const QString index = std::exchange(m_searchIndex, QString());
    // Found early, the walk finds each page at once; the index would list every row found first.
    const SearchProbe probe{m_keyedSql, kPageKey, QuoteIdent(m_searchColumn),
                            SearchCondition(QuoteIdent(m_searchColumn))};
    if (!FindsPageEarly(GetSession(), probe, m_runValues, m_searchText, Name())) {
        m_searchIndex = index;
        CollectSparseKeys();
    }
}

// The database server reads no rows by rowid pages (its plans give the layer no such read): a statement that
// gives the rows of one table as they stand is read whole, narrowed by the search and ordered with the row id
// after the order's terms. Ties then come in the order one plain "ORDER BY ..., rowid" gives, the same at every
// batch that runs the statement again (the server gives rows in no fixed order, and an update moves a row), and
// the search is the server's own work, with the contains-index where the column has one. Unordered, the rows
// come in the order of the embedded files' plain read: by the table's integer key, else by the row id. False,
// with nothing changed, for any other statement or engine.
bool Query::OpenAsTheyStand(const Statement& statement)
{
    Session& session = GetSession();
    const std::optional<QStringList> columns =
        OnServer(session) && ReadsRowsAsTheyStand() ? DistinctResultColumns(statement) : std::nullopt;
    if (!columns)
        return false;
    const bool search = !m_searchColumn.isEmpty() && HasColumn(statement, m_searchColumn);
    const QString keyed = KeyedStatement(QStringLiteral("rowid"), kPageKey, m_runSql);
    QString sql = QStringLiteral("SELECT %1 FROM (%2\r\n) AS kyx_rows").arg(columns->join(QStringLiteral(", ")), keyed);
    QList<QVariant> values = m_runValues;
    // Ordered or searched, the rows there at the open: a row added since comes with the next open or refresh, as
    // on the paged road. A plain read goes on to the rows added since, as a read in rowid order does.
    const bool bounded = search || !m_orderColumn.isEmpty();
    try {
        m_searchIndex.clear();
        if (search) {
            const SearchProbe probe{keyed, kPageKey, QuoteIdent(m_searchColumn),
                                    SearchCondition(QuoteIdent(m_searchColumn))};
            const QString idx = SearchIndexFor(session, m_originDatabase, m_originTable,
                                               OriginColumn(statement, m_originColumns, m_searchColumn), m_searchText);
            m_searchIndex = IndexForFewRows(session, idx, probe, m_runValues, m_searchText, Name());
            sql += QStringLiteral(" WHERE ") + SearchCondition(QuoteIdent(m_searchColumn));
            values << m_searchText;
        }
        if (bounded)
            sql += (search ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) +
                   QStringLiteral("%1 <= ?%2").arg(kPageKey).arg(values.size() + 1);
        sql += AsTheyStandOrder(statement);
        if (bounded)
            values << qlonglong(NewestKeyOf(session, m_originDatabase, m_originTable, QStringLiteral("rowid"), Name()));
        session.GetEngine().QueryPlan(sql, values); // a view, or a table not made by the layer, has no row id
    } catch (const DbError&) {
        return false;
    }
    m_runSql = sql;
    m_runValues = values;
    m_searchApplied = search;
    return true;
}

// The ORDER BY of a statement read as it stands on the server: the order's terms, else the table's integer key;
// the row id last.
QString Query::AsTheyStandOrder(const Statement& statement) const
{
    QStringList order;
    const QString direction = m_orderDescending ? QStringLiteral(" DESC") : QString();
    for (const QString& term : PageTerms())
        order << term + direction;
    const QString integerKey = order.isEmpty() ? IntegerKey(statement) : QString();
    if (!integerKey.isEmpty())
        order << QuoteIdent(integerKey);
    return QStringLiteral("\r\n ORDER BY ") + (order << kPageKey).join(QStringLiteral(", "));
}

// The result column of the table's key when that is one integer column: the embedded files keep such a key as
// the rowid, so their plain read gives the rows in its order; empty for any other key.
QString Query::IntegerKey(const Statement& statement) const
{
    if (!m_keyIsPrimary || m_keyColumns.size() != 1 || m_keyColumns.first() >= statement.ColumnCount())
        return {};
    const int column = m_keyColumns.first();
    const QString name = statement.ColumnName(column);
    const FieldDef def = FieldDefFromDeclaration(name, statement.ColumnDeclaredType(column), false);
    const bool integer = StorageOf(def.DataType) == StorageClass::Integer;
    return integer && !m_originColumns.value(column).isEmpty() ? name : QString();
}

// The search's condition on the keyed statement, its text the parameter after the statement's own. The server
// has no instr: its strpos takes the same arguments and gives the same answer.
QString Query::SearchCondition(const QString& column) const
{
    const QString param = QStringLiteral("?%1").arg(m_runValues.size() + 1);
    const bool server = OnServer(GetSession());
    const QString function = server ? QStringLiteral("strpos") : QStringLiteral("instr");
    const QString test = QStringLiteral("%1(%2, %3) > 0").arg(function, column, param);
    if (m_searchIndex.isEmpty())
        return test;
    return SearchIndexCondition(m_searchIndex, kPageKey, param) + QStringLiteral(" AND ") + test;
}

// The rows of the result as SQLite counts them (with the search where it applies), without reading them.
QString Query::CountStatement() const
{
    if (m_byKey && m_searchApplied)
        return QStringLiteral("SELECT count(*) FROM (%1\r\n) AS kyx_rows WHERE %2")
            .arg(m_keyedSql, SearchCondition(QuoteIdent(m_searchColumn)));
    return QStringLiteral("SELECT count(*) FROM (%1\r\n) AS kyx_rows").arg(m_runSql);
}

} // namespace kyx::db
