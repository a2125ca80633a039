/*
 * Stands in for the web services a dealer program calls, answering POST requests over local HTTP
 * with JSON, and can be told to fail in set ways. A request passes through handle: a target under
 * /control/ arms a fault, and any other goes to answer, which takes up the armed fault, checks the
 * ticket and then builds either a refusal or the service's own fields. The reply comes back as a
 * WebReply, and answerLater alone sends, delays or drops it. Between requests the object keeps the
 * armed fault, the fault last taken and the VIN database, which is opened at the first decode.
 */
#include "SimWeb.h"

#include "SimDuq.h"
#include "SimJof.h"
#include "SimNmvtis.h"

#include "platform/vindecoder/VinCheck.h"
#include "platform/vindecoder/VinDecoderLibrary.h"
#include "platform/vindecoder/VpicDatabase.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>

namespace hostsim
{
namespace
{

QByteArray json(const QJsonObject& fields, const QJsonObject& files = {})
{
    QJsonObject root{{QStringLiteral("fields"), fields}};
    // The "files" key is left out when there are none, so json({}) gives {"fields":{}}. File
    // contents must already be base64 text, as the callers here make them.
    if (!files.isEmpty())
        root.insert(QStringLiteral("files"), files);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QString field(const QUrlQuery& form, const char* name)
{
    // A field the form lacks reads as empty text, the same as one sent blank. Percent escapes are
    // decoded only here, after the form was split, so an encoded & or = inside a value does not
    // cut it short.
    return form.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

QString randomHexSimWeb()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16).toUpper();
}

QString textOf(bool value)
{
    // The services send truth values as these words, not as JSON booleans.
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The main window's Jof entry goes through SendToJOF as a direct sign-on that carries no deal: the service
// opens the dealer's session as it does for SSOInJOF instead of looking for a deal record.
bool isJofSignOn(const QUrlQuery& form)
{
    // Both conditions must hold: with deal fields present, SendToJOF is answered as a deal even
    // when FDirectJOF is True.
    return field(form, "FDirectJOF").compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 &&
           field(form, "FTransactionFields").trimmed().isEmpty();
}

} // namespace

SimWeb::SimWeb(std::function<QString(const QString&)> ticketHolder, const QString& vpicPath, QObject* parent)
    : SimHttpPeer(parent), m_ticketHolder(std::move(ticketHolder)), m_vpicPath(vpicPath)
{
}

SimWeb::~SimWeb() = default;

void SimWeb::log(const QString& line) const
{
    // The flush makes each line appear at once, also when stderr goes to a file or a pipe.
    if (!m_quiet) {
        std::fprintf(stderr, "hostsim web: %s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    }
}

// Answers one POST; the control calls set the next faults.
void SimWeb::handle(QTcpSocket* socket, const SimHttpRequest& request)
{
    if (request.method != "POST") {
        answerLater(socket, WebReply{405, "ONLY POST IS ANSWERED"});
        return;
    }
    const QString target = QString::fromLatin1(request.target);
    QUrlQuery form;
    // QUrlQuery does not treat + as a space, as HTML form encoding does, so it is replaced before
    // the split. A real plus sign arrives as %2B and is still escaped at this point, so it
    // survives until field decodes it.
    form.setQuery(QString::fromUtf8(request.body).replace(u'+', u' '));
    // Control calls return before answer is reached, so they never use up an armed fault.
    if (target.startsWith(QLatin1String("/control/"))) {
        answerLater(socket, control(form));
        return;
    }
    // Only the last path segment names the service; whatever stands before it is ignored.
    const QString call = target.section(u'/', -1);
    const WebReply reply = answer(call, form);
    log(QStringLiteral("%1 -> %2").arg(call).arg(reply.drop ? QStringLiteral("dropped") : QString::number(reply.status)));
    answerLater(socket, reply);
}

void SimWeb::answerLater(QTcpSocket* socket, const WebReply& reply)
{
    // abort closes the connection at once without sending anything, so the caller sees a lost line
    // instead of an HTTP error.
    if (reply.drop) {
        socket->abort();
        return;
    }
    const QByteArray reason = reply.status == 200 ? "OK" : reply.status == 503 ? "Service Unavailable" : "Error";
    // The client may hang up while a delayed reply waits, and the socket may be deleted with it.
    // The QPointer then turns null instead of dangling, and the reply bytes are built now, so the
    // lambda needs nothing else.
    QPointer<QTcpSocket> guard(socket);
    const auto send = [guard, bytes = response(reply.status, reason, "application/json", reply.body)] {
        respond(guard.data(), bytes);
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, send);
    else
        send();
}

WebReply SimWeb::control(const QUrlQuery& form)
{
    Fault f;
    f.mode = field(form, "Mode").toLower();
    // Without a Count the fault hits one call; Count=0 is the way to ask for a lasting one.
    f.count = form.hasQueryItem(QStringLiteral("Count")) ? field(form, "Count").toInt() : 1;
    if (form.hasQueryItem(QStringLiteral("DelayMs")))
        f.delayMs = field(form, "DelayMs").toInt();
    static const QStringList modes = {QStringLiteral("none"),        QStringLiteral("down"),
                                      QStringLiteral("expire"),      QStringLiteral("ineffective"),
                                      QStringLiteral("authfail"),    QStringLiteral("garbage"),
                                      QStringLiteral("late"),        QStringLiteral("drop"),
                                      QStringLiteral("d009"),        QStringLiteral("consent")};
    // An unknown mode is refused before m_fault is touched, so a fault armed earlier stays in
    // force.
    if (!modes.contains(f.mode))
        return WebReply{400, "UNKNOWN FAULT MODE"};
    // Arming replaces the earlier fault together with what was left of its count; "none" clears
    // it.
    m_fault = f.mode == QLatin1String("none") ? Fault{} : f;
    log(QStringLiteral("fault %1 x%2").arg(f.mode).arg(f.count));
    return WebReply{200, json({})};
}

// The fault for this call (empty: none); count 0 keeps it until cleared.
QString SimWeb::takeFault()
{
    if (m_fault.mode.isEmpty())
        return {};
    // The copy is taken before the count runs out, because answer still reads the delay from
    // m_current after m_fault was reset. With Count=2 the first call leaves 1, the second reaches
    // 0 and clears m_fault but still returns the mode, and the third finds none.
    m_current = m_fault;
    if (m_fault.count > 0 && --m_fault.count == 0)
        m_fault = Fault{};
    return m_current.mode;
}

WebReply SimWeb::answer(const QString& call, const QUrlQuery& form)
{
    static const QStringList calls = {QStringLiteral("NMVTIS"),        QStringLiteral("Vevorizovezod"),
                                      QStringLiteral("JEXPostRnR"),    QStringLiteral("DUQDealImport"),
                                      QStringLiteral("SSOInJOF"),      QStringLiteral("SendToJOF")};
    // An unknown service is turned away before takeFault, so a mistyped call does not spend the
    // fault meant for the next real one.
    if (!calls.contains(call))
        return WebReply{404, "NO SUCH SERVICE"};
    const QString fault = takeFault();
    if (const std::optional<WebReply> broken = brokenReply(fault))
        return *broken;
    WebReply reply;
    // The delay is set before the ticket is checked, so a refusal comes late as well.
    if (fault == QLatin1String("late"))
        reply.delayMs = m_current.delayMs;
    const QString holder = m_ticketHolder(field(form, "FVantrelTicket"));
    // An empty holder means the ticket is not known as valid, and it is answered just like the
    // "expire" fault.
    const bool expired = fault == QLatin1String("expire") || holder.isEmpty();
    // This check comes before the "ineffective" and "authfail" refusals, so a Jof call with
    // another user's ticket gets this answer even while one of those faults is active.
    if (!expired && isJofCall(call) && !isTicketHolder(holder, form)) {
        log(QStringLiteral("%1 refused: the ticket belongs to another user").arg(call));
        reply.body = json({{QStringLiteral("FIsSuccessful"), textOf(false)},
                           {QStringLiteral("FResult"), textOf(false)},
                           {QStringLiteral("FMessages"), QStringLiteral("USER IS NOT AUTHENTICATED")}});
        return reply;
    }
    if (fault == QLatin1String("ineffective") || fault == QLatin1String("authfail") || expired)
        reply.body = json(ticketRefusal(call, fault));
    else
        reply.body = serviceAnswer(call, form, fault);
    return reply;
}

// The faults that spoil the answer before any call is looked at: a service down, a dropped line, no JSON.
std::optional<WebReply> SimWeb::brokenReply(const QString& fault)
{
    if (fault == QLatin1String("down"))
        return WebReply{503, "SERVICE IS DOWN"};
    // The status 200 is never sent: the last value sets drop, on which answerLater aborts the
    // connection.
    if (fault == QLatin1String("drop"))
        return WebReply{200, {}, 0, true};
    // The HTTP status says success, so the caller notices the fault only when it parses the body.
    if (fault == QLatin1String("garbage"))
        return WebReply{200, "<<not json>>"};
    return std::nullopt;
}

bool SimWeb::isJofCall(const QString& call)
{
    return call == QLatin1String("SSOInJOF") || call == QLatin1String("SendToJOF");
}

// The Jof sign-on opens the dealer's account: only for the user the ticket was issued to.
bool SimWeb::isTicketHolder(const QString& holder, const QUrlQuery& form)
{
    // The ticket holder has to be in the form "CMF/USERID" in capitals. An FCMF of " ab1 " and an
    // FUserId of "joe" become "AB1/JOE"; the holder itself is compared as it stands.
    return holder ==
           field(form, "FCMF").trimmed().toUpper() + QLatin1Char('/') + field(form, "FUserId").trimmed().toUpper();
}

// What a refusal of the ticket says, by call: the VIN service in its ticket status, NMVTIS in its status code, the
// others in their messages.
QJsonObject SimWeb::ticketRefusal(const QString& call, const QString& fault)
{
    const QString text = fault == QLatin1String("ineffective") ? QStringLiteral("INEFFECTIVE")
                         : fault == QLatin1String("authfail")  ? QStringLiteral("AUTHENTICATION ERROR")
                                                               : QStringLiteral("EXPIRED");
    QJsonObject f{{QStringLiteral("FResult"), textOf(false)}};
    if (call == QLatin1String("Vevorizovezod")) {
        // With "authfail" the ticket itself is reported as VALID and only the message tells of the
        // error, so a caller has to look at more than the ticket status.
        f.insert(QStringLiteral("FTicketStatus"), fault == QLatin1String("authfail") ? QStringLiteral("VALID") : text);
        f.insert(QStringLiteral("FMessage_"),
                 fault == QLatin1String("authfail") ? text : QStringLiteral("TICKET ") + text);
    } else if (call == QLatin1String("NMVTIS")) {
        f.insert(QStringLiteral("FStatus"), QStringLiteral("E001"));
        f.insert(QStringLiteral("FMessage_"), QStringLiteral("TICKET ") + text);
    } else {
        const QString refusal = call == QLatin1String("JEXPostRnR") ? QStringLiteral("TICKET IS EXPIRED")
                                                                    : QStringLiteral("FAILED TO AUTHENTICATE");
        // The call's own wording is used for a plain expiry. For JEXPostRnR an empty holder
        // without a fault gives "TICKET IS EXPIRED", while the "ineffective" fault gives
        // "INEFFECTIVE".
        f.insert(QStringLiteral("FMessages"), fault.isEmpty() || fault == QLatin1String("expire") ? refusal : text);
    }
    return f;
}

// The answer of a call whose ticket holds, one step per call.
QByteArray SimWeb::serviceAnswer(const QString& call, const QUrlQuery& form, const QString& fault)
{
    if (call == QLatin1String("Vevorizovezod"))
        return json(vinDecode(form));
    if (call == QLatin1String("NMVTIS")) {
        QJsonObject files;
        // Only NMVTIS is handed the fault here, so "d009" and "consent" change nothing in the
        // other services' answers, though a call to one of them still counts the fault down.
        const QJsonObject f = nmvtisAnswer(field(form, "FVIN"), field(form, "FCMF"), fault, ownAddress(), &files);
        return json(f, files);
    }
    if (call == QLatin1String("SendToJOF") && !isJofSignOn(form))
        return json(jofDealAnswer(field(form, "FTransactionFields"), ownAddress()));
    if (call == QLatin1String("JEXPostRnR"))
        return jexPostRnRAnswer(field(form, "RequestXML"));
    if (call == QLatin1String("DUQDealImport"))
        return duqDealImportAnswer(field(form, "FdealIdsOrStockNumbers"));
    // What is left is SSOInJOF and the SendToJOF sign-on without a deal, since answer let only the
    // listed names through.
    return jofSessionAnswer();
}

QString SimWeb::ownAddress() const
{
    // Addresses built from this lead back to this same server on the loopback interface, at the
    // port it listens on.
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

// The simulated R&R journal service: a voucher that still carries the program's private echo line is refused, as
// a real DMS would refuse an element it does not know.
QByteArray SimWeb::jexPostRnRAnswer(const QString& request)
{
    const QByteArray outcome = request.contains(QLatin1String("<Echo>"))
                                   ? "<StatusCode>400</StatusCode><Status>Failure</Status>"
                                     "<GenTransStatus>UNKNOWN ELEMENT Echo</GenTransStatus><Severity>Fatal</Severity>"
                                   : "<Status>Success</Status><GenTransStatus>POSTED</GenTransStatus>";
    // RequestBytes is the UTF-8 size of the request after form decoding, so it can differ from the
    // length sent over the wire.
    const QByteArray response = "<!DOCTYPE JEXResponse>\n<JEXResponse>" + outcome + "<RequestBytes>" +
                                QByteArray::number(request.toUtf8().size()) + "</RequestBytes></JEXResponse>\n";
    // FResult is True for a refused voucher too; the refusal stands only inside response.xml.
    return json({{QStringLiteral("FResult"), textOf(true)}},
                {{QStringLiteral("response.xml"), QString::fromLatin1(response.toBase64())}});
}

QByteArray SimWeb::duqDealImportAnswer(const QString& dealIdsOrStockNumbers)
{
    const DuqAnswer duq = SimulatedDealImport(dealIdsOrStockNumbers);
    const QByteArray &imported = duq.resultList, &refused = duq.exceptions;
    QJsonObject files;
    if (!imported.isEmpty())
        files.insert(QStringLiteral("RESULTLIST.TXT"), QString::fromLatin1(imported.toBase64()));
    if (!refused.isEmpty())
        files.insert(QStringLiteral("DUQMESSAGE.TXT"), QString::fromLatin1(refused.toBase64()));
    // One imported deal is enough for True. When some deals are imported and others refused, the
    // answer is True and carries both files, so the refusals have to be read from DUQMESSAGE.TXT.
    return json({{QStringLiteral("FResult"), textOf(!imported.isEmpty())}}, files);
}

// The Jof sign-on calls: a session address of the dealer's own.
QByteArray SimWeb::jofSessionAnswer() const
{
    return json({{QStringLiteral("FIsSuccessful"), textOf(true)},
                 {QStringLiteral("FResult"), textOf(true)},
                 {QStringLiteral("FStatus"), QStringLiteral("0")},
                 {QStringLiteral("FUrl"), QStringLiteral("%1/jof/session/%2").arg(ownAddress(), randomHexSimWeb())}});
}

// The VIN service decodes from the same public vPIC data as the program's local decoder.
QJsonObject SimWeb::vinDecode(const QUrlQuery& form) const
{
    using namespace kyx::vin;
    // The database is opened at the first decode and kept for later ones; the cast is needed
    // because this method is const.
    if (!m_vpic)
        const_cast<SimWeb*>(this)->m_vpic = std::make_unique<VpicDatabase>(m_vpicPath);
    const QString vin = field(form, "FVIN").trimmed();
    QJsonObject f{{QStringLiteral("FTicketStatus"), QStringLiteral("VALID")},
                  {QStringLiteral("FVINVersion"), QStringLiteral("vPIC")}};
    // Missing VIN data is no ticket problem: the ticket stays VALID and only FResult turns False.
    if (!m_vpic->available()) {
        f.insert(QStringLiteral("FResult"), textOf(false));
        f.insert(QStringLiteral("FMessage_"), QStringLiteral("VIN DATA NOT AVAILABLE"));
        return f;
    }
    // The same answer the local decoder gives, read back from its buffer.
    VinDecoderLibrary library(m_vpic->path());
    TInBuf in;
    in.fill(' ');
    // The VIN takes positions 8 to 24 of the input buffer. Cutting it to 17 characters keeps a
    // longer entry inside that field, and a shorter one leaves the spaces filled in above.
    const QByteArray vinBytes = vin.toLatin1().left(17);
    std::copy(vinBytes.begin(), vinBytes.end(), in.begin() + 8);
    TOutBuf out;
    library.microvin(in, out, 'B');
    const auto at = [&out](int from, int width) { return QString::fromLatin1(out.data() + from, width).trimmed(); };
    // The VIN is decoded a second time because the vehicle's details come from this result, while
    // the error flags and the vehicle type are read from the buffer.
    const VpicResult decoded = m_vpic->decode(vin);
    const QString flags = at(25, 20);
    f.insert(QStringLiteral("FResult"), textOf(true));
    f.insert(QStringLiteral("FVIN"), vin);
    // Twenty zeros mean no error and are sent as an empty FVINError. Any other flags are passed on
    // with a message, yet FResult stays True.
    f.insert(QStringLiteral("FVINError"), flags == QLatin1String("00000000000000000000") ? QString() : flags);
    if (flags != QLatin1String("00000000000000000000"))
        f.insert(QStringLiteral("FVINErrorMessage"), QStringLiteral("VIN NOT COMPLETELY DECODED"));
    // Without a known make no vehicle field is added at all, so the caller must expect them to be
    // absent, not just empty.
    if (!decoded.vehicle.make.isEmpty())
        addDecodedVehicle(f, decoded.vehicle, at(0, 1));
    return f;
}

// The vehicle the VIN data knows, in the service's fields; vehicleType as the decoder's buffer has it.
void SimWeb::addDecodedVehicle(QJsonObject& f, const kyx::vin::VpicVehicle& v, const QString& vehicleType)
{
    using kyx::vin::VinDecoderLibrary;
    f.insert(QStringLiteral("FVehicleType"), vehicleType);
    f.insert(QStringLiteral("FMake"), VinDecoderLibrary::makeCode(v.make));
    f.insert(QStringLiteral("FModel"), v.model.toUpper());
    f.insert(QStringLiteral("FSeries"), v.series.toUpper());
    f.insert(QStringLiteral("FSeriesName"), v.trim.toUpper());
    // A year of 0 means unknown and goes out as empty text, not as "0".
    f.insert(QStringLiteral("FModelYear"), v.modelYear > 0 ? QString::number(v.modelYear) : QString());
    f.insert(QStringLiteral("FBody"), VinDecoderLibrary::makeBodyCode(v));
    f.insert(QStringLiteral("FDoors"), v.doors);
    // The fuel code is a single character; a blank one becomes empty text through the trim.
    f.insert(QStringLiteral("FFuel"), QString(QLatin1Char(VinDecoderLibrary::fuelCode(v.fuelTypeId))).trimmed());
    f.insert(QStringLiteral("FCylinders"), v.cylinders);
    f.insert(QStringLiteral("FDisplacement"), v.displacementL);
    f.insert(QStringLiteral("FCID"), v.displacementCI);
    f.insert(QStringLiteral("FBaseWeight"), v.curbWeightLB);
    f.insert(QStringLiteral("FGVW"), v.gvwr);
    f.insert(QStringLiteral("FWheels"), v.wheels);
}

} // namespace hostsim
