/*
 * Checks a company's tables one by one, salvages damaged ones and brings the others' layout into
 * line with a template company. FixAll opens both databases and hands each table that is not a
 * work table to FixTable, which checks the pages first, calls Salvage if they are damaged, and
 * then compares layouts and rebuilds where they differ. Rows that cannot be carried over go into a
 * repair database, which RepairSchema creates on first use and CloseRepair closes. The database
 * names in m_sourceDb and m_templateDb are set by OpenRepairDatabases, so the other steps rely on
 * it having run. The first table that fails ends the walk.
 */
#include "admin/repair/uRepairTable.h"

#include "Lib/dictionary/DDAudit.h"
#include "Lib/dictionary/DDRebuild.h"
#include "admin/repair/TableSalvage.h"
#include "platform/db/DbError.h"
#include "platform/db/Engine.h"
#include "platform/db/Schema.h"
#include "platform/db/SearchIndex.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

using namespace kyx::db;

namespace
{
// Thrown inside FixAll's try block, the message becomes an entry in result.Errors; thrown from
// CheckRepairFolders, it leaves FixAll as an exception.
[[noreturn]] void abortWith(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// Tables with these prefixes are neither checked nor rebuilt. The prefix "sqlite_" is reserved by
// SQLite for its own tables.
bool isWorkTable(const QString& name)
{
    return name.startsWith(QStringLiteral("OLD_"), Qt::CaseInsensitive) ||
           name.startsWith(QStringLiteral("__rebuild_"), Qt::CaseInsensitive) ||
           name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive) ||
           IsSearchIndexTable(name); // kept by its table's triggers, made again with it
}

// Takes the list by value, so the caller's names keep their case. It lets SameLayout treat "Code"
// and "CODE" as the same field.
FieldDefList lowered(FieldDefList fields)
{
    for (FieldDef& f : fields)
        f.Name = f.Name.toLower();
    return fields;
}

// The rows of `table` that no unique key of the layout refuses: the first row (by rowid) of each key.
QString carriedCondition(const QString& table, const IndexDefList& indexes)
{
    // Stays empty when the layout has no unique key besides a lone Id; KeepRejectedRows reads an
    // empty condition as "no row is refused".
    QStringList tests;
    for (const IndexDef& index : indexes) {
        if (!(index.Options & (ixUnique | ixPrimary)))
            continue;
        const QStringList fields = index.FieldList();
        if (fields.size() == 1 && fields.first().compare(QStringLiteral("Id"), Qt::CaseInsensitive) == 0)
            continue; // a repeated id is given a free one by the rebuild
        QStringList quoted, nulls, present;
        for (const QString& f : fields) {
            quoted << QuoteIdent(f);
            nulls << QuoteIdent(f) + QStringLiteral(" IS NULL");
            present << QuoteIdent(f) + QStringLiteral(" IS NOT NULL");
        }
        // Example for a unique key on Code: rowids 1 and 2 hold "A" and rowid 3 holds null. Row 1
        // passes as the lowest rowid of its group, row 3 passes because a unique index lets nulls
        // repeat, and row 2 is refused. In a key of several fields one null is enough to pass. The
        // table stands here under its bare name, which the callers replace with the qualified one.
        tests << QStringLiteral("(rowid IN (SELECT min(rowid) FROM %1 WHERE %2 GROUP BY %3) OR %4)")
                     .arg(QuoteIdent(table), present.join(QStringLiteral(" AND ")), quoted.join(QStringLiteral(", ")),
                          nulls.join(QStringLiteral(" OR ")));
    }
    // A row must pass the test of every key, since a single refusal would stop its insert.
    return tests.join(QStringLiteral(" AND "));
}
} // namespace

// Only notes the folders; nothing is opened until FixAll runs. The session is held by reference
// and must outlive this object.
TTableRepair::TTableRepair(Session& session, QString sourceFolder, QString templateFolder, QString repairFolder)
    : m_session(session), m_source(std::move(sourceFolder)), m_template(std::move(templateFolder)),
      m_repair(std::move(repairFolder))
{
}

void TTableRepair::Exec(const QString& sql)
{
    // The embedded engine gets the text directly through sqlite3_exec, so there it must be plain
    // SQLite SQL.
    if (OnServer(m_session)) {
        Statement(m_session, sql, QStringLiteral("Repair")).Exec();
        return;
    }
    char* error = nullptr;
    if (sqlite3_exec(m_session.Handle(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString why = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw DbError(DbError::Kind::General, why);
    }
}

// Returns an empty string when no problem was found and the reason otherwise; FixTable decides on
// that alone.
QString TTableRepair::QuickCheck(const QString& schema, const QString& table)
{
    // The database server keeps its own pages sound (a damaged page stops the server, not one table): there a
    // table is checked for its layout alone.
    if (OnServer(m_session))
        return {};
    sqlite3_stmt* statement = nullptr;
    const QString sql = QStringLiteral("PRAGMA %1.quick_check(%2)").arg(QuoteIdent(schema), QuoteIdent(table));
    // With a damaged schema even preparing the check can fail, and that error is then reported as
    // the problem.
    if (sqlite3_prepare_v2(m_session.Handle(), sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(m_session.Handle()));
    QString result;
    // Only the first row is read: quick_check answers with a single "ok" for a sound table, and
    // otherwise the first problem is enough to start the salvage.
    const int rc = sqlite3_step(statement);
    result = rc == SQLITE_ROW ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
                              : QString::fromUtf8(sqlite3_errmsg(m_session.Handle()));
    sqlite3_finalize(statement);
    return result == u"ok" ? QString() : result;
}

bool TTableRepair::SameLayout(const QString& table)
{
    return lowered(TableColumns(m_session, m_sourceDb, table)) == lowered(TableColumns(m_session, m_templateDb, table)) &&
           IndexesMatch(TableIndexes(m_session, m_sourceDb, table), TableIndexes(m_session, m_templateDb, table));
}

QString TTableRepair::RepairSchema()
{
    // The folder and its database are made on first need, so a run with nothing to keep aside does
    // not create them.
    if (m_repairDb.isEmpty()) {
        if (!QDir().mkpath(m_repair))
            abortWith(QStringLiteral("Unable to create directory %1").arg(m_repair));
        m_repairDb = m_session.ResolveDatabase(m_repair);
    }
    return m_session.Schema(m_repairDb);
}

void TTableRepair::CloseRepair()
{
    if (!m_repairDb.isEmpty())
        m_session.CloseDatabase(m_repairDb);
    // Clearing the name makes the next RepairSchema call resolve the database again instead of
    // using a closed one.
    m_repairDb.clear();
}

int TTableRepair::KeepRejectedRows(const QString& table, const QString& carried)
{
    if (carried.isEmpty())
        return 0;
    // The session can have several databases open that hold a table of this name, so the source is
    // named with its schema, inside the condition's subqueries as well.
    const QString source = QuoteIdent(m_session.Schema(m_sourceDb)) + QLatin1Char('.') + QuoteIdent(table);
    const QString refused = QStringLiteral("SELECT * FROM %1 WHERE NOT (%2)")
                                .arg(source, QString(carried).replace(QuoteIdent(table), source));
    // Asked before RepairSchema is called, so that the repair database is not created for a table
    // without refused rows.
    if (!HasRows(refused))
        return 0;
    const QString keptName = QStringLiteral("KEYVIOL_") + table;
    const QString rejected =
        QuoteIdent(RepairSchema()) + QLatin1Char('.') + QuoteIdent(OnServer(m_session) ? keptName.toLower() : keptName);
    // Replaces the table of an earlier run. CREATE TABLE AS copies the values without any keys, so
    // the repeated rows fit in.
    Exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(rejected));
    Exec(QStringLiteral("CREATE TABLE %1 AS %2").arg(rejected, refused));
    return CountRows(rejected);
}

// LIMIT 1 is appended to the text, so the select must not end in a semicolon or have a limit of
// its own.
bool TTableRepair::HasRows(const QString& select)
{
    if (OnServer(m_session)) {
        Statement probe(m_session, select + QStringLiteral(" LIMIT 1"), QStringLiteral("Repair"));
        return probe.Step();
    }
    sqlite3_stmt* probe = nullptr;
    bool any = false;
    if (sqlite3_prepare_v2(m_session.Handle(), (select + QStringLiteral(" LIMIT 1")).toUtf8().constData(), -1, &probe,
                           nullptr) == SQLITE_OK)
        any = sqlite3_step(probe) == SQLITE_ROW;
    sqlite3_finalize(probe);
    return any;
}

int TTableRepair::CountRows(const QString& qualifiedTable)
{
    if (OnServer(m_session)) {
        Statement count(m_session, QStringLiteral("SELECT count(*) FROM %1").arg(qualifiedTable), QStringLiteral("Repair"));
        return count.Step() ? int(count.ColumnInt64(0)) : 0;
    }
    sqlite3_stmt* count = nullptr;
    int rows = 0;
    if (sqlite3_prepare_v2(m_session.Handle(),
                           QStringLiteral("SELECT count(*) FROM %1").arg(qualifiedTable).toUtf8().constData(), -1, &count,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
        rows = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    return rows;
}

void TTableRepair::KeepDamagedFile()
{
    // The file is copied once per object, before the first damaged table is removed. With a second
    // damaged table that copy still holds both; copying again would overwrite it with a file that
    // already lacks the first.
    if (m_damagedKept)
        return;
    // Called for its effect: it makes sure that the repair folder exists.
    RepairSchema();
    const QString copy = m_repair + QStringLiteral("/Damaged-") + Session::DatabaseFileName;
    // QFile::copy does not overwrite, so a copy from an earlier run has to go first.
    QFile::remove(copy);
    if (!QFile::copy(m_session.FilePath(m_sourceDb), copy))
        throw DbError(DbError::Kind::General, QStringLiteral("The damaged database could not be kept in %1").arg(m_repair));
    m_damagedKept = true;
}

bool TTableRepair::Salvage(const QString& table, const QString& problem, TTableRepairResult& result)
{
    try {
        // The layout is read now because RemoveDamagedTable deletes the schema entries it comes
        // from.
        const FieldDefList fields = TableColumns(m_session, m_sourceDb, table);
        const IndexDefList indexes = TableIndexes(m_session, m_sourceDb, table);
        KeepDamagedFile();
        const TSalvageResult saved = SalvageRows(m_session, m_session.FilePath(m_sourceDb), table, RepairSchema());
        // Nothing read while rows are, or may be, lost (Lost above 0 or -1) stops here with the
        // table left in place. Nothing read and Lost = 0 is a table with no rows to save, which is
        // simply made anew.
        if (saved.Read == 0 && saved.Lost != 0) {
            result.Errors << QStringLiteral("%1 is damaged and none of its rows can be read: %2").arg(table, problem);
            return false;
        }
        // From here the saved rows exist only in SALVAGED_<table> and in the kept copy of the
        // file, so both must be complete before this call.
        RemoveDamagedTable(m_session, m_sourceDb, table);
        RestoreSalvagedRows(table, fields, indexes);
        NoteSalvage(table, problem, saved, result);
        return true;
    } catch (const std::exception& e) {
        result.Errors << QStringLiteral("%1 is damaged and could not be salvaged: %2 (%3)")
                             .arg(table, problem, QString::fromUtf8(e.what()));
        return false;
    }
}

// Makes the table anew with its columns and indexes and fills it with the rows saved from it, at once or not at all.
void TTableRepair::RestoreSalvagedRows(const QString& table, const FieldDefList& fields, const IndexDefList& indexes)
{
    // The first statement creates the table, the rows go in, and the remaining statements follow.
    // SELECT * matches columns by position, which works because the salvage table was built from
    // the same source table. Should a later statement fail, for instance because saved rows break
    // a unique index, the table and its rows are rolled back together.
    const QString schema = QuoteIdent(m_session.Schema(m_sourceDb));
    const QStringList create = CreateTableStatements(m_session.Schema(m_sourceDb), table, fields, indexes);
    Exec(QStringLiteral("BEGIN"));
    try {
        Exec(create.first());
        Exec(QStringLiteral("INSERT INTO %1.%2 SELECT * FROM %3.%4")
                 .arg(schema, QuoteIdent(table), QuoteIdent(RepairSchema()),
                      QuoteIdent(QStringLiteral("SALVAGED_") + table)));
        for (qsizetype i = 1; i < create.size(); ++i)
            Exec(create[i]);
        Exec(QStringLiteral("COMMIT"));
    } catch (...) {
        Exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void TTableRepair::NoteSalvage(const QString& table, const QString& problem, const TSalvageResult& saved,
                               TTableRepairResult& result) const
{
    ++result.Salvaged;
    // A loss of -1 must not be added to the sum, so it sets a flag that the clerk's warning looks
    // at before the number.
    if (saved.Lost < 0)
        result.LostUncounted = true;
    else
        result.LostRows += saved.Lost;
    result.LogLines << QStringLiteral("%1 was damaged (%2): %3 row(s) were saved; %4 could not be read (%5). "
                                      "The damaged file is kept in %6.")
                           .arg(table, problem)
                           .arg(saved.Read)
                           .arg(saved.Lost < 0 ? QStringLiteral("an unknown number of rows")
                                               : QStringLiteral("%1 row(s)").arg(saved.Lost),
                                saved.Gaps.join(QStringLiteral(", ")), m_repair);
}

bool TTableRepair::FixTable(const QString& table, TTableRepairResult& result)
{
    ++result.Checked;
    // Pages come before layout, since comparing or rebuilding a table needs one that can be read.
    // After a salvage the table goes on to the layout check like any other.
    const QString problem = QuickCheck(m_session.Schema(m_sourceDb), table);
    if (!problem.isEmpty() && !Salvage(table, problem, result))
        return false;
    // A table that the template lacks has nothing to be compared with, so the page check is all it
    // gets.
    if (!m_session.TableExists(m_templateDb, table))
        return true;
    // A damaged template table cannot serve as a model; the company's table is left as it is and
    // the walk stops.
    const QString templateProblem = QuickCheck(m_session.Schema(m_templateDb), table);
    if (!templateProblem.isEmpty()) {
        result.Errors << QStringLiteral("Bad structure %1").arg(QStringLiteral("Alternate Table Structure: ") + table);
        return false;
    }
    if (SameLayout(table))
        return true;
    return RebuildToTemplate(table, result);
}

// Rebuilds the table in the template's layout; rows whose key repeats are kept aside in the repair folder.
bool TTableRepair::RebuildToTemplate(const QString& table, TTableRepairResult& result)
{
    TDDRebuildRequest request;
    request.Database = m_sourceDb;
    request.Table = table;
    request.Layout.Fields = TableColumns(m_session, m_templateDb, table);
    request.Layout.Indexes = TableIndexes(m_session, m_templateDb, table);
    request.CopyOver = true;
    try {
        // The keys come from the template's layout but are tested on the company's rows, as those
        // rows are about to meet these keys.
        const QString carried = carriedCondition(table, request.Layout.Indexes);
        // Must come before DDRebuildTable, which works on the very table the refused rows are read
        // from.
        const int kept = KeepRejectedRows(table, carried);
        if (kept > 0) {
            const QString source = QuoteIdent(m_session.Schema(m_sourceDb)) + QLatin1Char('.') + QuoteIdent(table);
            // The same condition, with the same replacement, whose negation picked the refused
            // rows. It is never null, so each row falls on exactly one side: of 50 rows with 2
            // refused, the filter lets 48 through. Changing one use without the other would lose
            // or repeat rows.
            request.SourceFilter = QString(carried).replace(QuoteIdent(table), source);
            result.KeptRows += kept;
            result.LogLines << QStringLiteral("%1: %2 row(s) with a repeated key could not be carried over; they are "
                                              "kept in %3 as KEYVIOL_%1")
                                   .arg(table)
                                   .arg(kept)
                                   .arg(m_repair);
        }
        const TDDRebuildResult rebuilt = DDRebuildTable(m_session, request);
        result.LogLines << rebuilt.LogLines;
        ++result.Rebuilt;
        result.LogLines << QStringLiteral("%1 was rebuilt (%2 row(s) carried over)").arg(table).arg(rebuilt.Copied);
        return true;
    } catch (const std::exception& e) {
        result.Errors << QStringLiteral("%1 could not be rebuilt: %2").arg(table, QString::fromUtf8(e.what()));
        return false;
    }
}

TTableRepairResult TTableRepair::FixAll()
{
    // Outside the try block: a missing folder leaves as an exception before any database has been
    // opened.
    const bool server = CheckRepairFolders();
    const QStringList opened = OpenRepairDatabases();
    TTableRepairResult result;
    result.Ok = true;
    try {
        // On the database server a template company that was never made is a schema without tables.
        if (server && TableNames(m_session, m_templateDb).isEmpty())
            abortWith(QStringLiteral("The template company is missing: %1").arg(m_template));
        // The list of names is fetched once, so tables that are removed and made anew during the
        // walk do not disturb it.
        for (const QString& table : TableNames(m_session, m_sourceDb)) {
            if (isWorkTable(table))
                continue;
            if (!FixTable(table, result)) {
                result.Ok = false;
                break;
            }
        }
    } catch (const std::exception& e) {
        result.Ok = false;
        result.Errors << QString::fromUtf8(e.what());
    }
    // The repair database must be closed before the clean-up below deletes its files.
    CloseRepair();
    for (const QString& name : std::as_const(opened)) {
        if (m_session.IsOpen(name))
            m_session.CloseDatabase(name);
    }
    // A repair that kept nothing aside leaves no files behind.
    if (result.Ok && result.KeptRows == 0 && result.Salvaged == 0) {
        // Removes the plain files directly in the repair folder, those of earlier runs included;
        // subfolders and the folder itself stay.
        const QFileInfoList files = QDir(m_repair).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& file : files)
            QFile::remove(file.absoluteFilePath());
    }
    return result;
}

// The company and template folders must be there; true when the company lives on the database server.
bool TTableRepair::CheckRepairFolders() const
{
    if (m_source.isEmpty() || m_template.isEmpty())
        abortWith(QStringLiteral("Source or Alt Source Directory missing in FixAll"));
    if (!QDir(m_source).exists())
        abortWith(QStringLiteral("Invalid directory %1 in SetSourceDirectory").arg(m_source));
    const bool server = OnServer(m_session);
    // A database file is required only for the embedded engine. On the server FixAll tests instead
    // whether the template's schema has tables.
    if (!QDir(m_template).exists() ||
        (!server && !QFileInfo::exists(m_template + QLatin1Char('/') + Session::DatabaseFileName)))
        abortWith(QStringLiteral("The template company is missing: %1").arg(m_template));
    return server;
}

// Opens the company and the template; returns those this walk opened, to be closed again after it (databases
// the program had open stay open).
QStringList TTableRepair::OpenRepairDatabases()
{
    QStringList opened;
    // Must be taken before the two ResolveDatabase calls, or their databases would look as if they
    // had been open all along.
    const QStringList before = m_session.DatabaseNames();
    m_sourceDb = m_session.ResolveDatabase(m_source);
    m_templateDb = m_session.ResolveDatabase(m_template);
    // The second test keeps a database from being listed twice when both folders resolve to the
    // same one.
    for (const QString& name : {m_templateDb, m_sourceDb}) {
        if (!before.contains(name, Qt::CaseInsensitive) && !opened.contains(name))
            opened << name;
    }
    return opened;
}
