/*
 * Tests the id by making the company current first, and only then creates its folder and records
 * it as active, so a refused id leaves both untouched.
 */
#include "admin/options/WelcomeCompany.h"

#include "framework/CFileUtl.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"

namespace kyx::options
{

bool SelectNewCompany(TCustomKYXApplication& app, int id)
{
    if (id <= 0 || !app.GetCompany()->SetId(id)) {
        app.LogError(QStringLiteral("The new company %1 could not be selected").arg(id),
                     QStringLiteral("SelectNewCompany"));
        return false;
    }
    MakePath(app.DataPath() + QStringLiteral("Company ") + QString::number(id));
    app.SetActiveCompanyId(id);
    return true;
}

} // namespace kyx::options
