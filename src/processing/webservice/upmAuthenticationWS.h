#pragma once
// The program's only road to the maker's web services (NMVTIS, VIN decoding, journal posting, deal import and
// the Jof calls): fills the parameter records with the credentials of the credential cache and the host
// library's proxy and region, keeps cache and library in step before and after every call, repeats a call once
// when the service reports an expired ticket or a failed authentication, turns the answer into a status code
// ("0" success, "1" failure, "3" the credentials are not in effect) and shows the service's failure text.
//
// A failure is never reported as success: a call that could not be made ends with status "1" and the reason in
// the record's message field.
#include "Lib/vehicle/uVEVorizovezod.h"
#include "platform/pelkrin/Pelkrin.h"
#include "processing/webservice/uXoqCacheValues.h"

#include <QString>
#include <memory>
#include <stdexcept>

inline const QString VEVORIZOVEZOD_SUCCESS_STATUS = QStringLiteral("0");
inline const QString JEX_SUCCESS_STATUS = QStringLiteral("0");
inline const QString DUQ_SUCCESS_STATUS = QStringLiteral("0");
inline const QString VEVORIZOVEZOD_ERROR_STATUS = QStringLiteral("1");
inline const QString JEX_ERROR_STATUS = QStringLiteral("1");
inline const QString DUQ_ERROR_STATUS = QStringLiteral("1");
inline const QString DO_NOT_USE_VEVORIZOVEZOD = QStringLiteral("3");
inline const QString DO_NOT_USE_JEX = QStringLiteral("3");
inline const QString DO_NOT_USE_DUQ = QStringLiteral("3");
inline const QString VEVORIZOVEZOD_KEY = QStringLiteral("POLK");
inline const QString TEXT_EXPIRED = QStringLiteral("EXPIRED");
inline const QString TEXT_INEFFECTIVE = QStringLiteral("INEFFECTIVE");
inline const QString NMVTIS_PDF_FILE = QStringLiteral("NMVTIS.PDF");
inline const QString RESULTLIST_FILE = QStringLiteral("RESULTLIST.TXT");
inline const QString DEALMESSAGES_FILE = QStringLiteral("DUQMESSAGE.TXT");

// A web-service call that could not be made (RunInquiry only; the other calls report through their status).
class EWebServiceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The gateway: the web services library, the credentials of the host library and the credential cache that
// every request's credentials come from. The program builds one at start (MakeProgramWebServiceGateway) and hands
// it to the modules and screens that call a service; tests build theirs over fakes.
class TWebServiceGateway
{
public:
    // Neither services nor credentials is owned: both outlive the gateway. timer: the cache's token time-out
    // (default: one on the event loop).
    TWebServiceGateway(kyx::IWebServices& services, IHostCredentials& credentials,
                       std::unique_ptr<ITokenTimer> timer = nullptr);
    // Virtual: the program's gateway owns what it is built over.
    virtual ~TWebServiceGateway();
    TWebServiceGateway(const TWebServiceGateway&) = delete;
    TWebServiceGateway& operator=(const TWebServiceGateway&) = delete;

    IHostCredentials& Credentials() const { return m_credentials; }
    TCacheValues& Cache() { return m_cache; }
    // The web VIN decoding for the VIN decoder facade (Lib), valid while the gateway lives.
    IVinWebService& VinService() { return *m_vinService; }

    // Parameter records filled for a request. The four credential-carrying ones refresh the cache's credentials
    // first.
    kyx::TNMVTISParams NewNMVTISParams(const QString& CMF, const QString& Version, const QString& Jurisdiction,
                                       const QString& UserId, const QString& HardwareId);
    kyx::TVinParams NewVinParams();
    kyx::TJEXParams NewJEXParams();
    kyx::TDUQParams NewDUQParams();
    kyx::TJOFParams NewJOFParams();

    // NMVTIS: "NMVTIS.PDF" is written into workFolder (a folder of the caller's, never the current folder).
    // RunInquiry throws EWebServiceError when the call cannot be made; ReprintInquiry swallows it.
    void RunInquiry(kyx::TNMVTISParams& pParams, const QString& workFolder);
    void ReprintInquiry(kyx::TNMVTISParams& pParams, const QString& workFolder);

    // The outer calls: the answer stays in the record (FStatus "0", "1" or "3").
    void GetVinInfo(kyx::TVinParams& pParams);
    void DoJEXPostRnR(kyx::TJEXParams& pParams);
    void DoDUQDealImport(kyx::TDUQParams& pParams);
    void SSOInJOFCall(kyx::TJOFParams& pParams);
    void SendToJOFCall(kyx::TJOFParams& pParams);

private:
    friend class TGatewayVinService;
    // With unreachable given, a service that gave no answer at all (no address set, nothing listening, no answer
    // in time) shows no message and sets *unreachable: its caller decodes another way.
    void VinCall(kyx::TVinParams& pParams, bool* unreachable);
    void JofCall(kyx::TJOFParams& p, bool signOn);

    kyx::IWebServices& m_services;
    IHostCredentials& m_credentials;
    TCacheValues m_cache;
    std::unique_ptr<IVinWebService> m_vinService;
};

// The program's gateway: the process-wide web services library, configured from the workstation settings at
// each call, and the credentials of the process-wide host library.
std::unique_ptr<TWebServiceGateway> MakeProgramWebServiceGateway();
