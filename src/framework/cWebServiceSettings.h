#pragma once
// Settings of the maker's web services (section "APPLICATION" of the workstation INI, read on every call).
#include <QString>

// "WebServiceURL": the base address of the web services; default the environment's KYX_WEBSVC_URL (a simulator
// started beside the program announces itself there), else empty: not configured, every call fails.
QString GetWebServiceURL();
// "WebServiceTimeOut": seconds one web-service exchange may take (default 30, at least 1).
int GetWebServiceTimeOut();
// "NMVTISAccessToken": the access token the NMVTIS inquiry sends in place of the session token.
QString GetNMVTISAccessToken();
