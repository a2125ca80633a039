/*
 * Links the workstation account to a JOF account. Link checks the clerk's entry, takes fresh
 * parameters from the gateway, fills them from the program's context and the entry, signs on and
 * tells the clerk the outcome. The three steps that reach outside are replaceable function
 * members, which the constructor binds to the gateway and the application object.
 */
#include "processing/webservice/JofAccountLink.h"

#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/ui/DialogService.h"
#include "processing/webservice/HostCredentials.h"
#include "processing/webservice/upmAuthenticationWS.h"

using kyx::TJOFParams;

namespace
{

void Inform(const QString& text)
{
    MessageDlg(text, mtInformation, mbOK);
}

} // namespace

bool TJofLinkEntry::Complete() const
{
    // Blanks alone count as missing, so a user name of two spaces is incomplete.
    return !UserName.trimmed().isEmpty() && !Password.trimmed().isEmpty() && !CustomerName.trimmed().isEmpty();
}

TJofLinkContext JofLinkContextFromApplication(TCustomKYXApplication* app, IHostCredentials* credentials)
{
    TJofLinkContext c;
    if (app == nullptr)
        return c;
    c.UserId = app->GetUserId();
    c.ProdVer = app->GetProdVer();
    c.CommVer = app->GetCommVer();
    c.StateCode = app->StateCode();
    c.DefaultEnterpriseId = app->GetJOFDefaultEnterpriseId();
    try {
        c.Region = credentials != nullptr ? credentials->GetRegion() : QString();
    } catch (const std::exception&) {
        c.Region.clear(); // no region known: not production, so the test region is named
    }
    // The company code must be known before the next step, because the dealer system and its ids
    // are looked up by it.
    if (app->HasCompany())
        c.XOQCode = app->GetCompany()->XOQCode();
    c.DMS = app->GetDUQDMS(c.XOQCode);
    // With no dealer system named, both ids stay empty and PopulateEntAndStoreId uses its
    // defaults.
    if (!c.DMS.trimmed().isEmpty())
        app->LoadDUQConfigData(c.XOQCode, c.DMS, c.EnterpriseId, c.StoreId);
    return c;
}

void PopulateEntAndStoreId(const TJofLinkContext& context, QString& dms, QString& storeId, QString& enterpriseId)
{
    // The dealer system alone decides: when it is set, the ids are taken as they are, even if
    // empty, and never mixed with the defaults.
    dms = context.DMS;
    if (!dms.trimmed().isEmpty()) {
        storeId = context.StoreId;
        enterpriseId = context.EnterpriseId;
        return;
    }
    enterpriseId = context.DefaultEnterpriseId;
    storeId = context.XOQCode;
    dms = QStringLiteral("Gen");
}

void FillJofLinkParams(TJOFParams& p, const TJofLinkContext& c, const TJofLinkEntry& entry)
{
    p.FUserId = c.UserId;
    p.FVersion = c.ProdVer;
    // The comparison is exact: only "PROD" turns the test flag off, so an empty or unknown region
    // is sent as test.
    p.FTestRegion = kyx::ConvertBooleanToWSParam(c.Region != QLatin1String("PROD"));
    p.FShowXML = QStringLiteral("0");
    p.FStateCode = QStringLiteral("1");
    p.FCMF = c.XOQCode;
    p.FcommVersion = c.CommVer;
    PopulateEntAndStoreId(c, p.FDMS, p.FStoreId, p.FEnterpriseId);
    p.FCustomerType = QStringLiteral("XOQ");
    // With state "S", company code "123" and user "jd" this gives "S_123jd", and the dealer id
    // below is "S_123".
    p.FJOFUserId = c.StateCode + u'_' + c.XOQCode + c.UserId;
    p.FDealerId = c.StateCode + u'_' + c.XOQCode;
    p.FJofUserName = entry.UserName;
    p.FJofPassword = entry.Password;
    p.FJofCustomerName = entry.CustomerName;
}

// The functions run when Link is called, not here, so the context is read afresh for each attempt.
// The application object must therefore live as long as the link, too.
TJofAccountLink::TJofAccountLink(TCustomKYXApplication* app, TWebServiceGateway& webServices)
    : SignOn([&webServices](TJOFParams& p) { webServices.SSOInJOFCall(p); }),
      NewParams([&webServices] { return webServices.NewJOFParams(); }),
      Context([app, &webServices] { return JofLinkContextFromApplication(app, &webServices.Credentials()); })
{
}

bool TJofAccountLink::Link(const TJofLinkEntry& entry)
{
    if (!entry.Complete()) {
        Inform(QStringLiteral("JOF Customer Name, Username and Password fields are mandatory to proceed."));
        return false;
    }
    // The gateway's parameters come first, since filling adds the request fields to what they
    // already hold.
    TJOFParams params = NewParams();
    FillJofLinkParams(params, Context(), entry);
    SignOn(params);
    // Two flags are read in turn: FResult for the call itself, then FIsSuccessful for the
    // service's answer. Each has its own message text, with a fixed sentence when that is blank.
    if (!params.FResult) {
        // A failed call is never passed over with an empty box.
        Inform(params.FExceptionMessages.trimmed().isEmpty() ? QStringLiteral("Unable to establish the link with JOF")
                                                             : params.FExceptionMessages);
        return false;
    }
    if (params.FIsSuccessful) {
        Inform(QStringLiteral("Linkage has been established!"));
        return true;
    }
    Inform(params.FErrorMessage.trimmed().isEmpty() ? QStringLiteral("Unable to establish the link with JOF")
                                                    : params.FErrorMessage);
    return false;
}
