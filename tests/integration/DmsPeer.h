#pragma once
// A scripted DMS on loopback, on its own thread: it accepts one connection per script entry, in order, reads
// each ETX-ended request and answers it with the next scripted reply (followed by ETX), or stays silent where the
// script says so. Once every scripted connection was taken it stops listening, so a further connection is
// refused. What it received is kept per connection, without the ETX.
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <future>
#include <optional>
#include <thread>

namespace accttest
{

using PeerReply = std::optional<QByteArray>; // nullopt: no answer at all
using PeerConnection = QList<PeerReply>;

class DmsPeer
{
public:
    explicit DmsPeer(QList<PeerConnection> script) : m_script(std::move(script))
    {
        std::promise<quint16> port;
        auto listening = port.get_future();
        m_thread = std::thread([this, p = std::move(port)]() mutable { run(p); });
        m_port = listening.get();
    }
    ~DmsPeer()
    {
        if (!m_stopped) {
            m_stop.set_value();
            m_thread.join();
        }
    }
    quint16 port() const { return m_port; }
    // The requests of every connection (valid once the client is done).
    QList<QList<QByteArray>> received()
    {
        if (m_stopped)
            return m_received;
        m_stop.set_value();
        m_thread.join();
        m_stopped = true;
        return m_received;
    }

private:
    void run(std::promise<quint16>& port)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port.set_value(server.serverPort());
        for (const PeerConnection& replies : m_script) {
            if (!waitForConnection(server))
                break;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            if (&replies == &m_script.last())
                server.close(); // later attempts are refused
            serve(*socket, replies);
        }
        server.close();
        m_stopFuture.wait();
    }
    bool waitForConnection(QTcpServer& server)
    {
        while (m_stopFuture.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            if (server.waitForNewConnection(50))
                return true;
        return false;
    }
    void serve(QTcpSocket& socket, const PeerConnection& replies)
    {
        QList<QByteArray> got;
        QByteArray buffer;
        for (const PeerReply& reply : replies) {
            qsizetype at = -1;
            QElapsedTimer clock;
            clock.start();
            while ((at = buffer.indexOf('\x03')) < 0 && socket.state() == QAbstractSocket::ConnectedState &&
                   clock.elapsed() < 10000) {
                socket.waitForReadyRead(50);
                buffer += socket.readAll();
            }
            if (at < 0)
                break;
            got << buffer.left(at);
            buffer.remove(0, at + 1);
            if (!reply)
                continue; // silence: the client's time-out decides
            socket.write(*reply + '\x03');
            socket.waitForBytesWritten(1000);
        }
        // Keep the connection until the client closes it, so that nothing is cut short.
        QElapsedTimer clock;
        clock.start();
        while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 10000)
            socket.waitForDisconnected(50);
        m_received << got;
    }

    QList<PeerConnection> m_script;
    QList<QList<QByteArray>> m_received;
    quint16 m_port = 0;
    bool m_stopped = false;
    std::promise<void> m_stop;
    std::shared_future<void> m_stopFuture = m_stop.get_future().share();
    std::thread m_thread;
};

} // namespace accttest
