#pragma once
// The clerk's rebuild of the current company's tables (and the daily pass's integrity step).
#include "admin/AdminEnvironment.h"
#include "admin/backup/PgServer.h"

#include <optional>

namespace kyx::db
{
class Session;
}

struct TRebuildRequest {
    QString CompanyFolder;
    QString TemplateFolder; // the template company folder
    // The database server the session works on (none: the embedded files). Its pages are then checked by the
    // server's amcheck extension where the database has it; without it the daily log says that they were not.
    std::optional<TPgServer> Server;
};

// Closes every other window and the tables, checks and rebuilds the company's tables, reopens the tables. A
// failure goes to the error log as "Current company rebuild failed:<folder>" with the reasons, and the daily log
// reads "Table maintenance complete." only after a success.
TAdminResult RebuildCompany(const TAdminEnvironment& env, kyx::db::Session& session, const TRebuildRequest& request);

// Renumbers repeated record ids of one table: walking the rows in their stored order, a row whose "ID" an
// earlier row holds gets nextId, and nextId counts up. One transaction. The message for the clerk: the table
// name + " was repaired successfully." (Ok), or + " cannot be repair." when the table has no "ID" field.
TAdminResult RebuildTableID(kyx::db::Session& session, const QString& database, const QString& table, qint64 nextId);
