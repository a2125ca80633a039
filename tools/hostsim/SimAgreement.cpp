/*
 * Plays the user agreement web service over SOAP. handle() passes the HTTP request to answer(),
 * which checks envelope, SOAPAction, namespace and parameter list before read(), create() or
 * select() works on the acceptances in m_acceptances. A request that breaks the contract gets a
 * fault with status 500, while a refusal on its contents is an ordinary answer with status 200.
 * KeyOf() decides which acceptances count as the same, and both read() and create() rely on it.
 */
#include "SimAgreement.h"

#include "platform/pelkrin/UserAgreementContract.h"

#include <QFile>
#include <QTcpSocket>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>

namespace hostsim
{
namespace uaws = kyx::uaws;

namespace
{

// libxml2 keeps the prefix apart from the name, so "soap:Body" and "s:Body" both give "Body".
QString NameOf(const xmlNode* n)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(n->name));
}

QString TextOf(const xmlNode* n)
{
    // libxml2 hands over a new string that the caller must free; the QString has its own copy by
    // then.
    xmlChar* content = xmlNodeGetContent(n);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

// The search begins with n itself: pass children for the first child, or next for the following
// sibling. It steps over the white space and comments between elements and accepts null.
const xmlNode* FirstElement(const xmlNode* n)
{
    for (; n != nullptr; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            return n;
    return nullptr;
}

// The body goes in as it is, so callers must have escaped their values. It is joined on after
// arg(), which therefore cannot replace a "%1" inside it.
QByteArray Envelope(const QString& body)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"%1\"><soap:Body>")
                .arg(uaws::SoapEnvelopeNamespace) +
            body + QStringLiteral("</soap:Body></soap:Envelope>"))
        .toUtf8();
}

QByteArray Fault(const QString& text)
{
    return Envelope(QStringLiteral("<soap:Fault><faultcode>soap:Client</faultcode><faultstring>%1</faultstring>"
                                   "</soap:Fault>")
                        .arg(text.toHtmlEscaped()));
}

// One arg() call with all the values fills the places in a single pass, so a "%1" within the text
// stays as it is.
QByteArray TextAnswer(const QString& operation, const QString& text)
{
    return Envelope(QStringLiteral("<%1 xmlns=\"%2\"><%3>%4</%3></%1>")
                        .arg(uaws::ResponseElement(operation), uaws::Namespace, uaws::ResultElement(operation),
                             text.toHtmlEscaped()));
}

// The key one acceptance is kept under: a user of a company accepts one revision of one contract.
QString KeyOf(const QHash<QString, QString>& p)
{
    // User and cmf are compared without regard to case, the other parts exactly. The separator
    // keeps "12","3" apart from "1","23", and XML 1.0 does not allow that character in a value.
    return QStringList{p.value(QStringLiteral("jurisdiction")), p.value(QStringLiteral("userId")).toUpper(),
                       p.value(QStringLiteral("cmf")).toUpper(), p.value(QStringLiteral("contractName")),
                       p.value(QStringLiteral("contractRevision"))}
        .join(u'\x1f');
}

// A date of the contract's short text ("MM/dd/yyyy") or ISO text.
QDate DateOf(const QString& text)
{
    // The month comes first: "03/04/2024" is 4 March. Text that fits neither form gives an invalid
    // date, which select() tests for.
    QDate d = QDate::fromString(text.trimmed(), QStringLiteral("MM/dd/yyyy"));
    return d.isValid() ? d : QDate::fromString(text.trimmed(), Qt::ISODate);
}

} // namespace

SimAgreement::SimAgreement(QObject* parent) : SimHttpPeer(parent) {}

void SimAgreement::handle(QTcpSocket* socket, const SimHttpRequest& request)
{
    // answer() sets the status on every path; the 200 here is just a starting value.
    int status = 200;
    const QByteArray reply = answer(request.header("soapaction"), request.body, &status);
    respond(socket, response(status, status == 200 ? "OK" : "Internal Server Error", "text/xml; charset=utf-8", reply));
}

// The status begins as 500 and turns to 200 once the checks have passed, so an early return with a
// fault needs no status of its own. An operation that none of the branches handles sets it back to
// 500.
QByteArray SimAgreement::answer(const QByteArray& soapAction, const QByteArray& request, int* status)
{
    *status = 500;
    using XmlDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;
    // The document is freed on every return, and the node pointers below are valid only as long as
    // it lives. NONET keeps the parser off the network; the other two flags keep its messages off
    // the error output. Text that is not well-formed gives null.
    const XmlDoc doc(xmlReadMemory(request.constData(), static_cast<int>(request.size()), "request.xml", nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                     &xmlFreeDoc);
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    // A null is passed down the three steps, so one test below covers them all. Body has to be the
    // envelope's first element, and the operation the first element within it.
    const xmlNode* body = root != nullptr && NameOf(root) == u"Envelope" ? FirstElement(root->children) : nullptr;
    const xmlNode* call = body != nullptr && NameOf(body) == u"Body" ? FirstElement(body->children) : nullptr;
    if (call == nullptr)
        return Fault(QStringLiteral("The request is no SOAP envelope."));
    const QString operation = NameOf(call);
    QString action = QString::fromUtf8(soapAction);
    // SOAP 1.1 clients send the action in quotes, which are not part of its name.
    if (action.startsWith(u'"') && action.endsWith(u'"'))
        action = action.mid(1, action.size() - 2);
    if (action != uaws::SoapAction(operation))
        return Fault(QStringLiteral("SOAPAction %1 does not name the operation %2.").arg(action, operation));
    // An element without a namespace has a null ns, so that is tested before href is read.
    if (call->ns == nullptr || QString::fromUtf8(reinterpret_cast<const char*>(call->ns->href)) != uaws::Namespace)
        return Fault(QStringLiteral("The operation is not in the namespace %1.").arg(uaws::Namespace));
    // The parameters must come by name and in the contract's order.
    QHash<QString, QString> p;
    // The hash loses order and repeats, so the names are also kept as a list. Comparing it finds a
    // missing, extra, repeated or misplaced parameter at once.
    QStringList names;
    for (const xmlNode* n = FirstElement(call->children); n != nullptr; n = FirstElement(n->next)) {
        names << NameOf(n);
        p.insert(NameOf(n), TextOf(n));
    }
    if (names != uaws::ParameterNames(operation))
        return Fault(QStringLiteral("%1 expects the parameters %2.").arg(operation, uaws::ParameterNames(operation).join(u',')));
    // Requests refused by the checks above leave no line in the log.
    note(QStringLiteral("%1 %2/%3").arg(operation, p.value(QStringLiteral("cmf")), p.value(QStringLiteral("userId"))));
    *status = 200;
    if (operation == uaws::OpRead)
        return read(p);
    if (operation == uaws::OpCreateEx)
        return create(p);
    if (operation == uaws::OpSelectEx)
        return select(p);
    *status = 500;
    return Fault(QStringLiteral("No operation %1.").arg(operation));
}

// An agreement not yet accepted is a normal answer with status 200, not a fault.
QByteArray SimAgreement::read(const QHash<QString, QString>& p) const
{
    const QString key = KeyOf(p);
    for (const Acceptance& a : m_acceptances)
        if (KeyOf(a.values) == key)
            return TextAnswer(uaws::OpRead, uaws::Success);
    return TextAnswer(uaws::OpRead, QStringLiteral("NOT ACCEPTED"));
}

QByteArray SimAgreement::create(const QHash<QString, QString>& p)
{
    // Blanks alone count as missing. Nothing is stored in that case.
    if (p.value(QStringLiteral("username")).trimmed().isEmpty() || p.value(QStringLiteral("userId")).trimmed().isEmpty())
        return TextAnswer(uaws::OpCreateEx, QStringLiteral("USER NAME AND USER ID ARE REQUIRED"));
    const QString key = KeyOf(p);
    for (Acceptance& a : m_acceptances) {
        if (KeyOf(a.values) == key) {
            // Accepting again replaces the stored values, date and user name included, so each key
            // has a single acceptance and select() does not list it twice.
            a.values = p;
            return TextAnswer(uaws::OpCreateEx, uaws::Success);
        }
    }
    m_acceptances.append(Acceptance{p});
    return TextAnswer(uaws::OpCreateEx, uaws::Success);
}

QByteArray SimAgreement::select(const QHash<QString, QString>& p) const
{
    // A blank selection matches everything. Selection and stored value are named separately
    // because the two operations spell one differently: contractrevision here, contractRevision in
    // what create() stored.
    const auto matches = [&p](const QHash<QString, QString>& a, const char* selection, const char* stored) {
        const QString wanted = p.value(QString::fromLatin1(selection)).trimmed();
        return wanted.isEmpty() || wanted.compare(a.value(QString::fromLatin1(stored)).trimmed(), Qt::CaseInsensitive) == 0;
    };
    // A blank or unreadable date sets no limit on its side. Both limits are inclusive: an
    // acceptance dated on the begin or end day is listed.
    const QDate begin = DateOf(p.value(QStringLiteral("begindate")));
    const QDate end = DateOf(p.value(QStringLiteral("enddate")));
    QString items;
    for (const Acceptance& a : m_acceptances) {
        const QHash<QString, QString>& v = a.values;
        const QDate accepted = DateOf(v.value(QStringLiteral("contractDate")));
        if (!matches(v, "jurisdiction", "jurisdiction") || !matches(v, "userId", "userId") || !matches(v, "cmf", "cmf") ||
            !matches(v, "hardwareId", "hardwareId") || !matches(v, "contractrevision", "contractRevision") ||
            (begin.isValid() && accepted < begin) || (end.isValid() && accepted > end))
            continue;
        // Paired by position with uaws::ItemProperties(), so the order must agree with that list,
        // and a property added there needs a value here or values[i] runs past the end.
        const QStringList values{v.value(QStringLiteral("userId")),      v.value(QStringLiteral("jurisdiction")),
                                 v.value(QStringLiteral("cmf")),         v.value(QStringLiteral("hardwareId")),
                                 v.value(QStringLiteral("contractName")), v.value(QStringLiteral("contractRevision")),
                                 v.value(QStringLiteral("contractDate")), v.value(QStringLiteral("username")),
                                 v.value(QStringLiteral("din"))};
        items += u'<' + uaws::ItemElement + u'>';
        const QStringList properties = uaws::ItemProperties();
        for (int i = 0; i < properties.size(); ++i)
            items += QStringLiteral("<%1>%2</%1>").arg(properties[i], values[i].toHtmlEscaped());
        items += QStringLiteral("</") + uaws::ItemElement + u'>';
    }
    // With no match the list element is empty and the result still says success. The items are
    // escaped already and must not be escaped again.
    return Envelope(QStringLiteral("<%1 xmlns=\"%2\"><%3><%4>%5</%4><%6>%7</%6></%3></%1>")
                        .arg(uaws::ResponseElement(uaws::OpSelectEx), uaws::Namespace,
                             uaws::ResultElement(uaws::OpSelectEx), uaws::ListElement, items, uaws::ResultsElement,
                             uaws::Success));
}

// The file is opened and closed for each line, so a test can read it while the peer runs. If it
// cannot be opened the line is dropped and the request is answered as usual.
void SimAgreement::note(const QString& line) const
{
    if (m_logFile.isEmpty())
        return;
    QFile file(m_logFile);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(line.toUtf8() + '\n');
}

} // namespace hostsim
