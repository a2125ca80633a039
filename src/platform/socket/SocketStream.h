#pragma once
// One conversation over a plain system socket (TCP, or a local socket of this machine), every wait bounded by a
// time-out and none running an event loop: the host library drives it from its own thread one step at a time,
// and a later start hands its line to the first one through it. The program loads no socket library for it.
#include <QByteArray>
#include <QString>

namespace kyx
{

class SocketStream
{
public:
    enum class Wait { Ready, Timeout, Closed };

    SocketStream() = default;
    ~SocketStream();
    SocketStream(const SocketStream&) = delete;
    SocketStream& operator=(const SocketStream&) = delete;

    // Connects to host (a name or an address) and port, trying each of its addresses until the time is up.
    bool connectTo(const QString& host, quint16 port, int timeoutMs);
    // Connects to the local (AF_UNIX) socket at path.
    bool connectLocal(const QByteArray& path, int timeoutMs);
    // Sends each write at once instead of holding a short last segment back (Nagle).
    void setLowDelay();
    // True from a connection until close() or until the peer was seen to close it.
    bool isOpen() const { return m_fd >= 0 && !m_peerClosed; }

    // Hands all of bytes to the system within the time; false (with errorText) when it could not.
    bool writeAll(const QByteArray& bytes, int timeoutMs);
    // Waits up to timeoutMs for more bytes and adds what came to buffered(): Ready when some came, Closed when the
    // peer closed the connection or it failed (errorText says which), Timeout otherwise.
    Wait readMore(int timeoutMs);
    // Waits until at least count bytes are buffered, within timeoutMs.
    Wait waitForBuffered(qsizetype count, int timeoutMs);
    // What has been received and not yet taken.
    QByteArray& buffered() { return m_buffer; }
    QByteArray take(qsizetype count);

    void close();
    // Why the last step failed, as the system words it ("Connection refused").
    const QString& errorText() const { return m_error; }

private:
    bool connectOne(const void* address, unsigned length, int family, int timeoutMs);
    void failWith(int error);

    int m_fd = -1;
    bool m_peerClosed = false;
    QByteArray m_buffer;
    QString m_error;
};

} // namespace kyx
