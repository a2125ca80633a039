#include "framework/cWebServiceSettings.h"

#include "framework/cKyxSettingsIo.h"

using namespace settings_io;

namespace
{
const QString kWebServiceURL = QStringLiteral("WebServiceURL");
const QString kWebServiceTimeOut = QStringLiteral("WebServiceTimeOut");
const QString kNMVTISAccessToken = QStringLiteral("NMVTISAccessToken");
} // namespace

QString GetWebServiceURL()
{
    return readText(kWebServiceURL, qEnvironmentVariable("KYX_WEBSVC_URL"));
}

void SetWebServiceURL(const QString& value)
{
    writeText(kWebServiceURL, value);
}

int GetWebServiceTimeOut()
{
    return std::max(1, readInt(kWebServiceTimeOut, 30));
}

QString GetNMVTISAccessToken()
{
    return readText(kNMVTISAccessToken, QStringLiteral("QUIXBERMOLTZAPHENDYGRUWFEK"));
}

void SetNMVTISAccessToken(const QString& value)
{
    writeText(kNMVTISAccessToken, value);
}
