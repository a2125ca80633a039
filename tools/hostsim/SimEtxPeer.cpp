/*
 * Takes loopback connections, gathers the bytes of each one in its own buffer, and cuts that
 * buffer at every ETX into requests. Each request goes to reply(), and a non-empty answer is
 * written back with an ETX of its own, at once or after replyDelay().
 */
#include "SimEtxPeer.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>

namespace hostsim
{

SimEtxPeer::SimEtxPeer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &SimEtxPeer::accept);
}

bool SimEtxPeer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void SimEtxPeer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void SimEtxPeer::read(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // A read may bring several requests or part of one: "ab", ETX, "cd" handles "ab" and keeps
    // "cd" for the next read.
    for (qsizetype at = buffer.indexOf('\x03'); at >= 0; at = buffer.indexOf('\x03')) {
        const QByteArray request = buffer.left(at);
        buffer.remove(0, at + 1);
        const QByteArray answer = reply(request);
        if (answer.isEmpty())
            continue;
        // The socket is the timer's context object, so a delayed answer is dropped when the socket
        // is deleted first.
        if (const int delay = replyDelay(request); delay > 0)
            QTimer::singleShot(delay, socket, [socket, answer] { socket->write(answer + '\x03'); });
        else
            socket->write(answer + '\x03');
    }
}

void SimEtxPeer::note(const QString& line) const
{
    if (m_logFile.isEmpty())
        return;
    QFile log(m_logFile);
    if (log.open(QIODevice::Append))
        log.write(line.toUtf8() + '\n');
}

} // namespace hostsim
