#pragma once
// Linking the dealer's workstation account to its account at the Jof deal and title service: the clerk's
// three entries are checked, the company's dealer system, store and enterprise ids found, the sign-on request
// filled and sent through the web-service gateway, and its outcome told to the clerk. The form only binds its
// edits to this.
#include "platform/pelkrin/PelkrinParams.h"

#include <QString>
#include <functional>

class IHostCredentials;
class TCustomKYXApplication;
class TWebServiceGateway;

// What the clerk typed (sent as typed; only the check for blanks trims).
struct TJofLinkEntry {
    QString CustomerName, UserName, Password;
    bool Complete() const;
};

// The workstation and company facts the request carries.
struct TJofLinkContext {
    QString UserId, ProdVer, CommVer, Region, StateCode, XOQCode;
    // The company's dealer system and its ids: DMS empty means none configured.
    QString DMS, EnterpriseId, StoreId;
    QString DefaultEnterpriseId; // used when the company has no dealer system
};

// From the running program: application object, current company, the region of the host library's credentials
// (nullptr: none known), DMS id INI (an empty context without an application object).
TJofLinkContext JofLinkContextFromApplication(TCustomKYXApplication* app, IHostCredentials* credentials);

// The dealer system, store id and enterprise id the request names: the configured ones, else "Gen", the
// company's host code and the default enterprise id.
void PopulateEntAndStoreId(const TJofLinkContext& context, QString& dms, QString& storeId, QString& enterpriseId);

// Sets the request fields of params (whose credentials and proxy fields the gateway has filled).
void FillJofLinkParams(kyx::TJOFParams& params, const TJofLinkContext& context, const TJofLinkEntry& entry);

class TJofAccountLink
{
public:
    // The gateway call (default: the gateway's SSOInJOFCall) and the facts of the running program.
    std::function<void(kyx::TJOFParams&)> SignOn;
    std::function<kyx::TJOFParams()> NewParams;
    std::function<TJofLinkContext()> Context;

    // app: the application object the context is read from (nullptr: an empty context); webServices: the gateway
    // the sign-on goes through (it outlives the link).
    TJofAccountLink(TCustomKYXApplication* app, TWebServiceGateway& webServices);
    // The LINK button: true when the link was established (the form then closes with OK). Every outcome is
    // told to the clerk in an information box.
    bool Link(const TJofLinkEntry& entry);
};
