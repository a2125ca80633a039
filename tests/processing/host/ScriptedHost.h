#pragma once
// A host on a loopback port that answers every record exchange with the next of a list of literal record texts
// (opens and closes succeed). It serves from a thread of its own, since the library blocks its caller.
#include "platform/vantrel/HostMessage.h"
#include "platform/vantrel/VantrelTypes.h"

#include <QByteArrayList>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <future>
#include <thread>

namespace kyxtest
{

class ScriptedHost
{
public:
    explicit ScriptedHost(QByteArrayList answers) : m_answers(std::move(answers))
    {
        std::promise<quint16> port;
        auto ready = port.get_future();
        m_thread = std::thread([this, &port] { run(port); });
        m_port = ready.get();
    }
    ~ScriptedHost()
    {
        m_stop = true;
        m_thread.join();
    }
    quint16 port() const { return m_port; }

private:
    void run(std::promise<quint16>& port)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port.set_value(server.serverPort());
        while (!m_stop) {
            if (!server.waitForNewConnection(20))
                continue;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            serve(*socket);
        }
    }

    bool readBytes(QTcpSocket& socket, QByteArray& into, qsizetype count)
    {
        while (into.size() < count && !m_stop) {
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(20)) {
                if (socket.state() != QAbstractSocket::ConnectedState)
                    return false;
                continue;
            }
            into += socket.read(count - into.size());
        }
        return into.size() == count;
    }

    void serve(QTcpSocket& socket)
    {
        while (!m_stop) {
            QByteArray header, payload;
            if (!readBytes(socket, header, kyx::hostframe::HeaderSize))
                return;
            if (!readBytes(socket, payload, kyx::hostframe::announcedLength(header)))
                return;
            const auto request = kyx::HostMessage::fromPayload(payload);
            kyx::HostMessage reply(QStringLiteral("REPLY"));
            if (request && request->kind() == QLatin1String("SENDRCV") && !m_answers.isEmpty()) {
                reply.setField(QStringLiteral("Result"), QString::number(int(kyx::vtGoodPacket)));
                reply.setBody(m_answers.takeFirst());
            } else {
                reply.setField(QStringLiteral("Result"), QString::number(int(kyx::vtSuccess)));
            }
            socket.write(reply.frame());
            socket.waitForBytesWritten(1000);
        }
    }

    QByteArrayList m_answers;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    quint16 m_port = 0;
};

} // namespace kyxtest
