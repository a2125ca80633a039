#pragma once
// The conversations that take the host's posting documents to the dealer's books.
//
// ADP: the documents travel over a plain TCP socket (the host library's socket relay, whose waits run on the
// library's thread while the window keeps painting). Each request file is sent followed by ETX and each answer
// is read up to ETX into its reply file in the exchange folder; the answer's ETX is not kept. One connection
// validates the DMS user; a second one carries the journal header, the detail and the error list; a removal of
// an opened entry uses a fresh one.
//
// R&R: the stamped journal voucher is handed to the web-service gateway, which writes the DMS's answer.
//
// Money is at stake, so a run never records a failure as a posting: an entry the DMS opened but that did not
// receive its detail, or that could not be removed when it had to be, is recorded as such and named to the
// clerk (and in the error log) so that it can be dealt with on the DMS.
//
// A posting records the entry the DMS opened as soon as the DMS names it (see TAIAcctgTrans). When the day's
// earlier posting left that entry unsettled (cut short, its detail unanswered or not sent, its removal failed), the
// next run sends no header: it asks the DMS about that entry with the error-list document and goes by what the DMS
// says it holds (see ResumeJournalEntry). A time-out says only that the DMS did not answer: a header whose answer
// was lost leaves the day marked as under way, and a detail whose answer was lost is recorded as unanswered.
#include "integration/AIAcctgTrans.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class TWebServiceGateway;

// One TCP conversation with the DMS at a time.
class IDmsSocket
{
public:
    virtual ~IDmsSocket() = default;
    virtual bool Open(const QString& host, int port) = 0;
    // Sends the file followed by the delimiter (not twice when the file already ends with it).
    virtual bool WriteFromFileDelim(const QString& path, const QByteArray& delimiter) = 0;
    // Reads until the delimiter, within timeoutSeconds, and writes what came before it to path.
    virtual bool ReadUntilToFileDelim(const QString& path, const QByteArray& delimiter, int timeoutSeconds) = 0;
    virtual void Close() = 0;
    // Why the last call failed, for the error log.
    virtual QString LastError() const = 0;
};

// The process-wide host library's socket relay.
class TVantrelDmsSocket : public IDmsSocket
{
public:
    bool Open(const QString& host, int port) override;
    bool WriteFromFileDelim(const QString& path, const QByteArray& delimiter) override;
    bool ReadUntilToFileDelim(const QString& path, const QByteArray& delimiter, int timeoutSeconds) override;
    void Close() override;
    QString LastError() const override;
};

// Hands the request file to the R&R gateway, which writes the answer to the reply file. False: the gateway
// did not post; it may also throw.
using TJEXGateway = std::function<bool(const QString& requestPath, const QString& replyPath)>;
// The web-service gateway's journal posting (no gateway: nothing is posted).
bool PerformJEXPostRnR(TWebServiceGateway* webServices, const QString& requestPath, const QString& replyPath);

class TDmsConversation : public IDmsConversation
{
public:
    TDmsConversation(IDmsSocket& socket, TJEXGateway gateway);

    bool ValidateUserID(TAIAcctgTrans& run) override;
    void ADPPostJournalEntry(TAIAcctgTrans& run, const QString& date, bool overnight) override;
    void RRPostJournalEntry(TAIAcctgTrans& run, const QString& date, bool overnight) override;

    // Reads the error list on the open connection (values under "ErrWIP_").
    void GetPostingErrors(TAIAcctgTrans& run, const QString& transId);
    // What the DMS says it holds of an entry, from its answer to the error-list document: RtnCode 0 with Detail
    // "Y" (the entry took the day's detail) or "N" (it holds nothing yet), RtnCode 9 (no such entry), anything
    // else unclear.
    enum class TEntryHeld { Whole, Empty, Unknown, Unclear };
    static TEntryHeld EntryHeld(const TAITagList& errWipValues);
    // The road of a day whose earlier posting left openEntry unsettled on the DMS, on the open
    // connection: an entry that holds the day is recorded as posted, an empty one is sent the day's detail;
    // for an entry the DMS does not hold, or an answer that says nothing clear, nothing is sent and the clerk
    // is told (the day keeps its row). transId: the entry the day's row then names.
    void ResumeJournalEntry(TAIAcctgTrans& run, const QString& openEntry, QString& transId, QString& errorMessage);
    // Removes an opened entry on a fresh connection. True only when the DMS answered the removal without an
    // error code; otherwise the run records "Removal failed" and the clerk is told which entry is still open.
    bool ADPRemoveJournalEntry(TAIAcctgTrans& run, const QString& transId, bool overnight);
    // "*XOQ" marks the stored login name as the DMS's own; changing it re-sends the interface row to the host.
    static void UpdateAIADPUserName(TAIAcctgTrans& run, const QString& userName);

    // The end-of-text character that ends every message on the socket.
    static const QByteArray Etx;

private:
    struct Endpoint {
        QString host;
        int port = 0;
        int timeoutSeconds = 30;
    };
    Endpoint AdpEndpoint(const TAIAcctgTrans& run) const;
    // Sends prefix + "_Request.xml" and reads prefix + "_Reply.xml"; false (logged) when either fails. went: the
    // request was written whole (a false answer then means the DMS did not answer in time, not that it never got it).
    bool SendXMLDocument(TAIAcctgTrans& run, const QString& prefix, QByteArray& reply, bool* went = nullptr);
    void CloseSocket();
    // The header step: true with transId set when the DMS opened the entry.
    // The user check's steps: the DMS not reached (gives the day's error text), the credentials sent and read.
    QString UserHostUnreachable(TAIAcctgTrans& run);
    bool AuthenticateUser(TAIAcctgTrans& run, QString& errorText, QString& userName);
    void PostingHostUnreachable(TAIAcctgTrans& run, const QString& host, const QString& date);
    void SendJournalDetail(TAIAcctgTrans& run, const QString& transId, QString& errorMessage);
    // The header and, once the DMS opened the entry, the detail; each step recorded as it happens.
    void PostJournalEntry(TAIAcctgTrans& run, const QString& date, QString& transId, QString& errorMessage);
    bool SendHeader(TAIAcctgTrans& run, const QString& date, QString& transId, QString& errorMessage);
    // Sends the error-list document for the entry and reads what the DMS holds of it.
    TEntryHeld AskAboutEntry(TAIAcctgTrans& run, const QString& openEntry);
    void EntryNotSettled(TAIAcctgTrans& run, const QString& openEntry, TEntryHeld held, QString& errorMessage);
    // The header request sent and its answer read into the run's tags; false (the refusal handled) otherwise. A
    // header that went but whose answer was lost or unreadable leaves the day marked as under way.
    bool SendHeaderRequest(TAIAcctgTrans& run, const QString& date, QString& errorMessage);
    void HeaderRefused(TAIAcctgTrans& run, const QString& transId, const QString& reason, QString& errorMessage);
    // went: the detail was written whole and only its answer did not come.
    void DetailNotSent(TAIAcctgTrans& run, const QString& transId, bool went, QString& errorMessage);
    void DetailErrors(TAIAcctgTrans& run, const QString& transId, QString& errorMessage);
    void RemovalFailed(TAIAcctgTrans& run, const QString& transId, const QString& why);
    void Status(TAIAcctgTrans& run, const QString& text) const;

    IDmsSocket& m_socket;
    TJEXGateway m_gateway;
};

// A conversation of the running program over the socket it is handed (the host library's relay) and the
// web-service gateway (nullptr: nothing is posted); both outlive it.
std::unique_ptr<IDmsConversation> ProgramDmsConversation(TWebServiceGateway* webServices, IDmsSocket& socket);
