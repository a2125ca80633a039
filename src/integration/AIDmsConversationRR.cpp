// The R&R posting through the web-service gateway, and the program's conversation.
#include "integration/AIDmsConversation.h"

#include "integration/AccountingDocuments.h"
#include "platform/pelkrin/PelkrinParams.h"
#include "platform/text/SafeFile.h"
#include "processing/webservice/upmAuthenticationWS.h"


namespace
{
// Bare file names: UpdateXMLValue is given the request's name as it stands, while reading,
// filtering and sending go through the path that DocumentPath makes of it.
const QString kRequest = QStringLiteral("AI_PST_START_Request.xml");
const QString kReply = QStringLiteral("AI_PST_START_Reply.xml");

// Rewrites the file without every line that contains tag; the new content.
QByteArray RemoveXMLTags(const QString& path, const QByteArray& tag)
{
    // The filter drops whole lines, so the tag has to stand on a line of its own: whatever shares
    // that line goes with it.
    QByteArray bytes;
    // An unreadable file is left as it is and gives an empty text, which RrDecideReply then parses
    // as the answer.
    if (!ReadAccountingDocument(path, bytes))
        return {};
    QList<QByteArray> kept;
    for (const QByteArray& line : bytes.split('\n'))
        if (!line.contains(tag))
            kept << line;
    const QByteArray text = kept.join('\n');
    // The file is touched only when a line was really dropped.
    if (text != bytes)
        kyx::WriteFileSafely(path, text);
    return text;
}

// The result of one run: status, statusCode and errMsg go into the day's row, line goes to the
// status display and, with errMsg, into the log.
struct RrOutcome {
    QString status, statusCode, errMsg, line;
};

// What the DMS's answer means; the same attended and overnight.
RrOutcome Decide(const TAIAcctgTrans& run)
{
    const TAITagList& v = run.TagList;
    RrOutcome o;
    o.statusCode = v.Value(QStringLiteral("ResponseData_StatusCode"));
    o.status = v.Value(QStringLiteral("ResponseData_Status"));
    // A missing status counts as a failure, so silence from the DMS is not taken for a posting.
    if (o.status.isEmpty())
        o.status = QStringLiteral("Failure");
    // Code 700 overrides the status text. An answer of "Failure" with code 700 becomes "Success"
    // here, and because its code is not empty it then takes the "saved with error(s)" branch, with
    // GenTransStatus as the error text.
    if (o.statusCode == QLatin1String("700"))
        o.status = QStringLiteral("Success");
    const QString genTransStatus = v.Value(QStringLiteral("ResponseData_GenTransStatus"));
    // The voucher's key comes from the request's values, which ReadRrRequest must have scanned
    // before this.
    const QString key = v.Value(QStringLiteral("RequestData_DMSRecKey"));
    if (o.status != QLatin1String("Success")) {
        o.line = QStringLiteral("Fatal posting error encountered - Transaction not posted");
        o.errMsg = o.statusCode + QLatin1Char(' ') + genTransStatus;
        // With both parts empty the join leaves exactly one space, and only then is the answer's
        // own error element used. A code of "12" without a text gives "12 " and is kept.
        if (o.errMsg == QLatin1String(" "))
            o.errMsg = v.Value(QStringLiteral("ResponseData_Error"));
        if (o.errMsg.trimmed().isEmpty())
            o.errMsg = QStringLiteral("The DMS's answer gave no reason");
    } else if (!o.statusCode.isEmpty()) {
        o.line = QStringLiteral("Journal Voucher %1 saved on the DMS with error(s)").arg(key);
        o.errMsg = genTransStatus;
    } else {
        o.line = QStringLiteral("Journal Voucher %1 Updated on the DMS").arg(key);
    }
    return o;
}

// Stamps the voucher the host made with the time of the send and reads it; false when it cannot be read. The
// echo line is ours: it must not reach the DMS.
bool ReadRrRequest(TAIAcctgTrans& run, const QString& requestPath)
{
    const QDateTime now = run.Now();
    // The clock is read once for both stamps, so the date and the time cannot fall on different
    // sides of midnight. The stamping comes before the read below, so the values scanned are those
    // of the stamped voucher.
    run.UpdateXMLValue(QStringLiteral("sTimeStampDates"), now.toString(QStringLiteral("MM/dd/yyyy")), kRequest);
    run.UpdateXMLValue(QStringLiteral("sTimeStampTimes"), now.toString(QStringLiteral("hh:mm:ss")), kRequest);
    QByteArray request;
    // The order of the tests matters: the scanner is started only on a document that was read and
    // is not blank.
    const bool readable = ReadAccountingDocument(requestPath, request) && !request.trimmed().isEmpty() &&
                          run.InitXMLScanner(request, QStringLiteral("RequestData_"));
    // Done after the scan and on the file itself, because the gateway is handed the path and not
    // the text read above.
    RemoveXMLTags(requestPath, "<Echo>");
    return readable;
}

// This path ends before the day is marked as under way, since no voucher left. The line and errMsg
// are the same text, so the caller logs it once.
RrOutcome RrUnreadableRequest(TAIAcctgTrans& run)
{
    run.ErrorBox(QStringLiteral("XML Scanner could not initialized "));
    run.VantrelErrorResult = 1;
    RrOutcome o;
    o.status = QStringLiteral("Failure");
    o.line = o.errMsg = QStringLiteral("The journal voucher made by the XOQ Host could not be read; nothing was sent");
    return o;
}

// Why the gateway did not take the voucher; empty when it did.
QString RrGatewayFailure(const TJEXGateway& gateway, const QString& requestPath, const QString& replyPath)
{
    // Exceptions end here as text. If one escaped, RRPostJournalEntry would neither record the
    // failure on the day's row nor enable OK again.
    try {
        // An empty gateway is tested first, as calling an empty std::function throws.
        if (!gateway || !gateway(requestPath, replyPath))
            return QStringLiteral("Failure - Sending Journal Voucher");
    } catch (const std::exception& e) {
        return QStringLiteral("Failure - Sending Journal Voucher: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Failure - Sending Journal Voucher: the gateway failed");
    }
    return {};
}

// What the DMS answered, read back from the reply the gateway wrote.
RrOutcome RrDecideReply(TAIAcctgTrans& run)
{
    const QByteArray reply = RemoveXMLTags(run.DocumentPath(kReply), "<!DOCTYPE");
    // The answer's values are added to the request's instead of replacing them, because Decide
    // needs both.
    const bool replyReadable = run.AppendXMLTagList(reply, QStringLiteral("ResponseData_"));
    RrOutcome o = Decide(run);
    // Decide's reason would rest on values that were not properly read, so it is replaced. A
    // status that still came out as "Success" is left alone.
    if (!replyReadable && o.status != QLatin1String("Success"))
        o.errMsg = QStringLiteral("The DMS's answer could not be read");
    if (o.status != QLatin1String("Success")) {
        // The result is raised only from 0, so a value set earlier in the run is kept, and a
        // failure that is not "Fatal" leaves it at 0.
        if (run.VantrelErrorResult == 0 &&
            run.TagList.Value(QStringLiteral("ResponseData_Severity")) == QLatin1String("Fatal"))
            run.VantrelErrorResult = 1;
        run.ErrorBox(o.errMsg);
    }
    return o;
}

RrOutcome RrSendVoucher(TAIAcctgTrans& run, const TJEXGateway& gateway, const QString& requestPath)
{
    const QString failure = RrGatewayFailure(gateway, requestPath, run.DocumentPath(kReply));
    // The reply file is read only when the gateway reports that it posted; otherwise a reply left
    // in the folder by an earlier run could be taken for this one's answer.
    if (failure.isEmpty())
        return RrDecideReply(run);
    RrOutcome o;
    o.line = o.errMsg = failure;
    o.status = QStringLiteral("Failure");
    run.VantrelErrorResult = 1;
    run.ErrorBox(failure);
    return o;
}

} // namespace

void TDmsConversation::RRPostJournalEntry(TAIAcctgTrans& run, const QString& date, bool overnight)
{
    // Without a date there is no day to record, so nothing is touched, not even the OK button.
    if (date.isEmpty())
        return;
    run.bIsOvernight = overnight;
    run.SetOkEnabled(false);
    run.bTransactionRemoved = run.bValidationError = false;
    const QList<TAIRow> rows = run.Data().Rows(TdmdAI::RrAcctgIntrfc);
    // The address is only shown in the status line; the gateway is not given it. Without an
    // interface row it is empty and the run goes on.
    const QString address = rows.isEmpty() ? QString() : rows.first().Text(QStringLiteral("HostDmsIpAddress"));
    const QString requestPath = run.DocumentPath(kRequest);
    RrOutcome o;
    if (ReadRrRequest(run, requestPath)) {
        run.SetTitle(QStringLiteral("Accounting Interface:"));
        Status(run, QStringLiteral("Connecting to Host DMS IP Address %1").arg(address));
        Status(run, QStringLiteral("Sending Journal Voucher to DMS"));
        // Once the voucher goes the DMS may hold it: a run cut short must not leave the day to be posted blindly.
        run.RecordPostingUnderWay(date, QString());
        o = RrSendVoucher(run, m_gateway, requestPath);
    } else {
        o = RrUnreadableRequest(run);
    }
    Status(run, o.line);
    // The error text is added only when it says more than the line, so a gateway failure, where
    // both are equal, is logged once.
    run.LogError(QStringLiteral("Accounting Interface ") + o.line +
                 (o.errMsg.isEmpty() || o.errMsg == o.line ? QString() : QStringLiteral(": ") + o.errMsg));
    // Reached whether the voucher was unreadable, refused or taken, so the day's row gets the
    // outcome in each case.
    run.UpdateRrPostingStatus(date, o.status, o.statusCode, o.errMsg, false);
    if (!run.bIsOvernight)
        run.SetOkEnabled(true);
}

bool PerformJEXPostRnR(TWebServiceGateway* webServices, const QString& requestPath, const QString& replyPath)
{
    // RrGatewayFailure turns this false into a failure text, so a program without a gateway
    // records a failed day.
    if (webServices == nullptr)
        return false;
    kyx::TJEXParams params = webServices->NewJEXParams();
    params.FShowXML = QStringLiteral("0");
    params.FXMLPathNameRequest = requestPath;
    params.FXMLPathNameResponse = replyPath;
    webServices->DoJEXPostRnR(params);
    return params.FResult;
}

std::unique_ptr<IDmsConversation> ProgramDmsConversation(TWebServiceGateway* webServices, IDmsSocket& socket)
{
    // The lambda is never an empty function, even around a null pointer, so the missing gateway is
    // caught in PerformJEXPostRnR and not by the test in RrGatewayFailure.
    return std::make_unique<TDmsConversation>(socket, [webServices](const QString& request, const QString& reply) {
        return PerformJEXPostRnR(webServices, request, reply);
    });
}
