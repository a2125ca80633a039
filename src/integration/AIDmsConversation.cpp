// The ADP conversation over the socket relay: user validation, journal header, detail, error list, removal.
#include "integration/AIDmsConversation.h"

#include "integration/AccountingDocuments.h"
#include "platform/text/SafeFile.h"
#include "platform/ui/DialogService.h"
#include "platform/vantrel/Vantrel.h"

#include <QFile>

// Carries accounting documents to a DMS over a relayed socket, one request file and one reply file
// per exchange, and turns the answers into status texts, flags and the day's posting record. A
// posting sends a header, takes the entry's ID from the answer and sends the detail under that ID;
// an entry left by an interrupted posting is asked about first. The outcome travels in the
// caller's TAIAcctgTrans, whose flags and TagList the steps share. The socket must be open before
// a document is sent; a removal opens its own connection, so its callers close theirs first. Etx,
// byte 3, ends each document in both directions.
const QByteArray TDmsConversation::Etx = QByteArray(1, '\x03');

namespace
{
// Serves both a failed connection during user validation and a header the DMS refused without a
// fatal text.
const QString kInvalidGroup = QStringLiteral("Invalid Accounting Interface Group or IP Address");
const QString kScannerFailed = QStringLiteral("XML Scanner could not initialized ");

// Gives the part of the star-separated ID that messages show to people. Requests to the DMS carry
// the whole ID, so this value must not be sent in its place.
QString JournalEntry(const QString& transId)
{
    return TAIAcctgTrans::ExtractStr(transId, 3, QLatin1Char('*'));
}

// A removal is confirmed by an answer that is an XML document without an error code.
bool RemovalConfirmed(const QByteArray& reply, QString& why)
{
    TAITagList values;
    if (reply.trimmed().isEmpty() || !ReadXmlTags(reply, QStringLiteral("PostWIP_"), false, values)) {
        why = QStringLiteral("the DMS's answer to the removal could not be read");
        return false;
    }
    // Either code can refuse the removal, and an absent or empty one counts as no error. With
    // PostWIP_RtnCode "0" and PostWIP_ErrorCode "12" the first passes, the second stops the loop,
    // and why reads "(code 12" followed by the message, if there is one.
    for (const char* name : {"PostWIP_RtnCode", "PostWIP_ErrorCode"}) {
        const QString code = values.Value(QLatin1String(name));
        if (!code.isEmpty() && code != QLatin1String("0")) {
            const QString message = values.Value(QStringLiteral("PostWIP_ErrorMessage"));
            why = QStringLiteral("the DMS refused the removal (code %1%2)")
                      .arg(code, message.isEmpty() ? QString() : QStringLiteral(": ") + message);
            return false;
        }
    }
    return true;
}
} // namespace

// ---- the socket relay of the host library

bool TVantrelDmsSocket::Open(const QString& host, int port)
{
    return kyx::vantrel().VantrelSocketOpen(host, port);
}

bool TVantrelDmsSocket::WriteFromFileDelim(const QString& path, const QByteArray& delimiter)
{
    // A document that already ends with the delimiter goes without it: the relay adds it once (and sends no
    // control byte read from a file).
    QByteArray bytes = AccountingDocument(path);
    // Takes off one trailing delimiter and writes the shortened document back to the same path,
    // because the relay sends from the file and not from these bytes. If the rewrite fails,
    // nothing is sent.
    if (!delimiter.isEmpty() && bytes.endsWith(delimiter)) {
        bytes.chop(delimiter.size());
        if (!kyx::WriteFileSafely(path, bytes))
            return false;
    }
    // Latin-1 maps each byte to the character of the same number, so the control byte 3 arrives as
    // character 3.
    return kyx::vantrel().VantrelSocketWriteFromFileDelim(path, QString::fromLatin1(delimiter));
}

bool TVantrelDmsSocket::ReadUntilToFileDelim(const QString& path, const QByteArray& delimiter, int timeoutSeconds)
{
    const QString end = QString::fromLatin1(delimiter);
    return kyx::vantrel().VantrelSocketReadUntilToFileDelim(path, end, timeoutSeconds, end);
}

void TVantrelDmsSocket::Close()
{
    kyx::vantrel().VantrelSocketClose();
}

QString TVantrelDmsSocket::LastError() const
{
    return kyx::vantrel().lastError();
}

// ---- the conversation

TDmsConversation::TDmsConversation(IDmsSocket& socket, TJEXGateway gateway)
    : m_socket(socket), m_gateway(std::move(gateway))
{
}

// Status texts are for a clerk at the screen, so an overnight run skips them. Errors must
// therefore also go to the log or the day's record.
void TDmsConversation::Status(TAIAcctgTrans& run, const QString& text) const
{
    if (!run.bIsOvernight)
        run.SetStatus(text);
}

// Reads host, port and timeout anew from the first interface row at each call, so a change to that
// row takes effect with the next exchange.
TDmsConversation::Endpoint TDmsConversation::AdpEndpoint(const TAIAcctgTrans& run) const
{
    Endpoint e;
    const QList<TAIRow> rows = run.Data().Rows(TdmdAI::AdpAcctgIntrfc);
    // Without a row the caller gets a default Endpoint and still tries to open it; there is no
    // separate error for a missing setup.
    if (rows.isEmpty())
        return e;
    e.host = rows.first().Text(QStringLiteral("HostDmsIpAddress")).trimmed();
    e.port = rows.first().Text(QStringLiteral("PortNumber")).trimmed().toInt();
    const int timeout = rows.first().Value(QStringLiteral("TimeOut")).toInt();
    // A zero, negative or non-numeric timeout becomes 30 seconds: 45 stays 45, while 0 gives 30.
    e.timeoutSeconds = timeout > 0 ? timeout : 30;
    return e;
}

// Swallows anything thrown by the close, so paths that may have closed the socket already can call
// it again, as ValidateUserID does after UserHostUnreachable.
void TDmsConversation::CloseSocket()
{
    try {
        m_socket.Close();
    } catch (...) {
        // A close that fails leaves nothing to do: the next open starts a new connection.
    }
}

// Sends prefix_Request.xml and waits for prefix_Reply.xml. A false result alone doesn't tell
// whether the DMS got the document; went does, and callers need it to decide whether an entry may
// exist over there. True means an answer arrived, not that it has content, so callers check for an
// empty reply themselves.
bool TDmsConversation::SendXMLDocument(TAIAcctgTrans& run, const QString& prefix, QByteArray& reply, bool* went)
{
    reply.clear();
    if (went)
        *went = false;
    const QString request = run.DocumentPath(prefix + QStringLiteral("_Request.xml"));
    const QString answer = run.DocumentPath(prefix + QStringLiteral("_Reply.xml"));
    try {
        // Removes the answer of an earlier exchange with the same prefix, so that it can't be
        // mistaken for this one's.
        QFile::remove(answer);
        if (!m_socket.WriteFromFileDelim(request, Etx)) {
            const QString message = QStringLiteral("VantrelSocketWriteFromFileDelim failed ") + request;
            run.ErrorBox(message);
            run.LogError(message + QStringLiteral(" (") + m_socket.LastError() + QLatin1Char(')'));
            return false;
        }
        // Set before the wait for the answer, so a timeout or an exception during the read returns
        // false with went already true.
        if (went)
            *went = true;
        if (!m_socket.ReadUntilToFileDelim(answer, Etx, AdpEndpoint(run).timeoutSeconds)) {
            run.LogError(QStringLiteral("Timeout while waiting for XML reply. (") + m_socket.LastError() +
                         QStringLiteral(", ") + prefix + QLatin1Char(')'));
            return false;
        }
    } catch (const std::exception& e) {
        run.LogError(QStringLiteral("Accounting Interface %1: %2").arg(prefix, QString::fromUtf8(e.what())));
        return false;
    }
    reply = AccountingDocument(answer);
    return true;
}

// Returns the text it showed, which ValidateUserID then stores as the day's error.
QString TDmsConversation::UserHostUnreachable(TAIAcctgTrans& run)
{
    CloseSocket();
    Status(run, kInvalidGroup);
    run.ErrorBox(kInvalidGroup);
    run.LogError(kInvalidGroup + QStringLiteral(" (") + m_socket.LastError() + QLatin1Char(')'));
    run.bXOQComm_Error = true;
    return kInvalidGroup;
}

// Needs an open socket and leaves it open for the caller to close. VantrelErrorResult becomes 1
// when sending, waiting or reading fails, and 3 when the DMS answers with an error text.
bool TDmsConversation::AuthenticateUser(TAIAcctgTrans& run, QString& errorText, QString& userName)
{
    Status(run, QStringLiteral("Authenticating User Credentials"));
    QByteArray reply;
    if (!SendXMLDocument(run, QStringLiteral("AI_VALID_USER"), reply)) {
        Status(run, QStringLiteral("Faliure - Sending User Credentials"));
        errorText = QStringLiteral("Failure - Sending User Credentials: ") + m_socket.LastError();
        run.VantrelErrorResult = 1;
        return false;
    }
    // An empty reply is tested first, so the scanner only gets a reply with content; both cases
    // count as an unreadable answer.
    if (reply.trimmed().isEmpty() || !run.InitXMLScanner(reply, QStringLiteral("UserID_"))) {
        run.ErrorBox(kScannerFailed);
        errorText = QStringLiteral("The DMS's answer to the user validation could not be read");
        run.VantrelErrorResult = 1;
        return false;
    }
    errorText = run.TagList.Value(QStringLiteral("UserID_ErrorText"));
    userName = run.TagList.Value(QStringLiteral("UserID_UserName"));
    // The error text alone decides: a user is valid when the DMS sends none, even if the user name
    // is empty.
    if (!errorText.isEmpty()) {
        Status(run, QStringLiteral("Invalid User ID and or Password"));
        run.ErrorBox(errorText);
        run.VantrelErrorResult = 3;
        return false;
    }
    return true;
}

// Opens, authenticates and closes in one go, and records the result for CompleteDate whether it
// succeeded or not.
bool TDmsConversation::ValidateUserID(TAIAcctgTrans& run)
{
    run.SetOkEnabled(false);
    const Endpoint at = AdpEndpoint(run);
    run.SetTitle(QStringLiteral("Accounting Interface:"));
    Status(run, QStringLiteral("Connecting to Host DMS IP Address %1").arg(at.host));
    QString errorText, userName;
    bool valid = false;
    if (!m_socket.Open(at.host, at.port))
        errorText = UserHostUnreachable(run);
    else
        valid = AuthenticateUser(run, errorText, userName);
    CloseSocket();
    run.UpdateAdpPostingStatus(run.CompleteDate, QString(), errorText, false);
    // After a success the OK button stays disabled; only a failed validation in an attended run
    // enables it here.
    if (!valid && !run.bIsOvernight)
        run.SetOkEnabled(true);
    if (valid)
        UpdateAIADPUserName(run, userName);
    return valid;
}

// Stores the name the DMS returned with a "*XOQ" suffix, so "jdoe" becomes "jdoe*XOQ". An empty
// name leaves the stored login as it is.
void TDmsConversation::UpdateAIADPUserName(TAIAcctgTrans& run, const QString& userName)
{
    if (userName.isEmpty())
        return;
    TdmdAI& data = run.Data();
    const QList<TAIRow> rows = data.Rows(TdmdAI::AdpAcctgIntrfc);
    if (rows.isEmpty())
        return;
    const QString marked = userName + QStringLiteral("*XOQ");
    // An unchanged name skips both the write and the version update below.
    if (rows.first().Text(QStringLiteral("LoginName")) == marked)
        return;
    data.Update(TdmdAI::AdpAcctgIntrfc, rows.first().RowId, {{QStringLiteral("LoginName"), marked}});
    data.UpdateVersion(TdmdAI::AdpAcctgIntrfc);
}

void TDmsConversation::PostingHostUnreachable(TAIAcctgTrans& run, const QString& host, const QString& date)
{
    // Nothing reached the DMS: the day's row says so, never what an earlier step left there.
    const QString message = QStringLiteral("Could not connect to Host DMS IP Address %1").arg(host);
    Status(run, message);
    run.ErrorBox(message);
    run.LogError(QStringLiteral("Accounting Interface ") + message + QStringLiteral(" (") + m_socket.LastError() +
                 QLatin1Char(')'));
    run.VantrelErrorResult = 1;
    run.UpdateAdpPostingStatus(date, QString(), message, false);
}

// Needs an open connection and the ID of an entry that exists on the DMS. On a clean answer
// errorMessage is left as the caller passed it, and the caller records it with the day.
void TDmsConversation::SendJournalDetail(TAIAcctgTrans& run, const QString& transId, QString& errorMessage)
{
    const QString detail = QStringLiteral("AI_PST_DETAIL_Request.xml");
    // The request file holds the literal sTransIDs where the entry's ID belongs; the ID has to be
    // in the file before it is sent.
    run.UpdateXMLValue(QStringLiteral("sTransIDs"), transId, detail);
    Status(run, QStringLiteral("Sending Journal Entry Detail"));
    QByteArray reply;
    bool went = false;
    if (!SendXMLDocument(run, QStringLiteral("AI_PST_DETAIL"), reply, &went)) {
        // Puts the placeholder back in place of the ID, so that the file can take another entry's
        // ID on a later attempt.
        run.UpdateXMLValue(transId, QStringLiteral("sTransIDs"), detail);
        DetailNotSent(run, transId, went, errorMessage);
        return;
    }
    run.AppendXMLTagList(reply, QStringLiteral("TransWIP_"));
    const QString je = JournalEntry(transId);
    // Only "0" is a success. A missing code, as from an empty or unreadable answer, goes to
    // DetailErrors like an explicit error.
    if (run.TagList.Value(QStringLiteral("TransWIP_RtnCode")) == QLatin1String("0"))
        Status(run, run.bValidationOnly ? QStringLiteral("Journal Entry %1 Validated with no errors").arg(je)
                                        : QStringLiteral("Journal Entry %1 Updated on the DMS").arg(je));
    else
        DetailErrors(run, transId, errorMessage);
}

// Posts one day from connection to final record. An empty date does nothing at all, so flags of an
// earlier run stay as they were.
void TDmsConversation::ADPPostJournalEntry(TAIAcctgTrans& run, const QString& date, bool overnight)
{
    if (date.isEmpty())
        return;
    run.bIsOvernight = overnight;
    run.SetOkEnabled(false);
    // The run object may carry results of an earlier posting. These flags decide below how the day
    // is recorded and which messages appear, so they are cleared before the first step.
    run.bTransactionRemoved = run.bValidationError = run.bDetailNotSent = run.bRemovalFailed = false;
    run.bDetailUnanswered = run.bHeaderUnanswered = false;
    const Endpoint at = AdpEndpoint(run);
    run.SetTitle(QStringLiteral("Accounting Interface:"));
    Status(run, QStringLiteral("Connecting to Host DMS IP Address %1").arg(at.host));
    if (!m_socket.Open(at.host, at.port)) {
        PostingHostUnreachable(run, at.host, date);
    } else {
        QString transId, errorMessage;
        // An entry left open earlier comes before a new header: sending a header first could open
        // a second entry for the same day.
        if (const QString open = run.InterruptedEntry(); !open.isEmpty())
            ResumeJournalEntry(run, open, transId, errorMessage);
        else
            PostJournalEntry(run, date, transId, errorMessage);
        // The steps above may end with the socket open or closed; closing here covers both.
        CloseSocket();
        // The DMS may have opened an entry it never named: the day waits, marked, for a look on the DMS.
        if (run.bHeaderUnanswered)
            run.RecordPostingUnderWay(date, QString(), errorMessage);
        else
            run.UpdateAdpPostingStatus(date, transId, errorMessage, false);
    }
    if (!run.bIsOvernight)
        run.SetOkEnabled(true);
}

// Sends the header and loads the answer into TagList. True means only that the answer could be
// read; SendHeader judges its contents.
bool TDmsConversation::SendHeaderRequest(TAIAcctgTrans& run, const QString& date, QString& errorMessage)
{
    QByteArray reply;
    bool went = false;
    const bool answered = SendXMLDocument(run, QStringLiteral("AI_PST_START"), reply, &went);
    if (answered && !reply.trimmed().isEmpty() && run.InitXMLScanner(reply, QStringLiteral("StartWIP_")))
        return true;
    run.VantrelErrorResult = 1;
    // The document did not go out, so no entry can have come from it and bHeaderUnanswered stays
    // false: the day gets an ordinary error record.
    if (!went) {
        Status(run, QStringLiteral("Failure - Sending Journal Entry Header"));
        HeaderRefused(run, QString(), QStringLiteral("Failure - Sending Journal Entry Header"), errorMessage);
        return false;
    }
    if (answered)
        run.ErrorBox(kScannerFailed);
    // The header reached the DMS, which may have opened an entry for the day that nobody here can name (a
    // validation puts nothing into the books).
    run.bHeaderUnanswered = !run.bValidationOnly;
    // Two ways to lose the answer after the header went out: it came but could not be read, or it
    // did not come in time. LastError is quoted only for the second.
    const QString lost =
        answered
            ? QStringLiteral("the DMS's answer to the journal entry header could not be read")
            : QStringLiteral("the DMS did not answer the journal entry header in time (%1)").arg(m_socket.LastError());
    // The empty ID tells HeaderRefused that there is no entry to remove.
    HeaderRefused(run, QString(),
                  QStringLiteral("The posting of %1 stopped: %2. The DMS may hold an entry of that day: look on the "
                                 "DMS before posting the day again.")
                      .arg(date, lost),
                  errorMessage);
    return false;
}

// The detail goes out only after SendHeader has supplied an ID; otherwise errorMessage already
// holds the reason.
void TDmsConversation::PostJournalEntry(TAIAcctgTrans& run, const QString& date, QString& transId,
                                        QString& errorMessage)
{
    if (SendHeader(run, date, transId, errorMessage))
        SendJournalDetail(run, transId, errorMessage);
}

// Sets transId only when the DMS clearly opened an entry. On any refusal it stays empty, so the
// caller records the day without an entry.
bool TDmsConversation::SendHeader(TAIAcctgTrans& run, const QString& date, QString& transId, QString& errorMessage)
{
    Status(run, QStringLiteral("Sending Journal Entry Header"));
    transId.clear();
    // From here on the DMS may open an entry: a run cut short must not leave the day to be posted blindly.
    run.RecordPostingUnderWay(date, QString());
    if (!SendHeaderRequest(run, date, errorMessage))
        return false;
    const TAITagList& v = run.TagList;
    const QString rtnCode = v.Value(QStringLiteral("StartWIP_RtnCode"));
    const QString sendline = v.Value(QStringLiteral("StartWIP_Sendline"));
    const QString errorCode = v.Value(QStringLiteral("StartWIP_ErrorCode"));
    errorMessage = v.Value(QStringLiteral("StartWIP_ErrorMessage"));
    const QString opened = v.Value(QStringLiteral("StartWIP_TransID"));
    if (!sendline.isEmpty()) {
        // The DMS's fatal text is the day's record in an overnight run too; only the box needs a clerk.
        Status(run, QStringLiteral("Fatal posting error encountered - Transaction not posted"));
        run.ErrorBox(sendline);
        errorMessage = sendline;
    }
    // All four conditions must hold: both codes exactly "0", no message and an ID. A missing
    // ErrorCode is empty, not "0", and so refuses the header. A fatal Sendline also ends here,
    // since it was copied into errorMessage above.
    if (rtnCode == QLatin1String("0") && errorCode == QLatin1String("0") && errorMessage.isEmpty() &&
        !opened.isEmpty()) {
        transId = opened;
        // Logged before anything else is written, so that the entry stays known should its mark not be.
        run.LogDaily(QStringLiteral("Accounting Interface: the DMS opened Journal Entry %1 (%2) for %3")
                         .arg(JournalEntry(opened), opened, date));
        // The day was marked without an ID before sending; this second call adds the ID the DMS
        // gave.
        run.RecordPostingUnderWay(date, transId);
        return true;
    }
    run.bInvalidGroup = true;
    // A refused header may still name an entry. Passing that ID on lets HeaderRefused remove it.
    HeaderRefused(run, opened,
                  sendline.isEmpty() ? kInvalidGroup
                                     : QStringLiteral("Fatal posting error encountered - Transaction not posted"),
                  errorMessage);
    return false;
}

// Common end of the header failures. The clerk sees the general reason, while errorMessage keeps
// the DMS's own text if there is one, for the day's record.
void TDmsConversation::HeaderRefused(TAIAcctgTrans& run, const QString& transId, const QString& reason,
                                     QString& errorMessage)
{
    // The removal below opens a connection of its own, so this one must be closed first.
    CloseSocket();
    if (errorMessage.isEmpty())
        errorMessage = reason;
    // The order of the tests matters: the removal runs only outside a validation and with a known
    // ID, and the text is added only when it fails.
    if (!run.bValidationOnly && !transId.isEmpty() && !ADPRemoveJournalEntry(run, transId, run.bIsOvernight))
        errorMessage += QStringLiteral("\r") + QStringLiteral("Journal Entry %1 could not be removed from the DMS")
                                                   .arg(JournalEntry(transId));
    Status(run, run.bRemovalFailed ? QStringLiteral("Removal failed") : reason);
    run.ErrorBox(reason);
    run.LogError(QStringLiteral("Accounting Interface ") + reason);
}

// Handles a detail that got no answer. The entry from the header exists either way, so a real
// posting tries to remove it, and errorMessage says whether that worked.
void TDmsConversation::DetailNotSent(TAIAcctgTrans& run, const QString& transId, bool went, QString& errorMessage)
{
    // The header opened an entry on the DMS; a detail that went unanswered may be in it all the same.
    const QString je = JournalEntry(transId);
    // The message takes LastError here, before the close and the removal use the socket again and
    // may change it.
    if (went) {
        run.bDetailUnanswered = true;
        errorMessage =
            QStringLiteral("Journal Entry %1: the DMS did not answer the detail in time (%2); it may hold the "
                           "detail all the same")
                .arg(je, m_socket.LastError());
    } else {
        run.bDetailNotSent = true;
        errorMessage = QStringLiteral("Journal Entry %1: the detail could not be sent to the DMS (%2)")
                           .arg(je, m_socket.LastError());
    }
    CloseSocket();
    if (!run.bValidationOnly) {
        if (ADPRemoveJournalEntry(run, transId, run.bIsOvernight)) {
            run.bTransactionRemoved = true;
            errorMessage += QStringLiteral("; the entry was removed from the DMS");
        } else {
            errorMessage += QStringLiteral("; the entry is still open on the DMS");
        }
    }
    Status(run, QStringLiteral("Failure - Sending Journal Entry Detail"));
    run.ErrorBox(errorMessage);
    run.LogError(QStringLiteral("Accounting Interface ") + errorMessage);
}

// Handles an answered detail that came back with errors: fetches the list, then keeps or removes
// the entry.
void TDmsConversation::DetailErrors(TAIAcctgTrans& run, const QString& transId, QString& errorMessage)
{
    // Must come before the close below, because the error list is fetched over the connection that
    // is still open.
    GetPostingErrors(run, transId);
    Status(run, QStringLiteral("Detail - error(s) were encountered while %1 this transaction").arg(run.PostingOptionMsg));
    CloseSocket();
    const QString je = JournalEntry(transId);
    // Nobody there to answer (the program's end closing the box) keeps the entry, as an unattended run does.
    TMessageBoxRequest retain;
    retain.text = QStringLiteral("Error(s) were encountered while posting this transaction\r"
                                 "Retain the transaction on the DMS ?");
    retain.type = mtConfirmation;
    retain.buttons = mbYesNo;
    retain.unattendedAnswer = mbYes;
    // The tests run left to right, so an overnight or validation run keeps the entry without
    // showing the box. Only an attended real posting asks.
    const bool keep = run.bIsOvernight || run.bValidationOnly || TDialogService::Instance().MessageBox(retain) == mrYes;
    if (!keep) {
        if (!run.bValidationOnly && ADPRemoveJournalEntry(run, transId, run.bIsOvernight))
            run.bTransactionRemoved = true;
        else if (run.bRemovalFailed)
            errorMessage = QStringLiteral("Journal Entry %1 could not be removed from the DMS\r\r").arg(je) +
                           run.GetErrorMessageString();
        return;
    }
    if (run.bValidationOnly) {
        run.bValidationError = true;
        Status(run, QStringLiteral("Journal Entry %1 validated with error(s)").arg(je));
    } else {
        Status(run, QStringLiteral("Journal Entry %1 saved on the DMS with error(s)").arg(je));
    }
}

// Reads the answer strictly, since Empty lets the detail be sent and Whole records the day as
// posted. Code "9" gives Unknown; "0" with "Y" gives Whole, and "0" with "N" gives Empty. Anything
// else, such as "0" with no detail flag, is Unclear, and nothing is sent.
TDmsConversation::TEntryHeld TDmsConversation::EntryHeld(const TAITagList& errWipValues)
{
    const QString code = errWipValues.Value(QStringLiteral("ErrWIP_RtnCode"));
    const QString detail = errWipValues.Value(QStringLiteral("ErrWIP_Detail"));
    if (code == QLatin1String("9"))
        return TEntryHeld::Unknown;
    if (code != QLatin1String("0"))
        return TEntryHeld::Unclear;
    if (detail == QLatin1String("Y"))
        return TEntryHeld::Whole;
    return detail == QLatin1String("N") ? TEntryHeld::Empty : TEntryHeld::Unclear;
}

// Uses the error list request as a question about the entry, over the connection the caller
// opened. The placeholder is restored before the answer is judged, so a failed exchange leaves the
// file reusable too.
TDmsConversation::TEntryHeld TDmsConversation::AskAboutEntry(TAIAcctgTrans& run, const QString& openEntry)
{
    const QString request = QStringLiteral("AI_PST_ERROR_Request.xml");
    run.UpdateXMLValue(QStringLiteral("sTransIDs"), openEntry, request);
    Status(run, QStringLiteral("Asking the DMS what Journal Entry %1 holds").arg(JournalEntry(openEntry)));
    QByteArray reply;
    const bool answered = SendXMLDocument(run, QStringLiteral("AI_PST_ERROR"), reply);
    // The error list of a detail sent next names that detail's entry in the placeholder's place.
    run.UpdateXMLValue(openEntry, QStringLiteral("sTransIDs"), request);
    // A failed exchange is Unclear and not Unknown: only an answer from the DMS can say that it
    // does not hold the entry.
    if (!answered || reply.trimmed().isEmpty() || !run.InitXMLScanner(reply, QStringLiteral("ErrWIP_")))
        return TEntryHeld::Unclear;
    return EntryHeld(run.TagList);
}

// Settles what an earlier posting left behind without sending a new header: a whole entry is
// recorded, an empty one gets the detail, and anything else is reported for a person to look at.
void TDmsConversation::ResumeJournalEntry(TAIAcctgTrans& run, const QString& openEntry, QString& transId,
                                          QString& errorMessage)
{
    const QString je = JournalEntry(openEntry);
    const TEntryHeld held = AskAboutEntry(run, openEntry);
    // Set for each outcome, so the day's record names the entry even when it could not be settled.
    transId = openEntry;
    if (held == TEntryHeld::Whole) {
        run.SettleInterruptedEntry();
        // The day's amounts are those the entry holds.
        for (const char* amount : {"CreditAmt", "DebitAmt"})
            run.TagList.Set(QStringLiteral("TransWIP_") + QLatin1String(amount),
                            run.TagList.Value(QStringLiteral("ErrWIP_") + QLatin1String(amount)));
        Status(run, QStringLiteral("Journal Entry %1 holds the day on the DMS").arg(je));
        run.LogDaily(QStringLiteral("Accounting Interface: Journal Entry %1 of an earlier posting holds the day on "
                                    "the DMS; recorded as posted")
                         .arg(je));
    } else if (held == TEntryHeld::Empty) {
        run.SettleInterruptedEntry();
        run.LogDaily(QStringLiteral("Accounting Interface: Journal Entry %1 of an earlier posting holds nothing; "
                                    "the day's detail is sent to it")
                         .arg(je));
        // From here the old entry is treated like a fresh one, so if the detail goes unanswered a
        // real posting tries to remove it.
        SendJournalDetail(run, openEntry, errorMessage);
    } else {
        EntryNotSettled(run, openEntry, held, errorMessage);
    }
}

// Does not call SettleInterruptedEntry, unlike the two settled outcomes, and sends nothing,
// because a second detail might double what the entry already holds.
void TDmsConversation::EntryNotSettled(TAIAcctgTrans& run, const QString& openEntry, TEntryHeld held,
                                       QString& errorMessage)
{
    const QString said = held == TEntryHeld::Unknown
                             ? QStringLiteral("the DMS does not hold it: it may have been removed or posted on there")
                             : QStringLiteral("the DMS did not say what it holds of it");
    errorMessage = QStringLiteral("Journal Entry %1 (%2) was left unsettled by an earlier posting of %3, and %4. "
                                  "Nothing was sent. Look the entry up on the DMS; to post the day anew, delete its "
                                  "row from the Accounting List and post it again.")
                       .arg(JournalEntry(openEntry), openEntry, run.CompleteDate, said);
    Status(run, QStringLiteral("Journal Entry %1: the earlier posting is not settled").arg(JournalEntry(openEntry)));
    run.ErrorBox(errorMessage);
    run.LogError(QStringLiteral("Accounting Interface ") + errorMessage);
}

// A failed fetch is logged by SendXMLDocument but not passed on; the caller then carries on
// without the list.
void TDmsConversation::GetPostingErrors(TAIAcctgTrans& run, const QString& transId)
{
    run.UpdateXMLValue(QStringLiteral("sTransIDs"), transId, QStringLiteral("AI_PST_ERROR_Request.xml"));
    Status(run, QStringLiteral("Retrieving Journal Entry Error Messages from the DMS"));
    QByteArray reply;
    if (SendXMLDocument(run, QStringLiteral("AI_PST_ERROR"), reply))
        run.AppendXMLTagList(reply, QStringLiteral("ErrWIP_"));
}

// Opens and closes its own connection, so the caller must have closed its socket. True means the
// DMS confirmed the removal; on false the failure has already been shown and logged.
bool TDmsConversation::ADPRemoveJournalEntry(TAIAcctgTrans& run, const QString& transId, bool)
{
    const QString je = JournalEntry(transId);
    const Endpoint at = AdpEndpoint(run);
    QString why;
    if (!m_socket.Open(at.host, at.port)) {
        why = QStringLiteral("no connection to %1 (%2)").arg(at.host, m_socket.LastError());
    } else {
        Status(run, QStringLiteral("Journal Entry %1 being removed from the DMS").arg(je));
        const QString commit = QStringLiteral("AI_PST_COMMIT_Request.xml");
        // The same request removes whichever entry is named in it, so the whole ID must be in the
        // file before sending.
        run.UpdateXMLValue(QStringLiteral("sTransIDs"), transId, commit);
        QByteArray reply;
        if (!SendXMLDocument(run, QStringLiteral("AI_PST_COMMIT"), reply))
            why = QStringLiteral("no answer to the removal (%1)").arg(m_socket.LastError());
        else
            RemovalConfirmed(reply, why);
        CloseSocket();
    }
    // An empty why is the only sign of success: a failed connection, a missing answer and a
    // refusal each fill it.
    if (why.isEmpty()) {
        Status(run, QStringLiteral("Journal Entry %1 removed from the DMS").arg(je));
        return true;
    }
    RemovalFailed(run, transId, why);
    return false;
}

// Sets bRemovalFailed, which HeaderRefused and DetailErrors read afterwards to choose their texts.
// The message gives both the short entry number and the full ID, so that the entry can be found on
// the DMS by hand.
void TDmsConversation::RemovalFailed(TAIAcctgTrans& run, const QString& transId, const QString& why)
{
    run.bRemovalFailed = true;
    const QString message =
        QStringLiteral("Removal failed: Journal Entry %1 (%2) is still on the DMS and must be removed there: %3")
            .arg(JournalEntry(transId), transId, why);
    Status(run, QStringLiteral("Removal failed"));
    run.ErrorBox(message);
    run.LogError(QStringLiteral("Accounting Interface ") + message);
}
