#pragma once
// One blocking connection to a host: connect, send a message, wait for its reply. Waiting uses the stream's
// own blocking calls, which do not run an event loop; every wait is bounded by a time-out. A connection is
// made, used and dropped on one thread (the library's host thread): its socket belongs to that thread.
#include "platform/vantrel/HostMessage.h"
#include "platform/vantrel/VantrelTypes.h"

#include <QString>
#include <memory>

namespace kyx
{

class SocketStream;

// Where the host listens and how long the library waits for it.
struct VantrelConfig {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 0;            // 0: no host configured; every host call fails
    int connectTimeoutMs = 3000; // establishing the connection
    int replyTimeoutMs = 30000;  // waiting for the answer of a record exchange or a session open
    int pollTimeoutMs = 1000;    // connect plus answer of the light queries (message pending)
    int maxFrameBytes = 65536;   // a reply frame announcing more is refused as over-long
};

class HostConnection
{
public:
    enum class Status {
        Ok,
        NotConfigured, // no port
        ConnectFailed, // host down or unreachable within the time-out
        SendFailed,    // the request could not be written
        Timeout,       // no complete reply within the time-out
        Dropped,       // the host closed the connection before the reply was complete
        Garbled,       // the reply is not a well-formed envelope
        TooLong,       // the reply frame is longer than allowed
    };

    explicit HostConnection(VantrelConfig config);
    ~HostConnection();
    HostConnection(const HostConnection&) = delete;
    HostConnection& operator=(const HostConnection&) = delete;

    const VantrelConfig& config() const { return m_config; }
    void setConfig(const VantrelConfig& config);

    bool isConnected() const;
    // Connects when not connected.
    Status connect(int timeoutMs);
    void disconnect();

    // Sends one request and waits for one reply frame. Any failure after connecting drops the connection, so a
    // late answer can never be taken for the answer of a later request.
    Status exchange(const HostMessage& request, HostMessage& reply, int timeoutMs);
    // Sends one request and waits only until it is handed to the network, not for a reply: a notice to a host
    // that the caller is leaving.
    Status send(const HostMessage& request, int timeoutMs);

    // Text for the clerk and the log describing the last failure.
    const QString& lastError() const { return m_lastError; }

private:
    Status fail(Status status, const QString& text);
    Status readFrame(QByteArray& payload, int timeoutMs);
    bool waitForBytes(qsizetype count, int deadlineMs, Status& status);

    VantrelConfig m_config;
    std::unique_ptr<SocketStream> m_socket;
    QString m_lastError;
};

} // namespace kyx
