#pragma once
// The clerk's rebuild of the current company's tables (and the daily pass's integrity step).
#include "admin/AdminEnvironment.h"

namespace kyx::db
{
class Session;
}

struct TRebuildRequest {
    QString CompanyFolder;
    QString TemplateFolder; // the template company folder
};

// Closes every other window and the tables, checks and rebuilds the company's tables, reopens the tables. A
// failure goes to the error log as "Current company rebuild failed:<folder>" with the reasons, and the daily log
// reads "Table maintenance complete." only after a success.
TAdminResult RebuildCompany(const TAdminEnvironment& env, kyx::db::Session& session, const TRebuildRequest& request);
