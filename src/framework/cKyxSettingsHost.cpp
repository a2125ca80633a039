// Where the state host listens.
#include "framework/cKyxSettings.h"
#include "framework/cKyxSettingsIo.h"

using namespace settings_io;

namespace
{
const QString kHostAddress = QStringLiteral("HostAddress");
const QString kHostPort = QStringLiteral("HostPort");
} // namespace

QString TKyxSettings::GetHostAddress() const
{
    return readText(kHostAddress, QStringLiteral("127.0.0.1"));
}

void TKyxSettings::SetHostAddress(const QString& Value)
{
    writeText(kHostAddress, Value);
}

int TKyxSettings::GetHostPort() const
{
    // A simulated host started beside the program announces its port in the environment.
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("KYX_HOST_PORT", &ok);
    const int port = readInt(kHostPort, ok && fromEnvironment > 0 && fromEnvironment < 65536 ? fromEnvironment : 0);
    return port > 0 && port < 65536 ? port : 0;
}

void TKyxSettings::SetHostPort(int Value)
{
    writeInt(kHostPort, Value);
}
