// The parameter records of the web-service gateway and the credential refresh that fills them.
#include "processing/webservice/upmAuthenticationWS.h"

#include "processing/webservice/upmAuthenticationWSInternal.h"

using namespace kyx;
using ws_detail::Quiet;

namespace ws_detail
{

void FillHead(TWebHead& head, IHostCredentials& library, bool withRegion)
{
    if (withRegion)
        head.FTestRegion = Quiet([&] { return library.GetRegion(); }) != QLatin1String("PROD") ? QStringLiteral("1")
                                                                                              : QStringLiteral("0");
    try {
        head.FUseProxyServer = ConvertBooleanToWSParam(library.UseProxyServer());
        head.FProxyPort = QString::number(library.ProxyPort());
        head.FProxyServer = library.ProxyServer();
        head.FProxyUserName = library.ProxyUser();
        head.FProxyPassword = library.ProxyPassword();
    } catch (const std::exception&) {
        head.FUseProxyServer = QStringLiteral("0");
    }
}

} // namespace ws_detail

namespace
{

enum class Kind { Vin, Jex, Duq, Jof };

// The credential refresh of the four credential-carrying records (same field names in each).
template <class P> void RefreshCredentials(P& p, TCacheValues& cache, Kind kind)
{
    IHostCredentials& library = HostCredentials();
    // 2. what the cache holds
    QString cmf = cache.CMF().trimmed(), jurisdiction = cache.Jurisdiction().trimmed(),
            userId = cache.UserId().trimmed(), version = cache.Version().trimmed(),
            ticket = cache.VantrelTicket().trimmed(), token = cache.VantrelToken().trimmed(),
            password = cache.Password().trimmed(), appRootKey = cache.AppRootKey().trimmed();
    if (kind == Kind::Jof)
        p.FTestRegion = Quiet([&] { return library.GetRegion(); }) != QLatin1String("PROD") ? QStringLiteral("1")
                                                                                           : QStringLiteral("0");
    // 3.-6. what the library holds now wins for CMF, jurisdiction and password
    const QString libCMF = Quiet([&] { return library.GetCMF(); });
    const QString libJurisdiction = Quiet([&] { return library.GetJurisdiction(); });
    const QString libPassword = Quiet([&] { return library.GetLastPassword(); });
    if ((password.isEmpty() || password != libPassword) && !libPassword.isEmpty())
        password = libPassword;
    cache.SetPassword(password);
    bool doPreAuthenticate = cmf != libCMF || password != libPassword;
    if (cmf.isEmpty() || cmf != libCMF) {
        cmf = libCMF;
        cache.SetCMF(cmf);
    }
    if (jurisdiction.isEmpty() || jurisdiction != libJurisdiction) {
        jurisdiction = libJurisdiction;
        cache.SetJurisdiction(jurisdiction);
    }
    // 7.-8. a missing token (only under a time-out) and ticket are asked for
    const bool tokenTimeOut = cache.TimeOutValue() != 0;
    if (token.isEmpty()) {
        if (tokenTimeOut && !cmf.isEmpty() && !version.isEmpty() && !userId.isEmpty())
            token = Quiet([&] { return library.GetToken(cmf, version, userId); });
        cache.SetVantrelToken(token);
    }
    if (ticket.isEmpty()) {
        ticket = Quiet([&] { return library.GetTicket(VEVORIZOVEZOD_KEY); });
        cache.SetVantrelTicket(ticket);
    }
    // 9.-12. what is still missing is regenerated
    const bool regenCMF = cmf.isEmpty(), regenJurisdiction = jurisdiction.isEmpty(), regenPassword = password.isEmpty();
    const bool regenTicket = ticket.isEmpty() || regenCMF;
    const bool regenToken = (token.isEmpty() || regenCMF) && tokenTimeOut;
    doPreAuthenticate = doPreAuthenticate || regenCMF || regenJurisdiction || regenPassword || regenTicket || regenToken;
    if (regenCMF)
        cmf = cache.ResetCMF(true).trimmed();
    if (regenPassword)
        password = cache.ResetPassword(true).trimmed();
    if (doPreAuthenticate) {
        try {
            cache.PreAuthenticate(cmf, userId, password, version, appRootKey);
        } catch (const std::exception&) {
        }
    }
    if (regenJurisdiction)
        jurisdiction = cache.ResetJurisdiction(true).trimmed();
    if (regenToken)
        token = cache.ResetVantrelToken(true).trimmed();
    if (regenTicket)
        ticket = kind == Kind::Vin ? cache.ResetVantrelTicket(true).trimmed() : QString();
    // 13. the cache takes the values of this request
    cache.ResetValues(version, userId, jurisdiction, cmf, token, cache.TimeOutValue(), ticket, password, appRootKey);
    p.FCMF = cmf;
    p.FJurisdiction = jurisdiction;
    p.FUserId = userId;
    p.FVersion = version;
    p.FVantrelTicket = ticket;
    p.FVantrelToken = token;
    p.FPassword = password;
    p.FAppRootKey = appRootKey;
    // 14. the head
    ws_detail::FillHead(p, library, kind != Kind::Jof);
}

} // namespace

TNMVTISParams NewNMVTISParams(const QString& CMF, const QString& Version, const QString& Jurisdiction,
                              const QString& UserId, const QString& HardwareId)
{
    TNMVTISParams p;
    p.FShowXML = QStringLiteral("0");
    p.FCMF = CMF;
    p.FVersion = Version;
    p.FJurisdiction = Jurisdiction;
    p.FUserId = UserId;
    p.FHardwareId = HardwareId;
    p.FCompName = QStringLiteral("Quorvane");
    p.FJSIFormat = QStringLiteral("L");
    p.FTitleBrandFormat = QStringLiteral("L");
    p.FReportFormat = QStringLiteral("PDF");
    p.FOverride = QStringLiteral("N");
    p.FRequestedBy = Jurisdiction + QStringLiteral("KYX");
    p.FPortNumber = QStringLiteral("80");
    IHostCredentials& library = HostCredentials();
    p.FVantrelToken = Quiet([&] { return library.GetToken(CMF, Version, UserId); });
    p.FVantrelTicket = Quiet([&] { return library.GetTicket(QStringLiteral("NMVTIS")); });
    ws_detail::FillHead(p, library, true);
    return p;
}

TVinParams NewVinParams(TCacheValues& cache)
{
    TVinParams p;
    p.FShowXML = QStringLiteral("0");
    RefreshCredentials(p, cache, Kind::Vin);
    return p;
}

TJEXParams NewJEXParams(TCacheValues& cache)
{
    TJEXParams p;
    p.FShowXML = QStringLiteral("0");
    RefreshCredentials(p, cache, Kind::Jex);
    return p;
}

TDUQParams NewDUQParams(TCacheValues& cache)
{
    TDUQParams p;
    p.FShowXML = QStringLiteral("0");
    RefreshCredentials(p, cache, Kind::Duq);
    return p;
}

TJOFParams NewJOFParams(TCacheValues& cache)
{
    TJOFParams p;
    RefreshCredentials(p, cache, Kind::Jof);
    return p;
}
