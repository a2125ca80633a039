#pragma once
// The program's only road to the maker's web services (NMVTIS, VIN decoding, journal posting, deal import and
// the Jof calls): fills the parameter records with the credentials of the credential cache and the host
// library's proxy and region, keeps cache and library in step before and after every call, repeats a call once
// when the service reports an expired ticket or a failed authentication, turns the answer into a status code
// ("0" success, "1" failure, "3" the credentials are not in effect) and shows the service's failure text.
//
// A failure is never reported as success: a call that could not be made ends with status "1" and the reason in
// the record's message field.
#include "platform/pelkrin/Pelkrin.h"
#include "processing/webservice/uXoqCacheValues.h"

#include <QString>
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

// The web services used (default: the process-wide library, configured from the workstation settings at each
// call). Tests set their own and reset with nullptr.
void SetWebServices(kyx::IWebServices* services);
kyx::IWebServices& WebServices();

// Parameter records filled for a request. The four credential-carrying ones refresh the credentials first.
kyx::TNMVTISParams NewNMVTISParams(const QString& CMF, const QString& Version, const QString& Jurisdiction,
                                   const QString& UserId, const QString& HardwareId);
kyx::TVinParams NewVinParams(TCacheValues& cache);
kyx::TJEXParams NewJEXParams(TCacheValues& cache);
kyx::TDUQParams NewDUQParams(TCacheValues& cache);
kyx::TJOFParams NewJOFParams(TCacheValues& cache);

// NMVTIS: "NMVTIS.PDF" is written into workFolder (a folder of the caller's, never the current folder).
// RunInquiry throws EWebServiceError when the call cannot be made; ReprintInquiry swallows it.
void RunInquiry(kyx::TNMVTISParams& pParams, const QString& workFolder);
void ReprintInquiry(kyx::TNMVTISParams& pParams, const QString& workFolder);

// The outer calls: the answer stays in the record (FStatus "0", "1" or "3").
void GetVinInfo(kyx::TVinParams& pParams, TCacheValues& cache = CacheValue());
void DoJEXPostRnR(kyx::TJEXParams& pParams, TCacheValues& cache = CacheValue());
void DoDUQDealImport(kyx::TDUQParams& pParams, TCacheValues& cache = CacheValue());
void SSOInJOFCall(kyx::TJOFParams& pParams, TCacheValues& cache = CacheValue());
void SendToJOFCall(kyx::TJOFParams& pParams, TCacheValues& cache = CacheValue());

// Registers the web VIN decoding through this gateway for the VIN decoder facade (Lib) and takes it back.
void InstallVinWebService();
void UninstallVinWebService();
