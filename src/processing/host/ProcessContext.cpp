/*
 * Reads company, state, version and user from the application object, mostly through appValue,
 * which turns a missing object or a failed read into an empty text.
 */
#include "processing/host/ProcessContext.h"

#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "processing/host/uDMHost.h"

namespace kyx::processing
{
TCompany* company(TCustomKYXApplication* app)
{
    return app != nullptr && app->HasCompany() ? app->Company() : nullptr;
}

QString hostCode(TCustomKYXApplication* app, const TdmHost* host)
{
    if (TCompany* c = company(app))
        return c->XOQCode();
    return host != nullptr ? host->CompCode() : QString();
}

QString stateCode(TCustomKYXApplication* app)
{
    // An empty state can mean no application, a failed read or a state not set; "PA" stands in for
    // each of them.
    const QString state = appValue(app, [](TCustomKYXApplication& a) { return a.StateCode(); });
    return state.isEmpty() ? QStringLiteral("PA") : state;
}

QString inquiryStateCode(TCustomKYXApplication* app)
{
    return stateCode(app) + QStringLiteral("02");
}

QString recordVersion(TCustomKYXApplication* app)
{
    // Index 3 is the fourth character: "ABC12345X" gives "12345". A text of three characters or
    // fewer gives an empty one.
    return appValue(app, [](TCustomKYXApplication& a) { return a.GetProdVer(); }).mid(3, 5);
}

QString userId(TCustomKYXApplication* app)
{
    return appValue(app, [](TCustomKYXApplication& a) { return a.GetUserId(); });
}
} // namespace kyx::processing
