/*
 * Answers questions about the running program from the global application object, each with a
 * fallback for when that object is absent.
 */
#include "processing/ProcessContext.h"

#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "processing/uDMHost.h"

#include <exception>

namespace kyx::processing
{
TCompany* company()
{
    return CustomKYXApplication != nullptr && CustomKYXApplication->HasCompany() ? CustomKYXApplication->Company()
                                                                                 : nullptr;
}

QString hostCode()
{
    // The company's code wins; the host module is asked only without a company.
    if (TCompany* c = company())
        return c->XOQCode();
    return dmHost != nullptr ? dmHost->CompCode() : QString();
}

QString stateCode()
{
    return CustomKYXApplication != nullptr ? CustomKYXApplication->StateCode() : QStringLiteral("PA");
}

QString recordVersion()
{
    try {
        // Takes five characters from the fourth on: "abcdefghij" would give "defgh", and three or
        // fewer give an empty text.
        return CustomKYXApplication != nullptr ? CustomKYXApplication->GetProdVer().mid(3, 5) : QString();
    } catch (const std::exception&) {
        return {};
    }
}

QString userId()
{
    try {
        return CustomKYXApplication != nullptr ? CustomKYXApplication->GetUserId() : QString();
    } catch (const std::exception&) {
        return {};
    }
}
} // namespace kyx::processing
