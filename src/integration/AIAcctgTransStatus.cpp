// The day's posting status row, and the stand-in for the DMS conversations.
#include "integration/AIAcctgTrans.h"

#include "integration/AccountingDocuments.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/text/Cp1252.h"

#include <QRegularExpression>
#include <optional>

namespace
{
// Takes its text by value, so the replacement works on its own copy. AddPostingDocuments passes
// each document through here before its text becomes a column value.
QString WithoutPasswords(QString text)
{
    // The lazy ".*?" stops at the nearest closing tag, so with two password elements in one
    // document the text between them survives. The dot also matches line breaks, so an element
    // spread over several lines is blanked too. Being static, the pattern is built once.
    static const QRegularExpression password(QStringLiteral("<Password>.*?</Password>"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption);
    return text.replace(password, QStringLiteral("<Password></Password>"));
}

// The failure status the host library's result or a lost connection decides; nullopt: the DMS's branch does.
std::optional<QString> FailureStatus(const TAIAcctgTrans& run)
{
    // The order of these tests decides the status, since several flags can be set in one run. What
    // the DMS may still hold comes first, then the host library's result, and the lost connection
    // last.
    if (run.bRemovalFailed)
        return QStringLiteral("Removal failed");
    // The DMS confirmed that the entry is gone: whatever became of its detail, the DMS holds nothing of the day.
    if (run.bTransactionRemoved && (run.bDetailUnanswered || run.bDetailNotSent))
        return RemovedFromDmsStatus();
    if (run.bDetailUnanswered)
        return QStringLiteral("Detail unanswered");
    if (run.bDetailNotSent)
        return QStringLiteral("Detail not sent");
    if (run.VantrelErrorResult == 1)
        return QStringLiteral("Processing Error Encountered");
    if (run.VantrelErrorResult == 2)
        return QStringLiteral("Application Error Encountered");
    // An empty string is still a value, unlike nullopt: the caller takes it as the decided status
    // and the row's Status stays blank. The log lines of WriteStatusRow and KeepsInterruptedRow
    // then show the error message in its place.
    if (run.VantrelErrorResult == 3)
        return QString();
    if (run.bXOQComm_Error)
        return QStringLiteral("XOQ Connection Failure");
    return std::nullopt;
}

const QString kNotBuilt = QStringLiteral("Posting to the DMS is not available in this version; nothing was posted");
} // namespace

// What the ADP and R&R updates hand to WriteStatusRow. The three flags decide which columns
// AddStatusRowExtras adds; with a flag off, its columns are left out of the insert altogether.
// Credit and Debit hold cents as text until MoneyText converts them.
struct TAIAcctgTrans::StatusRow {
    QString SourceCo, Reference, TransactionID, Credit, Debit, ErrorCount, Status, ErrorMessage;
    bool WriteSourceAndReference = false;
    bool WriteTransactionID = false;
    bool Amounts = false;
};

// Chooses the day's status from transId, the run's flags and the tags now in TagList, so the
// replies must have been read in before the call. An empty transId means that no entry came about.
// Its third "*" field is the journal entry, the same field TakeUpInterruption reads back from the
// stored row.
void TAIAcctgTrans::UpdateAdpPostingStatus(const QString& date, const QString& transId, const QString& errorMessage,
                                           bool deleteRec)
{
    StatusRow row;
    row.WriteSourceAndReference = true;
    row.SourceCo = ExtractStr(transId, 1, QLatin1Char('*'));
    row.Reference = ExtractStr(transId, 3, QLatin1Char('*'));
    row.WriteTransactionID = true;
    row.TransactionID = transId;
    row.Amounts = !transId.isEmpty();
    row.Credit = TagList.Value(QStringLiteral("TransWIP_CreditAmt"));
    row.Debit = TagList.Value(QStringLiteral("TransWIP_DebitAmt"));
    row.ErrorCount = TagList.Value(QStringLiteral("ErrWIP_ErrCnt"));
    // A reply without a count means no errors. The branch below compares with the text "0", so an
    // empty count would pass for an error.
    if (row.ErrorCount.isEmpty())
        row.ErrorCount = QStringLiteral("0");
    // A transId alone does not make a posting: a validation, a removed entry or a detail with no
    // certain outcome also ends here. A successful validation does as well, and so takes its
    // message from the error reply when the caller gives none.
    if (transId.isEmpty() || bTransactionRemoved || bValidationOnly || bDetailNotSent || bDetailUnanswered ||
        bRemovalFailed) {
        row.ErrorMessage = errorMessage.isEmpty() ? GetErrorMessageString() : errorMessage;
        if (const auto status = FailureStatus(*this))
            row.Status = *status;
        else {
            if (bValidationOnly)
                row.Status = bValidationError ? QStringLiteral("Validated with Error(s)")
                                              : QStringLiteral("Validation Successful");
            else if (bInvalidGroup)
                row.Status = QStringLiteral("Invalid Group or IP Address");
            else
                row.Status = QStringLiteral("Rejected with Error(s)");
        }
    } else if (row.ErrorCount != QLatin1String("0")) {
        // The status begins with "Posted to", so IsCompletedPostingStatus counts the day as posted
        // despite its errors: an overnight run skips it, and a later failed attempt cannot replace
        // the row.
        row.Status = QStringLiteral("Posted to WIP with Error(s)");
        row.ErrorMessage = GetErrorMessageString();
    } else {
        row.Status = bValidationOnly                            ? QStringLiteral("Validation Successful")
                     : PostingOption == QLatin1String("P") ? QStringLiteral("Posted to G/L")
                                                                : QStringLiteral("Posted to WIP");
    }
    WriteStatusRow(date, deleteRec, row);
}

// Only the status "Success" counts as posted. An empty status, as FailRun passes it, also leaves
// the source, reference and amount columns out of the row.
void TAIAcctgTrans::UpdateRrPostingStatus(const QString& date, const QString& status, const QString& statusCode,
                                          const QString& errorMessage, bool deleteRec)
{
    StatusRow row;
    row.WriteSourceAndReference = !status.isEmpty();
    row.SourceCo = TagList.Value(QStringLiteral("RequestData_StoreNo"));
    row.Reference = TagList.Value(QStringLiteral("RequestData_DMSRecKey"));
    row.Amounts = !status.isEmpty();
    row.Credit = TagList.Value(QStringLiteral("RequestData_CreditAmt"));
    row.Debit = TagList.Value(QStringLiteral("RequestData_DebitAmt"));
    // The count is only a mark here: a status code of whatever kind counts as one error. "Success"
    // with a code therefore becomes "Posted to DMS with Error(s)".
    row.ErrorCount = statusCode.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
    if (status.isEmpty() || status != QLatin1String("Success")) {
        row.ErrorMessage = errorMessage.isEmpty() ? GetErrorMessageString() : errorMessage;
        // The fallback applies only when FailureStatus decides nothing; the blank status of host
        // result 3 stays blank.
        row.Status = FailureStatus(*this).value_or(QStringLiteral("Processing Error Encountered"));
    } else if (row.ErrorCount != QLatin1String("0")) {
        row.Status = QStringLiteral("Posted to DMS with Error(s)");
        row.ErrorMessage = errorMessage;
    } else {
        row.Status = QStringLiteral("Posted to DMS");
    }
    WriteStatusRow(date, deleteRec, row);
}

namespace
{

// The columns of the status row being written and their values, in one order.
struct TPostStatusColumns {
    QStringList names;
    QVariantList values;
    void add(const QString& name, const QVariant& value)
    {
        names << name;
        values << value;
    }
};

// The posting's request and reply documents as far as they were written, passwords blanked.
void AddPostingDocuments(const TAIAcctgTrans& run, TPostStatusColumns& columns)
{
    // Each pair joins a column stem to a file prefix: "StartWIP" with "Request" is the column
    // StartWIPRequest, filled from AI_PST_START_Request.xml. The files must still be on disk, so
    // the row has to be written before SendAICreateXMLRequest returns and its guard removes them.
    for (const auto& [memo, prefix] : {std::pair{"StartWIP", "AI_PST_START_"}, std::pair{"TransWIP", "AI_PST_DETAIL_"},
                                       std::pair{"PostWIP", "AI_PST_COMMIT_"}, std::pair{"ErrorMsg", "AI_PST_ERROR_"},
                                       std::pair{"XOQDoc", "AI_PST_XOQDOC_"}}) {
        // Wrapped in QLatin1String because memo is a plain char pointer, and a bare == would
        // compare addresses instead of text.
        const QString extension =
            QLatin1String(memo) == QLatin1String("XOQDoc") ? QStringLiteral(".txt") : QStringLiteral(".xml");
        for (const char* kind : {"Request", "Reply"}) {
            const QString path = run.DocumentPath(QLatin1String(prefix) + QLatin1String(kind) + extension);
            QByteArray bytes;
            if (ReadAccountingDocument(path, bytes))
                columns.add(QLatin1String(memo) + QLatin1String(kind), WithoutPasswords(kyx::fromCp1252(bytes)));
        }
    }
}

// The values are bound by position, so names and values must be equally long and in the same
// order; three columns give "?,?,?". The column names go into the SQL text itself and must come
// from constants in the code.
void InsertPostStatusRow(kyx::db::Session& session, const TPostStatusColumns& columns, const QString& database)
{
    QStringList marks;
    for (int i = 0; i < columns.names.size(); ++i)
        marks << QStringLiteral("?");
    session.ExecSQL(QStringLiteral("insert into AIPostStatus (%1) values (%2)")
                        .arg(columns.names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    columns.values, database);
}

} // namespace

// Replaces the day's row in a fixed order: first the two checks that may keep the stored row, then
// the delete and the insert. Both checks read the stored row, so they must come before the delete.
void TAIAcctgTrans::WriteStatusRow(const QString& date, bool deleteRec, const StatusRow& row)
{
    TdmdAI& data = Data();
    data.Open(TdmdAI::AIPostStatus);
    kyx::db::Session& session = data.Session();
    QString earlier;
    // A failed attempt never wipes out the record of a day the DMS already holds.
    if (AlreadyPosted(date, &earlier) && (deleteRec || !IsCompletedPostingStatus(row.Status))) {
        LogError(QStringLiteral("Accounting Interface: the attempt for %1 failed (%2); the earlier posting (%3) is "
                                "kept")
                     .arg(date, row.Status.isEmpty() ? row.ErrorMessage : row.Status, earlier));
        return;
    }
    if (KeepsInterruptedRow(date, row))
        return;
    // The delete and the insert share one commit, so the day does not lose its old row without
    // gaining the new one.
    kyx::db::Transaction work(session, TdmdAI::AIPostStatus);
    session.ExecSQL(QStringLiteral("delete from AIPostStatus where VoucherDate = ?"), {date}, data.Database());
    if (deleteRec) {
        work.Commit();
        return;
    }
    TPostStatusColumns columns;
    // Turns "03/15/2026" into "20260315", whose text order is also the order of the days. It
    // relies on the fixed MM/dd/yyyy form with leading zeros.
    columns.add(QStringLiteral("VoucherSeqDate"), date.mid(6, 4) + date.mid(0, 2) + date.mid(3, 2));
    columns.add(QStringLiteral("VoucherDate"), date);
    columns.add(QStringLiteral("TransactionDate"), Now().date().toString(QStringLiteral("MM/dd/yyyy")));
    columns.add(QStringLiteral("ErrorCount"), row.ErrorCount.toInt());
    columns.add(QStringLiteral("Status"), row.Status);
    columns.add(QStringLiteral("ErrorMessage"), row.ErrorMessage);
    AddPostingDocuments(*this, columns);
    AddStatusRowExtras(row, columns.names, columns.values);
    InsertPostStatusRow(session, columns, data.Database());
    work.Commit();
}

// True when the stored row must stay, whatever the new one says. It needs both an unsettled entry
// found by TakeUpInterruption at the start of this run and a stored status that is still
// unsettled. A row this run wrote itself through RecordPostingUnderWay does not count as found, so
// the final outcome can replace it.
bool TAIAcctgTrans::KeepsInterruptedRow(const QString& date, const StatusRow& row) const
{
    if (!m_interrupted.found || m_interrupted.settled ||
        !IsUnsettledPostingStatus(StoredDayPostingStatus(Data(), date)))
        return false;
    // Until the DMS has said what became of the entry, the day's row is the only note that it may hold it.
    LogDaily(QStringLiteral("Accounting Interface: %1 keeps its row, whose entry is not settled (this attempt: %2)")
                 .arg(date, row.Status.isEmpty() ? row.ErrorMessage : row.Status));
    return true;
}

// Writes a provisional row that the final status replaces. If the program ends first, the row
// stays, and the next run finds it in MayPostAgain. An empty transId means the DMS has not named
// the entry yet; a non-empty why replaces the standard message.
void TAIAcctgTrans::RecordPostingUnderWay(const QString& date, const QString& transId, const QString& why)
{
    // A validation puts nothing into the books; a day the DMS holds keeps its record while it is posted again.
    if (bValidationOnly || date.isEmpty() || AlreadyPosted(date, nullptr))
        return;
    StatusRow row;
    // The TransactionID must be stored, because TakeUpInterruption takes the entry's number from
    // it. Amounts stays off, so no amounts are written yet.
    row.WriteSourceAndReference = row.WriteTransactionID = true;
    row.SourceCo = ExtractStr(transId, 1, QLatin1Char('*'));
    row.Reference = ExtractStr(transId, 3, QLatin1Char('*'));
    row.TransactionID = transId;
    row.ErrorCount = QStringLiteral("0");
    // A header whose answer was lost is no posting the program's end cut short: the row says which it was.
    row.Status = bHeaderUnanswered && transId.isEmpty() ? HeaderUnansweredStatus() : PostingInterruptedStatus();
    // What the row says once the program was ended before the posting's end was recorded.
    row.ErrorMessage =
        !why.isEmpty() ? why
        : transId.isEmpty()
            ? QStringLiteral("The posting was cut short before the DMS named its journal entry: look on the DMS for "
                             "an entry of this day before posting it again.")
            : QStringLiteral("The posting was cut short after the DMS opened Journal Entry %1; the next posting asks "
                             "the DMS what that entry holds before it sends anything.")
                  .arg(row.Reference);
    WriteStatusRow(date, false, row);
}

// The columns only some dealer systems' rows carry.
void TAIAcctgTrans::AddStatusRowExtras(const StatusRow& row, QStringList& names, QVariantList& values)
{
    if (row.WriteSourceAndReference) {
        names << QStringLiteral("SourceCo") << QStringLiteral("Reference");
        values << row.SourceCo << row.Reference;
    }
    if (row.WriteTransactionID) {
        names << QStringLiteral("TransactionID");
        values << row.TransactionID;
    }
    // MoneyText turns cents into an amount: "12345" becomes "123.45" and "-5" becomes "-0.05".
    // Text that is no whole number gives an empty value.
    if (row.Amounts) {
        names << QStringLiteral("CreditAmount") << QStringLiteral("DebitAmount");
        values << MoneyText(row.Credit) << MoneyText(row.Debit);
    }
}

// Returning false keeps SendAICreateXMLRequest from going on to ADPPostJournalEntry. No date is
// passed in, so the row is written for CompleteDate, which PostAITrans sets at its start.
bool TDmsConversationPending::ValidateUserID(TAIAcctgTrans& run)
{
    // Must be set before the status update: FailureStatus turns result 2 into "Application Error
    // Encountered".
    run.VantrelErrorResult = 2;
    run.SetStatus(kNotBuilt);
    run.LogError(QStringLiteral("Accounting Interface ") + kNotBuilt);
    run.ErrorBox(kNotBuilt);
    run.UpdateAdpPostingStatus(run.CompleteDate, QString(), kNotBuilt, false);
    run.SetOkEnabled(true);
    return false;
}

void TDmsConversationPending::ADPPostJournalEntry(TAIAcctgTrans& run, const QString& date, bool)
{
    run.VantrelErrorResult = 2;
    run.UpdateAdpPostingStatus(date, QString(), kNotBuilt, false);
}

void TDmsConversationPending::RRPostJournalEntry(TAIAcctgTrans& run, const QString& date, bool)
{
    run.VantrelErrorResult = 2;
    run.SetStatus(kNotBuilt);
    run.LogError(QStringLiteral("Accounting Interface ") + kNotBuilt);
    run.ErrorBox(kNotBuilt);
    run.UpdateRrPostingStatus(date, QString(), QString(), kNotBuilt, false);
    // PostAITrans switched OK off before the request and does not switch it on again afterwards.
    run.SetOkEnabled(true);
}
