/*
 * Carries the library's calls to the host along two paths. Session calls go through askSession
 * over m_connection, which stays open between them while m_sessionOpen is set; questions that need
 * no session go through ask, which makes a connection for one request and drops it. Both wait in
 * runExchange, where m_busy turns away a second call made during the wait, and replyResult then
 * reads the host's verdict and message. Sockets are touched on the host thread, while session,
 * account and token state is changed on the caller's side after the wait. A successful log-on
 * check supplies the proof that later token and ticket requests send.
 */
#include "platform/vantrel/Vantrel.h"

#include "platform/socket/SocketStream.h"

#include "platform/text/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <algorithm>
#include <memory>
#include <utility>

namespace kyx
{
namespace
{

// How long a library that is going waits for its closing notice to be handed to the network (a loopback or
// LAN socket takes it at once; only a host that stopped reading would hold it up).
constexpr int kLeavingNoticeMs = 250;

// Sorts by how far the request got: no connection gives vtFailure, a failed write vtTransmitError,
// and anything that went wrong while reading the reply vtReceiveError. The switch has no default
// label, so a compiler can warn when a new status is left out; the last return covers values
// outside the enum.
TVantrelReturn failureOf(HostConnection::Status status)
{
    switch (status) {
    case HostConnection::Status::Ok:
        return vtSuccess;
    case HostConnection::Status::NotConfigured:
    case HostConnection::Status::ConnectFailed:
        return vtFailure;
    case HostConnection::Status::SendFailed:
        return vtTransmitError;
    case HostConnection::Status::Timeout:
    case HostConnection::Status::Dropped:
    case HostConnection::Status::Garbled:
    case HostConnection::Status::TooLong:
        return vtReceiveError;
    }
    return vtFailure;
}

// One request on a connection of its own, answered within the limit: the light questions that need no session.
// The connection's error goes to `error` when it failed.
HostConnection::Status askOnce(const VantrelConfig& settings, const HostMessage& request, HostMessage& reply,
                               int timeoutMs, QString& error)
{
    // The connection lives and dies inside this call, so its socket belongs to whichever thread
    // runs it. Callers therefore run this function as work on the host thread.
    HostConnection connection(settings);
    // The smaller limit wins: with the default settings a message poll (1000 ms) connects within
    // 1000 ms, while a token request (30000 ms) is still held to the 3000 ms connect limit.
    HostConnection::Status status = connection.connect(std::min(settings.connectTimeoutMs, timeoutMs));
    if (status == HostConnection::Status::Ok)
        status = connection.exchange(request, reply, timeoutMs);
    // The text has to be copied out here, because lastError refers into the local connection,
    // which is gone after the return.
    if (status != HostConnection::Status::Ok)
        error = connection.lastError();
    return status;
}

// Whether the answer to a MESSAGES request says that a message waits.
bool messageWaits(const HostMessage& reply)
{
    return reply.field(QStringLiteral("Pending")) == QLatin1String("1");
}

} // namespace

const char* vantrelReturnName(TVantrelReturn value)
{
    // Indexed by the ordinal, so the order must follow TVantrelReturn: 1 gives "vtGoodPacket". The
    // isVantrelReturn test keeps other values from reading past the table.
    static const char* const names[] = {"vtSuccess", "vtGoodPacket",    "vtErrorPacket",  "vtUserAbort",
                                        "vtFailure", "vtTransmitError", "vtReceiveError", "vtPasswordOK"};
    return isVantrelReturn(value) ? names[value] : "unknown";
}

Vantrel::Vantrel(VantrelConfig config) : m_connection(std::move(config)) {}

// Ends the session without waiting for an answer, then resets m_relay on the host thread. Both
// steps use quick, which still works when the application object is already gone, as it can be for
// the static instance at exit. If the thread was never started there is nothing on it to release.
Vantrel::~Vantrel()
{
    endSession(false);
    if (m_thread.running())
        m_thread.quick([this] { m_relay.reset(); });
}

// Refused while an exchange is open, since that exchange is using the connection. The old session
// is ended before the settings change, so its closing message still goes to the old host. Once the
// thread runs, the connection belongs to it, and the settings are changed there too.
void Vantrel::configure(const VantrelConfig& config)
{
    if (m_busy) {
        m_lastError = QStringLiteral("Another exchange with the host is still open.");
        return;
    }
    endSession();
    if (m_thread.running())
        m_thread.quick([this, config] { m_connection.setConfig(config); });
    else
        m_connection.setConfig(config); // no socket exists yet
}

const VantrelConfig& Vantrel::config() const
{
    return m_connection.config();
}

// Stores the two values for later requests and contacts no host, so the result is 0 in every case;
// the unnamed parameters are ignored.
int Vantrel::VantrelInitTerminal2(const QString& companyCode, const QString& productVersion, const QString&,
                                  const QString&, const QString&, const QString&)
{
    m_companyCode = companyCode;
    m_productVersion = productVersion;
    return 0;
}

TVantrelReturn Vantrel::VantrelXoqHostOpen(TSessionMode mode, const QString& userId, const QString& productVersion)
{
    return open(mode, userId, productVersion);
}

TVantrelReturn Vantrel::VantrelCompXoqHostOpen(TSessionMode mode, const QString& userId, const QString& productVersion,
                                               const QString& companyCode)
{
    if (!valuesFit({&userId, &productVersion, &companyCode}))
        return vtFailure;
    // open sends m_companyCode as the "Company" field, so the new code has to be in place before
    // the call. Any result other than vtSuccess puts the previous code back, so a refused open
    // does not change the company of later requests.
    const QString previous = m_companyCode;
    m_companyCode = companyCode;
    const TVantrelReturn result = open(mode, userId, productVersion);
    if (result != vtSuccess)
        m_companyCode = previous;
    return result;
}

TVantrelReturn Vantrel::open(TSessionMode mode, const QString& userId, const QString& productVersion)
{
    if (m_busy) {
        m_lastError = QStringLiteral("Another exchange with the host is still open.");
        return vtFailure;
    }
    // Checked before endSession, so that values which do not fit leave a session that is already
    // open untouched.
    if (!valuesFit({&userId, &productVersion, &m_companyCode}))
        return vtFailure;
    endSession();
    // Has to follow endSession, which hands the old session's m_attended to the waiter, and to
    // precede askSession, which hands over the new one.
    m_attended = mode != smOriginateUnattended;
    m_userId = userId;
    m_productVersion = productVersion;
    HostMessage request(QStringLiteral("OPEN"));
    request.setField(QStringLiteral("Mode"), QString::number(mode));
    request.setField(QStringLiteral("User"), userId);
    request.setField(QStringLiteral("Version"), productVersion);
    request.setField(QStringLiteral("Company"), m_companyCode);
    HostMessage reply;
    TVantrelReturn failure = vtFailure;
    if (!askSession(request, reply, failure, QStringLiteral("Opening a session with the state host"))) {
        note(QStringLiteral("Session open for %1").arg(m_companyCode), false);
        return failure;
    }
    const TVantrelReturn result = replyResult(reply, true);
    note(QStringLiteral("Session open for %1").arg(m_companyCode), result == vtSuccess);
    // Only vtSuccess makes a session. After any other verdict the socket may still be connected,
    // so it is dropped and the next open starts on a new connection.
    if (result == vtSuccess)
        m_sessionOpen = true;
    else
        dropConnection();
    return result;
}

// Checks size, values, m_busy and the open session in that order, before anything is sent. On
// success the answer carries the reply's body as raw bytes; on failure it carries a result and a
// reason, and the same reason stands in m_lastError.
VantrelAnswer Vantrel::VantrelXoqHostSendRcv(const QByteArray& record, const QString& companyCode,
                                             const QString& terminal, const QString& what)
{
    VantrelAnswer answer;
    // Some callers pass m_lastError itself as the reason; assigning it to itself keeps the text,
    // so the answer still receives it.
    auto failed = [this, &answer](TVantrelReturn result, const QString& reason) {
        m_lastError = reason;
        answer.result = result;
        answer.reason = reason;
        return answer;
    };
    // Counts bytes, and a record of exactly VantrelMaxRecord bytes is still sent. The same limit
    // is applied to the reply's body below.
    if (record.size() > VantrelMaxRecord)
        return failed(
            vtTransmitError,
            QStringLiteral("The record is longer than %1 characters and was not sent.").arg(VantrelMaxRecord));
    if (!valuesFit({&companyCode, &terminal}))
        return failed(vtTransmitError, m_lastError);
    if (m_busy)
        return failed(vtFailure, QStringLiteral("Another exchange with the host is still open."));
    if (!m_sessionOpen)
        return failed(vtFailure, QStringLiteral("No session with the host is open."));
    HostMessage request(QStringLiteral("SENDRCV"));
    request.setField(QStringLiteral("Company"), companyCode);
    request.setField(QStringLiteral("Terminal"), terminal);
    request.setBody(record);
    HostMessage reply;
    TVantrelReturn failure = vtFailure;
    if (!askSession(request, reply, failure,
                    what.isEmpty() ? QStringLiteral("Sending a record to the state host") : what))
        return failed(failure, m_lastError);
    const TVantrelReturn result = replyResult(reply, true);
    // vtErrorPacket counts as an answered exchange: its body is returned as text just like that of
    // vtGoodPacket. Any other verdict is a failure, with the host's "Message" field as the reason
    // unless the reply was garbled.
    if (result != vtGoodPacket && result != vtErrorPacket)
        return failed(result, m_lastError);
    if (reply.body().size() > VantrelMaxRecord)
        return failed(vtReceiveError,
                      QStringLiteral("The host's answer is longer than %1 characters.").arg(VantrelMaxRecord));
    answer.result = result;
    answer.text = reply.body();
    return answer;
}

void Vantrel::VantrelXoqHostClose()
{
    endSession();
}

// Uses quick because disconnecting does not wait for the host's answer. Unlike runExchange it
// leaves m_busy alone, so it can follow directly on a finished exchange. Without a running thread
// no socket exists.
void Vantrel::dropConnection()
{
    if (m_thread.running())
        m_thread.quick([this] { m_connection.disconnect(); });
}

// Leaves an open exchange alone, and otherwise clears the session flag and drops the connection if
// the thread ever ran. With wait set and a session to close, CLOSE is sent as a full exchange
// through the waiter; in the other cases at most a short notice goes out.
void Vantrel::endSession(bool wait)
{
    if (m_busy) { // called from an event of an open exchange's wait: that exchange keeps its session
        m_lastError = QStringLiteral("Another exchange with the host is still open.");
        return;
    }
    // Telling the host needs the application still running (not so for a session left open at exit).
    const bool tell = m_sessionOpen && QCoreApplication::instance() != nullptr;
    // Cleared after tell has read it, and before the wait, so the session already counts as closed
    // while CLOSE is under way.
    m_sessionOpen = false;
    if (!m_thread.running())
        return; // no connection was ever made
    const int timeoutMs = config().pollTimeoutMs;
    if (tell && wait) {
        runExchange({QStringLiteral("Closing the session with the state host"), m_attended}, [this, timeoutMs] {
            if (m_connection.isConnected()) {
                HostMessage reply;
                // Status and reply are ignored on purpose: the connection is dropped next whether
                // or not the host confirmed, and pollTimeoutMs bounds the wait for it.
                m_connection.exchange(HostMessage(QStringLiteral("CLOSE")), reply, timeoutMs);
            }
            m_connection.disconnect();
        });
        return;
    }
    // Without the waiter (the library is going) nothing may hold the caller for the host's answer: the host is
    // told the session ends and the connection is dropped at once; it ends its side of the session either way.
    m_thread.quick([this, tell] {
        if (tell && m_connection.isConnected())
            m_connection.send(HostMessage(QStringLiteral("CLOSE")), kLeavingNoticeMs);
        m_connection.disconnect();
    });
}

// Runs work on the host thread and waits for it. A false return means that work did not run at
// all; how the work itself went has to come back through variables it captures, which stay valid
// because this call outlasts it.
bool Vantrel::runExchange(const TExchangeInfo& info, const std::function<void()>& work)
{
    if (m_busy) {
        m_lastError = QStringLiteral("Another exchange with the host is still open.");
        return false;
    }
    m_busy = true;
    // The destructor clears m_busy on every way out, including an exception of the work that
    // m_thread.exchange raises again here. Without it, one such exception would leave later calls
    // refused as busy.
    struct Release {
        bool& busy;
        ~Release() { busy = false; }
    } release{m_busy};
    m_thread.exchange(info, work);
    return true;
}

// Connects if needed, then sends the request and waits for the reply on the session's connection.
// A transport failure ends the session: a reply that does not come within replyTimeoutMs gives
// Timeout, so the connection is dropped, m_sessionOpen cleared and failure set to vtReceiveError.
// What the host's reply says is left to replyResult.
bool Vantrel::askSession(const HostMessage& request, HostMessage& reply, TVantrelReturn& failure, const QString& what)
{
    const VantrelConfig settings = config();
    HostConnection::Status status = HostConnection::Status::NotConfigured;
    // Carries the text back to the caller's side, so that m_lastError is not written from the host
    // thread.
    QString error;
    const bool ran = runExchange({what, m_attended}, [&] {
        status = m_connection.connect(settings.connectTimeoutMs);
        if (status == HostConnection::Status::Ok)
            status = m_connection.exchange(request, reply, settings.replyTimeoutMs);
        if (status != HostConnection::Status::Ok) {
            error = m_connection.lastError();
            m_connection.disconnect(); // the connection is gone with its session: the host no longer knows it
        }
    });
    // Here the session flag stays as it is, because the exchange that is already open still owns
    // the session.
    if (!ran) {
        failure = vtFailure;
        return false;
    }
    if (status == HostConnection::Status::Ok)
        return true;
    m_sessionOpen = false;
    m_lastError = error;
    failure = failureOf(status);
    return false;
}

// Does not use m_connection, so an open session and its socket survive a failed question. It still
// goes through runExchange and is refused while another exchange waits. True means that a
// well-formed reply arrived, not that the host agreed; callers test that with replyResult.
bool Vantrel::ask(const HostMessage& request, HostMessage& reply, int timeoutMs, const QString& what)
{
    const VantrelConfig settings = config();
    HostConnection::Status status = HostConnection::Status::NotConfigured;
    QString error;
    const bool ran =
        runExchange({what, true}, [&] { status = askOnce(settings, request, reply, timeoutMs, error); });
    if (!ran)
        return false;
    if (status == HostConnection::Status::Ok)
        return true;
    m_lastError = error;
    return false;
}

// A missing "Result" field reads as an empty text, which toInt rejects, so it is treated like an
// unknown ordinal and gives vtReceiveError. With "Result=1" the verdict is vtGoodPacket. For a
// valid ordinal m_lastError takes the "Message" field even on success, and becomes empty when the
// host sent none.
TVantrelReturn Vantrel::replyResult(const HostMessage& reply, bool onSession)
{
    bool ok = false;
    const int value = reply.field(QStringLiteral("Result")).toInt(&ok);
    if (!ok || !isVantrelReturn(value)) {
        m_lastError = QStringLiteral("The host's answer is garbled.");
        if (onSession) { // the session's conversation can no longer be trusted
            m_sessionOpen = false;
            dropConnection();
        }
        return vtReceiveError;
    }
    m_lastError = reply.field(QStringLiteral("Message"));
    return static_cast<TVantrelReturn>(value);
}

// Tries the log-on once and goes on to renewExpiredPassword only if the host refused it and marked
// the password as expired. The outcome noted at the end is that of the whole sequence, renewal
// included.
bool Vantrel::VantrelPreAuthenticate(const QString& cmf, const QString& userId, const QString& password,
                                     const QString& productVersion, const QString& appRootKey, const QString&,
                                     const QString&, const QString&)
{
    const QString typed = passwordFor(password);
    if (!valuesFit({&cmf, &userId, &typed, &productVersion, &appRootKey}))
        return false;
    bool expired = false;
    bool ok = preAuthenticateOnce(cmf, userId, typed, productVersion, appRootKey, expired);
    if (!ok && expired)
        ok = renewExpiredPassword(cmf, userId, typed, productVersion, appRootKey);
    note(QStringLiteral("Log-on check of %1 for %2").arg(userId, cmf), ok);
    return ok;
}

bool Vantrel::preAuthenticateOnce(const QString& cmf, const QString& userId, const QString& password,
                                  const QString& productVersion, const QString& appRootKey, bool& expired)
{
    HostMessage request(QStringLiteral("PREAUTH"));
    request.setField(QStringLiteral("CMF"), cmf);
    request.setField(QStringLiteral("User"), userId);
    request.setField(QStringLiteral("Password"), password);
    request.setField(QStringLiteral("Version"), productVersion);
    request.setField(QStringLiteral("AppRootKey"), appRootKey);
    HostMessage reply;
    // Reset before asking, so a transport failure returns false with expired still false and does
    // not start a password renewal.
    expired = false;
    if (!ask(request, reply, config().replyTimeoutMs, QStringLiteral("Checking the user with the host")))
        return false;
    if (replyResult(reply, false) != vtSuccess) {
        expired = reply.field(QStringLiteral("Expired")) == QLatin1String("1");
        return false;
    }
    // Reached only after vtSuccess, so a failed check leaves the previous user and account in
    // place. The CMF kept is the one from the reply, and proofFor later compares against it.
    m_userId = userId;
    m_productVersion = productVersion;
    m_account.cmf = reply.field(QStringLiteral("CMF"));
    m_account.jurisdiction = reply.field(QStringLiteral("Jurisdiction"));
    m_account.region = reply.field(QStringLiteral("Region"));
    m_account.code3 = reply.field(QStringLiteral("Code3"));
    m_account.userName = reply.field(QStringLiteral("UserName"));
    m_account.role = reply.field(QStringLiteral("Role"));
    m_account.location = reply.field(QStringLiteral("Location"));
    m_account.proof = reply.field(QStringLiteral("Proof"));
    holdPassword(password);
    return true;
}

QString Vantrel::VantrelGetToken(const QString& cmf, const QString& productVersion, const QString& userId)
{
    if (!valuesFit({&cmf, &productVersion, &userId}))
        return {};
    HostMessage request(QStringLiteral("TOKEN"));
    request.setField(QStringLiteral("CMF"), cmf);
    request.setField(QStringLiteral("Version"), productVersion);
    request.setField(QStringLiteral("User"), userId);
    request.setField(QStringLiteral("Proof"), proofFor(cmf, userId));
    HostMessage reply;
    // The order matters: replyResult runs only after ask has succeeded. Reading the empty reply of
    // a failed ask would replace the connection's error text with "garbled".
    if (!ask(request, reply, config().replyTimeoutMs, QStringLiteral("Asking the host for the session token")) ||
        replyResult(reply, false) != vtSuccess)
        return {};
    m_token = reply.field(QStringLiteral("Token"));
    // Keeps the identity and proof that belong to this token, so that VantrelClearToken can still
    // end it after a later log-on has replaced m_account. A failed request returns earlier and
    // leaves the previous token stored.
    m_tokenCmf = cmf;
    m_tokenUser = userId;
    m_tokenProof = proofFor(cmf, userId);
    return m_token;
}

TVantrelReturn Vantrel::VantrelXoqHostUpdatePw(const QString& cmf, const QString& productVersion,
                                              const QString& userId, const QString& oldPassword,
                                              const QString& newPassword)
{
    const QString oldOne = passwordFor(oldPassword);
    if (!valuesFit({&cmf, &productVersion, &userId, &oldOne, &newPassword}))
        return vtFailure;
    HostMessage request(QStringLiteral("UPDATEPW"));
    request.setField(QStringLiteral("CMF"), cmf);
    request.setField(QStringLiteral("Version"), productVersion);
    request.setField(QStringLiteral("User"), userId);
    request.setField(QStringLiteral("Password"), oldOne);
    request.setField(QStringLiteral("NewPassword"), newPassword);
    HostMessage reply;
    const bool ok = ask(request, reply, config().replyTimeoutMs, QStringLiteral("Changing the password at the host")) &&
                    replyResult(reply, false) == vtSuccess;
    // The library holds the new password when it changed the one it held.
    if (ok && !m_passwordHandle.isEmpty() && oldOne == m_account.password && userId == m_userId)
        holdPassword(newPassword);
    note(QStringLiteral("Password change of %1").arg(userId), ok);
    // The host's exact verdict is reduced to success or failure; its message remains in
    // m_lastError.
    return ok ? vtSuccess : vtFailure;
}

// The token is dropped here and at the host, so that a token copied before a log-off no longer opens anything.
void Vantrel::VantrelClearToken()
{
    // Taking the values out before asking means the token is forgotten here whatever the host
    // answers, and a second call finds them empty and sends nothing.
    const QString cmf = std::exchange(m_tokenCmf, {});
    const QString user = std::exchange(m_tokenUser, {});
    const QString proof = std::exchange(m_tokenProof, {});
    m_token.clear();
    if (cmf.isEmpty() || user.isEmpty())
        return; // no token was handed out
    HostMessage request(QStringLiteral("CLEARTOKEN"));
    request.setField(QStringLiteral("CMF"), cmf);
    request.setField(QStringLiteral("User"), user);
    request.setField(QStringLiteral("Proof"), proof);
    HostMessage reply;
    const bool ok = ask(request, reply, config().pollTimeoutMs, QStringLiteral("Ending the session token at the host")) &&
                    replyResult(reply, false) == vtSuccess;
    note(QStringLiteral("Token of %1 ended").arg(user), ok);
}

// The request carries the stored user, CMF and proof rather than values from the caller. The
// ticket is returned without being kept, so each call asks the host again.
QString Vantrel::VantrelGetTicket(const QString& serviceName)
{
    if (!valuesFit({&serviceName}))
        return {};
    HostMessage request(QStringLiteral("TICKET"));
    request.setField(QStringLiteral("Service"), serviceName);
    request.setField(QStringLiteral("CMF"), m_account.cmf);
    request.setField(QStringLiteral("User"), m_userId);
    request.setField(QStringLiteral("Proof"), m_account.proof);
    HostMessage reply;
    if (!ask(request, reply, config().replyTimeoutMs,
             QStringLiteral("Asking the host for a %1 ticket").arg(serviceName)) ||
        replyResult(reply, false) != vtSuccess)
        return {};
    return reply.field(QStringLiteral("Ticket"));
}

bool Vantrel::VantrelGetInventoryToFile(const QString& location, const QString& inventoryType, const QString& status,
                                        const QString& filePath)
{
    if (!valuesFit({&location, &inventoryType, &status}))
        return false;
    HostMessage request(QStringLiteral("INVENTORY"));
    request.setField(QStringLiteral("Company"), m_companyCode);
    request.setField(QStringLiteral("Location"), location);
    request.setField(QStringLiteral("Type"), inventoryType);
    request.setField(QStringLiteral("Status"), status);
    HostMessage reply;
    if (!ask(request, reply, config().replyTimeoutMs,
             QStringLiteral("Downloading the inventory from the state host")) ||
        replyResult(reply, false) != vtSuccess)
        return false;
    // A body of "A:B:rest" splits into "A", "B" and "rest"; the last part is removed and "A:B:" is
    // written. An empty body, or one without ":", splits into a single part, so removeLast has
    // something to remove and the file content is empty.
    QList<QByteArray> items = reply.body().split(':');
    items.removeLast(); // text after the last ":" is not an item
    QByteArray content;
    for (const QByteArray& item : items)
        content += item + ':';
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    QString why;
    if (!WriteFileSafely(filePath, content, &why)) {
        m_lastError = QStringLiteral("The inventory file %1 cannot be written: %2").arg(filePath, why);
        return false;
    }
    return true;
}

HostMessage Vantrel::messagesRequest() const
{
    HostMessage request(QStringLiteral("MESSAGES"));
    request.setField(QStringLiteral("Company"), messageCompany());
    return request;
}

// False stands both for "no message" and for a question that failed or was refused.
bool Vantrel::VantrelMessagePending()
{
    const HostMessage request = messagesRequest();
    HostMessage reply;
    if (!ask(request, reply, config().pollTimeoutMs, QStringLiteral("Asking the state host for messages")) ||
        replyResult(reply, false) != vtSuccess)
        return false;
    return messageWaits(reply);
}

// Goes through post instead of runExchange, so it neither sets nor tests m_busy; the task waits
// its turn behind work already queued. Request and settings are copied into it because this
// function returns before it has run, and the promise is shared because std::function needs a
// copyable callable.
QFuture<bool> Vantrel::AskMessagePending()
{
    const HostMessage request = messagesRequest();
    const VantrelConfig settings = config();
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> answer = promise->future();
    m_thread.post([promise, request, settings] {
        HostMessage reply;
        QString error; // not kept: see the declaration
        const HostConnection::Status status = askOnce(settings, request, reply, settings.pollTimeoutMs, error);
        bool read = false;
        // Reads "Result" here instead of calling replyResult, which would change m_lastError and
        // possibly the session from the host thread. After a failed request the field is missing,
        // read stays false and the answer is false.
        const int result = reply.field(QStringLiteral("Result")).toInt(&read);
        const bool pending =
            status == HostConnection::Status::Ok && read && result == vtSuccess && messageWaits(reply);
        promise->addResult(pending);
        promise->finish();
    });
    return answer;
}

// Returns the stored proof only for the account that earned it, ignoring case, so "ab1" matches
// "AB1". For any other CMF or user the result is empty, and the request goes out with an empty
// "Proof".
QString Vantrel::proofFor(const QString& cmf, const QString& userId) const
{
    const bool same = cmf.compare(m_account.cmf, Qt::CaseInsensitive) == 0 &&
                      userId.compare(m_userId, Qt::CaseInsensitive) == 0;
    return same ? m_account.proof : QString();
}

Vantrel& vantrel()
{
    // Built on the first call, which C++ makes thread-safe, and destroyed at program exit,
    // possibly after the application object. This is why the destructor avoids the waiter.
    static Vantrel library;
    return library;
}

} // namespace kyx
