// The calls of the web-service gateway: the inner call (ticket retry, status rule, ticket write-back) and the
// outer call (CMF and token sync, one re-authentication retry, messages) of each service.
#include "processing/webservice/upmAuthenticationWS.h"

#include "Lib/vehicle/uVEVorizovezod.h"
#include "framework/cWebServiceSettings.h"
#include "platform/ui/DialogService.h"
#include "platform/vantrel/Vantrel.h"
#include "processing/webservice/upmAuthenticationWSInternal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kyx;
using ws_detail::Quiet;

namespace
{

bool Contains(const QString& text, const QString& what)
{
    return text.toUpper().contains(what);
}

// How one service's calls differ (see the call functions below).
template <class P> struct CallSpec {
    QString P::*checkField;               // where the retry text and "INEFFECTIVE" are looked for
    QString retryText;                    // makes the inner call repeat once with a new ticket
    QString P::*messageField;             // the service's failure text
    QString reauthText;                   // makes the outer call repeat once with a new token
    std::function<QString(const P&)> statusRule;
    std::function<WebCallResult(P&)> call;
};

template <class P> bool MissingIdentity(const P& p)
{
    return p.FCMF.trimmed().isEmpty() || p.FJurisdiction.trimmed().isEmpty() || p.FVersion.trimmed().isEmpty() ||
           p.FUserId.trimmed().isEmpty();
}

template <class P> void InnerCall(P& p, const CallSpec<P>& spec, TCacheValues& cache, IHostCredentials& library)
{
    int retryCount = 0;
    bool doNotUse = false;
    bool doRetry = true;
    while (doRetry && !doNotUse) {
        if (p.FVantrelTicket.trimmed().isEmpty()) {
            if (retryCount > 0 && !p.FCMF.isEmpty() && !p.FUserId.isEmpty() && !p.FPassword.isEmpty() &&
                !p.FVersion.isEmpty()) {
                try {
                    cache.PreAuthenticate(p.FCMF, p.FUserId, p.FPassword, p.FVersion, p.FAppRootKey);
                } catch (const std::exception&) {
                }
            }
            p.FVantrelTicket = Quiet([&] { return library.GetTicket(VEVORIZOVEZOD_KEY); });
        }
        const WebCallResult result = spec.call(p);
        if (!result.ok) {
            // The call could not be made: a failure, with the reason where the clerk reads the service's text.
            p.FStatus = QStringLiteral("1");
            p.*spec.messageField = result.error.trimmed().isEmpty()
                                       ? QStringLiteral("The web service call failed and gave no reason.")
                                       : result.error;
            break;
        }
        doRetry = Contains(p.*spec.checkField, spec.retryText) && retryCount == 0;
        if (doRetry) {
            ++retryCount;
            p.FVantrelTicket = Quiet([&] { return library.GetTicket(VEVORIZOVEZOD_KEY); });
            continue;
        }
        doNotUse = Contains(p.*spec.checkField, TEXT_INEFFECTIVE) && !p.FResult;
        p.FStatus = doNotUse ? QStringLiteral("3") : spec.statusRule(p);
    }
    if (p.FVantrelTicket.trimmed() != cache.VantrelTicket().trimmed())
        cache.SetVantrelTicket(p.FStatus == QLatin1String("0") ? p.FVantrelTicket : QString());
}

// Before each try the record takes the cache's CMF, token and ticket, the cache asking the library for what it
// lacks.
template <class P> void SyncWsCredentialsFromCache(P& p, TCacheValues& cache, IHostCredentials& library)
{
    if (cache.CMF().trimmed().isEmpty() || cache.CMF().trimmed() != p.FCMF.trimmed())
        cache.SetCMF(Quiet([&] { return library.GetCMF(); }));
    if (cache.CMF().trimmed() != p.FCMF.trimmed())
        p.FCMF = cache.CMF();
    if (!p.FCMF.trimmed().isEmpty() && cache.TimeOutValue() != 0) {
        if (p.FVantrelToken.trimmed() != cache.VantrelToken().trimmed())
            cache.SetVantrelToken(Quiet([&] { return library.GetToken(p.FCMF, p.FVersion, p.FUserId); }));
    } else {
        cache.SetVantrelToken(QString());
    }
    if (p.FVantrelToken.trimmed() != cache.VantrelToken().trimmed())
        p.FVantrelToken = cache.VantrelToken();
    if (p.FVantrelTicket.trimmed() != cache.VantrelTicket().trimmed())
        p.FVantrelTicket = cache.VantrelTicket();
}

// After a try: 0 when the call is done, 1 when a refused authentication is tried once more with a new token.
template <class P>
int WsReauthStep(P& p, const CallSpec<P>& spec, TCacheValues& cache, IHostCredentials& library, int doRetry)
{
    if (p.FStatus == QLatin1String("0") || !Contains(p.*spec.messageField, spec.reauthText))
        return 0;
    if (doRetry >= 0) {
        cache.SetVantrelToken(QString());
        return 0;
    }
    const QString token =
        cache.TimeOutValue() != 0 ? Quiet([&] { return library.GetToken(p.FCMF, p.FVersion, p.FUserId); }) : QString();
    cache.SetVantrelToken(token);
    p.FVantrelToken = token;
    return 1;
}

template <class P> void OuterCall(P& p, const CallSpec<P>& spec, TCacheValues& cache, IHostCredentials& library)
{
    int doRetry = -1;
    while (doRetry != 0) {
        SyncWsCredentialsFromCache(p, cache, library);
        InnerCall(p, spec, cache, library);
        doRetry = WsReauthStep(p, spec, cache, library, doRetry);
    }
    // Missing credentials never turn a failure into success: the status stays, and the clerk is told.
    if (p.FStatus != QLatin1String("0") && p.FStatus != QLatin1String("3") && MissingIdentity(p))
        p.*spec.messageField = (p.*spec.messageField + QStringLiteral("\rThe web-service credentials are incomplete "
                                                                     "(CMF, jurisdiction, version or user id)."))
                                   .trimmed();
    if (p.FCMF.trimmed() != cache.CMF().trimmed())
        p.FCMF = cache.CMF();
    if (p.FVantrelToken.trimmed() != cache.VantrelToken().trimmed())
        p.FVantrelToken = cache.VantrelToken();
}

// Messages of the VIN, journal and deal-import calls.
template <class P> void ResultMessages(P& p, QString P::*messageField, const QString& suffix)
{
    if (!p.FResult && p.FStatus != QLatin1String("3")) {
        const QString text = suffix.isEmpty() ? p.*messageField : p.*messageField + u'\r' + suffix;
        MessageDlg(text, mtError, mbOK);
    } else {
        (p.*messageField).clear();
    }
}

// Messages of the Jof calls: only the service's text counts.
void JofMessages(TJOFParams& p)
{
    if (!p.FMessages.trimmed().isEmpty() && p.FStatus != QLatin1String("3"))
        MessageDlg(p.FMessages, mtError, mbOK);
    else
        p.FMessages.clear();
}

QString ByResult(bool result)
{
    return result ? QStringLiteral("0") : QStringLiteral("1");
}

QStringList LinesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// ---- the web VIN decoding of the decoder facade ----

class TGatewayVinService : public IVinWebService
{
public:
    explicit TGatewayVinService(TWebServiceGateway& gateway) : m_gateway(gateway) {}

    TVinWebAnswer GetVinInfo(const QString& vin, bool showXML, bool logEvent) override
    {
        TVinParams p = m_gateway.NewVinParams();
        p.FVIN = vin.trimmed();
        p.FShowXML = ConvertBooleanToWSParam(showXML);
        p.FLogEvent = ConvertBooleanToWSParam(logEvent);
        // A workstation without the service, or with the service down, decodes from the local data: the
        // decoder moves to it for good when this call throws, and the clerk is not told of it for every VIN.
        bool unreachable = false;
        m_gateway.VinCall(p, &unreachable);
        if (unreachable)
            throw EWebServiceError(p.FMessage_.toStdString());
        TVinWebAnswer a;
        a.Status = p.FStatus;
        a.Reply = TVinReply{p.FVIN,           p.FVehicleType,  p.FMake,          p.FModel,
                            p.FSeries,        p.FBody,         p.FDoors,         p.FModelYear,
                            p.FFuel,          p.FCylinders,    p.FDisplacement,  p.FBaseListPrice,
                            p.FBaseWeight,    p.FGVW,          p.FWheels,        p.FTonRating,
                            p.FCID,           p.FSeriesName,   p.FElapsedTime,   p.FTicketStatus,
                            p.FTicketErrorMessage, p.FVINVersion, p.FVINErrorMessage, p.FVINError};
        return a;
    }

private:
    TWebServiceGateway& m_gateway;
};

// ---- the gateway ----

TWebServiceGateway::TWebServiceGateway(IWebServices& services, IHostCredentials& credentials,
                                       std::unique_ptr<ITokenTimer> timer)
    : m_services(services), m_credentials(credentials), m_cache(credentials, std::move(timer)),
      m_vinService(std::make_unique<TGatewayVinService>(*this))
{
}

TWebServiceGateway::~TWebServiceGateway() = default;

void TWebServiceGateway::RunInquiry(TNMVTISParams& pParams, const QString& workFolder)
{
    const WebCallResult result = m_services.NMVTIS(pParams, workFolder);
    if (!result.ok)
        throw EWebServiceError(result.error.toStdString());
}

void TWebServiceGateway::ReprintInquiry(TNMVTISParams& pParams, const QString& workFolder)
{
    try {
        RunInquiry(pParams, workFolder);
    } catch (const std::exception&) {
    }
}

void TWebServiceGateway::VinCall(TVinParams& pParams, bool* unreachable)
{
    bool noAnswer = false;
    const CallSpec<TVinParams> spec{&TVinParams::FTicketStatus, TEXT_EXPIRED, &TVinParams::FMessage_,
                                    QStringLiteral("AUTHENTICATION ERROR"),
                                    [](const TVinParams& p) { return ByResult(p.FResult); },
                                    [this, &noAnswer](TVinParams& p) {
                                        const WebCallResult result = m_services.Vevorizovezod(p);
                                        noAnswer = !result.ok && result.httpStatus == 0;
                                        return result;
                                    }};
    OuterCall(pParams, spec, m_cache, m_credentials);
    if (unreachable != nullptr && noAnswer && !pParams.FResult) {
        *unreachable = true;
        return;
    }
    ResultMessages(pParams, &TVinParams::FMessage_, QStringLiteral("Web Service VIN Request was unsuccessful"));
}

void TWebServiceGateway::GetVinInfo(TVinParams& pParams)
{
    VinCall(pParams, nullptr);
}

void TWebServiceGateway::DoJEXPostRnR(TJEXParams& pParams)
{
    pParams.FMessages.clear();
    pParams.FResult = false;
    const CallSpec<TJEXParams> spec{&TJEXParams::FMessages, QStringLiteral("TICKET IS EXPIRED"),
                                    &TJEXParams::FMessages, QStringLiteral("TICKET IS EXPIRED"),
                                    [](const TJEXParams& p) { return ByResult(p.FResult); },
                                    [this](TJEXParams& p) { return m_services.JEXPostRnR(p); }};
    OuterCall(pParams, spec, m_cache, m_credentials);
    ResultMessages(pParams, &TJEXParams::FMessages, {});
}

void TWebServiceGateway::DoDUQDealImport(TDUQParams& pParams)
{
    // The answer files go into a folder of this call only, so nothing of an earlier import is read back.
    QTemporaryDir work;
    const QString folder = work.isValid() ? work.path() : QString();
    const CallSpec<TDUQParams> spec{&TDUQParams::FMessages, QStringLiteral("FAILED TO AUTHENTICATE"),
                                    &TDUQParams::FMessages, QStringLiteral("FAILED TO AUTHENTICATE"),
                                    [](const TDUQParams& p) { return ByResult(p.FResult); },
                                    [this, &folder](TDUQParams& p) {
                                        if (folder.isEmpty()) {
                                            WebCallResult r;
                                            r.error = QStringLiteral("No work folder for the deal import.");
                                            return r;
                                        }
                                        return m_services.DUQDealImport(p, folder);
                                    }};
    pParams.FResultList.clear();
    pParams.FDealExceptionList.clear();
    OuterCall(pParams, spec, m_cache, m_credentials);
    ResultMessages(pParams, &TDUQParams::FMessages, {});
    if (!folder.isEmpty()) {
        pParams.FResultList = LinesOf(QDir(folder).filePath(RESULTLIST_FILE));
        pParams.FDealExceptionList = LinesOf(QDir(folder).filePath(DEALMESSAGES_FILE));
    }
}

void TWebServiceGateway::JofCall(TJOFParams& p, bool signOn)
{
    const CallSpec<TJOFParams> spec{
        &TJOFParams::FMessages, QStringLiteral("FAILED TO AUTHENTICATE"), &TJOFParams::FMessages,
        QStringLiteral("FAILED TO AUTHENTICATE"),
        [](const TJOFParams& q) { return q.FMessages.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"); },
        [this, signOn](TJOFParams& q) { return signOn ? m_services.SSOInJOF(q) : m_services.SendToJOF(q); }};
    OuterCall(p, spec, m_cache, m_credentials);
    JofMessages(p);
}

void TWebServiceGateway::SSOInJOFCall(TJOFParams& pParams)
{
    JofCall(pParams, true);
}

void TWebServiceGateway::SendToJOFCall(TJOFParams& pParams)
{
    JofCall(pParams, false);
}

// ---- the program's gateway ----

namespace
{

// The process-wide library, configured from the workstation settings before each call.
class TWorkstationWebServices : public IWebServices
{
public:
    WebCallResult NMVTIS(TNMVTISParams& params, const QString& workFolder) override
    {
        return Configured().NMVTIS(params, workFolder);
    }
    WebCallResult Vevorizovezod(TVinParams& params) override { return Configured().Vevorizovezod(params); }
    WebCallResult JEXPostRnR(TJEXParams& params) override { return Configured().JEXPostRnR(params); }
    WebCallResult DUQDealImport(TDUQParams& params, const QString& workFolder) override
    {
        return Configured().DUQDealImport(params, workFolder);
    }
    WebCallResult SSOInJOF(TJOFParams& params) override { return Configured().SSOInJOF(params); }
    WebCallResult SendToJOF(TJOFParams& params) override { return Configured().SendToJOF(params); }

private:
    static IWebServices& Configured()
    {
        PelkrinConfig config;
        try {
            config.baseUrl = GetWebServiceURL();
            config.timeoutMs = GetWebServiceTimeOut() * 1000;
        } catch (const std::exception&) {
            // no workstation settings: the library stays unconfigured and every call fails with that reason
        }
        pelkrin().configure(config);
        return pelkrin();
    }
};

// The two adapters the program's gateway is built over; a base of it, so they are made before it and go after.
struct TProgramWebServiceAdapters {
    TWorkstationWebServices workstationServices;
    VantrelCredentials vantrelCredentials{vantrel()};
};

class TProgramWebServiceGateway : private TProgramWebServiceAdapters, public TWebServiceGateway
{
public:
    TProgramWebServiceGateway() : TWebServiceGateway(workstationServices, vantrelCredentials) {}
};

} // namespace

std::unique_ptr<TWebServiceGateway> MakeProgramWebServiceGateway()
{
    return std::make_unique<TProgramWebServiceGateway>();
}
