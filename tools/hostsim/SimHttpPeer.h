#pragma once
// What the simulated HTTP services share: a loopback server that reads one request per connection (request
// line, headers, a body framed by Content-Length), hands it to the service, and closes the connection after the
// answer. A request larger than a megabyte is cut off.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

namespace hostsim
{

struct SimHttpRequest {
    QByteArray method;
    QByteArray target; // the path as sent
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // names in lower case

    QByteArray header(const QByteArray& lowerName) const { return headers.value(lowerName); }
};

class SimHttpPeer : public QObject
{
    Q_OBJECT
public:
    explicit SimHttpPeer(QObject* parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

protected:
    // Answers one request: through respond(), later or at once, or by aborting the socket.
    virtual void handle(QTcpSocket* socket, const SimHttpRequest& request) = 0;
    // The whole answer: status line, content type and length, "Connection: close"; then the connection closes.
    static QByteArray response(int status, const QByteArray& reason, const QByteArray& contentType,
                               const QByteArray& body);
    // Writes the answer when the socket is still connected and closes the connection.
    static void respond(QTcpSocket* socket, const QByteArray& answer);

private:
    void accept();
    void read(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace hostsim
