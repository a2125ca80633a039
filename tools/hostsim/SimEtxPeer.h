#pragma once
// What the simulated DMS peers share: a loopback server whose messages are ended by ETX (code 3), many per
// connection, each answered by the peer's own rule, and a log of what the peer received.
#include <QHash>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

namespace hostsim
{

class SimEtxPeer : public QObject
{
    Q_OBJECT
public:
    explicit SimEtxPeer(QObject* parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }
    void setLogFile(const QString& path) { m_logFile = path; }
    // Each answer leaves that many milliseconds after its request came (a slow peer); 0: at once.
    void setReplyDelay(int milliseconds) { m_replyDelayMs = milliseconds; }

protected:
    // The answer to one request (without the ETX); empty: no answer.
    virtual QByteArray reply(const QByteArray& request) = 0;
    // How many milliseconds that answer leaves after its request came; the reply delay unless a peer says more.
    virtual int replyDelay(const QByteArray& /*request*/) const { return m_replyDelayMs; }
    // Appends one line to the log file, when there is one.
    void note(const QString& line) const;

private:
    void accept();
    void read(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QString m_logFile;
    int m_replyDelayMs = 0;
};

} // namespace hostsim
