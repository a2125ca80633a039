#include "processing/host/ProcessContext.h"

#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "processing/host/uDMHost.h"

namespace kyx::processing
{
TCompany* company()
{
    return CustomKYXApplication != nullptr && CustomKYXApplication->HasCompany() ? CustomKYXApplication->Company()
                                                                                 : nullptr;
}

QString hostCode(const TdmHost* host)
{
    if (TCompany* c = company())
        return c->XOQCode();
    return host != nullptr ? host->CompCode() : QString();
}

QString stateCode()
{
    const QString state = appValue([](TCustomKYXApplication& app) { return app.StateCode(); });
    return state.isEmpty() ? QStringLiteral("PA") : state;
}

QString recordVersion()
{
    return appValue([](TCustomKYXApplication& app) { return app.GetProdVer(); }).mid(3, 5);
}

QString userId()
{
    return appValue([](TCustomKYXApplication& app) { return app.GetUserId(); });
}
} // namespace kyx::processing
