/*
 * Exchanges framed messages with a host over one socket, one request and one reply at a time.
 * connect() must succeed before send() or exchange(), which do not open the connection themselves.
 * Errors go through fail(), which keeps the text and, once a connection was in use, drops it, so
 * the caller has to connect again.
 */
#include "platform/vantrel/HostConnection.h"

#include "platform/socket/SocketStream.h"

#include <QElapsedTimer>

namespace kyx
{

HostConnection::HostConnection(VantrelConfig config) : m_config(std::move(config)) {}

HostConnection::~HostConnection()
{
    disconnect();
}

void HostConnection::setConfig(const VantrelConfig& config)
{
    // An open socket still leads to the old address, so it is closed before the settings change.
    disconnect();
    m_config = config;
}

bool HostConnection::isConnected() const
{
    return m_socket && m_socket->isOpen();
}

HostConnection::Status HostConnection::connect(int timeoutMs)
{
    if (isConnected())
        return Status::Ok;
    // Clears away a socket object that is still held but no longer open.
    disconnect();
    if (m_config.port == 0)
        return fail(Status::NotConfigured, QStringLiteral("No host address is configured."));
    m_socket = std::make_unique<SocketStream>();
    if (!m_socket->connectTo(m_config.host, m_config.port, timeoutMs)) {
        // Copied first, because disconnect() destroys the socket that holds the text.
        const QString reason = m_socket->errorText();
        disconnect();
        return fail(Status::ConnectFailed, QStringLiteral("The host at %1:%2 cannot be reached (%3).")
                                               .arg(m_config.host)
                                               .arg(m_config.port)
                                               .arg(reason));
    }
    // A request goes out whole and the host answers it before the next one: nothing is gained by holding a
    // frame's last segment back until the previous one is acknowledged (Nagle), only a delay of up to the
    // peer's delayed acknowledgement on every frame that spans several segments.
    m_socket->setLowDelay();
    m_lastError.clear();
    return Status::Ok;
}

void HostConnection::disconnect()
{
    if (!m_socket)
        return;
    m_socket.reset();
}

HostConnection::Status HostConnection::fail(Status status, const QString& text)
{
    m_lastError = text;
    // After a failed exchange, part of a frame or a late reply may still arrive and would be read
    // as the answer to the next request; closing the socket rules that out. The two excluded
    // states arise in connect(), where no socket is left.
    if (status != Status::NotConfigured && status != Status::ConnectFailed)
        disconnect();
    return status;
}

HostConnection::Status HostConnection::send(const HostMessage& request, int timeoutMs)
{
    if (!isConnected())
        return fail(Status::SendFailed, QStringLiteral("The connection to the host is not open."));
    const QByteArray frame = request.frame();
    if (!m_socket->writeAll(frame, timeoutMs))
        return fail(Status::SendFailed, QStringLiteral("The request could not be sent to the host."));
    return Status::Ok;
}

HostConnection::Status HostConnection::exchange(const HostMessage& request, HostMessage& reply, int timeoutMs)
{
    // One time limit covers both sending and receiving: with 5000 ms and 1200 spent on sending,
    // 3800 remain for the reply.
    QElapsedTimer clock;
    clock.start();
    if (const Status sent = send(request, timeoutMs); sent != Status::Ok)
        return sent;
    QByteArray payload;
    const Status status = readFrame(payload, timeoutMs - static_cast<int>(clock.elapsed()));
    if (status != Status::Ok)
        return status;
    // reply is assigned only after the payload has parsed and its kind is REPLY, so on failure it
    // keeps its old content.
    auto parsed = HostMessage::fromPayload(payload);
    if (!parsed || parsed->kind() != QLatin1String("REPLY"))
        return fail(Status::Garbled, QStringLiteral("The host's answer is garbled."));
    reply = *parsed;
    m_lastError.clear();
    return Status::Ok;
}

// Needs an existing socket. When it returns false, status is set and fail() has already destroyed
// the socket, so callers must return without touching m_socket.
bool HostConnection::waitForBytes(qsizetype count, int deadlineMs, Status& status)
{
    switch (m_socket->waitForBuffered(count, deadlineMs)) {
    case SocketStream::Wait::Ready:
        return true;
    case SocketStream::Wait::Timeout:
        status = fail(Status::Timeout, QStringLiteral("The host did not answer in time."));
        return false;
    case SocketStream::Wait::Closed:
        status = fail(Status::Dropped, QStringLiteral("The host closed the connection."));
        return false;
    }
    return false;
}

HostConnection::Status HostConnection::readFrame(QByteArray& payload, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    Status status = Status::Ok;
    if (!waitForBytes(hostframe::HeaderSize, timeoutMs, status))
        return status;
    const QByteArray head = m_socket->take(hostframe::HeaderSize);
    const quint32 length = hostframe::announcedLength(head);
    // Checked before waiting for the payload, so an oversized announcement is refused without
    // buffering it. The length counts the bytes after the header.
    if (length > static_cast<quint32>(m_config.maxFrameBytes))
        return fail(Status::TooLong,
                    QStringLiteral("The host's answer is longer than %1 bytes.").arg(m_config.maxFrameBytes));
    // The header's waiting time is taken off, so both waits share the one limit.
    if (!waitForBytes(length, timeoutMs - static_cast<int>(clock.elapsed()), status))
        return status;
    payload = m_socket->take(length);
    return Status::Ok;
}

} // namespace kyx
