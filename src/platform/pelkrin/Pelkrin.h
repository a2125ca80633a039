#pragma once
// The web-service library: the six calls of the maker's web services, each with its parameter record, over
// HTTP to a configured base address. A call posts the record's request fields (form-encoded, in declared order)
// to <base>/<call name> and takes the answer (JSON: "fields" with answer values by field name, "files" with
// base64 file contents) back into the record and the call's work folder. The exchange runs on a worker thread,
// the caller waiting through the exchange waiter (platform/wait/WorkerWait.h), and is bounded by a time-out; the
// result tells success or the reason of the failure.
//
// Credentials travel only over https, or over plain http to this machine (the simulator); any other address is
// refused before anything is sent.
#include "platform/pelkrin/PelkrinParams.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace kyx
{

struct PelkrinConfig {
    QString baseUrl;        // e.g. "https://ws.example.com/kyx" or "http://127.0.0.1:8080"; empty: not configured
    int timeoutMs = 30000;  // for the whole exchange
};

// The outcome of one exchange. ok: the service answered and the record holds its answer. Otherwise nothing of
// the answer was written and error says why; httpStatus holds the HTTP status when one came back.
struct WebCallResult {
    bool ok = false;
    int httpStatus = 0;
    QString error;
};

class IWebServices
{
public:
    virtual ~IWebServices() = default;
    // workFolder: where "NMVTIS.PDF" is written.
    virtual WebCallResult NMVTIS(TNMVTISParams& params, const QString& workFolder) = 0;
    virtual WebCallResult Vevorizovezod(TVinParams& params) = 0;
    // Sends the file FXMLPathNameRequest and writes the answer to FXMLPathNameResponse.
    virtual WebCallResult JEXPostRnR(TJEXParams& params) = 0;
    // workFolder: where "RESULTLIST.TXT" and "DUQMESSAGE.TXT" are written.
    virtual WebCallResult DUQDealImport(TDUQParams& params, const QString& workFolder) = 0;
    virtual WebCallResult SSOInJOF(TJOFParams& params) = 0;
    virtual WebCallResult SendToJOF(TJOFParams& params) = 0;
};

class Pelkrin : public IWebServices
{
public:
    explicit Pelkrin(PelkrinConfig config = {});

    void configure(const PelkrinConfig& config) { m_config = config; }
    const PelkrinConfig& config() const { return m_config; }

    WebCallResult NMVTIS(TNMVTISParams& params, const QString& workFolder) override;
    WebCallResult Vevorizovezod(TVinParams& params) override;
    WebCallResult JEXPostRnR(TJEXParams& params) override;
    WebCallResult DUQDealImport(TDUQParams& params, const QString& workFolder) override;
    WebCallResult SSOInJOF(TJOFParams& params) override;
    WebCallResult SendToJOF(TJOFParams& params) override;

    // The answer of one exchange, before it is written into a record.
    struct Answer {
        WebCallResult result;
        QHash<QString, QString> fields;
        QHash<QString, QByteArray> files;
    };
    // Posts the form to <base>/<call> (off the GUI thread). Exposed for the simulator's tests.
    Answer post(const QString& call, const QList<QPair<QString, QString>>& form, const TWebHead& head) const;

private:
    template <class P> Answer exchange(const QString& call, P& params, const QList<QPair<QString, QString>>& extra);
    PelkrinConfig m_config;
};

// Why a service address cannot be used (empty: it can): not valid, or neither https nor plain http to this
// machine.
QString WebAddressProblem(const QUrl& url, const QString& text);

// The process-wide library, configured from the workstation settings at start.
Pelkrin& pelkrin();

} // namespace kyx
