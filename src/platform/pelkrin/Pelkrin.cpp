/*
 * Turns a parameter record into one HTTP POST and the JSON answer back into the same record.
 * exchange() is the shared path: requestForm() visits the record to build the form, post() checks
 * the address and sends from a worker thread, readWebReply() sorts the reply into an answer or a
 * reason, and AnswerReader visits the record again to store the values, which happens only after a
 * successful exchange. The public calls add their own part: the call name, an extra form field,
 * the files to save. Until a base address is configured, post() refuses before sending.
 */
#include "platform/pelkrin/Pelkrin.h"

#include "platform/pelkrin/HttpPost.h"
#include "platform/wait/WorkerWait.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>
#include <arpa/inet.h>
#include <netinet/in.h>

namespace kyx
{
namespace
{

// localhost, an address of 127.0.0.0/8, ::1, or an IPv4 loopback address written as IPv6 (::ffff:127.0.0.1).
bool isLoopback(const QString& host)
{
    // The name is compared, not looked up: another host name that resolves to this machine does
    // not count as loopback.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if (inet_aton(text.constData(), &v4) != 0)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.constData(), &v6) != 1)
        return false;
    return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
}

} // namespace

// Why the base address cannot be used; empty when it can.
QString WebAddressProblem(const QUrl& url, const QString& text)
{
    // Tested on the configured text, not on url: post() has already appended the call, so a
    // missing base gives a url of "/NMVTIS", which would be reported as invalid instead of not
    // configured.
    if (text.trimmed().isEmpty())
        return QStringLiteral("The web services are not configured (no web-service address is set).");
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("The web-service address %1 is not a valid address.").arg(text);
    if (url.scheme() == QLatin1String("https"))
        return {};
    if (url.scheme() == QLatin1String("http") && isLoopback(url.host()))
        return {};
    return QStringLiteral("The web-service address %1 does not use https; credentials would travel in clear.")
        .arg(text);
}

namespace
{

// Collects the request fields of a record, in declared order.
struct FormWriter {
    // A list and not a hash, because the order of the visit becomes the order in the posted body.
    QList<QPair<QString, QString>> form;
    void operator()(const char* name, const QString& value, WebFieldDir dir)
    {
        // Local fields stop here, which keeps the proxy password and the file paths out of the
        // form.
        if (dir == WebFieldDir::In || dir == WebFieldDir::InOut)
            form.append({QString::fromLatin1(name), value});
    }
    // The bool and int forms only make the text and leave the direction test to the QString form.
    void operator()(const char* name, bool value, WebFieldDir dir)
    {
        (*this)(name, value ? QStringLiteral("True") : QStringLiteral("False"), dir);
    }
    void operator()(const char* name, int value, WebFieldDir dir) { (*this)(name, QString::number(value), dir); }
};

// Writes the answer fields into a record; request-only fields are never changed by an answer.
struct AnswerReader {
    // A reference to the hash of the answer being read, which must outlive the visit.
    const QHash<QString, QString>& fields;
    template <class T> bool take(const char* name, WebFieldDir dir, QString& text) const
    {
        if (dir != WebFieldDir::Out && dir != WebFieldDir::InOut)
            return false;
        const auto it = fields.constFind(QString::fromLatin1(name));
        // A field missing from the answer keeps the value it had in the record.
        if (it == fields.constEnd())
            return false;
        text = *it;
        return true;
    }
    void operator()(const char* name, QString& value, WebFieldDir dir) const
    {
        QString text;
        if (take<QString>(name, dir, text))
            value = text;
    }
    void operator()(const char* name, bool& value, WebFieldDir dir) const
    {
        QString text;
        // "True", "true" and "1" give true; other text, the empty one included, gives false.
        if (take<bool>(name, dir, text))
            value = text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
    }
    void operator()(const char* name, int& value, WebFieldDir dir) const
    {
        QString text;
        if (take<int>(name, dir, text))
            value = text.toInt();
    }
};

template <class P> QList<QPair<QString, QString>> requestForm(P& params)
{
    FormWriter writer;
    params.visitFields(writer);
    return writer.form;
}

// QSaveFile writes to a temporary file and commit() renames it over path, so a failed open, a
// short write or a failed commit leaves an earlier file at path as it was.
bool writeFile(const QString& path, const QByteArray& content, QString& error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
        return true;
    error = QStringLiteral("The answer file %1 cannot be written.").arg(path);
    return false;
}

// The files of an answer whose names the call expects, written into folder.
bool writeAnswerFiles(const Pelkrin::Answer& answer, const QString& folder, const QStringList& names, QString& error)
{
    // A file the answer lacks is no failure, and one under an unexpected name is ignored. The
    // first failed write ends the loop; files written before it stay.
    for (const QString& name : names) {
        const auto it = answer.files.constFind(name);
        if (it != answer.files.constEnd() && !writeFile(QDir(folder).filePath(name), *it, error))
            return false;
    }
    return true;
}

// Form encoding of every name and value ("+", "&" and "=" included, which QUrlQuery leaves as they are).
QByteArray encodeWebForm(const QList<QPair<QString, QString>>& form)
{
    // For example, A with "x+y" and B with an empty value become "A=x%2By&B=".
    QByteArray body;
    for (const auto& [name, value] : form) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

HttpPostRequest webFormRequest(const QUrl& url, const QByteArray& body, const TWebHead& head, int timeoutMs)
{
    HttpPostRequest request;
    request.url = url;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = body;
    // Only the exact text "1" turns the proxy on, and only with a host. A port that is no number
    // becomes 0.
    if (head.FUseProxyServer == QLatin1String("1") && !head.FProxyServer.isEmpty())
        request.proxy = {head.FProxyServer, static_cast<quint16>(head.FProxyPort.toUInt()), head.FProxyUserName,
                         head.FProxyPassword};
    request.timeoutMs = timeoutMs;
    return request;
}

// The fields and files of a JSON answer; false when the answer is no JSON object.
bool readWebAnswerJson(const QByteArray& content, Pelkrin::Answer& answer)
{
    const QJsonDocument doc = QJsonDocument::fromJson(content);
    if (!doc.isObject())
        return false;
    const QJsonObject fields = doc.object().value(QStringLiteral("fields")).toObject();
    // Values become text whatever their JSON type: true arrives as "true", which AnswerReader
    // turns back into a bool. Without a "fields" object the loop does nothing and the answer still
    // counts as readable.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        answer.fields.insert(it.key(), it.value().toVariant().toString());
    const QJsonObject files = doc.object().value(QStringLiteral("files")).toObject();
    for (auto it = files.begin(); it != files.end(); ++it)
        answer.files.insert(it.key(), QByteArray::fromBase64(it.value().toString().toLatin1()));
    return true;
}

// The order of the tests matters: no status at all comes first, then a status other than 200, and
// only a 200 body is parsed. httpStatus is set in each case.
void readWebReply(const QString& call, const HttpPostReply& reply, Pelkrin::Answer& answer)
{
    answer.result.httpStatus = reply.status;
    if (reply.failed && reply.status == 0) {
        answer.result.error = reply.timedOut ? QStringLiteral("The web service %1 did not answer in time.").arg(call)
                                             : QStringLiteral("The web service %1 cannot be reached: %2")
                                                   .arg(call, reply.error);
    } else if (reply.status != 200) {
        // Quotes at most the first 200 bytes of the body, enough for a reason without putting a
        // whole error page into the message.
        answer.result.error = QStringLiteral("The web service %1 answered HTTP %2: %3")
                                  .arg(call)
                                  .arg(reply.status)
                                  .arg(QString::fromUtf8(reply.body.left(200)).trimmed());
    } else if (!readWebAnswerJson(reply.body, answer)) {
        answer.result.error = QStringLiteral("The web service %1 answered something unreadable.").arg(call);
    } else {
        answer.result.ok = true;
    }
}

} // namespace

Pelkrin::Pelkrin(PelkrinConfig config) : m_config(std::move(config)) {}

Pelkrin::Answer Pelkrin::post(const QString& call, const QList<QPair<QString, QString>>& form,
                              const TWebHead& head) const
{
    Answer answer;
    QString base = m_config.baseUrl.trimmed();
    // Avoids a double slash: a base ending in "kyx//" and the call NMVTIS end in "kyx/NMVTIS".
    while (base.endsWith(u'/'))
        base.chop(1);
    const QUrl url(base + u'/' + call);
    if (const QString problem = WebAddressProblem(url, base); !problem.isEmpty()) {
        answer.result.error = problem;
        return answer;
    }
    // The configuration is read before the worker starts. The lambda captures by reference, so it
    // relies on runOffGuiThread() returning only after the worker has finished.
    const HttpPostRequest request = webFormRequest(url, encodeWebForm(form), head, m_config.timeoutMs);
    const TExchangeInfo info{QStringLiteral("Sending the %1 request to the web service").arg(call), true};
    const std::exception_ptr failure = runOffGuiThread(QString::fromUtf16(kWebServiceWorkerName), info, [&] {
        readWebReply(call, HttpPost(request), answer);
    });
    if (failure) {
        // Whatever the worker wrote before it failed is no answer; its reason goes to the caller.
        answer = Answer{};
        answer.result.error = QStringLiteral("The web service %1 failed: %2").arg(call, failureText(failure));
    }
    return answer;
}

template <class P>
Pelkrin::Answer Pelkrin::exchange(const QString& call, P& params, const QList<QPair<QString, QString>>& extra)
{
    // The record serves twice here: as the source of the form and, through its TWebHead base, as
    // the proxy settings. The extra fields follow its own.
    Answer answer = post(call, requestForm(params) + extra, params);
    if (answer.result.ok)
        params.visitFields(AnswerReader{answer.fields});
    return answer;
}

WebCallResult Pelkrin::NMVTIS(TNMVTISParams& params, const QString& workFolder)
{
    Answer answer = exchange(QStringLiteral("NMVTIS"), params, {});
    // exchange() has already filled the record by now, so a failed write changes ok and error but
    // not the fields.
    if (answer.result.ok && !writeAnswerFiles(answer, workFolder, {QStringLiteral("NMVTIS.PDF")}, answer.result.error))
        answer.result.ok = false;
    return answer.result;
}

WebCallResult Pelkrin::Vevorizovezod(TVinParams& params)
{
    return exchange(QStringLiteral("Vevorizovezod"), params, {}).result;
}

WebCallResult Pelkrin::JEXPostRnR(TJEXParams& params)
{
    QFile request(params.FXMLPathNameRequest);
    // Read before anything is sent: an unreadable request file ends the call with no exchange and
    // httpStatus 0.
    if (!request.open(QIODevice::ReadOnly)) {
        WebCallResult result;
        result.error = QStringLiteral("The journal request file %1 cannot be read.").arg(params.FXMLPathNameRequest);
        return result;
    }
    const QString xml = QString::fromUtf8(request.readAll());
    // The service gets the content of the file as RequestXML; its path is a Local field and stays
    // here.
    Answer answer = exchange(QStringLiteral("JEXPostRnR"), params, {{QStringLiteral("RequestXML"), xml}});
    // An answer without response.xml still succeeds, and nothing is written to the response path.
    const auto response = answer.files.constFind(QStringLiteral("response.xml"));
    if (answer.result.ok && response != answer.files.constEnd() &&
        !writeFile(params.FXMLPathNameResponse, *response, answer.result.error))
        answer.result.ok = false;
    return answer.result;
}

WebCallResult Pelkrin::DUQDealImport(TDUQParams& params, const QString& workFolder)
{
    Answer answer = exchange(QStringLiteral("DUQDealImport"), params, {});
    // The files are written in the order listed, so RESULTLIST.TXT may already be in place when
    // DUQMESSAGE.TXT fails.
    if (answer.result.ok &&
        !writeAnswerFiles(answer, workFolder, {QStringLiteral("RESULTLIST.TXT"), QStringLiteral("DUQMESSAGE.TXT")},
                          answer.result.error))
        answer.result.ok = false;
    return answer.result;
}

WebCallResult Pelkrin::SSOInJOF(TJOFParams& params)
{
    return exchange(QStringLiteral("SSOInJOF"), params, {}).result;
}

WebCallResult Pelkrin::SendToJOF(TJOFParams& params)
{
    // Takes the same record as SSOInJOF(); the two requests differ only in the last part of the
    // address.
    return exchange(QStringLiteral("SendToJOF"), params, {}).result;
}

Pelkrin& pelkrin()
{
    // Built on first use with an empty base address, so calls fail as not configured until
    // configure() has run.
    static Pelkrin library;
    return library;
}

} // namespace kyx
