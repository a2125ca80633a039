/*
 * Runs the table repair between closing and reopening the company's tables, and turns its outcome
 * into one result with a message and warnings. The steps are callbacks in the environment: a
 * missing or failing close step ends the run before any repair. Once the repair has started,
 * reopening and logging follow whether it succeeded or not.
 */
#include "admin/uRebuildAll.h"

#include "admin/uRepairTable.h"

#include <stdexcept>

namespace
{
void log(const TAdminEnvironment& env, TLogType type, TMsgDlgType kind, const QString& text)
{
    if (env.Log)
        env.Log(type, kind, text, true);
}
} // namespace

TAdminResult RebuildCompany(const TAdminEnvironment& env, kyx::db::Session& session, const TRebuildRequest& request)
{
    TAdminResult result;
    if (!env.KillAll || !env.KillAll()) {
        result.Message = QStringLiteral("Other windows could not be closed; the tables were not rebuilt.");
        return result;
    }
    // Both callbacks are tested before CloseTables is called, so the tables are not closed without
    // a way to open them again.
    if (!env.CloseTables || !env.ReopenTables || !env.CloseTables()) {
        result.Message = QStringLiteral("The open tables could not be closed; the tables were not rebuilt.");
        // CloseTables may have closed some tables before it failed.
        if (env.ReopenTables)
            env.ReopenTables();
        return result;
    }
    TTableRepairResult repair;
    try {
        TTableRepair repairer(session, request.CompanyFolder, request.TemplateFolder,
                              request.CompanyFolder + QStringLiteral("/Repair"));
        repair = repairer.FixAll();
    } catch (const std::exception& e) {
        // An exception becomes a failed repair instead of leaving the function, which would skip
        // the reopening below.
        repair.Ok = false;
        repair.Errors << QString::fromUtf8(e.what());
    }
    // A failed reopening is only a warning; it does not turn a good rebuild into a failure.
    if (!env.ReopenTables())
        result.Warnings << QStringLiteral("Some tables could not be opened again; see the error log.");
    for (const QString& line : std::as_const(repair.LogLines))
        log(env, ltDaily, mtInformation, line);
    if (repair.KeptRows > 0)
        result.Warnings << QStringLiteral("%1 row(s) could not be carried over and were kept in %2/Repair.")
                               .arg(repair.KeptRows)
                               .arg(request.CompanyFolder);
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
