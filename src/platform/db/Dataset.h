#pragma once
// The dataset: a cursor over the rows of a table or a query, with the behaviour the system's code relies on.
//
//   states       dsInactive, dsBrowse, dsEdit, dsInsert (dsCalcFields and dsFilter while those events run)
//   navigation   First, Next, Prior, Last, MoveBy, Eof, Bof, RecNo, RecordCount, bookmarks, Locate
//   editing      Edit, Insert, Append, Post, Cancel, Delete, CheckBrowseMode; Edit re-reads the record, Post
//                writes only the fields changed and refuses when another cursor changed them meanwhile
//   events       before/after open, close, scroll, insert, edit, post, cancel, delete; OnNewRecord,
//                OnCalcFields, OnFilterRecord; the same order as the original engine (see each operation)
//   filters      a filter expression (FilterExpression.h) and OnFilterRecord, both active while Filtered
//   controls     DisableControls/EnableControls counter; data sources are told nothing while disabled
//   fields       in declared order; declared (persistent) fields survive Close, the others are made at Open
//
// Subclasses (Table, Query) provide the rows; this class keeps the cursor, the record buffers and the events.
// Subclasses that extend behaviour override the protected Do... hooks and call the base.
#include "platform/db/Field.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/RowBlob.h"

#include <QFlags>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kyx::db
{

class DataSource;
class Session;

enum DataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields, dsFilter };

enum LocateOption : unsigned { loCaseInsensitive = 1u << 0, loPartialKey = 1u << 1 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// A position that survives moves and refreshes: the identity of one record.
struct Bookmark {
    qint64 id = -1;
    bool IsValid() const { return id >= 0; }
    bool operator==(const Bookmark&) const = default;
};

class Dataset
{
public:
    using NotifyEvent = std::function<void(Dataset& dataset)>;
    using FilterRecordEvent = std::function<void(Dataset& dataset, bool& accept)>;

    // Opens on session; a dataset made without one (nullptr) reports "no database session" when it is used.
    explicit Dataset(Session* session);
    virtual ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    Session& GetSession() const;
    // Names the dataset in messages (defaults to the table name or "Query").
    QString Name() const;
    void SetName(const QString& name) { m_name = name; }
    // "dbTbls", "dbData", "dbCompany" (any case) or a folder path.
    QString DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString& name);
    // The registered database name while open.
    QString BoundDatabase() const { return m_boundDatabase; }

    // --- open and close ---
    // BeforeOpen, (rows read), AfterOpen, AfterScroll when not empty.
    void Open();
    // BeforeClose, (edits discarded), AfterClose.
    void Close();
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    DataSetState State() const { return m_state; }
    // Re-reads the rows (posting a pending edit first) and stays on the same record when it still exists.
    void Refresh();

    // --- navigation --- (each posts a pending edit first; BeforeScroll, move, AfterScroll)
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const;
    // Worked out when asked for after a jump (Locate, GotoBookmark, Last): a count through the index.
    int RecNo() const;
    void SetRecNo(int recNo);
    // Counted when asked for (by the source, or by reading the rows when a filter of this program hides some).
    int RecordCount() const;
    Bookmark GetBookmark() const;
    // Throws RecordDeletedError when the record is no longer in the dataset.
    void GotoBookmark(const Bookmark& bookmark);
    bool BookmarkValid(const Bookmark& bookmark) const;
    // The first record (in the dataset's order, among visible records) whose fields equal the values. keyFields:
    // names joined by ";"; keyValues: one value or a QVariantList. BeforeScroll; AfterScroll only when found.
    bool Locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options = {});

    // --- editing ---
    // BeforeEdit, (record re-read), AfterEdit. On an empty dataset it inserts instead.
    void Edit();
    // BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert, AfterScroll. Fields set by OnNewRecord do not make
    // the record modified.
    void Insert();
    void Append();
    // (controls write back), BeforePost, required fields checked, row written (durable), AfterPost. On failure
    // the dataset stays in edit or insert state and the data is unchanged.
    void Post();
    // BeforeCancel, (changes dropped), AfterCancel.
    void Cancel();
    // BeforeDelete, BeforeScroll, row deleted, AfterDelete, AfterScroll. In insert state it cancels.
    void Delete();
    // Posts a modified edit or insert and cancels an unmodified one.
    void CheckBrowseMode();
    bool Modified() const { return m_modified; }
    virtual bool CanModify() const { return !m_readOnly; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // --- fields ---
    int FieldCount() const { return int(m_fields.size()); }
    Field* Fields(int index) const { return m_fields.at(index); }
    const QList<Field*>& FieldList() const { return m_fields; }
    // Throws MissingFieldError naming the dataset and the field.
    Field* FieldByName(const QString& name) const;
    Field* FindField(const QString& name) const;
    QStringList GetFieldNames() const;
    // Declares a data field before Open (type and size come from the table when left out). When any data field
    // is declared, the dataset has exactly the declared data fields, in declared order.
    Field* AddField(const QString& name, FieldType type = ftUnknown, int size = 0);
    // Declares a calculated field, filled by OnCalcFields (and settable while editing).
    Field* AddCalcField(const QString& name, FieldType type, int size = 0);
    bool AutoCalcFields = true;

    // --- filter ---
    QString Filter() const { return m_filterText; }
    // Throws FilterSyntaxError for a malformed expression.
    void SetFilter(const QString& expression);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool filtered);
    FilterOptions GetFilterOptions() const { return m_filterOptions; }
    void SetFilterOptions(FilterOptions options);

    // --- bound controls ---
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // --- events ---
    NotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    NotifyEvent BeforeScroll, AfterScroll;
    NotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    NotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    NotifyEvent OnNewRecord, OnCalcFields;
    FilterRecordEvent OnFilterRecord;

protected:
    using RowId = qint64;

    // --- what a subclass provides ---
    // Opens the source and gives its columns in order.
    virtual void InternalOpen(QList<FieldDef>& columns) = 0;
    virtual void InternalClose() = 0;
    // The ids of the rows in order. When SourceFilters(), filter (if any) must be applied by the source.
    // Read whole at open by a source that does not stream.
    virtual std::vector<RowId> InternalRows(const FilterExpression* filter);
    virtual bool SourceFilters() const { return false; }
    // A streaming source gives its rows in batches as the cursor needs them, so that opening and moving cost
    // the same whatever the number of rows. filter is as for InternalRows.
    virtual bool Streams() const { return false; }
    // Whether the source puts each row in its place by itself (an index order); a posted row is then found
    // there, else it stays where it was inserted.
    virtual bool KeepsOrder() const { return false; }
    // Up to count ids following (forward) or preceding anchor in order, nearest first; anchor -1 starts at the
    // first (forward) or the last row. Throws RecordDeletedError when anchor no longer exists.
    virtual std::vector<RowId> InternalBatch(RowId anchor, bool forward, int count, const FilterExpression* filter);
    // The number of rows, or of rows before the row before (when not -1).
    virtual qint64 InternalCount(const FilterExpression* filter, RowId before);
    // Whether the row exists and passes the source's conditions.
    virtual bool InternalContains(RowId id, const FilterExpression* filter);
    // The stored values of a row; an empty blob when the row no longer exists. A source may leave out columns
    // nobody read yet (RowBlob::IsAbsent); reading one calls WantColumn and fetches the row again.
    virtual RowBlob InternalFetch(RowId id) = 0;
    virtual void WantColumn(int column);
    // A column of the current record was read (a source that reads its rows with fewer columns learns which).
    virtual void ColumnRead(int column);
    // The values to start an edit from (the table re-reads the row). Throws RecordDeletedError.
    virtual QList<QVariant> InternalEditValues(RowId id);
    // Writes a new row (values may be completed, e.g. an auto-increment) and returns its id.
    virtual RowId InternalInsert(QList<QVariant>& values) = 0;
    virtual void InternalUpdate(RowId id, const QList<QVariant>& oldValues, const QList<QVariant>& newValues,
                                const QList<bool>& changed) = 0;
    virtual void InternalDelete(RowId id, const QList<QVariant>& oldValues) = 0;
    // Where a posted row belongs among rows (the insert position by default).
    virtual int PositionOf(RowId id, const std::vector<RowId>& rows, int insertPosition);
    // Whether changing these columns can move the row (the table's order columns).
    virtual bool MovesRow(const QList<bool>& changed) const;
    // Candidate rows for a Locate, or nothing when the source cannot search itself. A streaming source gives
    // them in order among its rows (a prefix of them at least).
    virtual std::optional<std::vector<RowId>> InternalLocate(const QList<int>& columns, const QList<QVariant>& values,
                                                             LocateOptions options);
    // The SQL terms that match a Locate's values in the columns (joined with AND), each value added to binds and
    // written as the placeholder offset + its place in binds.
    QString LocateTerms(const QList<int>& columns, const QList<QVariant>& values, LocateOptions options,
                        QList<QVariant>& binds, int offset) const;
    // The values LocateTerms binds, added to binds in the same order (for a statement whose text is kept).
    void LocateValues(const QList<int>& columns, const QList<QVariant>& values, LocateOptions options,
                      QList<QVariant>& binds) const;
    // Re-reads the source before Refresh rebuilds the rows (a query runs its statement again).
    virtual void InternalRefresh() {}
    // Initial values of a new record (all null by default).
    virtual QList<QVariant> NewRecordValues();

    // --- hooks around the events (call the base) ---
    virtual void OpenCursor();
    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoAfterClose();
    virtual void DoBeforeScroll();
    virtual void DoAfterScroll();
    virtual void DoBeforeInsert();
    virtual void DoAfterInsert();
    virtual void DoBeforeEdit();
    virtual void DoAfterEdit();
    virtual void DoBeforePost();
    virtual void DoAfterPost();
    virtual void DoBeforeCancel();
    virtual void DoAfterCancel();
    virtual void DoBeforeDelete();
    virtual void DoAfterDelete();
    virtual void DoOnNewRecord();

    void CheckActive() const;
    void CheckInactive() const;
    // The filter the source applies itself (when filtered and the source filters).
    const FilterExpression* SourceFilter() const;
    // Whether rows the source gives are still tested here (a filter the source cannot apply, OnFilterRecord).
    bool FiltersInMemory() const;
    // Rebuilds the row list (filter change, master change), keeping the cursor on its record when possible.
    void Resync(bool keepPosition);
    const QList<FieldDef>& Columns() const { return m_columns; }
    int ColumnIndex(const QString& name) const;
    // The stored value of a column in the current record (or the record being edited).
    QVariant CurrentValue(int column) const;
    Session* SessionPtr() const { return m_session; }
    void SetBoundDatabase(const QString& name) { m_boundDatabase = name; }
    // A subclass destructor calls this: it closes without events while the subclass still exists.
    void CloseForDestruction();
    QString DefaultName() const { return m_defaultName; }
    void SetDefaultName(const QString& name) { m_defaultName = name; }
    [[noreturn]] void Fail(const QString& message) const;

private:
    friend class Field;
    friend class Session;
    friend class DataSource;

    enum class Source { Record, Buffer, Candidate };

    void CreateFields();
    void DestroyDynamicFields();
    std::vector<RowId> BuildRows();
    bool AcceptsCandidate(RowId id);
    // --- the window of rows around the cursor (the whole row list for a source that does not stream) ---
    void ReloadRows();
    void LoadFromEnd();
    void AnchorAt(RowId id);
    int LoadMore(bool forward);
    int TrimWindow(qint64 around);
    bool Contains(RowId id);
    qint64 Base() const;
    qint64 CountByWalking(RowId until) const;
    void ForgetCount() { m_count = -1; }
    void SetPosition(int position, bool bof, bool eof);
    void RecordChanged();
    void CalculateFields();
    bool HasCalcFields() const;
    void LoadRecord() const;
    Source ReadSource() const;
    QVariant ReadStored(const Field& field) const;
    const QVariant& ReadStoredRef(const Field& field, QVariant& spare) const;
    QVariant ReadOldStored(const Field& field) const;
    void WriteStored(Field& field, const QVariant& stored);
    void BeginInsert(bool append);
    void CheckRequiredFields() const;
    void PostInsert();
    void PostEdit();
    int FindRow(RowId id) const;
    bool Matches(const QList<int>& columns, const QList<QVariant>& values, LocateOptions options, RowId id);
    std::optional<RowId> LocateRow(const QString& keyFields, const QVariant& keyValues, LocateOptions options);
    const QList<Field*>& LocateFields(const QString& keyFields, qsizetype valueCount);
    QList<Field*> KeyFields(const QString& keyFields, qsizetype valueCount) const;
    std::optional<RowId> ScanForMatch(const QList<int>& columns, const QList<QVariant>& values, LocateOptions options);

    enum Notice { kDataChange = 1, kStateChange = 2 };
    void Notify(int notices);
    void NotifyField(Field* field);
    void NotifyUpdateData();
    void AddDataSource(DataSource* source);
    void RemoveDataSource(DataSource* source);

    // called by the session
    void DetachSession();
    void AfterRollback();

    Session* m_session = nullptr;
    QString m_name;
    QString m_defaultName;
    QString m_databaseName;
    QString m_boundDatabase;
    DataSetState m_state = dsInactive;
    bool m_readOnly = false;

    QList<FieldDef> m_columns;
    std::vector<std::unique_ptr<Field>> m_declared; // survive Close
    std::vector<std::unique_ptr<Field>> m_dynamic;  // made at Open
    QList<Field*> m_fields;
    QHash<QString, Field*> m_fieldIndex; // lower-cased name -> field
    // The fields of the last Locate's key text, while the fields it was looked up in stand: a walk of Locates
    // by one key parses its names once (m_fieldsMade counts the times the fields were made).
    quint64 m_fieldsMade = 0;
    quint64 m_locateFieldsMade = 0;
    QString m_locateKeyText;
    QList<Field*> m_locateFields;
    int m_calcCount = 0;

    std::vector<RowId> m_rows; // the rows in the window, in order
    mutable qint64 m_base = 0; // the row number of m_rows[0] less one; -1 until asked for
    bool m_headKnown = true;   // m_rows starts at the first row
    bool m_tailKnown = true;   // m_rows ends at the last row
    mutable qint64 m_count = -1;
    bool m_appending = false;
    int m_batchRows = 0;         // the size of the last batch read (0: none since the window was set)
    bool m_loadedForward = true; // the direction it was read in
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;
    mutable RowBlob m_record;
    mutable bool m_recordLoaded = false;
    RowBlob m_candidate;
    RowId m_candidateId = -1;
    Source m_calcSource = Source::Record;
    DataSetState m_calcOuterState = dsInactive;

    QList<QVariant> m_buffer;
    QList<QVariant> m_oldValues;
    QList<bool> m_changed;
    QList<QVariant> m_calc;
    bool m_modified = false;
    int m_insertPos = 0;
    bool m_needsRefresh = false;

    QString m_filterText;
    std::shared_ptr<const FilterExpression> m_filter;
    bool m_filtered = false;
    FilterOptions m_filterOptions;

    int m_disableCount = 0;
    int m_pendingNotices = 0;
    QList<DataSource*> m_sources;
};

} // namespace kyx::db
