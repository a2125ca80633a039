#pragma once
// The host-communication library: every call the program makes to the state host and to the maker's credential
// services. It speaks to a host at a configured address (by default a host on this machine: the simulated state
// host in tools/hostsim) with the framed messages of HostMessage.h, one request and one reply at a time. The
// socket work runs on the library's own thread (HostThread.h); the caller waits through the process's exchange
// waiter until the reply is in or a time-out has passed, so a window keeps painting meanwhile. A call made
// while another one of the same library is still waiting (from an event of that wait) is refused (vtFailure,
// False or an empty text) and leaves the open exchange alone.
//
// Every call that reports success, an answer or a value has asked the host for it; with no host, every such
// call fails (vtFailure, False or an empty text). The session (open, exchanges, close) keeps one connection;
// every other call (credentials, inventory, messages) makes a connection of its own, so that it can never
// disturb a session that is open while a dialog runs. A text value sent to the host is at most VantrelMaxText
// characters: a longer one is refused (the call fails, nothing is sent), never cut, so the host can never act on
// a value other than the one given. A record exchanged with the host is limited to
// VantrelMaxRecord characters (4095, what the host's record exchange takes); it travels as a value, the answer
// as a VantrelAnswer.
//
// Messages of the host protocol (request kind: fields -> reply fields):
//   OPEN      Mode, User, Version, Company           -> Result
//   SENDRCV   Company, Terminal; body: record text   -> Result (1 record / 2 error text); body: the answer
//   CLOSE                                            -> Result
//   PREAUTH   CMF, User, Password, Version, AppRootKey -> Result (0 accepted / 4 refused), CMF, Jurisdiction,
//                                                       Region, Code3, UserName, Role, Location, Proof
//   (TOKEN, TICKET, AUTHPREF and CLEARTOKEN carry the Proof of the user's pre-authentication: the host answers
//   them only for the client that proved the user's password.)
//   TOKEN     CMF, Version, User                     -> Result, Token
//   TICKET    Service, CMF, User                     -> Result, Ticket
//   INVENTORY Company, Location, Type, Status        -> Result; body: the serial numbers, each ended by ":"
//   MESSAGES  Company                                -> Result, Pending ("1" while a host message waits)
//   UPDATEPW  CMF, Version, User, Password, NewPassword -> Result (0 changed / 4 refused)
//   ACCTSEND  Company, Tag; body: the table file    -> Result, Code (the accounting result), Message
//   ACCTGET   Company, Tag                          -> Result, Code, Message; body: the table file
//   GENPOST   Company, Date, DMS                    -> Result, Code, Message, Length1..Length6; body: the six
//                                                       documents one after the other
//   AUTHPREF  CMF, User [, Method]                   -> Result, Exists ("1" once the user has a verification
//                                                       method); with Method, sets it first
//   CLEARTOKEN CMF, User                             -> Result (the host forgets the user's token)
//   RESETPW   Kind ("A"/"P"), CMF, User, Text        -> Result, Message (what the clerk is told)
//   GETFILE   CMF, Name                              -> Result, Status (200 found); body: the file
//   ENABLEMSG Company                                -> Result
//   MESSAGES with Read = "1" also answers the waiting messages in the body (one a line) and marks them read.
// A pre-authentication refused with "Expired" = "1" had the right password, which must be changed first.
// Every reply may carry "Message": the host's reason for a result other than success.
//
// Failures and their results: no host configured, or none reachable within the connect time-out: vtFailure
// (an exchange without an open session too). A request that cannot be written: vtTransmitError; a record longer
// than VantrelMaxRecord, or a company or terminal longer than VantrelMaxText, is refused with vtTransmitError
// before anything is sent. No answer within the time-out, a connection the host dropped, an answer that is no
// well-formed envelope or carries no valid result, a frame longer than maxFrameBytes, and a record answer longer
// than VantrelMaxRecord: vtReceiveError. Except for the length refusals, a failed exchange closes the session
// (the conversation can no longer be trusted): open it again. lastError() then describes the failure for the
// clerk and the log.
#include "platform/vantrel/HostConnection.h"
#include "platform/vantrel/HostThread.h"
#include "platform/vantrel/VantrelTypes.h"

#include <QFuture>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace kyx
{

class SocketStream;

class Vantrel
{
public:
    explicit Vantrel(VantrelConfig config = {});
    ~Vantrel();
    Vantrel(const Vantrel&) = delete;
    Vantrel& operator=(const Vantrel&) = delete;

    // The host address and time-outs (from the workstation settings). Changing them ends an open session.
    void configure(const VantrelConfig& config);
    const VantrelConfig& config() const;

    // Remembers the terminal's company and the product version; the host is first asked at the next open.
    // The result carries no success: it is always 0 (the program ignores it).
    int VantrelInitTerminal2(const QString& companyCode, const QString& productVersion, const QString& = {},
                             const QString& = {}, const QString& = {}, const QString& = {});

    // Opens a session for the company last named (by VantrelCompXoqHostOpen or VantrelInitTerminal2).
    TVantrelReturn VantrelXoqHostOpen(TSessionMode mode, const QString& userId, const QString& productVersion);
    // Opens a session for companyCode, which becomes the company named by later plain opens.
    TVantrelReturn VantrelCompXoqHostOpen(TSessionMode mode, const QString& userId, const QString& productVersion,
                                          const QString& companyCode);
    // Sends one record (single-byte text) and returns the answer. vtGoodPacket: a record; vtErrorPacket: the
    // host's error text; anything else: no answer, with its reason. A record longer than VantrelMaxRecord is
    // refused (vtTransmitError), as is a company or terminal longer than VantrelMaxText, and so is an answer
    // longer than VantrelMaxRecord (vtReceiveError). `what` tells the clerk what is being sent while the
    // exchange is open.
    VantrelAnswer VantrelXoqHostSendRcv(const QByteArray& record, const QString& companyCode, const QString& terminal,
                                        const QString& what = {});
    // Ends the session (also when the host cannot be told).
    void VantrelXoqHostClose();
    bool sessionOpen() const { return m_sessionOpen; }

    // True when the host accepts the user. On success the host's account values (CMF, jurisdiction, region,
    // user name, third code, role, location) and the password are held for the getters below.
    bool VantrelPreAuthenticate(const QString& cmf, const QString& userId, const QString& password,
                                const QString& productVersion, const QString& appRootKey, const QString& = {},
                                const QString& = {}, const QString& = {});
    // The library's own windows, which the program supplies (the library has no widgets): the new password
    // for an expired one (empty: the clerk gave up), and the verification method the user chooses (empty: none).
    using NewPasswordPrompt = std::function<QString(const QString& reason)>;
    using AuthPrefPrompt = std::function<QString()>;
    void setNewPasswordPrompt(NewPasswordPrompt prompt) { m_newPasswordPrompt = std::move(prompt); }
    void setAuthPrefPrompt(AuthPrefPrompt prompt) { m_authPrefPrompt = std::move(prompt); }
    // True when the user last accepted has a verification method at the host.
    bool VantrelIsAuthPrefExist();
    // Lets the user choose a verification method and stores it at the host.
    void VantrelXoqAuthPref();

    // The session token of the user; empty when there is none (or the host cannot be asked).
    QString VantrelGetToken(const QString& cmf, const QString& productVersion, const QString& userId);
    void VantrelClearToken();
    // The ticket of a web service ("POLK", "NMVTIS") for the authenticated user; empty when none.
    QString VantrelGetTicket(const QString& serviceName);

    // Values of the user the host last accepted (empty before any accepted pre-authentication).
    QString VantrelGetCMF() const { return m_account.cmf; }
    QString VantrelGetJurisdiction() const { return m_account.jurisdiction; }
    // The password the library holds is never handed out: callers get a handle that stands for it (the same
    // handle until the password changes, empty when none is held). The library's own calls take the handle in
    // place of the password (VantrelPreAuthenticate, VantrelXoqHostUpdatePw), so a caller can cache, compare and
    // re-use it, while a log, a dump or a web request that carries it never shows the password itself.
    QString VantrelGetLastPassword() const { return m_passwordHandle; }
    QString VantrelGetRegion() const { return m_account.region; }
    QString VantrelGetCode3() const { return m_account.code3; }
    QString VantrelGetUserName() const { return m_account.userName; }
    QString VantrelGetRole() const { return m_account.role; }
    QString VantrelGetLocation() const { return m_account.location; }
    // This workstation's identification (the machine's id, else its host name).
    QString VantrelPCID() const;

    // Proxy settings of the communication set-up. This library connects directly: no proxy is used.
    bool VantrelGetUseProxyServer() const { return false; }
    QString VantrelGetProxyServer() const { return {}; }
    int VantrelGetProxyPort() const { return 0; }
    QString VantrelGetProxyUser() const { return {}; }
    QString VantrelGetProxyPassword() const { return {}; }

    // Asks the host for the serial numbers of one inventory type and status at a location of the current
    // company and writes them to filePath, each followed by ":". True when the file was written.
    bool VantrelGetInventoryToFile(const QString& location, const QString& inventoryType, const QString& status,
                                   const QString& filePath);
    // Changes the user's host password (the clerk gave the old and the new one). vtSuccess when changed,
    // vtFailure when the host refused or could not be asked.
    TVantrelReturn VantrelXoqHostUpdatePw(const QString& cmf, const QString& productVersion, const QString& userId,
                                          const QString& oldPassword, const QString& newPassword);

    // True while the host holds a message for the current company.
    bool VantrelMessagePending();
    // Asks the same without anyone waiting: the question goes to the library's thread and the answer comes as
    // the future's result (false also when the host could not be asked). The clerk's input is never held for
    // it, and the library's last error is left alone: nobody asked for this but the window's timer.
    QFuture<bool> AskMessagePending();
    // Names the company whose host messages the library follows from now on, and tells the host.
    void VantrelEnableMessage(const QString& companyCode);
    // Downloads a file the host keeps for the company to localPath; 200 when written, the host's status when it
    // has no such file, 0 when the host could not be asked or the file not written.
    int VantrelGetRemoteFile(const QString& cmf, const QString& remoteName, const QString& localPath);

    // A password reset (kind "A": by authorization code, "P": by the maker's support). VantrelInitialize
    // remembers the registry key the reset names; the reply is what the host tells the clerk (empty: no answer).
    void VantrelInitialize(const QString& registryKey, const QString& = {}, const QString& = {});
    void VantrelXoqResetPassword(const QString& kind, const QString& companyCode, const QString& userId,
                                 const QString& /*empty*/, const QString& text, const QString& registryKey,
                                 const QString& = {}, const QString& = {}, const QString& = {},
                                 QString* reply = nullptr);

    // The library's windows, which the program supplies: the communication set-up (the edited settings, or
    // nullopt when cancelled) and a text viewer (messages, the communications log).
    using ConfigurationWindow = std::function<std::optional<VantrelConfig>(const VantrelConfig& current)>;
    using TextWindow = std::function<void(const QString& caption, const QString& text)>;
    void setConfigurationWindow(ConfigurationWindow window) { m_configurationWindow = std::move(window); }
    void setTextWindow(TextWindow window) { m_textWindow = std::move(window); }
    // Called with the new settings after the set-up window changed them (the program stores them).
    void setConfigurationStore(std::function<void(const VantrelConfig&)> store) { m_configurationStore = std::move(store); }
    void VantrelConfiguration();
    // Shows the host's waiting messages for the followed company (and marks them read at the host).
    void VantrelViewMsg();
    // Shows the communications log: one line per call to the host, with its outcome (never a value sent).
    void VantrelViewLog();
    QStringList communicationsLog() const { return m_log; }

    // The socket relay to a dealer system: one plain TCP conversation at a time, on the library's thread. Each
    // call blocks the caller (through the exchange waiter) until done or timed out; a read keeps what follows
    // the terminator for the next read. An address longer than VantrelMaxText is refused, not cut.
    bool VantrelSocketOpen(const QString& hostAddress, int port);
    bool VantrelSocketWriteFromFile(const QString& filePath);
    // The file's content followed by the delimiter.
    bool VantrelSocketWriteFromFileDelim(const QString& filePath, const QString& delimiter);
    // Reads until the terminator arrives within timeoutSeconds; the file receives what came before it.
    bool VantrelSocketReadUntilToFile(const QString& filePath, const QString& terminator, int timeoutSeconds);
    bool VantrelSocketReadUntilToFileDelim(const QString& filePath, const QString& terminator, int timeoutSeconds,
                                           const QString& delimiter);
    void VantrelSocketClose();

    // The accounting exchange (VantrelAccounting.cpp). Results: below 1 success; 1 a processing error; 2 and 3
    // an application error (2 also when the host cannot be reached or a value sent is longer than
    // VantrelMaxText); errorText then says why.
    // Sends the accounting table file of a tag ("ADP", "RR", "DEF", "HDR", "DTL") for the company.
    int VantrelSendAcctTable(const QString& companyCode, const QString& tag, const QString& filePath,
                             QString& errorText);
    // Writes the host's copy of the tag's table to filePath.
    int VantrelGetAcctTable(const QString& companyCode, const QString& tag, const QString& filePath,
                            QString& errorText);
    // Has the host make the day's posting documents (date "yyyymmdd", dms "ADP" or "RR") and writes them to the
    // six request paths: user validation, journal header, journal detail, host document, removal, error list.
    int VantrelGeneratePosting(const QString& companyCode, const QString& date, const QString& dms,
                               const QStringList& requestPaths, QString& errorText);

    // The company the library names to the host (the last one opened or given to VantrelInitTerminal2).
    const QString& companyCode() const { return m_companyCode; }
    // The company whose host messages the library asks for: the one named to VantrelEnableMessage, else the
    // company above.
    QString messageCompany() const { return m_messageCompany.isEmpty() ? m_companyCode : m_messageCompany; }
    // Description of the last failure, for the clerk and the error log.
    const QString& lastError() const { return m_lastError; }

    // The longest text value the library sends to the host.
    static constexpr int VantrelMaxText = 255;

private:
    struct Account {
        QString cmf, jurisdiction, password, region, code3, userName, role, location;
        QString proof; // the host's proof of this pre-authentication, carried by the user's later requests
    };
    // The proof for requests about cmf/userId: the accepted user's, else none (the host then refuses).
    QString proofFor(const QString& cmf, const QString& userId) const;

    TVantrelReturn open(TSessionMode mode, const QString& userId, const QString& productVersion);
    // One request/reply on the session's connection (opening it when needed); a failure ends the session.
    bool askSession(const HostMessage& request, HostMessage& reply, TVantrelReturn& failure, const QString& what);
    // The question whether a message waits for the company the library follows.
    HostMessage messagesRequest() const;
    // One request/reply on a connection of its own: queries never disturb an open session.
    bool ask(const HostMessage& request, HostMessage& reply, int timeoutMs, const QString& what);
    // Runs socket work on the library's thread and waits for it; false (lastError set) when another exchange
    // of this library is still open.
    bool runExchange(const TExchangeInfo& info, const std::function<void()>& work);
    TVantrelReturn replyResult(const HostMessage& reply, bool onSession);
    void dropConnection();
    // Tells the host the session ends (when one is open and the application still runs) and disconnects;
    // `wait` false (the library is going): tells without waiting for the host's answer, never through the waiter.
    void endSession(bool wait = true);

    // An expired password: asks the clerk for a new one, changes it at the host and pre-authenticates with it.
    bool renewExpiredPassword(const QString& cmf, const QString& userId, const QString& password,
                              const QString& productVersion, const QString& appRootKey);
    bool preAuthenticateOnce(const QString& cmf, const QString& userId, const QString& password,
                             const QString& productVersion, const QString& appRootKey, bool& expired);

    // False (lastError set) when one of the values is longer than VantrelMaxText.
    bool valuesFit(std::initializer_list<const QString*> values);
    // The password a caller passed: the held one for its handle, else the text itself.
    QString passwordFor(const QString& passwordOrHandle) const;
    void holdPassword(const QString& password);
    void note(const QString& what, bool ok);
    bool relayWork(const QString& what, const std::function<bool()>& work);

    NewPasswordPrompt m_newPasswordPrompt;
    ConfigurationWindow m_configurationWindow;
    TextWindow m_textWindow;
    std::function<void(const VantrelConfig&)> m_configurationStore;
    std::unique_ptr<SocketStream> m_relay; // made, used and deleted on m_thread only
    QByteArray m_relayBuffer;                 // read past a terminator, for the next read (m_thread only)
    QString m_passwordHandle;
    QString m_messageCompany;
    QString m_registryKey;
    QStringList m_log;
    AuthPrefPrompt m_authPrefPrompt;
    HostConnection m_connection; // used on m_thread only (its socket belongs to that thread)
    bool m_sessionOpen = false;
    bool m_attended = true; // of the session last opened: an unattended pass shows no indicator
    bool m_busy = false;
    QString m_companyCode;
    QString m_productVersion;
    QString m_userId;
    Account m_account;
    QString m_token;
    QString m_tokenCmf, m_tokenUser, m_tokenProof; // whose token m_token is: a log-off ends that user's
    QString m_lastError;
    HostThread m_thread; // last: stops before the connection goes
};

// The process-wide library, configured from the workstation settings at start.
Vantrel& vantrel();

} // namespace kyx
