/*
 * Passes each request for account values, tokens, tickets and proxy settings straight to the
 * Vantrel library given at construction. Nothing is cached or caught here, and the library is held
 * by reference, so it must outlive this object.
 */
#include "processing/webservice/HostCredentials.h"

#include "platform/vantrel/Vantrel.h"

QString VantrelCredentials::GetCMF()
{
    return m_library.VantrelGetCMF();
}

QString VantrelCredentials::GetJurisdiction()
{
    return m_library.VantrelGetJurisdiction();
}

QString VantrelCredentials::GetLastPassword()
{
    return m_library.VantrelGetLastPassword();
}

QString VantrelCredentials::GetRegion()
{
    return m_library.VantrelGetRegion();
}

QString VantrelCredentials::GetToken(const QString& cmf, const QString& version, const QString& userId)
{
    return m_library.VantrelGetToken(cmf, version, userId);
}

QString VantrelCredentials::GetTicket(const QString& service)
{
    return m_library.VantrelGetTicket(service);
}

bool VantrelCredentials::PreAuthenticate(const QString& cmf, const QString& userId, const QString& password,
                                         const QString& version, const QString& appRootKey)
{
    // The interface offers nothing for the library's last three arguments, so they go as default
    // values. The others are all strings: a changed order would still compile.
    return m_library.VantrelPreAuthenticate(cmf, userId, password, version, appRootKey, {}, {}, {});
}

bool VantrelCredentials::UseProxyServer()
{
    // The four proxy getters below do not look at this switch; the caller has to.
    return m_library.VantrelGetUseProxyServer();
}

QString VantrelCredentials::ProxyServer()
{
    return m_library.VantrelGetProxyServer();
}

int VantrelCredentials::ProxyPort()
{
    return m_library.VantrelGetProxyPort();
}

QString VantrelCredentials::ProxyUser()
{
    return m_library.VantrelGetProxyUser();
}

QString VantrelCredentials::ProxyPassword()
{
    return m_library.VantrelGetProxyPassword();
}
