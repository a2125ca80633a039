/*
 * Runs table maintenance and turns its outcome into messages, warnings and log lines.
 * RebuildCompany first has the other windows and the tables closed through callbacks of the
 * environment, then lets TTableRepair do the work, adds the server's page check when there is a
 * server, and reopens the tables before it reports. Errors from the repair and the check are
 * gathered in one TTableRepairResult instead of being thrown, so that the reopening is reached.
 * RebuildTableID stands apart: it renumbers repeated ids of one table in its own transaction and
 * reports only through its result.
 */
#include "admin/repair/uRebuildAll.h"

#include "admin/backup/PgBackup.h"
#include "admin/repair/uRepairTable.h"
#include "platform/db/Engine.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QSet>

#include <stdexcept>

namespace
{
// The log callback is optional; without one the line is dropped.
void log(const TAdminEnvironment& env, TLogType type, TMsgDlgType kind, const QString& text)
{
    if (env.Log)
        env.Log(type, kind, text, true);
}

// The server's own check of the pages of the shared and the company's tables and indexes.
void verifyOnServer(const TAdminEnvironment& env, kyx::db::Session& session, const TRebuildRequest& request,
                    TTableRepairResult& repair)
{
    try {
        TPgLink link(*request.Server);
        const QStringList schemas{session.GetEngine().SchemaFor(kyx::db::Session::dbData, QString()),
                                  session.GetEngine().SchemaFor(QString(), request.CompanyFolder)};
        const TPgVerifyOutcome verified = VerifyPgSchemas(link, schemas);
        // A check that could not be made is only a warning in the daily log and leaves repair.Ok
        // as it was. Problems found, or an exception such as a failed connection, turn the repair
        // into a failure.
        if (!verified.Checked) {
            log(env, ltDaily, mtWarning, verified.Note);
            return;
        }
        if (!verified.Problems.isEmpty()) {
            repair.Ok = false;
            repair.Errors << verified.Problems;
        }
    } catch (const std::exception& e) {
        repair.Ok = false;
        repair.Errors << QString::fromUtf8(e.what());
    }
}

// FixAll can still throw before its own handler begins, for example when a folder is missing. That
// is turned into a failed result here, since RebuildCompany has closed the tables by then and must
// go on to reopen them.
TTableRepairResult RunCompanyRepair(kyx::db::Session& session, const TRebuildRequest& request)
{
    TTableRepairResult repair;
    try {
        TTableRepair repairer(session, request.CompanyFolder, request.TemplateFolder,
                              request.CompanyFolder + QStringLiteral("/Repair"));
        repair = repairer.FixAll();
    } catch (const std::exception& e) {
        repair.Ok = false;
        repair.Errors << QString::fromUtf8(e.what());
    }
    return repair;
}

// What the clerk is told of rows the rebuild could not carry over or read.
QStringList RebuildWarnings(const TTableRepairResult& repair, const QString& companyFolder)
{
    QStringList warnings;
    // The path named here is the repair folder that RunCompanyRepair passes on, so the two must
    // change together.
    if (repair.KeptRows > 0)
        warnings << QStringLiteral("%1 row(s) could not be carried over and were kept in %2/Repair.")
                        .arg(repair.KeptRows)
                        .arg(companyFolder);
    // One table whose loss could not be counted is enough for "some rows", as LostRows would then
    // be too low. With 4 rows lost in one table and an unknown number in another, the text speaks
    // of 2 damaged tables and "some rows".
    if (repair.Salvaged > 0)
        warnings << QStringLiteral("%1 damaged table(s) were made anew from the rows that could still be read; "
                                   "%2 could not be read. The damaged file is kept in %3/Repair.")
                        .arg(repair.Salvaged)
                        .arg(repair.LostUncounted ? QStringLiteral("some rows")
                                                  : QStringLiteral("%1 row(s)").arg(repair.LostRows))
                        .arg(companyFolder);
    return warnings;
}

// The rowids of the rows whose id an earlier row holds.
QList<qint64> RepeatedIdRows(kyx::db::Session& session, const QString& qualified, const QString& id,
                             const QString& table)
{
    QList<qint64> repeated;
    kyx::db::Statement rows(session, QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid").arg(kyx::db::QuoteIdent(id), qualified),
                            table);
    // Ids 5, 7, 5, 5 in rowids 1 to 4 give the list 3, 4: the first holder keeps its id. Rows
    // without an id are skipped and so never count as repeats.
    QSet<qint64> seen;
    while (rows.Step()) {
        if (rows.ColumnIsNull(1))
            continue;
        if (seen.contains(rows.ColumnInt64(1)))
            repeated << rows.ColumnInt64(0);
        else
            seen.insert(rows.ColumnInt64(1));
    }
    return repeated;
}
} // namespace

TAdminResult RebuildCompany(const TAdminEnvironment& env, kyx::db::Session& session, const TRebuildRequest& request)
{
    TAdminResult result;
    // A callback that is not set counts as a refusal, and nothing has been touched at this point.
    if (!env.KillAll || !env.KillAll()) {
        result.Message = QStringLiteral("Other windows could not be closed; the tables were not rebuilt.");
        return result;
    }
    // ReopenTables is tested before CloseTables is called, so tables are never closed without a
    // way to open them again. If the closing fails, some may be closed already, hence the
    // reopening below.
    if (!env.CloseTables || !env.ReopenTables || !env.CloseTables()) {
        result.Message = QStringLiteral("The open tables could not be closed; the tables were not rebuilt.");
        if (env.ReopenTables)
            env.ReopenTables();
        return result;
    }
    TTableRepairResult repair = RunCompanyRepair(session, request);
    if (repair.Ok && request.Server)
        verifyOnServer(env, session, request, repair);
    // Done whether or not the repair succeeded; a failure here is only a warning and does not
    // change the outcome.
    if (!env.ReopenTables())
        result.Warnings << QStringLiteral("Some tables could not be opened again; see the error log.");
    // Written after a failed repair too, as tables mended before the failure stay mended.
    for (const QString& line : std::as_const(repair.LogLines))
        log(env, ltDaily, mtInformation, line);
    result.Warnings << RebuildWarnings(repair, request.CompanyFolder);
    if (!repair.Ok) {
        log(env, ltError, mtError,
            QStringLiteral("Current company rebuild failed:") + request.CompanyFolder + QStringLiteral(" ") +
                repair.Errors.join(QStringLiteral("; ")));
        result.Message = QStringLiteral("Current company rebuild failed");
        return result;
    }
    result.Ok = true;
    result.Message = QStringLiteral("Current company rebuild has been successful");
    log(env, ltDaily, mtInformation, QStringLiteral("Table maintenance complete."));
    return result;
}

TAdminResult RebuildTableID(kyx::db::Session& session, const QString& database, const QString& table, qint64 nextId)
{
    using namespace kyx::db;
    TAdminResult result;
    const QString db = session.ResolveDatabase(database);
    QString id;
    // Takes the name as the table spells it, because it goes into the SQL quoted.
    for (const FieldDef& f : TableColumns(session, db, table)) {
        if (f.Name.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0)
            id = f.Name;
    }
    if (id.isEmpty()) {
        result.Message = table + QStringLiteral(" cannot be repair.");
        return result;
    }
    const QString qualified = QuoteIdent(session.Schema(db)) + QLatin1Char('.') + QuoteIdent(table);
    // Begun before the scan, so that finding the repeats and renumbering them form one unit;
    // Commit is reached only when every update went through.
    Transaction tx(session, table);
    const QList<qint64> repeated = RepeatedIdRows(session, qualified, id, table);
    // Rows are addressed by rowid because the id is the very value they share. With nextId 100 and
    // the repeats in rowids 3 and 4, these get 100 and 101. The caller must pass a nextId from
    // which the numbers are free, as it is not compared with the ids in the table.
    Statement renumber(session, QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE rowid = ?2").arg(qualified, QuoteIdent(id)),
                       table);
    for (qint64 rowid : std::as_const(repeated)) {
        renumber.Reset();
        renumber.BindAll({QVariant(qlonglong(nextId++)), QVariant(qlonglong(rowid))});
        renumber.Exec();
    }
    tx.Commit();
    result.Ok = true;
    result.Message = table + QStringLiteral(" was repaired successfully.");
    return result;
}
