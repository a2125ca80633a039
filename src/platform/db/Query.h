#pragma once
// A dataset over the result of an SQL statement (the system's SQL: path macros, ".db" table names and named
// parameters are translated, see SqlTranslator.h). Every parameter is a bound value; nothing a parameter
// carries can change what the statement does.
//
// The result is read in batches as the cursor needs it (a batch runs the statement again and continues after the
// last row read, so no statement stays open between batches); the rows read are kept. A statement that gives the
// rows of one table as they stand in rowid order (plain columns, no grouping, DISTINCT, LIMIT or compound, and a
// walk of the whole table) continues after the rowid of the last row read, one search whatever the number of rows
// read; its rows that leave memory are read again by rowid when the cursor comes back to them, showing the values
// they have then (a row deleted since shows empty); a Locate on such a result finds its row with one statement and
// the walk then goes on by pages of rowids (the rows it passed over are read when reached). Other rows that leave
// memory go to a scratch file. A result ordered by SetOrderBy is read another way where it can be (see there), so
// that the order is worked out only once.
// It can be edited:
//   - CachedUpdates: edits, inserts and deletes are kept in the dataset and written by ApplyUpdates, all in one
//     transaction that either completes or leaves the tables as they were (the cache is kept on failure);
//   - RequestLive without cached updates: each post and delete is written at once.
// The writing statements come from the UpdateObject (ModifySQL, InsertSQL, DeleteSQL, where ":Name" is the
// field's new value and ":OLD_Name" its value before the change), or, without one, are generated for a result
// whose columns all come from one table (keyed by its primary key, else by all its columns). Each statement
// must change exactly one row, else UpdateFailedError.
#include "platform/db/Dataset.h"
#include "platform/db/RowStore.h"
#include "platform/db/Session.h"
#include "platform/text/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>

namespace kyx::db
{

class Param
{
public:
    explicit Param(const QString& name) : m_name(name) {}

    QString Name() const { return m_name; }
    // When set, text values are read as this type (SetAsString("12.50") on ftCurrency binds 125000).
    FieldType DataType() const { return m_type; }
    void SetDataType(FieldType type) { m_type = type; }

    // The value bound (stored form: money as ten-thousandths, dates as ISO text).
    QVariant Value() const { return m_value; }
    // Typed values are converted to the stored form (kyx::Currency, QDate, QTime, QDateTime, bool).
    void SetValue(const QVariant& value);
    void SetAsString(const QString& value);
    void SetAsInteger(qint64 value) { m_value = QVariant(qlonglong(value)); }
    void SetAsFloat(double value) { m_value = QVariant(value); }
    void SetAsCurrency(kyx::Currency value) { m_value = QVariant(qlonglong(value.raw())); }
    void SetAsBoolean(bool value) { m_value = QVariant(qlonglong(value ? 1 : 0)); }
    void SetAsDate(const QDate& value);
    void SetAsDateTime(const QDateTime& value);
    void Clear() { m_value = QVariant(); }
    bool IsNull() const { return m_value.isNull(); }
    QString AsString() const { return m_value.toString(); }
    qint64 AsInteger() const { return m_value.toLongLong(); }

private:
    QString m_name;
    FieldType m_type = ftUnknown;
    QVariant m_value;
};

// The statements that write a cached or live query's changes.
struct UpdateSql {
    QString ModifySQL;
    QString InsertSQL;
    QString DeleteSQL;
};

class Query : public Dataset
{
public:
    explicit Query(Session* session);
    Query(Session* session, const QString& databaseName, const QString& sql = {});
    ~Query() override;

    QString SQL() const { return m_sql; }
    // Closes the query; parameters of the same name keep their values. Throws DbError for unterminated quotes.
    void SetSQL(const QString& sql);

    // Orders the result by one of its result columns (quoted; another name fails the open with MissingFieldError;
    // closes the query; SetSQL clears the order). A statement that gives the rows of one table as they stand
    // (plain columns, no grouping, DISTINCT, LIMIT or compound) is read a page at a time: SQLite gives the rowids
    // that follow the last row read in the order (ties in rowid order, as a plain ORDER BY gives them), and only
    // those rows are read. With an index on the column a page costs the same at any table size; nothing is
    // sorted or collected beyond the page. A row deleted since the open is left out, a row changed since shows
    // its new values (once), a row added since comes with the next open or refresh. Any other statement is run
    // with the ORDER BY. A Locate on a result read so goes to the first match in the order with one statement,
    // however far down the order it stands; the rows before it are taken (as rowids) when somebody needs them.
    void SetOrderBy(const QString& column, bool descending = false);
    // The same order named by column, with the rows ordered by terms instead: SQL over the result's columns that
    // the program writes itself (never a text a user or a file gave), each term in the direction given. An empty
    // list orders by the column.
    void SetOrderBy(const QString& column, bool descending, const QStringList& terms);
    QStringList OrderTerms() const { return m_orderTerms; }
    QString OrderColumn() const { return m_orderColumn; }
    bool OrderDescending() const { return m_orderDescending; }

    // Narrows a statement that gives the rows of one table as they stand (as SetOrderBy says) to the rows whose
    // result column holds text (case-sensitive, as SQLite's instr compares the stored text; text is a bound
    // value, the column a quoted result column). SQLite then picks the rowids page by page and only the rows found
    // are read. Any other statement, or a column the result does not have, is run as it stands: SearchApplied()
    // tells which, and a caller that needs the narrowing filters the rows itself too. Closes the query; an empty
    // column or text clears it, and so does SetSQL.
    void SetSearch(const QString& column, const QString& text);
    QString SearchColumn() const { return m_searchColumn; }
    QString SearchText() const { return m_searchText; }
    bool SearchApplied() const { return m_searchApplied; }

    int ParamCount() const { return int(m_params.size()); }
    Param* Params(int index) const { return m_params.at(index).get(); }
    Param* FindParam(const QString& name) const;
    // Throws DbError naming the query and the parameter.
    Param* ParamByName(const QString& name) const;

    // Runs a statement that returns no rows (or whose rows are not wanted).
    void ExecSQL();
    int RowsAffected() const { return m_rowsAffected; }

    bool RequestLive() const { return m_requestLive; }
    void SetRequestLive(bool live) { m_requestLive = live; }
    bool CachedUpdates() const { return m_cachedUpdates; }
    void SetCachedUpdates(bool cached);
    UpdateSql* UpdateObject() const { return m_updateObject; }
    void SetUpdateObject(UpdateSql* update) { m_updateObject = update; }

    bool UpdatesPending() const { return !m_log.empty(); }
    // Writes the cached changes in one transaction and clears the cache; on failure nothing is written and the
    // cache stays.
    void ApplyUpdates();
    // Drops the cached changes and shows the rows as they were read.
    void CancelUpdates();

    bool CanModify() const override;

protected:
    void InternalOpen(QList<FieldDef>& columns) override;
    void InternalClose() override;
    bool Streams() const override { return true; }
    std::vector<RowId> InternalBatch(RowId anchor, bool forward, int count, const FilterExpression* filter) override;
    qint64 InternalCount(const FilterExpression* filter, RowId before) override;
    bool InternalContains(RowId id, const FilterExpression* filter) override;
    RowBlob InternalFetch(RowId id) override;
    RowId InternalInsert(QList<QVariant>& values) override;
    void InternalUpdate(RowId id, const QList<QVariant>& oldValues, const QList<QVariant>& newValues,
                        const QList<bool>& changed) override;
    void InternalDelete(RowId id, const QList<QVariant>& oldValues) override;
    int PositionOf(RowId id, const std::vector<RowId>& rows, int insertPosition) override;
    std::optional<std::vector<RowId>> InternalLocate(const QList<int>& columns, const QList<QVariant>& values,
                                                     LocateOptions options) override;
    void InternalRefresh() override;
    void WantColumn(int column) override;
    void ColumnRead(int column) override { WantColumn(column); }
    QList<QVariant> InternalEditValues(RowId id) override;

private:
    // Rows read when the query opens, and the least read by a later batch.
    static constexpr qint64 kFirstRows = 256;
    // Rows read by a batch that continues after a rowid.
    static constexpr qint64 kResumeRows = 1024;
    // The rowid beside the statement's own columns when the query reads by pages.
    static const QString kPageKey;
    // The next placeholder for a value bound after the first ones (the statement's own values and the search
    // text): the value is added to binds.
    static QString Mark(QList<QVariant>& binds, int first, const QVariant& value);
    enum class ResumeBy { Undecided, Stepping, Rowid };
    // Where a walk of the order by pages stands: among the first order term's nulls or its values, and after which
    // row (its order terms and rowid).
    struct PageCursor {
        bool nulls = false;
        bool started = false;
        QList<QVariant> last;
        qint64 lastKey = 0;
    };

    enum class Kind { Modify, Insert, Delete };
    struct CachedUpdate {
        Kind kind;
        RowId id;
        QList<QVariant> oldValues;
        int position; // where a deleted row stood, to put it back on cancel
    };

    void Execute();
    void BindParams(class Statement& statement, const QStringList& names) const;
    QList<QVariant> ParamValues(const QStringList& names) const;
    void ReadOrigin(class Statement& statement);
    void Apply(Kind kind, const QList<QVariant>& newValues, const QList<QVariant>& oldValues);
    void ApplyWithUpdateObject(Kind kind, const QList<QVariant>& newValues, const QList<QVariant>& oldValues);
    void ApplyGenerated(Kind kind, const QList<QVariant>& newValues, const QList<QVariant>& oldValues);
    void ApplyNow(Kind kind, const QList<QVariant>& newValues, const QList<QVariant>& oldValues);
    CachedUpdate* LogEntry(RowId id);
    void ReadRows(class Statement& statement, qint64 count, bool keyed = false);
    void ReadMore();
    void ReadAll();
    bool Resume(class Statement& statement, int firstColumn);
    bool ResumesByRowid();
    void ReadAfterRowid();
    bool KeyRowsReadAtOpen(class Statement& statement);
    RowBlob ReadAgain(qint64 key);
    bool LacksWanted(const RowBlob& row) const;
    RowBlob WholeRow(RowId id);
    void OpenOrdered(class Statement& statement);
    QString OrderClause(bool unindexed = false) const;
    QStringList PageTerms() const;
    QString PageStatement(const PageCursor& cursor, QList<QVariant>& values, qint64 limit) const;
    QString SeekAfter(const PageCursor& cursor, int term, QList<QVariant>& values) const;
    bool PageKeys(PageCursor& cursor, qint64 count, std::vector<qint64>& keys);
    void BindPage(class Statement& page, const QList<QVariant>& values) const;
    bool ReadPage(qint64 count);
    QString LocateCondition(const QList<int>& columns, const QList<QVariant>& values, LocateOptions options,
                            QList<QVariant>& binds) const;
    std::optional<std::vector<RowId>> JumpTo(const QList<int>& columns, const QList<QVariant>& values,
                                             LocateOptions options);
    std::optional<std::vector<RowId>> JumpToSparse(const QList<int>& columns, const QList<QVariant>& values,
                                                   LocateOptions options);
    QString SameValueColumn(const QList<int>& columns, LocateOptions options) const;
    std::optional<RowId> JumpWhere(const std::function<QString(QList<QVariant>&)>& condition,
                                   const QString& sameValue = {});
    // The statement of a jump to the first row of the order that meets a condition: its text, the row's columns
    // in it, and the number of order terms it gives first.
    struct JumpPlan {
        QString sql;
        RowBlob::Layout layout;
        int termCount = 0;
        bool narrow = false; // the row lacks columns that were not read so far
    };
    JumpPlan MakeJumpPlan(const std::function<QString(QList<QVariant>&)>& condition, const QString& sameValue,
                          QList<QVariant>& binds) const;
    std::optional<RowId> Jump(const JumpPlan& plan, const QList<QVariant>& binds,
                              Session::StatementHint* hint = nullptr);
    bool SameLocateShape(const QList<int>& columns, const QList<QVariant>& values, LocateOptions options) const;
    bool PageOnByRowid();
    void RefillFound(RowId id, const RowBlob& row);
    void LeaveLastJump();
    qsizetype ReturnTo(RowId id);
    RowId TakeDropped(qint64 key);
    void FillGap();
    bool GapBefore(qsizetype position) const { return m_gapAt && position >= *m_gapAt; }
    qint64 GapRows();
    void ReadGapTail(qint64 count);
    QString GapTailStatement(qint64 take, QList<QVariant>& values) const;
    QStringList GapTailBounds(QList<QVariant>& values) const;
    void ReadGapHead(qint64 count);
    void PutInGap(const std::vector<qint64>& keys, bool atEnd);
    QStringList RowsBefore(const PageCursor& cursor, QList<QVariant>& values) const;
    QStringList RowsUpTo(const PageCursor& cursor, QList<QVariant>& values) const;
    QString SeekBefore(const PageCursor& cursor, int term, QList<QVariant>& values) const;
    void ReadRowsByKey(const std::vector<qint64>& keys);
    QString SearchCondition(const QString& column) const;
    void CollectSparseKeys();
    bool ReadsRowsAsTheyStand();
    bool OpenByKey(const class Statement& statement);
    bool KeyFindsRows(const QString& fetchSql, bool integerKey);
    void StartPagesByKey(const class Statement& statement, bool search, const QString& keyed, const QString& fetchSql);
    void PickSearchRoad();
    bool OpenAsTheyStand(const class Statement& statement);
    QString AsTheyStandOrder(const class Statement& statement) const;
    QString IntegerKey(const class Statement& statement) const;
    void ReadFirstRows();
    void ReadByKey(qint64 count);
    QString CountStatement() const;
    qsizetype PositionInAll(RowId id);

    QString m_sql;
    std::vector<std::unique_ptr<Param>> m_params;
    int m_rowsAffected = 0;
    bool m_requestLive = false;
    bool m_cachedUpdates = false;
    UpdateSql* m_updateObject = nullptr;
    QString m_orderColumn;
    QStringList m_orderTerms;
    bool m_orderDescending = false;
    QString m_searchColumn, m_searchText;
    bool m_searchApplied = false; // while open: the rows read are the ones the search found
    QString m_searchIndex;        // while open: the contains-index that narrows the search, if any

    // while open
    RowStore m_store;
    std::vector<RowId> m_all; // rows in result order, without deleted ones
    std::vector<CachedUpdate> m_log;
    QString m_runSql; // the statement as run, and its bound values (taken at open)
    QList<QVariant> m_runValues;
    qint64 m_read = 0;                       // rows read from the statement
    RowBlob m_lastRead;                      // the last of them as read, to find the place again
    bool m_done = true;                      // the statement has given its last row
    ResumeBy m_resume = ResumeBy::Undecided; // how a batch finds its place (decided at the first one)
    std::optional<qint64> m_lastKey;         // the rowid of the last row read, when read with it
    std::vector<qint64> m_unkeyed;           // the rows read at open, read without their rowids
    QString m_afterSql;                      // the rows from a rowid on, in rowid order, the rowid first
    QString m_againSql;                      // the row of one rowid, the rowid first
    bool m_byKey = false;       // read a page of rowids at a time in the order (see SetOrderBy)
    bool m_sparse = false;      // a search that finds few rows: their rowids in order are in m_keys
    std::vector<qint64> m_keys; // those rowids
    std::size_t m_nextKey = 0;  // the first of them not read yet
    QString m_keyedSql;         // the statement with the rowid as its first column
    QString m_fetchSql;         // the statement's row of one rowid, the rowid as its first column
    PageCursor m_ahead;         // where the next page starts
    qint64 m_pageMaxKey = 0;    // the highest rowid at open: a row added since comes with the next open
    QHash<qint64, RowId> m_idOfKey; // the rows read by rowid, so that a row whose order changed shows once
    // After a Locate that went past the rows read: the rows between the first *m_gapAt rows of m_all and the row
    // found are not read yet (m_gapFrom is where the pages stood before them); they are read, as rowids whose
    // values come when asked for, as soon as somebody needs them or their number.
    std::optional<qsizetype> m_gapAt;
    PageCursor m_gapFrom;
    qint64 m_gapKey = 0;        // the rowid of the first row after them (at first the row found)
    PageCursor m_gapTo;         // where that row stands in the order
    // The rows not read yet there, counted when somebody needs their number; the rows read from the gap's end
    // backwards (a walk back from the row found reads only the rows it passes, see ReadGapTail).
    std::optional<qint64> m_gapRows;
    qint64 m_gapTailRead = 0;
    // A walk back from the row found that goes on past this many rows fills the gap at once: each read of the
    // gap's end counts its way over the gap's rows.
    static constexpr qint64 kGapTailRows = 4 * kResumeRows;
    // Rows found by a Locate and taken out again by the next one (see LeaveLastJump): by rowid, and the rowid of
    // each id. They keep their ids.
    QHash<qint64, RowId> m_dropped;
    QHash<RowId, qint64> m_droppedKeys;
    qsizetype m_hint = 0;
    QString m_originDatabase;
    QString m_originTable;
    QStringList m_originColumns; // per result column: the table column it comes from, empty when none
    QList<int> m_keyColumns;     // result columns that identify a row of the origin table
    bool m_keyIsPrimary = false; // they are its primary key (else all its columns)
    // The columns somebody has read. A row read after a rowid carries only these (the others are read again by
    // its rowid when asked for): a walk over a wide table copies the few columns it reads, not every column.
    std::vector<bool> m_wanted;
    std::vector<int> m_wantedColumns;
    bool m_readNarrow = false; // some row was read with fewer columns
    bool m_added = false;      // a row was inserted through the query since the open (written at once)
    // The Locate statement of the last kind of search (its columns, options and null values, and the number of
    // columns read when it was made) while the query stays open the same way: a walk of Locates makes it once.
    struct LocateShape {
        QList<int> columns;
        LocateOptions options;
        QList<bool> nulls;
        std::size_t wanted = 0;
        bool operator==(const LocateShape&) const = default;
    };
    std::optional<LocateShape> m_locateShape;
    std::optional<JumpPlan> m_locatePlan;
    Session::StatementHint m_locateHint; // where the session keeps that statement
};

} // namespace kyx::db
