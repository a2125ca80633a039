#pragma once
// The simulated ADP accounting peer: a stand-in for a dealer's ADP system on the loopback interface, not the
// real DMS and not its real document format. Every message is a small XML document ended by ETX (code 3); the
// peer answers the simulated host's posting documents (see README.md, "ADP accounting peer"):
//   <ValidUser>  -> <ValidUser><ErrorText/><UserName>USERID</UserName></ValidUser> (ErrorText set for user LOCKED)
//   <StartWIP>   -> <StartWIP RtnCode="0" ErrorCode="0" TransID="SIM*n*JEn"/> (opens an entry)
//   <TransWIP TransID="..."> with <Line Amount="cents"/> lines -> RtnCode 0 and the amounts, or RtnCode 1 when a
//                   line's amount is 0 (an error the error list then names)
//   <ErrWIP TransID="...">  -> <ErrWIP><ErrCnt>n</ErrCnt><ErrMsg>..</ErrMsg>...</ErrWIP>
//   <PostWIP TransID="...">  -> <PostWIP><RtnCode>0</RtnCode></PostWIP> (removes the entry; 9 for an unknown one)
// Faults for tests: "silent" (never answers), "garbage" (answers text that is no XML), "refuseheader" (opens the
// entry, then refuses the header with RtnCode 4). Every request is appended to the log file, one line each:
// the document's element name and its TransID.
#include "SimEtxPeer.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace hostsim
{

class SimAdp : public SimEtxPeer
{
    Q_OBJECT
public:
    explicit SimAdp(QObject* parent = nullptr) : SimEtxPeer(parent) {}

    void setFault(const QString& fault) { m_fault = fault; }

    // The answer to one request (without the ETX); empty: no answer.
    QByteArray answer(const QByteArray& request);

private:
    QByteArray reply(const QByteArray& request) override { return answer(request); }
    static QByteArray validUser(const QString& text);
    QByteArray startWip();
    QByteArray transWip(const QString& text, const QString& transId);
    QByteArray errWip(const QString& transId) const;

    QHash<QString, QStringList> m_errors; // open entries with the errors of their detail
    QSet<QString> m_open;
    QString m_fault;
    int m_next = 0;
};

} // namespace hostsim
