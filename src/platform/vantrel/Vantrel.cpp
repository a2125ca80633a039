#include "platform/vantrel/Vantrel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace kyx
{
namespace
{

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

} // namespace

const char* vantrelReturnName(TVantrelReturn value)
{
    static const char* const names[] = {"vtSuccess", "vtGoodPacket",    "vtErrorPacket",  "vtUserAbort",
                                        "vtFailure", "vtTransmitError", "vtReceiveError", "vtPasswordOK"};
    return isVantrelReturn(value) ? names[value] : "unknown";
}

Vantrel::Vantrel(VantrelConfig config) : m_connection(std::move(config)) {}

Vantrel::~Vantrel()
{
    endSession();
}

void Vantrel::configure(const VantrelConfig& config)
{
    endSession();
    m_connection.setConfig(config);
}

const VantrelConfig& Vantrel::config() const
{
    return m_connection.config();
}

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
    const QString previous = m_companyCode;
    m_companyCode = companyCode;
    const TVantrelReturn result = open(mode, userId, productVersion);
    if (result != vtSuccess)
        m_companyCode = previous;
    return result;
}

TVantrelReturn Vantrel::open(TSessionMode mode, const QString& userId, const QString& productVersion)
{
    endSession();
    m_userId = userId;
    m_productVersion = productVersion;
    HostMessage request(QStringLiteral("OPEN"));
    request.setField(QStringLiteral("Mode"), QString::number(mode));
    request.setField(QStringLiteral("User"), userId);
    request.setField(QStringLiteral("Version"), productVersion);
    request.setField(QStringLiteral("Company"), m_companyCode);
    HostMessage reply;
    TVantrelReturn failure = vtFailure;
    if (!askSession(request, reply, failure))
        return failure;
    const TVantrelReturn result = replyResult(reply, true);
    if (result == vtSuccess)
        m_sessionOpen = true;
    else
        m_connection.disconnect();
    return result;
}

TVantrelReturn Vantrel::VantrelXoqHostSendRcv(TVantrelRec& buffer, quint16& length, const QString& companyCode,
                                              const QString& terminal)
{
    if (length > VantrelMaxRecord) {
        m_lastError = QStringLiteral("The record is longer than %1 characters and was not sent.").arg(VantrelMaxRecord);
        length = 0;
        return vtTransmitError;
    }
    if (!m_sessionOpen) {
        m_lastError = QStringLiteral("No session with the host is open.");
        length = 0;
        return vtFailure;
    }
    HostMessage request(QStringLiteral("SENDRCV"));
    request.setField(QStringLiteral("Company"), companyCode);
    request.setField(QStringLiteral("Terminal"), terminal);
    request.setBody(QByteArray(buffer.data(), length));
    HostMessage reply;
    TVantrelReturn failure = vtFailure;
    length = 0;
    if (!askSession(request, reply, failure))
        return failure;
    const TVantrelReturn result = replyResult(reply, true);
    if (result != vtGoodPacket && result != vtErrorPacket)
        return result;
    const QByteArray& answer = reply.body();
    if (answer.size() > VantrelMaxRecord) {
        m_lastError = QStringLiteral("The host's answer is longer than %1 characters.").arg(VantrelMaxRecord);
        return vtReceiveError;
    }
    std::copy(answer.cbegin(), answer.cend(), buffer.begin());
    buffer[static_cast<size_t>(answer.size())] = '\0';
    length = static_cast<quint16>(answer.size());
    return result;
}

void Vantrel::VantrelXoqHostClose()
{
    endSession();
}

void Vantrel::endSession()
{
    // Telling the host needs the application still running (not so for a session left open at exit).
    if (m_sessionOpen && m_connection.isConnected() && QCoreApplication::instance()) {
        HostMessage reply;
        m_connection.exchange(HostMessage(QStringLiteral("CLOSE")), reply, config().pollTimeoutMs);
    }
    m_sessionOpen = false;
    m_connection.disconnect();
}

bool Vantrel::askSession(const HostMessage& request, HostMessage& reply, TVantrelReturn& failure)
{
    HostConnection::Status status = m_connection.connect(config().connectTimeoutMs);
    if (status == HostConnection::Status::Ok)
        status = m_connection.exchange(request, reply, config().replyTimeoutMs);
    if (status == HostConnection::Status::Ok)
        return true;
    // The connection is gone with its session: the host no longer knows it.
    m_connection.disconnect();
    m_sessionOpen = false;
    m_lastError = m_connection.lastError();
    failure = failureOf(status);
    return false;
}

bool Vantrel::ask(const HostMessage& request, HostMessage& reply, int timeoutMs)
{
    HostConnection connection(config());
    HostConnection::Status status = connection.connect(std::min(config().connectTimeoutMs, timeoutMs));
    if (status == HostConnection::Status::Ok)
        status = connection.exchange(request, reply, timeoutMs);
    if (status == HostConnection::Status::Ok)
        return true;
    m_lastError = connection.lastError();
    return false;
}

TVantrelReturn Vantrel::replyResult(const HostMessage& reply, bool onSession)
{
    bool ok = false;
    const int value = reply.field(QStringLiteral("Result")).toInt(&ok);
    if (!ok || !isVantrelReturn(value)) {
        m_lastError = QStringLiteral("The host's answer is garbled.");
        if (onSession) { // the session's conversation can no longer be trusted
            m_sessionOpen = false;
            m_connection.disconnect();
        }
        return vtReceiveError;
    }
    m_lastError = reply.field(QStringLiteral("Message"));
    return static_cast<TVantrelReturn>(value);
}

bool Vantrel::VantrelPreAuthenticate(const QString& cmf, const QString& userId, const QString& password,
                                     const QString& productVersion, const QString& appRootKey, const QString&,
                                     const QString&, const QString&)
{
    HostMessage request(QStringLiteral("PREAUTH"));
    request.setField(QStringLiteral("CMF"), cmf);
    request.setField(QStringLiteral("User"), userId);
    request.setField(QStringLiteral("Password"), password);
    request.setField(QStringLiteral("Version"), productVersion);
    request.setField(QStringLiteral("AppRootKey"), appRootKey);
    HostMessage reply;
    if (!ask(request, reply, config().replyTimeoutMs) || replyResult(reply, false) != vtSuccess)
        return false;
    m_userId = userId;
    m_productVersion = productVersion;
    m_account.cmf = reply.field(QStringLiteral("CMF"));
    m_account.jurisdiction = reply.field(QStringLiteral("Jurisdiction"));
    m_account.region = reply.field(QStringLiteral("Region"));
    m_account.code3 = reply.field(QStringLiteral("Code3"));
    m_account.userName = reply.field(QStringLiteral("UserName"));
    m_account.role = reply.field(QStringLiteral("Role"));
    m_account.location = reply.field(QStringLiteral("Location"));
    m_account.password = password;
    return true;
}

QString Vantrel::VantrelGetToken(const QString& cmf, const QString& productVersion, const QString& userId)
{
    HostMessage request(QStringLiteral("TOKEN"));
    request.setField(QStringLiteral("CMF"), cmf);
    request.setField(QStringLiteral("Version"), productVersion);
    request.setField(QStringLiteral("User"), userId);
    HostMessage reply;
    if (!ask(request, reply, config().replyTimeoutMs) || replyResult(reply, false) != vtSuccess)
        return {};
    m_token = reply.field(QStringLiteral("Token"));
    return m_token;
}

TVantrelReturn Vantrel::VantrelXoqHostUpdatePw(const QString& cmf, const QString& productVersion,
                                              const QString& userId, const QString& oldPassword,
                                              const QString& newPassword)
{
    HostMessage request(QStringLiteral("UPDATEPW"));
    request.setField(QStringLiteral("CMF"), cmf);
    request.setField(QStringLiteral("Version"), productVersion);
    request.setField(QStringLiteral("User"), userId);
    request.setField(QStringLiteral("Password"), oldPassword);
    request.setField(QStringLiteral("NewPassword"), newPassword);
    HostMessage reply;
    if (!ask(request, reply, config().replyTimeoutMs))
        return vtFailure;
    return replyResult(reply, false) == vtSuccess ? vtSuccess : vtFailure;
}

void Vantrel::VantrelClearToken()
{
    m_token.clear();
}

QString Vantrel::VantrelGetTicket(const QString& serviceName)
{
    HostMessage request(QStringLiteral("TICKET"));
    request.setField(QStringLiteral("Service"), serviceName);
    request.setField(QStringLiteral("CMF"), m_account.cmf);
    request.setField(QStringLiteral("User"), m_userId);
    HostMessage reply;
    if (!ask(request, reply, config().replyTimeoutMs) || replyResult(reply, false) != vtSuccess)
        return {};
    return reply.field(QStringLiteral("Ticket"));
}

bool Vantrel::VantrelGetInventoryToFile(const QString& location, const QString& inventoryType, const QString& status,
                                        const QString& filePath)
{
    HostMessage request(QStringLiteral("INVENTORY"));
    request.setField(QStringLiteral("Company"), m_companyCode);
    request.setField(QStringLiteral("Location"), location);
    request.setField(QStringLiteral("Type"), inventoryType);
    request.setField(QStringLiteral("Status"), status);
    HostMessage reply;
    if (!ask(request, reply, config().replyTimeoutMs) || replyResult(reply, false) != vtSuccess)
        return false;
    QList<QByteArray> items = reply.body().split(':');
    items.removeLast(); // text after the last ":" is not an item
    QByteArray content;
    for (const QByteArray& item : items)
        content += item + ':';
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        m_lastError = QStringLiteral("The inventory file %1 cannot be written.").arg(filePath);
        return false;
    }
    return true;
}

bool Vantrel::VantrelMessagePending()
{
    HostMessage request(QStringLiteral("MESSAGES"));
    request.setField(QStringLiteral("Company"), m_companyCode);
    HostMessage reply;
    if (!ask(request, reply, config().pollTimeoutMs) || replyResult(reply, false) != vtSuccess)
        return false;
    return reply.field(QStringLiteral("Pending")) == QLatin1String("1");
}

Vantrel& vantrel()
{
    static Vantrel library;
    return library;
}

} // namespace kyx
