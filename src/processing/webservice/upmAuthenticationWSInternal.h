#pragma once
// Shared pieces of the web-service gateway's two files.
#include "platform/pelkrin/PelkrinParams.h"
#include "processing/webservice/HostCredentials.h"

#include <exception>

namespace ws_detail
{

// A host-library value; a failing call gives empty (credential refreshes never fail the request).
template <class F> QString Quiet(F&& f)
{
    try {
        return f().trimmed();
    } catch (const std::exception&) {
        return {};
    }
}

// The proxy and region fields of the head from the host library.
void FillHead(kyx::TWebHead& head, IHostCredentials& library, bool withRegion);

} // namespace ws_detail
