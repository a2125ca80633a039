#include "framework/cWebServiceSettings.h"

#include "framework/cCustomKyxAppl.h"

QString GetWebServiceURL()
{
    return CustomKYXApplication->GetWebServiceURL();
}

int GetWebServiceTimeOut()
{
    return CustomKYXApplication->GetWebServiceTimeOut();
}

QString GetNMVTISAccessToken()
{
    return CustomKYXApplication->GetNMVTISAccessToken();
}
