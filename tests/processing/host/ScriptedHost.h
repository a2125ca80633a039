#pragma once
// A host on a loopback port that answers every record exchange with the next of a list of literal record texts,
// or with what a responder makes of the record it received (opens and closes succeed). The answer Drop closes the
// connection instead. The records received are kept. It serves from a thread of its own, since the library blocks
// its caller.
#include "platform/vantrel/HostMessage.h"
#include "platform/vantrel/VantrelTypes.h"

#include <QByteArrayList>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace kyxtest
{

class ScriptedHost
{
public:
    using Responder = std::function<QByteArray(const QByteArray& record)>;
    static QByteArray Drop() { return QByteArrayLiteral("<drop the connection>"); }

    explicit ScriptedHost(QByteArrayList answers) : m_answers(std::move(answers)) { start(); }
    explicit ScriptedHost(Responder responder) : m_responder(std::move(responder)) { start(); }
    ~ScriptedHost()
    {
        m_stop = true;
        m_thread.join();
    }
    quint16 port() const { return m_port; }
    // The records received so far, in order.
    QByteArrayList received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    void start()
    {
        std::promise<quint16> port;
        auto ready = port.get_future();
        m_thread = std::thread([this, &port] { run(port); });
        m_port = ready.get();
    }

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
            if (request && request->kind() == QLatin1String("SENDRCV") && (m_responder || !m_answers.isEmpty())) {
                QByteArray record = request->body();
                while (record.endsWith('\0'))
                    record.chop(1);
                {
                    std::lock_guard lock(m_mutex);
                    m_received << record;
                }
                const QByteArray answer = m_responder ? m_responder(record) : m_answers.takeFirst();
                if (answer == Drop())
                    return;
                reply.setField(QStringLiteral("Result"), QString::number(int(kyx::vtGoodPacket)));
                reply.setBody(answer);
            } else {
                reply.setField(QStringLiteral("Result"), QString::number(int(kyx::vtSuccess)));
            }
            socket.write(reply.frame());
            socket.waitForBytesWritten(1000);
        }
    }

    QByteArrayList m_answers;
    Responder m_responder;
    mutable std::mutex m_mutex;
    QByteArrayList m_received;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    quint16 m_port = 0;
};

} // namespace kyxtest
