#pragma once
// A dataset over one table, in the order of an index: the primary key by default, IndexFieldNames or a named
// index when set, else the order rows were added. Rows are read in batches of a few hundred as the cursor
// reaches them, each batch continuing from the index key of the row before it, with only the columns read so
// far: opening, Locate and GotoBookmark cost an index search whatever the size of the table, and no lock is held
// between batches. Each post is written in its own transaction (or in the caller's Transaction) and is on disk
// when Post returns.
//
// Edit re-reads the record; Post writes only the fields changed and refuses with RecordChangedError when
// another cursor or workstation changed one of those fields since, or RecordDeletedError when the row is gone.
// Rows added by other cursors appear after Refresh (rows already read may show other workstations' changes
// only then as well).
//
// An ftAutoInc field left empty gets the table's highest value + 1 inside the write transaction, so two
// workstations never get the same number.
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"

#include <QMetaObject>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

namespace kyx::db
{

// Rows read in recent batches, in the order read, for as long as the connection has written nothing since. A walk
// asks for them in that order, so the next one is found without a search.
class RowBatchCache
{
public:
    // Rows held at most (a few batches; the window of the dataset is of the same size).
    static constexpr std::size_t kRows = 4096;

    // Drops what is held when the connection wrote since (changes is the connection's write count).
    void Validate(qint64 changes)
    {
        if (changes != m_changes) {
            Clear();
            m_changes = changes;
        }
    }
    // Makes room for count more rows (what is held goes when the limit would be passed).
    void Reserve(std::size_t count, std::size_t limit)
    {
        if (m_rows.size() + count > limit)
            Clear();
    }
    void Clear()
    {
        m_rows.clear();
        m_next = 0;
    }
    void Put(qint64 id, RowBlob row) { m_rows.push_back({id, std::move(row)}); }
    // The next row of a walk is found at once, and so is the row put last (a row jumped to).
    const RowBlob* Find(qint64 id)
    {
        if (m_next < m_rows.size() && m_rows[m_next].first == id)
            return &m_rows[m_next++].second;
        for (std::size_t i = m_rows.size(); i-- > 0;) {
            if (m_rows[i].first == id) {
                m_next = i + 1;
                return &m_rows[i].second;
            }
        }
        return nullptr;
    }

private:
    std::vector<std::pair<qint64, RowBlob>> m_rows;
    std::size_t m_next = 0;
    qint64 m_changes = -1;
};

class Table : public Dataset
{
public:
    explicit Table(Session* session);
    Table(Session* session, const QString& databaseName, const QString& tableName);
    ~Table() override;

    // The table as the system writes it: "Regt.DB", "\"Company.db\"", ":COMPANY:Regt.db" (a macro or a folder
    // in the name chooses the database).
    QString TableName() const { return m_tableName; }
    void SetTableName(const QString& name);
    // Order by these fields (names joined by ";").
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString& names);
    // Order by the named index of the table.
    QString IndexName() const { return m_indexName; }
    void SetIndexName(const QString& name);

    // Master-detail: the table shows the rows whose first index fields equal the master's MasterFields and
    // follows the master's record (MasterFields: names joined by ";"). A new detail row gets the link values.
    DataSource* MasterSource() const { return m_masterSource.data(); }
    void SetMasterSource(DataSource* source);
    QString MasterFields() const { return m_masterFields; }
    void SetMasterFields(const QString& names);

    // --- structure ---
    FieldDefList& FieldDefs() { return m_fieldDefs; }
    IndexDefList& IndexDefs() { return m_indexDefs; }
    // Reads FieldDefs and IndexDefs from the table.
    void UpdateDefs();
    // Creates the table from FieldDefs and IndexDefs, replacing one of the same name.
    void CreateTable();
    void DeleteTable();
    void RenameTable(const QString& newName);
    void EmptyTable();
    bool Exists();

protected:
    void InternalOpen(QList<FieldDef>& columns) override;
    void InternalClose() override;
    bool SourceFilters() const override { return true; }
    bool Streams() const override { return true; }
    bool KeepsOrder() const override { return true; }
    std::vector<RowId> InternalBatch(RowId anchor, bool forward, int count, const FilterExpression* filter) override;
    qint64 InternalCount(const FilterExpression* filter, RowId before) override;
    bool InternalContains(RowId id, const FilterExpression* filter) override;
    void InternalRefresh() override;
    RowBlob InternalFetch(RowId id) override;
    void WantColumn(int column) override;
    QList<QVariant> InternalEditValues(RowId id) override;
    RowId InternalInsert(QList<QVariant>& values) override;
    void InternalUpdate(RowId id, const QList<QVariant>& oldValues, const QList<QVariant>& newValues,
                        const QList<bool>& changed) override;
    void InternalDelete(RowId id, const QList<QVariant>& oldValues) override;
    bool MovesRow(const QList<bool>& changed) const override;
    std::optional<std::vector<RowId>> InternalLocate(const QList<int>& columns, const QList<QVariant>& values,
                                                     LocateOptions options) override;
    QList<QVariant> NewRecordValues() override;

private:
    struct OrderColumn {
        int column;
        bool descending;
        bool caseInsensitive;
    };

    QString ResolveDatabase();
    QString Qualified() const;
    QString ColumnList() const;
    void ChooseOrder();
    void MasterChanged();
    QList<int> DetailColumns() const;
    QList<QVariant> MasterValues() const;
    void Written();
    QStringList SourceConditions(const FilterExpression* filter, QList<QVariant>& binds);
    QList<QVariant> OrderKey(RowId id);
    QString SelectedColumn(int column) const;
    QStringList KeysetParts(const QList<QVariant>& key, bool forward, int first) const;
    QString KeysetCondition(const QList<QVariant>& key, RowId id, bool after, QList<QVariant>& binds) const;
    QString OrderBy(bool reverse, bool sortOnly = false) const;
    QStringList BatchColumns(std::vector<int>& columnOf) const;
    QString LocateCondition(const QList<int>& columns, const QList<QVariant>& values, LocateOptions options,
                            QList<QVariant>& binds);
    // The statements of a Locate that reads its row with its match: first finds the match where it is the only
    // one; ordered (empty when first finds one row at most) finds the first of several in the table's order. Both
    // read the columns a batch reads, laid out in the record as layout says.
    struct LocateSql {
        QString first;
        QString ordered;
        std::shared_ptr<const RowBlob::Layout> layout;
    };
    LocateSql LocateStatement(const QList<int>& columns, const QList<QVariant>& values, LocateOptions options,
                              QList<QVariant>& binds);

    QString m_tableName;
    QString m_indexFieldNames;
    QString m_indexName;
    QString m_masterFields;
    QPointer<DataSource> m_masterSource;
    QMetaObject::Connection m_masterConnection;
    FieldDefList m_fieldDefs;
    IndexDefList m_indexDefs;

    // while open
    QString m_schema;
    QString m_table;
    QList<OrderColumn> m_order;
    int m_autoInc = -1;
    // Rows are read with the columns that have been read so far (all of them once a screen shows them all).
    std::vector<bool> m_wanted;
    // The names of the columns read, kept across a close for the next open of the same table in the same session
    // (a caller that opens the table for each row it works on would otherwise learn them again every time).
    QStringList m_learned;
    const Session* m_learnedSession = nullptr;
    QString m_learnedTable;
    void RecallColumns(const QList<FieldDef>& columns);
    std::vector<int> m_fetchMap;
    QString m_fetchSql;
    QString m_insertSql; // the INSERT of a whole row, made once per open
    // The Locate statement of the last kind of search (its columns, options and null values), while neither the
    // columns read nor the rows the table gives have changed: a walk of Locates makes its text once.
    struct LocateShape {
        QList<int> columns;
        LocateOptions options;
        QList<bool> nulls;
        bool operator==(const LocateShape&) const = default;
    };
    std::optional<LocateShape> m_locateShape;
    LocateSql m_locateSql;
    // The columns of each unique index, noted when the indexes are read to choose the order at open (not when the
    // order is named by IndexFieldNames): exact values in all the columns of one find one row at most, which needs
    // no order.
    std::vector<QList<int>> m_uniqueKeys;
    void NoteUniqueKeys(const IndexDefList& indexes);
    bool FindsOneRowAtMost(const QList<int>& columns, const QList<QVariant>& values, LocateOptions options) const;
    void PrepareFetch();
    RowBlob FetchAll(RowId id);

    // The rows of the last batches read (with their order columns). Dropped when this connection writes.
    RowBatchCache m_cache;
};

} // namespace kyx::db
