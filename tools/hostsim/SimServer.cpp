/*
 * Answers framed requests from TCP clients and, when a fault is set, spoils the answers on
 * purpose. Bytes collect per socket in read() until a frame is whole; handle() then applies a
 * waiting fault and dispatch() picks the handler by the request's kind. The handler returns a
 * reply, which send() writes at once or after a delay. Handlers share the state, the rules and the
 * logon data kept in memory: PREAUTH must succeed first, because its proof is what AUTHPREF,
 * TOKEN, TICKET and CLEARTOKEN check, while SENDRCV needs an earlier OPEN on the same connection.
 */
#include "SimServer.h"

#include "SimBilling.h"

#include "platform/text/Cp1252.h"
#include "platform/vantrel/VantrelTypes.h"

#include <QPointer>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>

using kyx::HostMessage;

namespace hostsim
{
namespace
{

// Upper limit for one request's payload, 1048576 bytes. A payload of exactly this length is
// accepted; for one byte more read() closes the connection as soon as it has the header, without
// waiting for the rest.
constexpr quint32 MaxRequestBytes = 1 << 20;
// The modes Fault::parse() accepts. A new mode must be added here as well as in handle(), or
// setting it is refused. "none" is listed so that a client can clear a fault with an ordinary
// FAULT request.
const QStringList FaultModes = {
    QStringLiteral("none"),     QStringLiteral("drop"),         QStringLiteral("garbage"),
    QStringLiteral("noise"),    QStringLiteral("late"),         QStringLiteral("oversize"),
    QStringLiteral("bigframe"), QStringLiteral("othercontrol"), QStringLiteral("badresult"),
    QStringLiteral("heldwid"),  QStringLiteral("dldvrefused"),  QStringLiteral("refused")};

// The result code travels as decimal text in the Result field. Message is left out altogether when
// empty, so a client can test for its presence.
HostMessage replySimServer(kyx::TVantrelReturn result, const QString& message = {})
{
    HostMessage r(QStringLiteral("REPLY"));
    r.setField(QStringLiteral("Result"), QString::number(result));
    if (!message.isEmpty())
        r.setField(QStringLiteral("Message"), message);
    return r;
}

// Not padded with zeros, so the text has 1 to 16 digits; nothing may rely on a fixed length.
QString randomHex()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16).toUpper();
}

} // namespace

// Parts are split at colons: "late:2:500" gives mode late, count 2 and a delay of 500 ms, while
// "late" alone keeps the defaults of 1 and 3000. The request kind can't be given here; it stays at
// its default until the caller changes it.
std::optional<Fault> Fault::parse(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    Fault f;
    // Only the mode is trimmed and lowered, so " Drop " is found in the list as "drop". An empty
    // text gives an empty mode, which is not in the list and is refused.
    f.mode = parts.value(0).trimmed().toLower();
    if (!FaultModes.contains(f.mode))
        return std::nullopt;
    // toInt() yields 0 for text that is no number, and a count of 0 means the fault stays until it
    // is cleared.
    if (parts.size() > 1)
        f.count = parts[1].toInt();
    if (parts.size() > 2)
        f.delayMs = parts[2].toInt();
    return f;
}

// State and rules are held by reference and must outlive the server. The accounting part works on
// the same state and logs through log(), so setQuiet() silences its lines too.
SimServer::SimServer(SimState& state, SimRules& rules, QObject* parent)
    : QObject(parent), m_state(state), m_rules(rules), m_accounting(state, [this](const QString& line) { log(line); })
{
    connect(&m_server, &QTcpServer::newConnection, this, &SimServer::accept);
}

// Bound to the loopback interface only, so other machines can't connect. With port 0 the system
// picks a free port, which port() then reports.
bool SimServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void SimServer::log(const QString& line) const
{
    if (!m_quiet) {
        // The temporary byte array lives until the end of this statement, long enough for fprintf
        // to read from it.
        std::fprintf(stderr, "hostsim: %s\n", line.toLocal8Bit().constData());
        // Flushed line by line so that a process reading the output through a pipe sees each line
        // when it happens.
        std::fflush(stderr);
    }
}

// Takes every waiting connection, since more than one may have queued up before this slot runs;
// nextPendingConnection() returns null when none is left.
void SimServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); // each answer goes out whole, at once
        // The entry must exist before readyRead is connected, because read() ignores a socket it
        // can't find here.
        m_connections.insert(socket, Connection{});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        // Also runs from within abort(), so the entry can vanish in the middle of a request. The
        // socket itself goes through deleteLater(), as code further up the call stack may still be
        // using it.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
    }
}

// Takes whole frames off the front of the connection's buffer. One readyRead may bring half a
// frame or several: a partial one stays in the buffer for the next call, and the loop answers the
// others in the order they came.
void SimServer::read(QTcpSocket* socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->buffer += socket->readAll();
    while (it->buffer.size() >= kyx::hostframe::HeaderSize) {
        const quint32 length = kyx::hostframe::announcedLength(it->buffer);
        if (length > MaxRequestBytes) {
            log(QStringLiteral("request frame too long, connection closed"));
            // abort() drops the entry that the iterator points to, so nothing may touch it after
            // this line.
            socket->abort();
            return;
        }
        // The payload is not complete yet. Nothing has been removed from the buffer, so the next
        // call reads the same header again.
        if (it->buffer.size() < kyx::hostframe::HeaderSize + static_cast<qsizetype>(length))
            return;
        const QByteArray payload = it->buffer.mid(kyx::hostframe::HeaderSize, length);
        // Removed before the request is handled, so that the frame is gone from the buffer
        // whatever the handler does to the connection.
        it->buffer.remove(0, kyx::hostframe::HeaderSize + length);
        const auto request = HostMessage::fromPayload(payload);
        if (!request) {
            // The frame's length was sound, so the stream is still in step and the connection
            // stays open for the next request.
            send(socket, replySimServer(kyx::vtFailure, QStringLiteral("GARBLED REQUEST")).frame());
            continue;
        }
        handle(socket, *request);
        // Ends the result sets the handler left open in the cached statements, so that no read
        // stays active in the database between requests.
        m_state.releaseStatements();
        it = m_connections.find(socket); // a fault may have closed the connection
        if (it == m_connections.end() || socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

// Hands out the waiting fault if it applies to this kind of request and uses up one of its counts.
// Requests of other kinds leave the count alone. The comparison is exact, which is why
// setFaultFrom() puts the kind in upper case.
std::optional<Fault> SimServer::takeFault(const QString& kind)
{
    if (m_fault.mode.isEmpty() || m_fault.mode == QLatin1String("none"))
        return std::nullopt;
    if (m_fault.on != QLatin1String("ANY") && m_fault.on != kind)
        return std::nullopt;
    // Copied before the reset below, so the last request still gets its fault. With count 2 the
    // first request leaves 1, the second leaves 0 and clears the fault, and the third is answered
    // normally. A count of 0 is never lowered and so never runs out.
    const Fault f = m_fault;
    if (m_fault.count > 0 && --m_fault.count == 0)
        m_fault = Fault{};
    return f;
}

// Faults come in two groups. drop, noise, garbage and bigframe return early, so the request never
// reaches its handler and the state stays as it was. With the other modes the request is carried
// out, and only the rules' answer or the reply is altered.
void SimServer::handle(QTcpSocket* socket, const HostMessage& request)
{
    // The reference is valid only while the socket's entry exists; the branch that aborts the
    // socket returns without using it again.
    Connection& c = m_connections[socket];
    // FAULT requests are exempt, so a fault on "ANY" with no end can still be cleared, and setting
    // a fault doesn't use up one of its counts.
    const auto fault = request.kind() == QLatin1String("FAULT") ? std::nullopt : takeFault(request.kind());
    const QString mode = fault ? fault->mode : QString();
    if (mode == QLatin1String("drop")) {
        log(request.kind() + QStringLiteral(" -> fault: connection dropped"));
        socket->abort();
        return;
    }
    // Sent without a length prefix, so the client's reader takes the first characters of the text
    // for a frame header.
    if (mode == QLatin1String("noise")) {
        send(socket, QByteArrayLiteral("THIS IS NOT A FRAME\r\n"));
        return;
    }
    if (mode == QLatin1String("garbage")) {
        const QByteArray junk = QByteArrayLiteral("\x01\x02 GARBLED ANSWER $$$^^^ \x7f");
        // Here the prefix is right for the junk's size: the client gets a complete frame and meets
        // the trouble only in its contents.
        send(socket, kyx::hostframe::lengthPrefix(static_cast<quint32>(junk.size())) + junk);
        return;
    }
    if (mode == QLatin1String("bigframe")) {
        // Announces 2147483632 bytes but sends six, which tests whether the client checks a length
        // before it waits or reserves memory for it.
        send(socket, kyx::hostframe::lengthPrefix(0x7FFFFFF0u) + QByteArrayLiteral("REPLY\n"));
        return;
    }
    // These two settings reach the rules through the shared object and not through the request, so
    // they are set just before dispatch.
    m_rules.setWrongControl(mode == QLatin1String("othercontrol"));
    m_rules.setRefusalFault(mode == QLatin1String("heldwid") || mode == QLatin1String("dldvrefused") ||
                                    mode == QLatin1String("refused")
                                ? mode
                                : QString());
    HostMessage answer = dispatch(c, request);
    // Cleared at once, because the same rules answer every connection and the next request must
    // not inherit the fault.
    m_rules.setWrongControl(false);
    m_rules.setRefusalFault({});
    // The handler's reply is thrown away, but what it did to the state remains. The new body is
    // 905 bytes longer than the largest record.
    if (mode == QLatin1String("oversize")) {
        answer = replySimServer(kyx::vtGoodPacket);
        answer.setBody(QByteArray(kyx::VantrelMaxRecord + 905, 'X'));
    } else if (mode == QLatin1String("badresult")) {
        // Only the result code is overwritten; the body and the other fields stay as the handler
        // made them.
        answer.setField(QStringLiteral("Result"), QStringLiteral("42"));
    }
    // Only the sending is delayed: the request has been carried out by now, as a client that gave
    // up waiting will find when it asks again. A mode of "late" implies that a fault is present,
    // so reading its delay is valid.
    send(socket, answer.frame(), mode == QLatin1String("late") ? fault->delayMs : 0);
}

// With no delay, or a negative one, the bytes are written before the call returns. Otherwise a
// timer writes them, and requests that come in meanwhile may be answered first.
void SimServer::send(QTcpSocket* socket, const QByteArray& bytes, int delayMs)
{
    if (delayMs <= 0) {
        // Written now rather than on the event loop's next turn: the client is waiting for exactly this.
        socket->write(bytes);
        socket->flush();
        return;
    }
    // The client may hang up before the timer fires and the socket is then deleted; the guard
    // turns null in that case and the late answer is dropped.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(delayMs, this, [guard, bytes] {
        if (guard && guard->state() == QAbstractSocket::ConnectedState)
            guard->write(bytes);
    });
}

// Kinds match exactly, upper and lower case included. An unknown kind gets a failure reply and the
// connection stays open.
HostMessage SimServer::dispatch(Connection& c, const HostMessage& request)
{
    const auto& table = handlers();
    const auto handler = table.constFind(request.kind());
    if (handler == table.cend())
        return replySimServer(kyx::vtFailure, QStringLiteral("UNKNOWN REQUEST %1").arg(request.kind()));
    return (*handler)(*this, c, request);
}

// The handler of each kind of request.
const QHash<QString, SimServer::Handler>& SimServer::handlers()
{
    using C = Connection;
    using M = HostMessage;
    // Built once, on the first call. The lambdas capture nothing, so they convert to plain
    // function pointers; the server and the connection come in as arguments. Handlers that don't
    // need the connection leave it unnamed, and several kinds may share one handler, which then
    // looks at the request's kind itself.
    static const QHash<QString, Handler> table = {
        {QStringLiteral("OPEN"), [](SimServer& s, C& c, const M& r) { return s.open(c, r); }},
        {QStringLiteral("CLOSE"), [](SimServer& s, C& c, const M&) { return s.close(c); }},
        {QStringLiteral("SENDRCV"), [](SimServer& s, C& c, const M& r) { return s.exchange(c, r); }},
        {QStringLiteral("PREAUTH"), [](SimServer& s, C&, const M& r) { return s.preAuthenticate(r); }},
        {QStringLiteral("TOKEN"), [](SimServer& s, C&, const M& r) { return s.credential(r); }},
        {QStringLiteral("TICKET"), [](SimServer& s, C&, const M& r) { return s.credential(r); }},
        {QStringLiteral("UPDATEPW"), [](SimServer& s, C&, const M& r) { return s.updatePassword(r); }},
        {QStringLiteral("AUTHPREF"), [](SimServer& s, C&, const M& r) { return s.authPref(r); }},
        {QStringLiteral("INVENTORY"), [](SimServer& s, C&, const M& r) { return s.inventory(r); }},
        {QStringLiteral("MESSAGES"), [](SimServer& s, C&, const M& r) { return s.messages(r); }},
        {QStringLiteral("ENABLEMSG"), [](SimServer& s, C&, const M& r) { return s.enableMessages(r); }},
        {QStringLiteral("CLEARTOKEN"), [](SimServer& s, C&, const M& r) { return s.clearToken(r); }},
        {QStringLiteral("RESETPW"), [](SimServer& s, C&, const M& r) { return s.resetPassword(r); }},
        {QStringLiteral("GETFILE"), [](SimServer& s, C&, const M& r) { return s.remoteFile(r); }},
        {QStringLiteral("FAULT"), [](SimServer& s, C&, const M& r) { return s.setFaultFrom(r); }},
        {QStringLiteral("ACCTSEND"), [](SimServer& s, C&, const M& r) { return s.m_accounting.handle(r); }},
        {QStringLiteral("ACCTGET"), [](SimServer& s, C&, const M& r) { return s.m_accounting.handle(r); }},
        {QStringLiteral("GENPOST"), [](SimServer& s, C&, const M& r) { return s.m_accounting.handle(r); }},
        {QStringLiteral("ADDMSG"), [](SimServer& s, C&, const M& r) { return s.addHostMessage(r); }},
    };
    return table;
}

// Succeeds even if no session was open. The company name stays in the connection, but exchange()
// goes by the flag alone.
HostMessage SimServer::close(Connection& c)
{
    c.sessionOpen = false;
    log(QStringLiteral("CLOSE %1").arg(c.company));
    return replySimServer(kyx::vtSuccess);
}

// Accepts any company and changes nothing but the log.
HostMessage SimServer::enableMessages(const HostMessage& request)
{
    log(QStringLiteral("ENABLEMSG %1").arg(request.field(QStringLiteral("Company"))));
    return replySimServer(kyx::vtSuccess);
}

// A test's control request, like FAULT: a message from the state.
HostMessage SimServer::addHostMessage(const HostMessage& request)
{
    m_state.addHostMessage(request.field(QStringLiteral("Company")), request.field(QStringLiteral("Text")));
    return replySimServer(kyx::vtSuccess);
}

// Checks the mode, then that a company is given, then that it is on file, and reports the first
// failure. A failed OPEN leaves the connection as it was, so a session opened earlier on it goes
// on.
HostMessage SimServer::open(Connection& c, const HostMessage& request)
{
    const int mode = request.field(QStringLiteral("Mode")).toInt();
    const QString company = request.field(QStringLiteral("Company"));
    HostMessage r;
    if (mode != kyx::smOriginateAttended && mode != kyx::smOriginateUnattended)
        r = replySimServer(kyx::vtFailure, QStringLiteral("SESSION MODE %1 IS NOT SUPPORTED").arg(mode));
    else if (company.isEmpty())
        r = replySimServer(kyx::vtFailure, QStringLiteral("NO COMPANY GIVEN"));
    else if (!m_state.companyExists(company))
        r = replySimServer(kyx::vtFailure, QStringLiteral("COMPANY %1 IS NOT ON FILE").arg(company));
    else {
        c.sessionOpen = true;
        c.company = company;
        r = replySimServer(kyx::vtSuccess);
    }
    log(QStringLiteral("OPEN %1 mode %2 user %3 -> %4")
            .arg(company)
            .arg(mode)
            .arg(request.field(QStringLiteral("User")), r.field(QStringLiteral("Result"))));
    return r;
}

// The record goes to the rules as text and their answer comes back as the body. An error packet is
// still a normal reply: its Result says so and the body holds the error text.
HostMessage SimServer::exchange(Connection& c, const HostMessage& request)
{
    if (!c.sessionOpen)
        return replySimServer(kyx::vtFailure, QStringLiteral("NO SESSION IS OPEN"));
    const SimAnswer answer = m_rules.answer(request.bodyText());
    HostMessage r = replySimServer(answer.errorPacket ? kyx::vtErrorPacket : kyx::vtGoodPacket);
    r.setBodyText(answer.text);
    // Both records are parsed for the log line only; the reply is complete at this point.
    const SimRecord sent = SimRecord::fromText(request.bodyText(), 0);
    const SimRecord got = SimRecord::fromText(answer.text, 0);
    // All the values go into a single arg() call, which fills the places in one pass, so a percent
    // sign inside a record is not taken for another place.
    log(QStringLiteral("SENDRCV %1 %2 %3 -> %4")
            .arg(sent.get({1, 1}), sent.get({1, 2}), sent.get({1, 6}),
                 answer.errorPacket ? QStringLiteral("error: ") + answer.text
                                    : QStringLiteral("result ") + got.get({1, 7})));
    return r;
}

// Checks the password and, on success, hands the client a proof to send with later requests for
// this user. The proof is kept in memory only, so after a restart each client must
// pre-authenticate again.
HostMessage SimServer::preAuthenticate(const HostMessage& request)
{
    const QString cmf = request.field(QStringLiteral("CMF"));
    const QString user = request.field(QStringLiteral("User"));
    const auto account = m_state.authenticate(cmf, user, request.field(QStringLiteral("Password")));
    log(QStringLiteral("PREAUTH %1 %2 -> %3")
            .arg(cmf, user, account ? QStringLiteral("accepted") : QStringLiteral("refused")));
    if (!account)
        return replySimServer(kyx::vtFailure, QStringLiteral("USER ID OR PASSWORD IS NOT VALID"));
    if (m_state.passwordExpired(cmf, user)) {
        // The right password, but it must be changed first: no token, no values.
        HostMessage r = replySimServer(kyx::vtFailure, QStringLiteral("PASSWORD HAS EXPIRED"));
        // Lets the client tell this case from a wrong password, since both carry the same result
        // code. UPDATEPW needs no proof, so the user can go on from here.
        r.setField(QStringLiteral("Expired"), QStringLiteral("1"));
        return r;
    }
    // authenticate() returns both parts in upper case, and the other handlers build their keys the
    // same way: "ab12" and "jo" give "AB12/JO".
    const QString key = account->cmf + QLatin1Char('/') + account->userId;
    m_authenticated.insert(key);
    const QString proof = randomHex() + randomHex();
    // Added to the user's earlier proofs and not put in their place, so two clients logged on as
    // the same user don't lock each other out.
    m_proofs[key].insert(proof);
    HostMessage r = replySimServer(kyx::vtSuccess);
    r.setField(QStringLiteral("Proof"), proof);
    r.setField(QStringLiteral("CMF"), account->cmf);
    r.setField(QStringLiteral("Jurisdiction"), account->jurisdiction);
    r.setField(QStringLiteral("Region"), account->region);
    r.setField(QStringLiteral("Code3"), account->code3);
    r.setField(QStringLiteral("UserName"), account->userName);
    r.setField(QStringLiteral("Role"), account->role);
    r.setField(QStringLiteral("Location"), account->location);
    return r;
}

// The user's password changes only when the old one is given with it; neither is ever logged.
HostMessage SimServer::updatePassword(const HostMessage& request)
{
    const QString cmf = request.field(QStringLiteral("CMF"));
    const QString user = request.field(QStringLiteral("User"));
    const QString newPassword = request.field(QStringLiteral("NewPassword"));
    // authenticate() doesn't look at the expired flag, which is what allows an expired password to
    // be replaced here.
    const auto account = m_state.authenticate(cmf, user, request.field(QStringLiteral("Password")));
    HostMessage r;
    if (!account)
        r = replySimServer(kyx::vtFailure, QStringLiteral("USER ID OR PASSWORD IS NOT VALID"));
    else if (newPassword.size() < 6)
        r = replySimServer(kyx::vtFailure, QStringLiteral("NEW PASSWORD IS TOO SHORT"));
    else {
        m_state.addUser(*account, newPassword);
        // The flag is kept apart from the user's own row, so saving the new password does not
        // clear it; without this step the next PREAUTH would still be told that the password has
        // expired.
        m_state.setPasswordExpired(cmf, user, false);
        r = replySimServer(kyx::vtSuccess);
    }
    log(QStringLiteral("UPDATEPW %1 %2 -> %3").arg(cmf, user, r.field(QStringLiteral("Result"))));
    return r;
}

// The user's verification method: asked (no Method field) or set. Only for a user accepted in this run.
HostMessage SimServer::authPref(const HostMessage& request)
{
    const QString cmf = request.field(QStringLiteral("CMF"));
    const QString user = request.field(QStringLiteral("User"));
    // Put in upper case to match the key that preAuthenticate() stored.
    if (!proven(request, cmf.toUpper() + QLatin1Char('/') + user.toUpper()))
        return replySimServer(kyx::vtFailure, QStringLiteral("USER IS NOT AUTHENTICATED"));
    // The field's presence decides, not its value: a Method field that is blank counts as an
    // attempt to set and is refused as unknown.
    if (request.hasField(QStringLiteral("Method"))) {
        const QString method = request.field(QStringLiteral("Method")).trimmed().toUpper();
        if (method != QLatin1String("EMAIL") && method != QLatin1String("PHONE") &&
            method != QLatin1String("QUESTIONS"))
            return replySimServer(kyx::vtFailure, QStringLiteral("UNKNOWN VERIFICATION METHOD"));
        m_state.setAuthPref(cmf, user, method);
    }
    HostMessage r = replySimServer(kyx::vtSuccess);
    // Read back after any change, so a request that has just set a method gets "1". The method
    // itself is not sent.
    r.setField(QStringLiteral("Exists"), m_state.authPref(cmf, user).isEmpty() ? QStringLiteral("0")
                                                                              : QStringLiteral("1"));
    return r;
}

// Tokens and service tickets exist only for users accepted by a pre-authentication of this run.
HostMessage SimServer::credential(const HostMessage& request)
{
    const QString key = request.field(QStringLiteral("CMF")).toUpper() + QLatin1Char('/') +
                        request.field(QStringLiteral("User")).toUpper();
    if (!proven(request, key))
        return replySimServer(kyx::vtFailure, QStringLiteral("USER IS NOT AUTHENTICATED"));
    HostMessage r = replySimServer(kyx::vtSuccess);
    if (request.kind() == QLatin1String("TOKEN")) {
        // The token is made once and then repeated, so all clients of one user get the same one
        // until CLEARTOKEN removes it. Tickets further down are new for each request.
        if (!m_tokens.contains(key))
            m_tokens.insert(key, randomHex());
        r.setField(QStringLiteral("Token"), m_tokens.value(key));
        return r;
    }
    const QString service = request.field(QStringLiteral("Service")).toUpper();
    if (service != QLatin1String("POLK") && service != QLatin1String("NMVTIS"))
        return replySimServer(kyx::vtFailure, QStringLiteral("UNKNOWN SERVICE %1").arg(service));
    const QString ticket = service + QLatin1Char('-') + randomHex();
    // ticketHolder() looks the ticket up here to find out whom it was issued to.
    m_tickets.insert(ticket, key);
    r.setField(QStringLiteral("Ticket"), ticket);
    return r;
}

// An empty result is not an error: the reply then has success and an empty body.
HostMessage SimServer::inventory(const HostMessage& request)
{
    const QString company = request.field(QStringLiteral("Company"));
    if (!m_state.companyExists(company))
        return replySimServer(kyx::vtFailure, QStringLiteral("COMPANY %1 IS NOT ON FILE").arg(company));
    const QStringList serials =
        m_state.serials(company, request.field(QStringLiteral("Type")), request.field(QStringLiteral("Status")),
                        request.field(QStringLiteral("Location")));
    HostMessage r = replySimServer(kyx::vtSuccess);
    QString body;
    // Each serial is followed by a colon, the last one too: A1 and A2 give "A1:A2:".
    for (const QString& s : serials)
        body += s + QLatin1Char(':');
    r.setBodyText(body);
    return r;
}

// Starts from a fresh fault with its defaults, so nothing carries over from the one set before.
// Mode may hold the short form with colons; the separate fields are read afterwards and win over
// it.
HostMessage SimServer::setFaultFrom(const HostMessage& request)
{
    auto fault = Fault::parse(request.field(QStringLiteral("Mode")));
    if (!fault)
        return replySimServer(kyx::vtFailure, QStringLiteral("UNKNOWN FAULT MODE"));
    if (request.hasField(QStringLiteral("Count")))
        fault->count = request.field(QStringLiteral("Count")).toInt();
    // Upper case, because takeFault() compares it exactly with the request's kind and with "ANY".
    if (request.hasField(QStringLiteral("On")))
        fault->on = request.field(QStringLiteral("On")).toUpper();
    if (request.hasField(QStringLiteral("DelayMs")))
        fault->delayMs = request.field(QStringLiteral("DelayMs")).toInt();
    m_fault = *fault;
    log(QStringLiteral("FAULT %1 x%2 on %3").arg(fault->mode).arg(fault->count).arg(fault->on));
    return replySimServer(kyx::vtSuccess);
}

} // namespace hostsim

namespace hostsim
{

// Whether a message waits; with Read = "1" the messages themselves, one a line, which are read from then on.
HostMessage SimServer::messages(const HostMessage& request)
{
    const QString company = request.field(QStringLiteral("Company"));
    HostMessage r = replySimServer(kyx::vtSuccess);
    if (request.field(QStringLiteral("Read")) == QLatin1String("1")) {
        // Taking the messages deletes them, so a reply lost on the way can't be asked for again.
        const QStringList texts = m_state.takeHostMessages(company);
        r.setBodyText(texts.join(QLatin1Char('\n')));
        log(QStringLiteral("MESSAGES %1 read %2").arg(company).arg(texts.size()));
    }
    // Asked after the reading above, so a request that reads the messages normally reports "0".
    r.setField(QStringLiteral("Pending"), m_state.messagePending(company) ? QStringLiteral("1") : QStringLiteral("0"));
    return r;
}

// Only a client that pre-authenticated the user in this run holds one of its proofs.
bool SimServer::proven(const HostMessage& request, const QString& key) const
{
    const QString proof = request.field(QStringLiteral("Proof"));
    // A proof counts only for the user it was issued to: one given out for another key fails, as
    // does a missing or empty field.
    return m_authenticated.contains(key) && !proof.isEmpty() && m_proofs.value(key).contains(proof);
}

// A log-off: the user's token no longer opens anything.
HostMessage SimServer::clearToken(const HostMessage& request)
{
    const QString key = request.field(QStringLiteral("CMF")).toUpper() + QLatin1Char('/') +
                        request.field(QStringLiteral("User")).toUpper();
    if (!proven(request, key))
        return replySimServer(kyx::vtFailure, QStringLiteral("USER IS NOT AUTHENTICATED"));
    // A later TOKEN request finds no entry and makes a new value. Removing a token that was never
    // issued does no harm.
    m_tokens.remove(key);
    log(QStringLiteral("CLEARTOKEN %1").arg(key));
    return replySimServer(kyx::vtSuccess);
}

// A password reset request: only for a user on file; what the clerk is told depends on the kind.
HostMessage SimServer::resetPassword(const HostMessage& request)
{
    const QString kind = request.field(QStringLiteral("Kind"));
    const QString cmf = request.field(QStringLiteral("CMF"));
    const QString user = request.field(QStringLiteral("User"));
    HostMessage r;
    if (kind != QLatin1String("A") && kind != QLatin1String("P"))
        r = replySimServer(kyx::vtFailure, QStringLiteral("UNKNOWN RESET REQUEST"));
    else if (!m_state.userExists(cmf, user))
        r = replySimServer(kyx::vtFailure, QStringLiteral("USER ID IS NOT ON FILE"));
    else
        r = replySimServer(kyx::vtSuccess,
                           kind == QLatin1String("A")
                               ? QStringLiteral("AN AUTHORIZATION CODE HAS BEEN SENT TO YOUR VERIFICATION METHOD")
                               : QStringLiteral("YOUR RESET REQUEST HAS BEEN SENT TO SUPPORT"));
    log(QStringLiteral("RESETPW %1 %2 %3 -> %4").arg(kind, cmf, user, r.field(QStringLiteral("Result"))));
    return r;
}

// The host keeps the monthly billing detail ("BillDet-yyyy-mm.pdf") of every company on file.
HostMessage SimServer::remoteFile(const HostMessage& request)
{
    const QString cmf = request.field(QStringLiteral("CMF"));
    const QString name = request.field(QStringLiteral("Name"));
    // Anchored at both ends, so nothing may stand before or after the name. It is static so that
    // the pattern is compiled only once.
    static const QRegularExpression billing(QStringLiteral("^BillDet-(\\d{4})-(\\d{2})\\.pdf$"));
    const QRegularExpressionMatch match = billing.match(name);
    // Result stays at success even when there is no such file; the client must look at Status,
    // which is "404" or "200".
    HostMessage r = replySimServer(kyx::vtSuccess);
    if (!m_state.companyExists(cmf) || !match.hasMatch()) {
        r.setField(QStringLiteral("Status"), QStringLiteral("404"));
    } else {
        r.setField(QStringLiteral("Status"), QStringLiteral("200"));
        // The captured digits become numbers, so month "04" is passed on as 4.
        r.setBody(BillingPdf(cmf, match.captured(1).toInt(), match.captured(2).toInt()));
    }
    log(QStringLiteral("GETFILE %1 %2 -> %3").arg(cmf, name, r.field(QStringLiteral("Status"))));
    return r;
}

} // namespace hostsim
