#pragma once
// What the processing records take from the running program's application object: the current company, its host
// code, the product's state and version, the clerk. Each answers sensibly without an application object (the
// engine's tests): app may be nullptr everywhere.
#include "framework/cCustomKyxAppl.h"

#include <QString>
#include <QtGlobal>
#include <exception>

class TCompany;
class TdmHost;

namespace kyx::processing
{
// The current company, or nullptr when none is open.
TCompany* company(TCustomKYXApplication* app);
// The company's code at the host: the open company's, else the one host last named (empty without either).
QString hostCode(TCustomKYXApplication* app, const TdmHost* host);
// The product's state ("PA" without an application object or a state code).
QString stateCode(TCustomKYXApplication* app);
// The state code an inquiry row carries: the product's state followed by "02".
QString inquiryStateCode(TCustomKYXApplication* app);
// The version a record carries: characters 4 to 8 of the product version (empty when unknown).
QString recordVersion(TCustomKYXApplication* app);
// The clerk's user id (empty when unknown).
QString userId(TCustomKYXApplication* app);

// A text the application object gives (empty without one, or when reading it fails: no workstation INI yet).
template <typename Fn> QString appValue(TCustomKYXApplication* app, Fn fn)
{
    if (app == nullptr)
        return {};
    try {
        return fn(*app);
    } catch (const std::exception& e) {
        qWarning("Reading the application's settings failed: %s", e.what());
        return {};
    }
}
} // namespace kyx::processing
