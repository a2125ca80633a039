#include "Lib/dictionary/DDRebuild.h"

#include "Lib/dictionary/DDImport.h"
#include "platform/db/DbError.h"
#include "platform/db/Engine.h"
#include "platform/db/FieldValue.h"
#include "platform/db/Schema.h"
#include "platform/db/SearchIndex.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <memory>

using namespace kyx::db;

namespace
{

constexpr int kListedIds = 20; // ids named in one log line; the count is always given

bool SameName(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

int IndexOf(const FieldDefList& fields, const QString& name)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IdList(const QList<qint64>& ids)
{
    QStringList parts;
    for (int i = 0; i < ids.size() && i < kListedIds; ++i)
        parts << QString::number(ids[i]);
    if (ids.size() > kListedIds)
        parts << QStringLiteral("...");
    return parts.join(QStringLiteral(", "));
}

// Whether a value of a column whose field type is not known is already in the stored form of type: a
// statement over tables of this program yields stored values.
bool NaturalFor(FieldType type, const QVariant& value)
{
    switch (StorageOf(type)) {
    case StorageClass::Text:
    case StorageClass::Date:
    case StorageClass::Time:
    case StorageClass::DateTime:
        return value.typeId() == QMetaType::QString;
    case StorageClass::Integer:
    case StorageClass::Money:
    case StorageClass::Boolean:
        return value.typeId() == QMetaType::LongLong;
    case StorageClass::Real:
        return value.typeId() == QMetaType::Double;
    case StorageClass::Blob:
        return value.typeId() == QMetaType::QByteArray;
    }
    return false;
}

class TRebuilder
{
public:
    TRebuilder(Session& session, const TDDRebuildRequest& request) : s(session), r(request) {}
    TDDRebuildResult Run();

private:
    void Locate();
    void Exec(const QString& sql);
    qint64 Count(const QString& table);
    void Hook(const QString& step);
    void CreateWorkTable();
    void Import(const QString& file, int& stored, bool strict);
    void PrepareUpdateLookups();
    void CopyRows();
    void StartAutoIncrement();
    void CollectUpdateKeys();
    QString RowInsertSql() const;
    void CopyEachRow(Statement& select, int total);
    void EndCopy(int total);
    QString CopySql(bool& custom, const QString& extra = {}) const;
    QString SourceFrom(const QString& extra) const;
    void MapColumns(Statement& select);
    bool SetCopyAllowed() const;
    QString SetRowCondition() const;
    void CopySet(const Statement& select, const QString& condition);
    QString SetCopyValue(const Statement& select, int j, QStringList& cutTests, QList<int>& cutColumns) const;
    void CountSetCuts(const QString& from, const QStringList& cutTests, const QList<int>& cutColumns);
    QVariant Convert(int column, const QVariant& value);
    bool CopyRow(QList<QVariant>& values, Statement& insert);
    QString RowKey(const QList<QVariant>& values) const;
    void Insert(QList<QVariant>& values, Statement& insert);
    void Replace();
    void DropWorkKeyIndexes();
    IndexDefList IndexesToBuild();
    QStringList RepeatedKeys(const IndexDef& index);
    void LogCopy();
    void LogCutValues();
    void RefuseDroppedValues();
    void RefuseChangedValues();

    Session& s;
    const TDDRebuildRequest& r;
    TDDRebuildResult res;
    QString db, schema, table, work;
    const FieldDefList* dest = nullptr;
    bool oldExists = false;
    FieldDefList oldCols;
    bool destHasId = false;
    bool oldHasId = false, oldHasMigration = false, oldHasFavorite = false;
    qint64 maxId = 0;
    QSet<qint64> updateIds;
    QHash<QString, qint64> updateKeys; // compared values of an update row -> its rowid
    QList<int> srcOf;                  // per destination column: the source column, or -1
    QList<FieldType> srcType;          // per destination column: the old field's type, or ftUnknown
    QList<int> compared;               // destination columns of the equality test
    QSet<int> strictColumns;           // key and enciphered columns: a value that does not fit fails
    QList<int> cut, lost;              // per destination column: values cut / not carried over
    QList<qint64> idsLeftOut, idsChanged;
    std::unique_ptr<TDDAutoIncrement> autoIncrement;
};

void TRebuilder::Exec(const QString& sql)
{
    Statement(s, sql, table).Exec();
}

qint64 TRebuilder::Count(const QString& name)
{
    Statement count(s, QStringLiteral("SELECT count(*) FROM %1.%2").arg(QuoteIdent(schema), QuoteIdent(name)), table);
    count.Step();
    return count.ColumnInt64(0);
}

void TRebuilder::Hook(const QString& step)
{
    if (r.StepHook)
        r.StepHook(step);
}

void TRebuilder::Locate()
{
    db = s.ResolveDatabase(r.Database);
    schema = s.Schema(db);
    table = ParseTableName(r.Table).Name;
    work = DDWorkTableName(table);
    dest = &r.Layout.Fields;
    oldExists = s.TableExists(db, table);
    if (oldExists) {
        oldCols = TableColumns(s, db, table);
        oldHasId = IndexOf(oldCols, QStringLiteral("Id")) >= 0;
        oldHasMigration = IndexOf(oldCols, QStringLiteral("Migration")) >= 0;
        oldHasFavorite = IndexOf(oldCols, QStringLiteral("Favorite")) >= 0;
    }
    destHasId = !dest->isEmpty() && SameName(dest->first().Name, "ID");
    if (oldExists && !r.CopyOver && !r.UpdateReplacesRows)
        ThrowInvalidOperation(QStringLiteral("%1 exists; it is rebuilt only with its rows copied over").arg(table),
                              table);
}

void TRebuilder::CreateWorkTable()
{
    // The indexes are checked against the fields now and built after the copy, which is faster and keeps their
    // names those of the final table.
    CreateTableStatements(s, schema, table, *dest, r.Layout.Indexes);
    IndexDefList primary;
    for (const IndexDef& ix : r.Layout.Indexes) {
        if (ix.Options & ixPrimary)
            primary << ix;
    }
    Exec(QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(QuoteIdent(schema), QuoteIdent(work)));
    // With its key, which tells the copy a repeated id, and on the server its columns' comments, which keep each
    // field's declaration: the update file's rows are stored by the fields as declared (a counter field numbers the
    // rows that leave it empty).
    for (const QString& sql : CreateTableStatements(s, schema, work, *dest, primary))
        Exec(sql);
    Hook(QStringLiteral("created"));
}

void TRebuilder::Import(const QString& file, int& stored, bool strict)
{
    const TDDCsvFile csv = DDReadCsvFile(file);
    if (!csv.Error.isEmpty())
        throw DbError(DbError::Kind::General, csv.Error, table);
    const TDDImportResult imported = DDImportCsvIntoTable(s, db, work, csv, file, strict);
    stored += imported.Stored;
    for (const QString& e : imported.Errors)
        res.LogLines << QStringLiteral("%1 (%2): %3").arg(table, file, e);
}

void TRebuilder::PrepareUpdateLookups()
{
    if (destHasId) {
        Statement ids(s,
                      QStringLiteral("SELECT %1 FROM %2.%3")
                          .arg(QuoteIdent(dest->first().Name), QuoteIdent(schema), QuoteIdent(work)),
                      table);
        while (ids.Step()) {
            if (!ids.ColumnIsNull(0)) {
                updateIds.insert(ids.ColumnInt64(0));
                maxId = std::max(maxId, ids.ColumnInt64(0));
            }
        }
    }
    if (oldExists && oldHasId) {
        Statement most(s, QStringLiteral("SELECT max(\"Id\") FROM %1.%2").arg(QuoteIdent(schema), QuoteIdent(table)),
                       table);
        if (most.Step())
            maxId = std::max(maxId, most.ColumnInt64(0));
    }
}

QString TRebuilder::CopySql(bool& custom, const QString& extra) const
{
    custom = !r.MigrationSql.trimmed().isEmpty();
    if (custom)
        return s.Translate(r.MigrationSql, db).Sql;
    QString sql = SourceFrom(extra);
    if (oldHasId)
        sql += QStringLiteral(" ORDER BY \"Id\"");
    return QStringLiteral("SELECT *") + sql;
}

// " FROM" the old table, with the conditions its copied rows meet.
QString TRebuilder::SourceFrom(const QString& extra) const
{
    QString sql = QStringLiteral(" FROM %1.%2").arg(QuoteIdent(schema), QuoteIdent(table));
    QStringList conditions;
    // Only when the update file supplies the vendor's rows anew are the old rows narrowed to those the clerk
    // made (Migration 'Y'); a plain restructure keeps every row.
    if (oldHasMigration && res.UpdateRows > 0)
        conditions << QStringLiteral("\"Migration\" = 'Y'");
    if (!r.SourceFilter.trimmed().isEmpty())
        conditions << QLatin1Char('(') + r.SourceFilter + QLatin1Char(')');
    if (!extra.isEmpty())
        conditions << extra;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return sql;
}

// The set-based copy takes the rows as they are: it cannot merge update rows, encipher values or convert a
// value to another kind of stored value. Those cases copy row by row.
bool TRebuilder::SetCopyAllowed() const
{
    if (!r.MigrationSql.trimmed().isEmpty() || res.UpdateRows > 0 || !updateIds.isEmpty() || !updateKeys.isEmpty())
        return false;
    if (destHasId && srcOf[0] < 0)
        return false;
    for (int j = 0; j < dest->size(); ++j) {
        if (srcOf[j] < 0)
            continue;
        if (srcType[j] == ftUnknown || StorageOf(srcType[j]) != StorageOf(dest->at(j).DataType))
            return false;
        if (r.Encipher && r.Layout.EncryptedFields.contains(dest->at(j).Name, Qt::CaseInsensitive))
            return false;
    }
    for (int j : autoIncrement->Columns()) {
        if (srcOf[j] < 0)
            return false;
    }
    return true;
}

// The rows the set-based copy takes: those with an id that no earlier row (by rowid) holds, and every counter
// filled. The others need a free id or counter value, which the row-by-row copy gives.
QString TRebuilder::SetRowCondition() const
{
    const QString source = QuoteIdent(schema) + QLatin1Char('.') + QuoteIdent(table);
    QStringList tests;
    QSet<int> notEmpty(autoIncrement->Columns().cbegin(), autoIncrement->Columns().cend());
    if (destHasId) {
        const QString id = QuoteIdent(oldCols[IndexOf(oldCols, dest->first().Name)].Name);
        tests << QStringLiteral("rowid IN (SELECT min(rowid) FROM %1 GROUP BY %2)").arg(source, id);
        notEmpty.insert(0);
    }
    QList<int> columns = notEmpty.values();
    std::sort(columns.begin(), columns.end());
    for (int j : columns)
        tests << QuoteIdent(oldCols[IndexOf(oldCols, dest->at(j).Name)].Name) + QStringLiteral(" IS NOT NULL");
    return tests.join(QStringLiteral(" AND "));
}

void TRebuilder::CopySet(const Statement& select, const QString& condition)
{
    QStringList names, values, cutTests;
    QList<int> cutColumns;
    for (int j = 0; j < dest->size(); ++j) {
        names << QuoteIdent(dest->at(j).Name);
        values << SetCopyValue(select, j, cutTests, cutColumns);
    }
    const QString from = SourceFrom(condition);
    if (!cutTests.isEmpty())
        CountSetCuts(from, cutTests, cutColumns);
    Statement insert(s,
                     QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %4")
                             .arg(QuoteIdent(schema), QuoteIdent(work), names.join(QStringLiteral(", ")),
                                  values.join(QStringLiteral(", "))) +
                         from,
                     table);
    const int copied = insert.Exec();
    res.OldRows += copied;
    res.Copied += copied;
    res.CopiedBySet = copied;
    if (destHasId) {
        Statement most(s, QStringLiteral("SELECT max(%1) FROM %2.%3")
                              .arg(QuoteIdent(dest->first().Name), QuoteIdent(schema), QuoteIdent(work)),
                       table);
        if (most.Step())
            maxId = std::max(maxId, most.ColumnInt64(0));
    }
}

// The expression that copies column j; a text column made narrower is cut, and the count of its cut values is
// asked for by a test added to cutTests.
QString TRebuilder::SetCopyValue(const Statement& select, int j, QStringList& cutTests, QList<int>& cutColumns) const
{
    const FieldDef& d = dest->at(j);
    if (srcOf[j] < 0)
        return QStringLiteral("NULL");
    // The old table's own column name, which matched the dictionary's field.
    const QString column = QuoteIdent(select.ColumnName(srcOf[j]));
    // A field that keeps or widens its width holds no value too long for it: copied as it is.
    const int old = IndexOf(oldCols, d.Name);
    const bool narrower =
        old < 0 || oldCols[old].DataType != ftString || oldCols[old].Size <= 0 || oldCols[old].Size > d.Size;
    if (d.DataType != ftString || d.Size <= 0 || !narrower)
        return column;
    const QString tooLong = QStringLiteral("length(%1) > %2").arg(column).arg(d.Size);
    cutTests << QStringLiteral("coalesce(sum(CASE WHEN %1 THEN 1 ELSE 0 END), 0)").arg(tooLong);
    cutColumns << j;
    return QStringLiteral("CASE WHEN %1 THEN substr(%2, 1, %3) ELSE %2 END").arg(tooLong, column).arg(d.Size);
}

void TRebuilder::CountSetCuts(const QString& from, const QStringList& cutTests, const QList<int>& cutColumns)
{
    Statement counts(s, QStringLiteral("SELECT ") + cutTests.join(QStringLiteral(", ")) + from, table);
    if (!counts.Step())
        return;
    for (int k = 0; k < cutColumns.size(); ++k)
        cut[cutColumns[k]] += int(counts.ColumnInt64(k));
}

void TRebuilder::MapColumns(Statement& select)
{
    QStringList names;
    for (int c = 0; c < select.ColumnCount(); ++c)
        names << select.ColumnName(c);
    for (int j = 0; j < dest->size(); ++j) {
        const FieldDef& d = dest->at(j);
        int src = -1;
        for (int c = 0; c < names.size() && src < 0; ++c) {
            if (names[c].compare(d.Name, Qt::CaseInsensitive) == 0)
                src = c;
        }
        srcOf << src;
        const int old = IndexOf(oldCols, d.Name);
        srcType << (old >= 0 ? oldCols[old].DataType : ftUnknown);
        cut << 0;
        lost << 0;
        if (src >= 0 && d.DataType != ftAutoInc && !SameName(d.Name, "Id") && !SameName(d.Name, "Favorite") &&
            !SameName(d.Name, "Migration"))
            compared << j;
        if (r.Layout.EncryptedFields.contains(d.Name, Qt::CaseInsensitive))
            strictColumns.insert(j);
    }
    if (destHasId)
        strictColumns.insert(0);
    for (const IndexDef& ix : r.Layout.Indexes) {
        if (ix.Options & ixPrimary) {
            for (const QString& f : ix.FieldList())
                strictColumns.insert(IndexOf(*dest, f));
        }
    }
}

QVariant TRebuilder::Convert(int j, const QVariant& value)
{
    if (value.isNull())
        return value;
    const FieldDef& d = dest->at(j);
    const FieldType from = srcType[j];
    if ((from != ftUnknown && StorageOf(from) == StorageOf(d.DataType)) ||
        (from == ftUnknown && NaturalFor(d.DataType, value))) {
        if (d.DataType == ftString && d.Size > 0 && value.toString().size() > d.Size) {
            ++cut[j];
            return value.toString().left(d.Size);
        }
        return value;
    }
    QString text = from != ftUnknown ? StoredToText(from, value) : value.toString();
    // A column made narrower keeps what fits and the restructure counts what it cut; the store itself
    // refuses a text too long for its column.
    if (d.DataType == ftString && d.Size > 0 && text.size() > d.Size) {
        ++cut[j];
        text.truncate(d.Size);
    }
    try {
        return TextToStored(d.DataType, d.Size, text, d.Name);
    } catch (const InvalidValueError& e) {
        if (strictColumns.contains(j))
            throw;
        ++lost[j];
        return {};
    }
}

QString TRebuilder::RowKey(const QList<QVariant>& values) const
{
    QString key;
    for (int j : compared) {
        const QVariant& v = values[j];
        key += v.isNull() ? QStringLiteral("\x01") : QString::number(v.typeId()) + QLatin1Char(':') + v.toString();
        key += QChar(0x1F);
    }
    return key;
}

void TRebuilder::Insert(QList<QVariant>& values, Statement& insert)
{
    autoIncrement->Fill(values);
    for (int attempt = 0;; ++attempt) {
        try {
            insert.Reset();
            insert.BindAll(values);
            insert.Exec();
            break;
        } catch (const KeyViolationError&) {
            insert.Reset();
            // Two old rows with one id (a table without a primary key): the later one gets a free id.
            if (!destHasId || attempt > 0)
                throw;
            idsChanged << values[0].toLongLong();
            values[0] = QVariant(qlonglong(++maxId));
            ++res.Renumbered;
        }
    }
    if (destHasId)
        maxId = std::max(maxId, values[0].toLongLong());
}

// Returns false when the row is not copied.
bool TRebuilder::CopyRow(QList<QVariant>& values, Statement& insert)
{
    if (destHasId && (srcOf[0] < 0 || values[0].isNull()))
        values[0] = QVariant(qlonglong(++maxId));
    if (!updateKeys.isEmpty()) {
        const auto hit = updateKeys.constFind(RowKey(values));
        if (hit != updateKeys.cend()) {
            ++res.SkippedEqual;
            if (oldHasFavorite && IndexOf(*dest, QStringLiteral("Favorite")) >= 0)
                Exec(QStringLiteral("UPDATE %1.%2 SET \"Favorite\" = 'Y' WHERE rowid = %3")
                         .arg(QuoteIdent(schema), QuoteIdent(work))
                         .arg(hit.value()));
            return false;
        }
    }
    if (destHasId && updateIds.contains(values[0].toLongLong())) {
        if (!oldHasMigration) {
            ++res.SkippedIdTaken;
            idsLeftOut << values[0].toLongLong();
            return false;
        }
        idsChanged << values[0].toLongLong();
        values[0] = QVariant(qlonglong(++maxId));
        ++res.Renumbered;
    }
    if (r.Encipher) {
        for (int j = 0; j < values.size(); ++j) {
            if (!values[j].isNull() && r.Layout.EncryptedFields.contains(dest->at(j).Name, Qt::CaseInsensitive))
                values[j] = r.Encipher(values[j].toString());
        }
    }
    Insert(values, insert);
    return true;
}

void TRebuilder::CopyRows()
{
    PrepareUpdateLookups();
    res.OldTableRows = oldExists ? int(Count(table)) : 0;
    bool custom = false;
    const QString sql = CopySql(custom);
    StartAutoIncrement();
    auto select = std::make_unique<Statement>(s, sql, table);
    select->BindAll(r.MigrationParams);
    MapColumns(*select);
    if (SetCopyAllowed()) {
        const QString condition = SetRowCondition();
        CopySet(*select, condition);
        if (condition.isEmpty()) {
            EndCopy(res.OldTableRows);
            return;
        }
        // The rest, which the set-based copy left, row by row.
        select = std::make_unique<Statement>(s, CopySql(custom, QStringLiteral("NOT (%1)").arg(condition)), table);
    }
    if (res.UpdateRows > 0 && !compared.isEmpty())
        CollectUpdateKeys();
    CopyEachRow(*select, custom ? 0 : res.OldTableRows);
}

// The counters of the new table go on from the highest value the old table holds.
void TRebuilder::StartAutoIncrement()
{
    autoIncrement = std::make_unique<TDDAutoIncrement>(s, db, work, *dest);
    for (int j : autoIncrement->Columns()) {
        if (!oldExists || IndexOf(oldCols, dest->at(j).Name) < 0)
            continue;
        Statement most(s,
                       QStringLiteral("SELECT max(%1) FROM %2.%3")
                           .arg(QuoteIdent(dest->at(j).Name), QuoteIdent(schema), QuoteIdent(table)),
                       table);
        if (most.Step())
            autoIncrement->Raise(j, most.ColumnInt64(0));
    }
}

// The compared values of every update row already in the work table, so that an equal old row is not copied again.
void TRebuilder::CollectUpdateKeys()
{
    QStringList cols;
    for (int j : compared)
        cols << QuoteIdent(dest->at(j).Name);
    Statement rows(s,
                   QStringLiteral("SELECT rowid, %1 FROM %2.%3")
                       .arg(cols.join(QStringLiteral(", ")), QuoteIdent(schema), QuoteIdent(work)),
                   table);
    QList<QVariant> values(dest->size());
    while (rows.Step()) {
        for (int k = 0; k < compared.size(); ++k)
            values[compared[k]] = rows.Column(k + 1);
        updateKeys.insert(RowKey(values), rows.ColumnInt64(0));
    }
}

QString TRebuilder::RowInsertSql() const
{
    QStringList names, places;
    for (int j = 0; j < dest->size(); ++j) {
        names << QuoteIdent(dest->at(j).Name);
        places << QStringLiteral("?%1").arg(j + 1);
    }
    return QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
        .arg(QuoteIdent(schema), QuoteIdent(work), names.join(QStringLiteral(", ")), places.join(QStringLiteral(", ")));
}

// total: the rows the progress counts towards (0 when a migration statement makes it unknown).
void TRebuilder::CopyEachRow(Statement& select, int total)
{
    Statement insert(s, RowInsertSql(), table);
    QList<QVariant> values(dest->size());
    while (select.Step()) {
        ++res.OldRows;
        for (int j = 0; j < dest->size(); ++j)
            values[j] = srcOf[j] >= 0 ? Convert(j, select.Column(srcOf[j])) : QVariant();
        if (CopyRow(values, insert))
            ++res.Copied;
        if (r.Progress && (res.OldRows % 1000 == 0))
            r.Progress(res.OldRows, total);
    }
    EndCopy(total);
}

void TRebuilder::EndCopy(int total)
{
    if (r.Progress)
        r.Progress(res.OldRows, total);
    LogCopy();
}

// The values a narrower column cut and those its new type could not hold, column by column.
void TRebuilder::LogCutValues()
{
    for (int j = 0; j < dest->size(); ++j) {
        if (cut[j] > 0)
            res.LogLines << QStringLiteral("%1: %2 value(s) of %3 cut to %4 characters")
                                .arg(table)
                                .arg(cut[j])
                                .arg(dest->at(j).Name)
                                .arg(dest->at(j).Size);
        if (lost[j] > 0)
            res.LogLines << QStringLiteral("%1: %2 value(s) of %3 do not fit its new type and were left empty")
                                .arg(table)
                                .arg(lost[j])
                                .arg(dest->at(j).Name);
    }
}

void TRebuilder::LogCopy()
{
    LogCutValues();
    for (const FieldDef& old : oldCols) {
        if (IndexOf(*dest, old.Name) < 0)
            res.LogLines << QStringLiteral("%1: field %2 is no longer in the table; its values are not kept")
                                .arg(table, old.Name);
    }
    if (oldExists && res.OldRows < res.OldTableRows)
        res.LogLines << QStringLiteral("%1: the migration statement kept %2 of the %3 old rows; %4 left out")
                            .arg(table)
                            .arg(res.OldRows)
                            .arg(res.OldTableRows)
                            .arg(res.OldTableRows - res.OldRows);
    if (res.SkippedEqual > 0)
        res.LogLines << QStringLiteral("%1: %2 old row(s) equal to update rows were not copied again")
                            .arg(table)
                            .arg(res.SkippedEqual);
    if (!idsLeftOut.isEmpty())
        res.LogLines << QStringLiteral("%1: %2 old row(s) not copied, their ids are held by update rows: %3")
                            .arg(table)
                            .arg(idsLeftOut.size())
                            .arg(IdList(idsLeftOut));
    if (!idsChanged.isEmpty())
        res.LogLines << QStringLiteral("%1: %2 old row(s) got new ids, their ids were taken: %3")
                            .arg(table)
                            .arg(idsChanged.size())
                            .arg(IdList(idsChanged));
}

// Before anything is copied: the columns the layout drops must be empty.
void TRebuilder::RefuseDroppedValues()
{
    if (!r.KeepEveryValue || !oldExists || r.UpdateReplacesRows)
        return;
    QStringList held;
    for (const FieldDef& old : std::as_const(oldCols)) {
        if (IndexOf(*dest, old.Name) >= 0)
            continue;
        Statement rows(s,
                       QStringLiteral("SELECT count(*) FROM %1.%2 WHERE %3 IS NOT NULL AND CAST(%3 AS TEXT) <> ''")
                           .arg(QuoteIdent(schema), QuoteIdent(table), QuoteIdent(old.Name)),
                       table);
        const qint64 count = rows.Step() ? rows.ColumnInt64(0) : 0;
        if (count > 0)
            held << QStringLiteral(
                        "the column %1 holds values in %2 row(s) but the data dictionary has no field for it")
                        .arg(old.Name)
                        .arg(count);
    }
    if (!held.isEmpty())
        throw DbError(DbError::Kind::General,
                      QStringLiteral("%1: %2. The table is left as it was: restructuring it would lose those values.")
                          .arg(table, held.join(QStringLiteral("; "))),
                      table);
}

// After the copy, before the old table goes: no value may have been cut or left empty on the way.
void TRebuilder::RefuseChangedValues()
{
    if (!r.KeepEveryValue)
        return;
    QStringList changed;
    for (int j = 0; j < dest->size(); ++j) {
        const FieldDef& d = dest->at(j);
        if (cut[j] > 0)
            changed << QStringLiteral("%1 value(s) of %2 are longer than its %3 characters")
                           .arg(cut[j])
                           .arg(d.Name)
                           .arg(d.Size);
        if (lost[j] > 0)
            changed << QStringLiteral("%1 value(s) of %2 cannot be taken as its type %3")
                           .arg(lost[j])
                           .arg(d.Name, FieldTypeName(d.DataType));
    }
    if (!changed.isEmpty())
        throw DbError(DbError::Kind::General,
                      QStringLiteral("%1: %2. The table is left as it was: restructuring it would lose those values.")
                          .arg(table, changed.join(QStringLiteral("; "))),
                      table);
}

void TRebuilder::Replace()
{
    if (oldExists) {
        DropSearchIndexes(s, schema, table); // the new table gets those of its layout with its other indexes
        Exec(QStringLiteral("DROP TABLE %1.%2").arg(QuoteIdent(schema), QuoteIdent(table)));
    }
    DropWorkKeyIndexes();
    Exec(QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(QuoteIdent(schema), QuoteIdent(work), QuoteIdent(table)));
    const QStringList statements = CreateTableStatements(s, schema, table, *dest, IndexesToBuild());
    for (qsizetype i = 1; i < statements.size(); ++i)
        Exec(statements[i]);
    Hook(QStringLiteral("replaced"));
}

// On the server the work table's key is an index of its own, named after the work table: it goes before the table
// takes its name, and the table's own indexes are made after. The embedded files keep the key in the table.
void TRebuilder::DropWorkKeyIndexes()
{
    if (s.GetEngine().EngineKind() != Engine::Kind::Postgres)
        return;
    Statement list(s, QStringLiteral("SELECT indexname FROM pg_catalog.pg_indexes WHERE schemaname = ?1 AND "
                                     "tablename = ?2 AND starts_with(indexname, ?3)"),
                   table);
    list.Bind(1, schema.toLower());
    list.Bind(2, work.toLower());
    list.Bind(3, work.toLower() + QLatin1Char('$'));
    QStringList names;
    while (list.Step())
        names << list.Column(0).toString();
    for (const QString& name : std::as_const(names))
        Exec(QStringLiteral("DROP INDEX %1.%2").arg(QuoteIdent(schema.toLower()), QuoteIdent(name)));
}

IndexDefList TRebuilder::IndexesToBuild()
{
    IndexDefList indexes = r.Layout.Indexes;
    for (IndexDef& index : indexes) {
        if (!(index.Options & ixUnique) || (index.Options & ixPrimary))
            continue;
        const QStringList keys = RepeatedKeys(index);
        if (keys.isEmpty())
            continue;
        index.Options &= ~IndexOptions(ixUnique);
        res.RepeatedKeys << TDDRepeatedKeys{index.Name, index.Fields, keys};
    }
    return indexes;
}

// The keys that more than one row of the table holds, compared as the index compares them (rows with an empty
// field never collide in a unique index).
QStringList TRebuilder::RepeatedKeys(const IndexDef& index)
{
    QStringList keys, present;
    for (const QString& field : index.FieldList()) {
        keys << QuoteIdent(field) +
                    ((index.Options & ixCaseInsensitive) ? QLatin1Char(' ') + NoCaseCollation(s) : QString());
        present << QuoteIdent(field) + QStringLiteral(" IS NOT NULL");
    }
    const QString key = keys.join(QStringLiteral(", "));
    Statement select(s,
                     QStringLiteral("SELECT %1 FROM %2.%3 WHERE %4 GROUP BY %1 HAVING count(*) > 1 ORDER BY %1")
                         .arg(key, QuoteIdent(schema), QuoteIdent(table), present.join(QStringLiteral(" AND "))),
                     table);
    QStringList repeated;
    while (select.Step()) {
        QStringList parts;
        for (int i = 0; i < select.ColumnCount(); ++i)
            parts << select.Column(i).toString();
        repeated << parts.join(QStringLiteral(" / "));
    }
    return repeated;
}

TDDRebuildResult TRebuilder::Run()
{
    Locate();
    Transaction tx(s, QStringLiteral("Rebuild of ") + table);
    LockTableStructure(s, db, table);
    CreateWorkTable();
    if (!r.UpdateFile.isEmpty())
        Import(r.UpdateFile, res.UpdateRows, false);
    if (!r.SeedFile.isEmpty())
        Import(r.SeedFile, res.SeedRows, false);
    if (oldExists && r.UpdateReplacesRows) {
        res.OldTableRows = int(Count(table));
        res.LogLines << QStringLiteral("%1: the %2 rows of the reference table were replaced by the %3 rows of %4")
                            .arg(table)
                            .arg(res.OldTableRows)
                            .arg(res.UpdateRows)
                            .arg(r.UpdateFile);
    } else if (oldExists || (r.CopyOver && !r.MigrationSql.trimmed().isEmpty())) {
        RefuseDroppedValues();
        CopyRows();
        RefuseChangedValues();
    }
    Hook(QStringLiteral("copied"));
    const qint64 written = Count(work);
    if (written != res.UpdateRows + res.SeedRows + res.Copied)
        throw DbError(DbError::Kind::General,
                      QStringLiteral("%1: the new table holds %2 rows where %3 were written")
                          .arg(table)
                          .arg(written)
                          .arg(res.UpdateRows + res.SeedRows + res.Copied),
                      table);
    Replace();
    tx.Commit();
    return res;
}

} // namespace

QString DDWorkTableName(const QString& table)
{
    return QStringLiteral("__rebuild_") + table;
}

TDDRebuildResult DDRebuildTable(Session& session, const TDDRebuildRequest& request)
{
    return TRebuilder(session, request).Run();
}
