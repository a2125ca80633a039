/*
 * Calls the user agreement service over SOAP: builds the envelope for an operation, posts it from
 * a worker thread and reads the XML answer. Post() deals with the address, the transport and the
 * HTTP status and hands on the raw body; ParseText() and ParseSelection() then look for a fault or
 * the result in it. Read and CreateEx share CallText(), while SelectEx has its own parser because
 * its result is a list. Each step that fails leaves its reason in the error of the returned value,
 * with ok not set. Node pointers are borrowed from the parsed document, so that document must stay
 * alive while they are used.
 */
#include "platform/pelkrin/UserAgreementSoap.h"

#include "platform/pelkrin/HttpPost.h"
#include "platform/pelkrin/Pelkrin.h"
#include "platform/pelkrin/UserAgreementContract.h"
#include "platform/wait/WorkerWait.h"

#include <QUrl>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>

namespace kyx
{
namespace
{

using XmlDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Gives a null document when the body is not well-formed; AnswerBody() turns that into an error.
// The name "answer.xml" only labels the input, no file is opened. The null encoding leaves the
// choice to the document itself.
XmlDoc ReadXml(const QByteArray& body)
{
    // No network and no entity expansion: the answer is outside input.
    return XmlDoc(xmlReadMemory(body.constData(), static_cast<int>(body.size()), "answer.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                  &xmlFreeDoc);
}

// libxml2 keeps the prefix apart from the name, so "soap:Body" and "s:Body" both match "Body". The
// namespace is not compared. The type test passes over the text nodes that white space between
// elements produces.
bool IsElement(const xmlNode* node, const QString& localName)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE &&
           QString::fromUtf8(reinterpret_cast<const char*>(node->name)) == localName;
}

// The first element of that local name at or below node, depth first.
const xmlNode* Find(const xmlNode* node, const QString& localName)
{
    for (const xmlNode* n = node; n != nullptr; n = n->next) {
        if (IsElement(n, localName))
            return n;
        if (const xmlNode* below = Find(n->children, localName))
            return below;
    }
    return nullptr;
}

// Looks at direct children only. A null parent gives null, so lookups can be nested and a missing
// level shows up once, at the end.
const xmlNode* Child(const xmlNode* parent, const QString& localName)
{
    for (const xmlNode* n = parent != nullptr ? parent->children : nullptr; n != nullptr; n = n->next)
        if (IsElement(n, localName))
            return n;
    return nullptr;
}

QString TextOf(const xmlNode* node)
{
    if (node == nullptr)
        return {};
    // xmlNodeGetContent() returns a new string holding the text of the node and everything below
    // it; the caller owns it and must release it with xmlFree().
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

// The body of a well-formed SOAP answer, or the reason there is none (a fault, no envelope).
const xmlNode* AnswerBody(const xmlDoc* doc, QString& error)
{
    const xmlNode* root = doc != nullptr ? xmlDocGetRootElement(doc) : nullptr;
    const xmlNode* body = root != nullptr && IsElement(root, QStringLiteral("Envelope"))
                              ? Child(root, QStringLiteral("Body"))
                              : nullptr;
    // One message covers three cases: the XML did not parse, the root is not an Envelope, or the
    // Envelope has no Body.
    if (body == nullptr) {
        error = QStringLiteral("The user agreement service answered something that is not a SOAP answer.");
        return nullptr;
    }
    // Checked before any result is looked for, so that the service's own reason reaches the user
    // instead of a missing result. A fault without a faultstring gives an empty reason.
    if (const xmlNode* fault = Child(body, QStringLiteral("Fault"))) {
        error = QStringLiteral("The user agreement service reported a fault: %1")
                    .arg(TextOf(Child(fault, QStringLiteral("faultstring"))).trimmed());
        return nullptr;
    }
    return body;
}

// Why the service's address cannot be used; empty when it can.
QString AgreementAddressProblem(const QUrl& url, const QString& address)
{
    // Handled here because WebAddressProblem() words an empty address for the other web services;
    // the https rule is shared with them.
    if (address.isEmpty())
        return QStringLiteral("The user agreement service's address is not configured.");
    return WebAddressProblem(url, address);
}

HttpPostRequest AgreementRequest(const QUrl& url, const QString& operation, const QByteArray& envelope,
                                 int timeoutMs)
{
    HttpPostRequest request;
    request.url = url;
    // SOAP 1.1 wants the action in double quotes, so they are part of the header value:
    // "XOQ.UA.WebServices/Read" for Read. No proxy is set, so the request goes straight to the
    // service.
    request.headers = {{"Content-Type", "text/xml; charset=utf-8"},
                       {"SOAPAction", '"' + uaws::SoapAction(operation).toUtf8() + '"'}};
    request.body = envelope;
    request.timeoutMs = timeoutMs;
    return request;
}

} // namespace

QByteArray UserAgreementSoap::Envelope(const QString& operation, const QStringList& values)
{
    // Values are matched to names by position alone: Read takes 6, SelectEx 7 and CreateEx 9. A
    // missing value is sent as an empty element, and values beyond the last name are dropped.
    const QStringList names = uaws::ParameterNames(operation);
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                 "<soap:Envelope xmlns:soap=\"%1\"><soap:Body><%2 xmlns=\"%3\">")
                      .arg(uaws::SoapEnvelopeNamespace, operation, uaws::Namespace);
    // Escaping keeps a value such as "A<B" as text instead of opening an element. Both arguments
    // go into one arg() call, which replaces them in a single pass; chained calls would also
    // replace a "%2" inside a value.
    for (int i = 0; i < names.size(); ++i)
        xml += QStringLiteral("<%1>%2</%1>").arg(names[i], values.value(i).toHtmlEscaped());
    xml += QStringLiteral("</%1></soap:Body></soap:Envelope>").arg(operation);
    return xml.toUtf8();
}

UserAgreementText UserAgreementSoap::ParseText(const QString& operation, const QByteArray& body)
{
    UserAgreementText answer;
    const XmlDoc doc = ReadXml(body);
    const xmlNode* soapBody = AnswerBody(doc.get(), answer.error);
    if (soapBody == nullptr)
        return answer;
    // For Read the path is Body, ReadResponse, ReadResult; a gap at either level ends in the same
    // error below. An element that is present but empty is a success with empty text.
    const xmlNode* result = Child(Child(soapBody, uaws::ResponseElement(operation)), uaws::ResultElement(operation));
    if (result == nullptr) {
        answer.error = QStringLiteral("The user agreement service's answer to %1 carries no result.").arg(operation);
        return answer;
    }
    answer.text = TextOf(result).trimmed();
    answer.ok = true;
    return answer;
}

UserAgreementSelection UserAgreementSoap::ParseSelection(const QByteArray& body)
{
    UserAgreementSelection answer;
    const XmlDoc doc = ReadXml(body);
    const xmlNode* soapBody = AnswerBody(doc.get(), answer.error);
    if (soapBody == nullptr)
        return answer;
    const xmlNode* result =
        Child(Child(soapBody, uaws::ResponseElement(uaws::OpSelectEx)), uaws::ResultElement(uaws::OpSelectEx));
    // The Results text is required, the list is not: an answer without a list succeeds with no
    // items.
    const xmlNode* results = Child(result, uaws::ResultsElement);
    if (results == nullptr) {
        answer.error = QStringLiteral("The user agreement service's answer to SelectEx carries no result.");
        return answer;
    }
    answer.results = TextOf(results).trimmed();
    const xmlNode* list = Child(result, uaws::ListElement);
    for (const xmlNode* n = list != nullptr ? list->children : nullptr; n != nullptr; n = n->next) {
        if (!IsElement(n, uaws::ItemElement))
            continue;
        QHash<QString, QString> item;
        // A property the item lacks is stored as empty text, so each item holds all nine keys.
        for (const QString& property : uaws::ItemProperties())
            item.insert(property, TextOf(Child(n, property)));
        answer.items.append(item);
    }
    answer.ok = true;
    return answer;
}

bool UserAgreementSoap::Post(const QString& operation, const QStringList& values, QByteArray& body,
                             QString& error) const
{
    const QString address = m_config.address.trimmed();
    const QUrl url(address);
    if (const QString problem = AgreementAddressProblem(url, address); !problem.isEmpty()) {
        error = problem;
        return false;
    }
    const HttpPostRequest request = AgreementRequest(url, operation, Envelope(operation, values), m_config.timeoutMs);
    const TExchangeInfo info{QStringLiteral("Asking the user agreement service (%1)").arg(operation), true};
    // Stays 0 when no answer came, which the test further down relies on.
    int status = 0;
    const std::exception_ptr failure = runOffGuiThread(QString::fromUtf16(kWebServiceWorkerName), info, [&] {
        const HttpPostReply reply = HttpPost(request);
        status = reply.status;
        body = reply.body;
        // With no status the reason is written here, where the reply is still at hand; the code
        // after the wait must not overwrite it.
        if (status == 0)
            error = reply.timedOut ? QStringLiteral("The user agreement service did not answer in time.")
                                   : QStringLiteral("The user agreement service cannot be reached: %1").arg(reply.error);
    });
    // An exception from the worker comes before the status test, because status and body may then
    // be only partly set.
    if (failure) {
        error = QStringLiteral("The user agreement service call failed: %1").arg(failureText(failure));
        return false;
    }
    // A SOAP fault comes back with HTTP 500 and is read like any answer.
    if (status != 200 && status != 500) {
        // Status 0 already has its reason from the worker, so only a real status gets this
        // message.
        if (status != 0)
            error = QStringLiteral("The user agreement service answered HTTP %1.").arg(status);
        return false;
    }
    // True means only that there is a body to parse: after a 500 it is the parser that reports the
    // fault, or that the body is no SOAP answer.
    return true;
}

UserAgreementText UserAgreementSoap::CallText(const QString& operation, const QStringList& values) const
{
    QByteArray body;
    UserAgreementText answer;
    // Post() writes its reason straight into the answer, which is returned as it is. On success
    // the parser starts a fresh one.
    if (!Post(operation, values, body, answer.error))
        return answer;
    return ParseText(operation, body);
}

UserAgreementText UserAgreementSoap::Read(const QStringList& values) const
{
    return CallText(uaws::OpRead, values);
}

UserAgreementText UserAgreementSoap::CreateEx(const QStringList& values) const
{
    // The values follow the order of ParameterNames(), where username, din and contractDate come
    // after the six that Read takes.
    return CallText(uaws::OpCreateEx, values);
}

UserAgreementSelection UserAgreementSoap::SelectEx(const QStringList& values) const
{
    QByteArray body;
    UserAgreementSelection answer;
    // Follows the same pattern as CallText(), but returns a selection with its list of items
    // instead of one text.
    if (!Post(uaws::OpSelectEx, values, body, answer.error))
        return answer;
    return ParseSelection(body);
}

} // namespace kyx
