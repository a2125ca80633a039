// Where the state host listens: the port's default.
#include "framework/cKyxSettings.h"
#include "framework/cKyxSettingsIo.h"

int TKyxSettings::GetHostPort() const
{
    // A simulated host started beside the program announces its port in the environment.
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("KYX_HOST_PORT", &ok);
    const int fallback = ok && fromEnvironment > 0 && fromEnvironment < 65536 ? fromEnvironment : 0;
    const int port = settings_io::readOr(*this, kyx::settings::AppRows::HostPort, fallback);
    return port > 0 && port < 65536 ? port : 0;
}
