#pragma once
// The simulated ADP accounting peer: a stand-in for a dealer's ADP system on the loopback interface, not the
// real DMS and not its real document format. Every message is a small XML document ended by ETX (code 3); the
// peer answers the simulated host's posting documents (see README.md, "ADP accounting peer"):
//   <ValidUser>  -> <ValidUser><ErrorText/><UserName>USERID</UserName></ValidUser> (ErrorText set for user LOCKED)
//   <StartWIP>   -> <StartWIP RtnCode="0" ErrorCode="0" TransID="SIM*n*JEn"/> (opens an entry for the header's
//                   Company and Date)
//   <TransWIP TransID="..."> with <Line Amount="cents"/> lines -> RtnCode 0 and the amounts, or RtnCode 1 when a
//                   line's amount is 0 (an error the error list then names); the entry takes the lines
//   <ErrWIP TransID="...">  -> what the peer holds of that entry: <ErrWIP><RtnCode>0</RtnCode><Detail>Y|N</Detail>
//                   <ErrCnt>n</ErrCnt><CreditAmt/><DebitAmt/><ErrMsg>..</ErrMsg>...</ErrWIP>; RtnCode 9 for an
//                   entry it does not hold
//   <PostWIP TransID="...">  -> <PostWIP><RtnCode>0</RtnCode></PostWIP> (removes the entry; 9 for an unknown one)
// Faults for tests, one or several joined by ",": "silent" (never answers), "garbage" (answers text that is no
// XML), "refuseheader" (opens the entry, then refuses the header with RtnCode 4), "loseheader" (opens the entry and
// never answers the header), "latedetail" (the entry takes the detail at once; its answer leaves LateAnswerMs
// after the request, past the time-out a test gives the program), "dropremoval" (a removal is neither carried out
// nor answered). Every request is appended to the log file, one line each:
// the document's element name and its TransID. The books file, when there is one, is written whole after every
// change: one line per entry held, and the number of the last entry opened in a file beside it (".last"); a peer
// started on a books file holds the entries it names and opens new ones under numbers of their own.
#include "SimEtxPeer.h"

#include <QHash>
#include <QStringList>

namespace hostsim
{

class SimAdp : public SimEtxPeer
{
    Q_OBJECT
public:
    explicit SimAdp(QObject* parent = nullptr) : SimEtxPeer(parent) {}

    void setFault(const QString& faults) { m_faults = faults.split(QLatin1Char(','), Qt::SkipEmptyParts); }
    // The books file: the entries it holds are taken up (a restarted peer still knows them) and it is written
    // whole after every change from then on.
    void setBooksFile(const QString& path);

    // The answer to one request (without the ETX); empty: no answer.
    QByteArray answer(const QByteArray& request);
    // The entries held, one a line: "<TransID> <company> <date> details=<n> lines=<n> debit=<cents>", and
    // " errors=<texts>" when the entry's last detail had errors (each text percent-encoded, joined by commas).
    QStringList books() const;
    // How many milliseconds after the request its answer leaves.
    int replyDelay(const QByteArray& request) const override;
    // How long after its request the answer to a late detail leaves.
    static constexpr int LateAnswerMs = 10000;

private:
    // One journal entry the peer holds.
    struct Entry {
        QString company, date; // of the header that opened it
        int details = 0;       // detail documents taken
        int lines = 0;
        qint64 total = 0;   // cents
        QStringList errors; // of its last detail
    };

    QByteArray reply(const QByteArray& request) override { return answer(request); }
    bool faulty(const char* fault) const { return m_faults.contains(QLatin1String(fault)); }
    QByteArray answerKind(const QString& kind, const QString& text, const QString& transId);
    static QByteArray validUser(const QString& text);
    QByteArray startWip(const QString& text);
    QByteArray transWip(const QString& text, const QString& transId);
    QByteArray errWip(const QString& transId) const;
    QByteArray postWip(const QString& transId);
    void writeBooks() const;
    void readBooks();

    QHash<QString, Entry> m_entries;
    QStringList m_order; // the entries' ids in the order they were opened
    QStringList m_faults;
    QString m_booksFile;
    int m_next = 0;
};

} // namespace hostsim
