/*
 * Binds the administration tasks to the running application: closing and reopening data, checking
 * the dictionary, reloading the company, describing what a backup covers, and purging files.
 * ProgramAdminEnvironment hands out these actions as callbacks. A close callback and its reopen
 * partner share a record of what was open, so the close must come first and the reopen restores
 * from that record. Most failures are logged or turned into false, which lets the remaining steps
 * go on.
 */
#include "admin/daily/AdminProgram.h"

#include "admin/daily/uFilePurge.h"

#include "Lib/dictionary/uDMDataDictionary.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cServices.h"
#include "platform/db/Session.h"
#include "platform/db/pg/PgEngine.h"

#include <memory>

namespace
{
// What CloseData closed, for ReopenData.
struct ClosedData {
    TOpenDataList datasets;
    QList<QPair<QString, QString>> databases; // name, folder, in the order they were opened
    bool closed = false;
};

// Why a dataset of the data modules could not be closed or opened again goes to the application's error log.
TOpenDataErrorLog adminDataErrorLog(TCustomKYXApplication* app)
{
    if (app == nullptr)
        return {};
    return [app](const QString& message, const QString& location) { app->LogError(message, location); };
}

// Datasets go first, then the databases under them, last opened first. A database that fails to
// close makes the answer false but does not stop the others.
bool closeData(ClosedData& state, TCustomKYXApplication* app)
{
    state = {};
    bool ok = OpenAllData(state.datasets, nullptr, adminDataErrorLog(app));
    if (kyx::db::Session* session = DatabaseSessionOf(app)) {
        // Names and folders are noted before anything is closed, as reopenData needs both.
        for (const QString& name : session->DatabaseNames())
            state.databases << qMakePair(name, session->Folder(name));
        for (auto it = state.databases.crbegin(); it != state.databases.crend(); ++it) {
            try {
                session->CloseDatabase(it->first);
            } catch (const std::exception&) {
                ok = false;
            }
        }
    }
    // Set even after a failure, so that reopenData still restores whatever did close.
    state.closed = true;
    return ok;
}

// Works in the opposite order, databases before datasets. Without a preceding closeData it does
// nothing and answers true.
bool reopenData(ClosedData& state, TCustomKYXApplication* app)
{
    if (!state.closed)
        return true;
    bool ok = true;
    if (kyx::db::Session* session = DatabaseSessionOf(app)) {
        for (const auto& [name, folder] : std::as_const(state.databases)) {
            try {
                // A database whose close failed is still open and is left as it is.
                if (!session->IsOpen(name))
                    session->OpenDatabase(name, folder);
            } catch (const std::exception& e) {
                ok = false;
                if (app)
                    app->LogError(QString::fromUtf8(e.what()), QStringLiteral("ReopenData"));
            }
        }
    }
    // The call stands before && ok so that the datasets are tried even when a database failed. It
    // is the same call as in closeData, which passes an empty list; here the list holds what
    // closing recorded.
    ok = OpenAllData(state.datasets, nullptr, adminDataErrorLog(app)) && ok;
    state.closed = false;
    return ok;
}

// The dictionary's check of the shared and the company tables; a failure is logged and answers false.
bool CheckAdminDictionary(TdmDataDictionary& dictionary, TCustomKYXApplication* app)
{
    try {
        dictionary.CheckTblsDBs();
        dictionary.CheckCompanyDBs();
        dictionary.CloseAllTables();
        return true;
    } catch (const std::exception& e) {
        // The check may have stopped halfway, so the tables are closed on this path as well.
        dictionary.CloseAllTables();
        if (app)
            app->LogError(QString::fromUtf8(e.what()), QStringLiteral("CheckDictionary"));
        return false;
    }
}

// Reads the current company's values again; true when the same company stands afterwards.
bool ReloadAdminCompany(TCustomKYXApplication* app)
{
    if (!app || !app->HasCompany())
        return false;
    TCompany* company = app->Company();
    // Taken before the reset, to compare with the company that stands afterwards.
    const int id = company->Id();
    company->ResetCompanyValues(id);
    return company->Id() == id;
}
} // namespace

// The callbacks keep the bare pointers, so app, session and dictionary must outlive the
// environment. Without a session KillAll stays unset, and without a dictionary CheckDictionary
// does.
TAdminEnvironment ProgramAdminEnvironment(TCustomKYXApplication* app, ISessionAdmin* session,
                                          TdmDataDictionary* dictionary)
{
    // Shared ownership lets CloseData and ReopenData work on one record, which lives as long as
    // either callback, copies included.
    auto state = std::make_shared<ClosedData>();
    TAdminEnvironment env;
    if (session != nullptr)
        env.KillAll = [session] { return session->killAll(); };
    env.CloseData = [state, app] { return closeData(*state, app); };
    // A list separate from CloseData's: this pair closes and reopens datasets only, leaves the
    // databases open and does not disturb the other record.
    auto tables = std::make_shared<TOpenDataList>();
    env.CloseTables = [tables, app] {
        tables->clear();
        return OpenAllData(*tables, nullptr, adminDataErrorLog(app));
    };
    env.ReopenTables = [tables, app] {
        const bool ok = OpenAllData(*tables, nullptr, adminDataErrorLog(app));
        tables->clear();
        return ok;
    };
    env.ReopenData = [state, app] { return reopenData(*state, app); };
    if (dictionary != nullptr)
        env.CheckDictionary = [dictionary, app] { return CheckAdminDictionary(*dictionary, app); };
    env.ReloadCompany = [app] { return ReloadAdminCompany(app); };
    env.Log = [app](TLogType type, TMsgDlgType kind, const QString& text, bool stamp) {
        if (app)
            app->Log(type, kind, text, QString(), stamp);
    };
    env.Claims = [app] { return app != nullptr ? app->Claims() : nullptr; };
    return env;
}

TBackupScope CurrentBackupScope(TCustomKYXApplication* app)
{
    TBackupScope scope;
    if (!app || !app->HasCompany())
        return scope;
    scope.DataRoot = app->ExePath();
    scope.CompanyFolder = app->Company()->CompanyPath();
    scope.CompanyId = app->Company()->Id();
    return scope;
}

// The engine's actual type decides: no session, or an engine other than PgEngine, gives nullopt.
std::optional<TPgServer> CurrentDatabaseServer(const kyx::db::Session* session)
{
    const auto* server = session ? dynamic_cast<const kyx::db::PgEngine*>(&session->GetEngine()) : nullptr;
    if (!server)
        return std::nullopt;
    TPgServer tools;
    // Fills just the connection options that TPgServer inherits; its own members keep their
    // defaults.
    static_cast<kyx::db::PgConnectionOptions&>(tools) = server->Options();
    return tools;
}

int RunLogsPurgeIfDue(TCustomKYXApplication* app, const QDateTime& now)
{
    if (!app || !LogsPurgeDue(app->GetLogsPurgeDays(), app->GetLastLogsPurgeDate(), now))
        return 0;
    const int deleted = DeleteLogFiles(app->LogPath(), now);
    // Recorded after the deletion, so a purge broken off by an exception is still due next time.
    // The date moves on even when no file was deleted.
    app->SetLastLogsPurgeDate(now);
    return deleted;
}

// Has no due check, unlike the log purge: each call purges. True means no file was left undeleted,
// which also holds when there is no company to purge.
bool RunFilePurge(TCustomKYXApplication* app, const QDateTime& now)
{
    if (!app || !app->HasCompany())
        return true;
    TFilePurge purge([app](const QString& line) { app->Log(ltDaily, mtInformation, line); },
                     [app](const QString& line) { app->LogError(line, QStringLiteral("File Purge")); });
    // "Logs/" is appended directly, so AppPath must end with a separator.
    purge.DoPurge(app->Company()->CompanyPath(), app->AppPath() + QStringLiteral("Logs/"), app->GetFilePurgeDays(),
                  now);
    return purge.Undeleted().isEmpty();
}
