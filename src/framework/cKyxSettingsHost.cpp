// Where the state host listens: the port's default.
#include "framework/cKyxSettings.h"
#include "framework/cKyxSettingsIo.h"

#include <algorithm>

int TKyxSettings::GetHostPort() const
{
    // A simulated host started beside the program announces its port in the environment.
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("KYX_HOST_PORT", &ok);
    const int fallback = ok && fromEnvironment > 0 && fromEnvironment < 65536 ? fromEnvironment : 0;
    const int port = settings_io::readOr(*this, kyx::settings::AppRows::HostPort, fallback);
    return port > 0 && port < 65536 ? port : 0;
}

QString TKyxSettings::GetWebServiceURL() const
{
    // A simulator started beside the program announces its address in the environment.
    return settings_io::readOr(*this, kyx::settings::AppRows::WebServiceURL, qEnvironmentVariable("KYX_WEBSVC_URL"));
}

int TKyxSettings::GetWebServiceTimeOut() const
{
    return std::max(1, settings_io::read(*this, kyx::settings::AppRows::WebServiceTimeOut));
}
