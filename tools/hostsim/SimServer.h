#pragma once
// The simulated host's network side: listens on the loopback interface, reads framed requests (see
// platform/vantrel/HostMessage.h), answers them from the rules and the state, and misbehaves on purpose when a
// fault is set (for the tests of the client's failure handling).
#include "SimAccounting.h"
#include "SimRules.h"
#include "SimState.h"
#include "platform/vantrel/HostMessage.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTcpServer>

class QTcpSocket;

namespace hostsim
{

// A deliberate failure for the next requests of one kind.
struct Fault {
    QString mode;                           // see README.md: drop, garbage, noise, late, oversize, ...
    int count = 1;                          // requests it applies to; 0 = until cleared
    QString on = QStringLiteral("SENDRCV"); // request kind, or "ANY"
    int delayMs = 3000;                     // for "late"
    // Reads "mode[:count[:delayMs]]"; nullopt for an unknown mode.
    static std::optional<Fault> parse(const QString& text);
};

class SimServer : public QObject
{
    Q_OBJECT
public:
    SimServer(SimState& state, SimRules& rules, QObject* parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }
    void setFault(const Fault& fault) { m_fault = fault; }
    void setQuiet(bool quiet) { m_quiet = quiet; }
    // The web services accept only tickets this host issued in this run, and only from the user it was issued
    // to: the holder ("CMF/USER") of a ticket, empty when the host never issued it.
    QString ticketHolder(const QString& ticket) const { return m_tickets.value(ticket); }

private:
    struct Connection {
        QByteArray buffer;
        QString company;
        bool sessionOpen = false;
    };

    void accept();
    void read(QTcpSocket* socket);
    void handle(QTcpSocket* socket, const kyx::HostMessage& request);
    using Handler = kyx::HostMessage (*)(SimServer&, Connection&, const kyx::HostMessage&);
    kyx::HostMessage dispatch(Connection& c, const kyx::HostMessage& request);
    static const QHash<QString, Handler>& handlers();
    kyx::HostMessage close(Connection& c);
    kyx::HostMessage enableMessages(const kyx::HostMessage& request);
    kyx::HostMessage addHostMessage(const kyx::HostMessage& request);
    kyx::HostMessage open(Connection& c, const kyx::HostMessage& request);
    kyx::HostMessage exchange(Connection& c, const kyx::HostMessage& request);
    kyx::HostMessage preAuthenticate(const kyx::HostMessage& request);
    kyx::HostMessage credential(const kyx::HostMessage& request);
    kyx::HostMessage updatePassword(const kyx::HostMessage& request);
    kyx::HostMessage authPref(const kyx::HostMessage& request);
    kyx::HostMessage inventory(const kyx::HostMessage& request);
    kyx::HostMessage setFaultFrom(const kyx::HostMessage& request);
    kyx::HostMessage messages(const kyx::HostMessage& request);
    kyx::HostMessage clearToken(const kyx::HostMessage& request);
    kyx::HostMessage resetPassword(const kyx::HostMessage& request);
    kyx::HostMessage remoteFile(const kyx::HostMessage& request);
    std::optional<Fault> takeFault(const QString& kind);
    void send(QTcpSocket* socket, const QByteArray& bytes, int delayMs = 0);
    void log(const QString& line) const;

    SimState& m_state;
    SimRules& m_rules;
    SimAccounting m_accounting;
    QTcpServer m_server;
    QHash<QTcpSocket*, Connection> m_connections;
    QSet<QString> m_authenticated; // "CMF/USER"
    QHash<QString, QString> m_tokens;
    // What each accepted pre-authentication handed back: the later requests for that user must carry one.
    QHash<QString, QSet<QString>> m_proofs; // "CMF/USER" -> proofs
    bool proven(const kyx::HostMessage& request, const QString& key) const;
    QHash<QString, QString> m_tickets; // ticket -> holder "CMF/USER"
    Fault m_fault;
    bool m_quiet = false;
};

} // namespace hostsim
