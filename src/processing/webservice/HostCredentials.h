#pragma once
// What the credential cache and the web-service gateway ask of the host-communication library: the account
// values of the last accepted user, tokens, tickets, pre-authentication and the proxy settings. The program's
// implementation forwards to the process-wide Vantrel library; tests hand the gateway their own.
#include <QString>

namespace kyx
{
class Vantrel;
}

class IHostCredentials
{
public:
    virtual ~IHostCredentials() = default;
    virtual QString GetCMF() = 0;
    virtual QString GetJurisdiction() = 0;
    virtual QString GetLastPassword() = 0;
    virtual QString GetRegion() = 0;
    virtual QString GetToken(const QString& cmf, const QString& version, const QString& userId) = 0;
    virtual QString GetTicket(const QString& service) = 0;
    virtual bool PreAuthenticate(const QString& cmf, const QString& userId, const QString& password,
                                 const QString& version, const QString& appRootKey) = 0;
    virtual bool UseProxyServer() = 0;
    virtual QString ProxyServer() = 0;
    virtual int ProxyPort() = 0;
    virtual QString ProxyUser() = 0;
    virtual QString ProxyPassword() = 0;
};

// Forwards to a Vantrel library.
class VantrelCredentials : public IHostCredentials
{
public:
    explicit VantrelCredentials(kyx::Vantrel& library) : m_library(library) {}
    QString GetCMF() override;
    QString GetJurisdiction() override;
    QString GetLastPassword() override;
    QString GetRegion() override;
    QString GetToken(const QString& cmf, const QString& version, const QString& userId) override;
    QString GetTicket(const QString& service) override;
    bool PreAuthenticate(const QString& cmf, const QString& userId, const QString& password, const QString& version,
                         const QString& appRootKey) override;
    bool UseProxyServer() override;
    QString ProxyServer() override;
    int ProxyPort() override;
    QString ProxyUser() override;
    QString ProxyPassword() override;

private:
    kyx::Vantrel& m_library;
};
