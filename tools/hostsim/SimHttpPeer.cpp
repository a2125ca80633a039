/*
 * Reads one HTTP request from each loopback connection and passes it to handle(), which answers
 * through respond(). The buffer entry made in accept() marks a connection whose request is still
 * incomplete; read() erases it once the request is whole.
 */
#include "SimHttpPeer.h"

#include <QTcpSocket>

namespace hostsim
{

namespace
{
constexpr qsizetype MaxRequest = 1 << 20;
} // namespace

SimHttpPeer::SimHttpPeer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &SimHttpPeer::accept);
}

bool SimHttpPeer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void SimHttpPeer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void SimHttpPeer::read(QTcpSocket* socket)
{
    auto it = m_buffers.find(socket);
    // No entry means the request was already handed over, so later bytes are ignored.
    if (it == m_buffers.end())
        return;
    *it += socket->readAll();
    if (it->size() > MaxRequest) {
        socket->abort();
        return;
    }
    const qsizetype headEnd = it->indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    // Splitting at '\n' leaves a '\r' at the end of the lines; trimmed() takes it off.
    const QList<QByteArray> lines = it->left(headEnd).split('\n');
    SimHttpRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    // A missing or non-numeric length counts as 0, which completes the request at the blank line.
    const qsizetype length = request.header("content-length").toLongLong();
    // The 4 is the "\r\n\r\n" itself: a head of 100 bytes with a length of 20 needs 124 bytes.
    if (it->size() < headEnd + 4 + length)
        return;
    request.body = it->mid(headEnd + 4, length);
    // Erased before handle(), because aborting the socket there runs the disconnected handler,
    // which changes the same hash.
    m_buffers.erase(it);
    handle(socket, request);
}

QByteArray SimHttpPeer::response(int status, const QByteArray& reason, const QByteArray& contentType,
                                 const QByteArray& body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void SimHttpPeer::respond(QTcpSocket* socket, const QByteArray& answer)
{
    if (socket == nullptr || socket->state() != QAbstractSocket::ConnectedState)
        return;
    socket->write(answer);
    // The close waits until the written answer has been sent.
    socket->disconnectFromHost();
}

} // namespace hostsim
