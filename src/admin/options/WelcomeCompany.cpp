#include "admin/options/WelcomeCompany.h"

#include "framework/CFileUtl.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/db/WorkstationLocks.h"

#include <exception>

namespace kyx::options
{

bool NewCompanyComplete(const TNewCompany& c)
{
    return !c.name.trimmed().isEmpty() && !c.hostCode.trimmed().isEmpty();
}

int PostNewCompany(TCustomKYXApplication& app, const TNewCompany& c)
{
    using kyx::db::Session;
    Session* session = Session::Default();
    if (!NewCompanyComplete(c) || session == nullptr || !session->IsOpen(Session::dbData) ||
        !session->TableExists(Session::dbData, QStringLiteral("Company.db")))
        return 0;
    int id = 0;
    try {
        TCompany* company = app.GetCompany();
        // The id is drawn and its row written in one transaction, so another workstation cannot take it too.
        kyx::db::Transaction tx(*session, QStringLiteral("First company"));
        kyx::db::LockDraw(*session, Session::dbData, QStringLiteral("Company.db"));
        id = company->GetNextFreeCompanyId();
        session->ExecSQL(QStringLiteral("insert into \"Company.db\" (\"%1\", \"Name1\", \"XOQCode\", \"DMVCode\", "
                                        "\"CompType\", \"State\") values (?, ?, ?, ?, ?, ?)")
                             .arg(company->idColName()),
                         {id, c.name.trimmed(), c.hostCode.trimmed().toUpper(), c.dmvCode.trimmed(), c.compType,
                          app.StateCode()},
                         Session::dbData);
        tx.Commit();
        if (!company->SetId(id))
            return 0;
    } catch (const std::exception& e) {
        app.LogError(QString::fromLocal8Bit(e.what()), QStringLiteral("PostNewCompany"));
        return 0;
    }
    MakePath(app.DataPath() + QStringLiteral("Company ") + QString::number(id));
    app.SetActiveCompanyId(id);
    return id;
}

} // namespace kyx::options
