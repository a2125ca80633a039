#include "framework/cWebServiceSettings.h"

#include "framework/cCustomKyxAppl.h"

QString GetWebServiceURL()
{
    return CustomKYXApplication->GetWebServiceURL();
}

void SetWebServiceURL(const QString& value)
{
    CustomKYXApplication->SetWebServiceURL(value);
}

int GetWebServiceTimeOut()
{
    return CustomKYXApplication->GetWebServiceTimeOut();
}

QString GetNMVTISAccessToken()
{
    return CustomKYXApplication->GetNMVTISAccessToken();
}

void SetNMVTISAccessToken(const QString& value)
{
    CustomKYXApplication->SetNMVTISAccessToken(value);
}
