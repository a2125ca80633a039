#include "framework/cWebServiceSettings.h"

#include "framework/cKyxSettings.h"

// Each read goes to the workstation INI; the settings object keeps nothing between reads.

QString GetWebServiceURL()
{
    return TKyxSettings().GetWebServiceURL();
}

int GetWebServiceTimeOut()
{
    return TKyxSettings().GetWebServiceTimeOut();
}

QString GetNMVTISAccessToken()
{
    return TKyxSettings().GetNMVTISAccessToken();
}
