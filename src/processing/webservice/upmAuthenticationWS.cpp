// The parameter records of the web-service gateway and the credential refresh that fills them.
#include "processing/webservice/upmAuthenticationWS.h"

#include "processing/webservice/upmAuthenticationWSInternal.h"

using namespace kyx;
using ws_detail::Quiet;

namespace ws_detail
{

// Lets no std::exception from the host library reach the caller. withRegion is false when the
// caller has set FTestRegion itself, as RefreshCredentials does for Kind::Jof.
void FillHead(TWebHead& head, IHostCredentials& library, bool withRegion)
{
    // A failing GetRegion comes back from Quiet as an empty string, which is not PROD, so an
    // unknown region gives "1".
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
        // A later proxy call can throw after FUseProxyServer was set, so the flag is written again
        // here; fields already assigned keep their values.
        head.FUseProxyServer = QStringLiteral("0");
    }
}

} // namespace ws_detail

namespace
{

enum class Kind { Vin, Jex, Duq, Jof };

// The values a credential-carrying record takes from the cache, the library and the regeneration.
struct TWsCredentials {
    // userId, version and appRootKey come from the cache alone and stay unchanged; the other five
    // may be replaced on the way.
    QString cmf, jurisdiction, userId, version, ticket, token, password, appRootKey;
};

// 2. what the cache holds
TWsCredentials CachedWsCredentials(TCacheValues& cache)
{
    // The order must match the members of TWsCredentials: all are QString, so a swapped pair would
    // still compile.
    return TWsCredentials{cache.CMF().trimmed(),      cache.Jurisdiction().trimmed(),  cache.UserId().trimmed(),
                          cache.Version().trimmed(),  cache.VantrelTicket().trimmed(), cache.VantrelToken().trimmed(),
                          cache.Password().trimmed(), cache.AppRootKey().trimmed()};
}

// 3.-6. what the library holds now wins for CMF, jurisdiction and password; true when a change asks for a new
// pre-authentication.
bool TakeLibraryWsCredentials(TWsCredentials& c, TCacheValues& cache, IHostCredentials& library)
{
    const QString libCMF = Quiet([&] { return library.GetCMF(); });
    const QString libJurisdiction = Quiet([&] { return library.GetJurisdiction(); });
    const QString libPassword = Quiet([&] { return library.GetLastPassword(); });
    // An empty library password, which is also what a failed call gives, must not wipe the cached
    // one.
    if ((c.password.isEmpty() || c.password != libPassword) && !libPassword.isEmpty())
        c.password = libPassword;
    cache.SetPassword(c.password);
    const bool changed = c.cmf != libCMF || c.password != libPassword;
    // Unlike the password, an empty library CMF wins too: with "123" cached and GetCMF failing,
    // record and cache are emptied here, and RegenerateMissingWsCredentials then resets the CMF.
    if (c.cmf.isEmpty() || c.cmf != libCMF) {
        c.cmf = libCMF;
        cache.SetCMF(c.cmf);
    }
    if (c.jurisdiction.isEmpty() || c.jurisdiction != libJurisdiction) {
        c.jurisdiction = libJurisdiction;
        cache.SetJurisdiction(c.jurisdiction);
    }
    return changed;
}

// 7.-8. a missing token (only under a time-out) and ticket are asked for
void AskMissingWsTokenAndTicket(TWsCredentials& c, TCacheValues& cache, IHostCredentials& library, bool tokenTimeOut)
{
    // Runs after TakeLibraryWsCredentials, so the CMF sent is the library's. With CMF, version or
    // user id empty no request is made and the empty token goes to the cache.
    if (c.token.isEmpty()) {
        if (tokenTimeOut && !c.cmf.isEmpty() && !c.version.isEmpty() && !c.userId.isEmpty())
            c.token = Quiet([&] { return library.GetToken(c.cmf, c.version, c.userId); });
        cache.SetVantrelToken(c.token);
    }
    if (c.ticket.isEmpty()) {
        c.ticket = Quiet([&] { return library.GetTicket(VEVORIZOVEZOD_KEY); });
        cache.SetVantrelTicket(c.ticket);
    }
}

// 9.-12. what is still missing is regenerated, with a pre-authentication when anything changed
void RegenerateMissingWsCredentials(TWsCredentials& c, TCacheValues& cache, bool doPreAuthenticate, bool tokenTimeOut,
                                    Kind kind)
{
    // The flags are fixed before the first reset: once ResetCMF has filled c.cmf, the ticket and
    // token tests below could no longer tell that it was missing.
    const bool regenCMF = c.cmf.isEmpty(), regenJurisdiction = c.jurisdiction.isEmpty(),
               regenPassword = c.password.isEmpty();
    // A missing CMF renews the ticket, and under a time-out the token, even when one is held.
    const bool regenTicket = c.ticket.isEmpty() || regenCMF;
    const bool regenToken = (c.token.isEmpty() || regenCMF) && tokenTimeOut;
    doPreAuthenticate = doPreAuthenticate || regenCMF || regenJurisdiction || regenPassword || regenTicket || regenToken;
    if (regenCMF)
        c.cmf = cache.ResetCMF(true).trimmed();
    if (regenPassword)
        c.password = cache.ResetPassword(true).trimmed();
    // CMF and password are reset above because they are arguments here; the other resets follow. A
    // failure is swallowed, so those still run.
    if (doPreAuthenticate) {
        try {
            cache.PreAuthenticate(c.cmf, c.userId, c.password, c.version, c.appRootKey);
        } catch (const std::exception&) {
        }
    }
    if (regenJurisdiction)
        c.jurisdiction = cache.ResetJurisdiction(true).trimmed();
    if (regenToken)
        c.token = cache.ResetVantrelToken(true).trimmed();
    // Kinds other than Vin get an empty ticket; InnerCall asks the library for one when it finds
    // the record's ticket empty.
    if (regenTicket)
        c.ticket = kind == Kind::Vin ? cache.ResetVantrelTicket(true).trimmed() : QString();
}

// The credential refresh of the four credential-carrying records (same field names in each).
template <class P> void RefreshCredentials(P& p, TCacheValues& cache, IHostCredentials& library, Kind kind)
{
    TWsCredentials c = CachedWsCredentials(cache);
    if (kind == Kind::Jof)
        p.FTestRegion = Quiet([&] { return library.GetRegion(); }) != QLatin1String("PROD") ? QStringLiteral("1")
                                                                                            : QStringLiteral("0");
    const bool doPreAuthenticate = TakeLibraryWsCredentials(c, cache, library);
    // With a time-out of zero no token is requested or regenerated, but a cached one is kept.
    const bool tokenTimeOut = cache.TimeOutValue() != 0;
    AskMissingWsTokenAndTicket(c, cache, library, tokenTimeOut);
    RegenerateMissingWsCredentials(c, cache, doPreAuthenticate, tokenTimeOut, kind);
    // 13. the cache takes the values of this request
    cache.ResetValues(c.version, c.userId, c.jurisdiction, c.cmf, c.token, cache.TimeOutValue(), c.ticket, c.password,
                      c.appRootKey);
    // The record gets the values just handed to the cache; OuterCall compares CMF, token and
    // ticket of the two before each try.
    p.FCMF = c.cmf;
    p.FJurisdiction = c.jurisdiction;
    p.FUserId = c.userId;
    p.FVersion = c.version;
    p.FVantrelTicket = c.ticket;
    p.FVantrelToken = c.token;
    p.FPassword = c.password;
    p.FAppRootKey = c.appRootKey;
    // 14. the head
    ws_detail::FillHead(p, library, kind != Kind::Jof);
}

} // namespace

// Leaves the credential cache alone: the identity is the caller's, taken as given and not trimmed.
// RunInquiry sends the record once, without the ticket and token retries of the other calls.
TNMVTISParams TWebServiceGateway::NewNMVTISParams(const QString& CMF, const QString& Version,
                                                  const QString& Jurisdiction, const QString& UserId,
                                                  const QString& HardwareId)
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
    // Jurisdiction "PA" gives "PAKYX".
    p.FRequestedBy = Jurisdiction + QStringLiteral("KYX");
    p.FPortNumber = QStringLiteral("80");
    IHostCredentials& library = m_credentials;
    // Requested whatever the cache's time-out is; a failed call leaves the field empty. The ticket
    // below has its own key, not VEVORIZOVEZOD_KEY.
    p.FVantrelToken = Quiet([&] { return library.GetToken(CMF, Version, UserId); });
    p.FVantrelTicket = Quiet([&] { return library.GetTicket(QStringLiteral("NMVTIS")); });
    ws_detail::FillHead(p, library, true);
    return p;
}

TVinParams TWebServiceGateway::NewVinParams()
{
    TVinParams p;
    p.FShowXML = QStringLiteral("0");
    RefreshCredentials(p, m_cache, m_credentials, Kind::Vin);
    return p;
}

// The ticket may still be empty on return, as it may for the Duq and Jof records.
TJEXParams TWebServiceGateway::NewJEXParams()
{
    TJEXParams p;
    p.FShowXML = QStringLiteral("0");
    RefreshCredentials(p, m_cache, m_credentials, Kind::Jex);
    return p;
}

TDUQParams TWebServiceGateway::NewDUQParams()
{
    TDUQParams p;
    p.FShowXML = QStringLiteral("0");
    RefreshCredentials(p, m_cache, m_credentials, Kind::Duq);
    return p;
}

// FShowXML is not set here, unlike in the other makers.
TJOFParams TWebServiceGateway::NewJOFParams()
{
    TJOFParams p;
    RefreshCredentials(p, m_cache, m_credentials, Kind::Jof);
    return p;
}
