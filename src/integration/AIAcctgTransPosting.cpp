// The posting job: generation of the day's documents, the reading of XML replies and the day's status row.
#include "integration/AIAcctgTrans.h"

#include "integration/AccountingDocuments.h"
#include "integration/AccountingTables.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/db/WorkstationLocks.h"
#include "platform/text/Cp1252.h"
#include "platform/text/SafeFile.h"
#include "platform/ui/DialogService.h"
#include "platform/wait/EndHold.h"
#include "processing/host/PeerMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QXmlStreamReader>
#include <tuple>
#include <utility>

namespace
{
QString WhatAIAcctgTransPosting(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// The text between an element's tags is still XML: "&amp;", "&lt;" and CDATA sections are the DMS's escaping,
// not its words. Text that is no well-formed content is kept as it came, so that no message is lost.
QString XmlContentText(const QString& raw)
{
    QXmlStreamReader xml(QStringLiteral("<m>") + raw + QStringLiteral("</m>"));
    if (!xml.readNextStartElement())
        return raw;
    const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    return xml.hasError() ? raw : text;
}

} // namespace

bool IsCompletedPostingStatus(const QString& status)
{
    return status.startsWith(QLatin1String("Posted to"));
}

QString PostingInterruptedStatus()
{
    return QStringLiteral("Posting interrupted");
}

bool IsInterruptedPostingStatus(const QString& status)
{
    return status == PostingInterruptedStatus();
}

QString PostingCutShortText(const QString& date, const QString& journalEntry)
{
    if (journalEntry.isEmpty())
        return QStringLiteral("The posting of %1 was cut short before the DMS named its journal entry: the DMS may "
                              "hold an entry of that day.")
            .arg(date);
    return QStringLiteral("The posting of %1 was cut short after the DMS opened Journal Entry %2: the DMS may hold "
                          "that entry.")
        .arg(date, journalEntry);
}

QString DayPostingClaimName(const QString& schema, const QString& date)
{
    // The day as the row's key writes it, so that "1/2/2026" and "01/02/2026" could never be two claims.
    const QDate day = QDate::fromString(date, QStringLiteral("MM/dd/yyyy"));
    return QStringLiteral("accounting posting %1 %2")
        .arg(schema.toLower(), day.isValid() ? day.toString(QStringLiteral("yyyyMMdd")) : date);
}

QString PostingElsewhereText(const QString& date, const QString& workstation)
{
    return QStringLiteral("The accounting of %1 is being posted at %2").arg(date, workstation);
}

QString HeaderUnansweredStatus()
{
    return QStringLiteral("Header unanswered");
}

QString RemovedFromDmsStatus()
{
    return QStringLiteral("Removed from the DMS");
}

bool IsUnsettledPostingStatus(const QString& status)
{
    return IsInterruptedPostingStatus(status) || status == HeaderUnansweredStatus() ||
           status == QLatin1String("Removal failed") || status == QLatin1String("Detail not sent") ||
           status == QLatin1String("Detail unanswered");
}

QString DayPostingStatus(const QString& status, const QString& errorMessage)
{
    // Rows written before these days had statuses of their own say what befell the entry in their message only.
    const bool detail = status == QLatin1String("Detail not sent") || status == QLatin1String("Detail unanswered");
    if (detail && errorMessage.contains(QLatin1String("; the entry was removed from the DMS")))
        return RemovedFromDmsStatus();
    if (IsInterruptedPostingStatus(status) && errorMessage.contains(QLatin1String("the journal entry header")))
        return HeaderUnansweredStatus();
    return status;
}

QString StoredDayPostingStatus(const TdmdAI& data, const QString& date)
{
    return DayPostingStatus(data.PostStatusValue(date, "Status"), data.PostStatusValue(date, "ErrorMessage"));
}

QString PostingUnsettledText(const QString& date, const QString& status, const QString& journalEntry)
{
    if (journalEntry.isEmpty() && status == QLatin1String("Removal failed"))
        return QStringLiteral(
                   "An entry the DMS opened for the posting of %1 could not be removed from the DMS: the DMS "
                   "may hold an entry of that day.")
            .arg(date);
    if (status == HeaderUnansweredStatus())
        return QStringLiteral("The DMS did not answer the journal entry header of the posting of %1: the DMS may "
                              "hold an entry of that day.")
            .arg(date);
    if (journalEntry.isEmpty() || IsInterruptedPostingStatus(status))
        return PostingCutShortText(date, journalEntry);
    if (status == QLatin1String("Removal failed"))
        return QStringLiteral("Journal Entry %2 of the posting of %1 could not be removed from the DMS: the DMS may "
                              "hold that entry, with or without the day's detail.")
            .arg(date, journalEntry);
    if (status == QLatin1String("Detail unanswered"))
        return QStringLiteral("The DMS did not answer the detail of %1 sent to Journal Entry %2: the DMS may hold that "
                              "entry with the day's detail.")
            .arg(date, journalEntry);
    return QStringLiteral("The detail of %1 could not be sent to Journal Entry %2: the DMS may hold that entry.")
        .arg(date, journalEntry);
}

QString TAIAcctgTrans::ExtractStr(const QString& s, int n, QChar delim)
{
    return AcctExtractStr(s, n, delim);
}

QString TAIAcctgTrans::MoneyText(const QString& cents)
{
    QString digits = cents.trimmed();
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok)
        return {};
    const QString text = QStringLiteral("%1.%2").arg(value / 100).arg(value % 100, 2, 10, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

QString TAIAcctgTrans::GetDMSInterfaceCode() const
{
    return Data().Interface() == aiADP ? QStringLiteral("ADP") : QStringLiteral("RR");
}

QString TAIAcctgTrans::DocumentPath(const QString& fileName) const
{
    return m_ctx.ExchangePath + fileName;
}

QStringList TAIAcctgTrans::DocumentFiles()
{
    QStringList files;
    for (const char* step : {"AI_VALID_USER_", "AI_PST_START_", "AI_PST_DETAIL_", "AI_PST_COMMIT_", "AI_PST_ERROR_"})
        files << QLatin1String(step) + QStringLiteral("Request.xml") << QLatin1String(step) + QStringLiteral("Reply.xml");
    files << QStringLiteral("AI_PST_XOQDOC_Request.txt") << QStringLiteral("AI_PST_XOQDOC_Reply.txt");
    return files;
}

bool TAIAcctgTrans::AlreadyPosted(const QString& date, QString* status) const
{
    const QString found = StoredDayPostingStatus(Data(), date);
    if (status)
        *status = found;
    return IsCompletedPostingStatus(found);
}

bool TAIAcctgTrans::MayPostAgain(const QString& date, bool overnight)
{
    QString earlier;
    if (!AlreadyPosted(date, &earlier))
        return TakeUpInterruption(date, earlier, overnight);
    // Posting a day twice would put its amounts twice into the DMS's books.
    if (overnight) {
        LogDaily(QStringLiteral("Accounting for %1 was posted already (%2); not posted again").arg(date, earlier));
        m_posted = true;
        return false;
    }
    return RepostStillConfirmed(date, earlier) ||
           MessageDlg(
               QStringLiteral("The accounting of %1 was posted already (%2).\rPost it again?").arg(date, earlier),
               mtConfirmation, mbYesNo, 0, mbNo) == mrYes;
}

bool TAIAcctgTrans::RepostStillConfirmed(const QString& date, const QString& status) const
{
    if (!bRepostConfirmed)
        return false;
    return !RepostSeen ||
           (RepostSeen->first == status && RepostSeen->second == Data().PostStatusValue(date, "Reference"));
}

bool TAIAcctgTrans::ClaimDay(const QString& date, std::unique_ptr<kyx::db::WorkstationLock>& claim)
{
    if (m_ctx.Claims == nullptr || date.isEmpty())
        return true;
    QString told;
    try {
        const QString name = DayPostingClaimName(Data().Session().Schema(Data().Database()), date);
        claim = std::make_unique<kyx::db::WorkstationLock>(*m_ctx.Claims, name);
        if (claim->TryAcquire())
            return true;
        told = PostingElsewhereText(date, claim->Holder());
    } catch (const std::exception& e) {
        told = QStringLiteral("The accounting of %1 was not posted: the database server could not say whether another "
                              "workstation posts it (%2)")
                   .arg(date, WhatAIAcctgTransPosting(e));
    }
    claim.reset();
    // Nothing went to the DMS and the day's row stays as the other workstation writes it.
    SetStatus(told);
    SetOkEnabled(true);
    LogDaily(QStringLiteral("Accounting Interface: ") + told);
    if (!bIsOvernight)
        MessageDlg(told, mtInformation, mbOK);
    return false;
}

bool TAIAcctgTrans::TakeUpInterruption(const QString& date, const QString& status, bool overnight)
{
    m_interrupted = {};
    if (!IsUnsettledPostingStatus(status))
        return true;
    m_interrupted.found = true;
    m_interrupted.transId = Data().PostStatusValue(date, "TransactionID");
    const QString je = ExtractStr(m_interrupted.transId, 3, QLatin1Char('*'));
    const QString known = PostingUnsettledText(date, status, je);
    if (!je.isEmpty() && GetDMSInterfaceCode() == QLatin1String("ADP")) {
        LogDaily(QStringLiteral("Accounting for %1: %2 The DMS is asked what that entry holds.").arg(date, known));
        return true;
    }
    // Nobody can ask the DMS about an entry it never named: a clerk looks there first.
    if (overnight) {
        LogError(QStringLiteral("Accounting Interface ") + known +
                 QStringLiteral(" It is not posted again until a clerk has looked on the DMS and posts it from the "
                                "Accounting List."));
        return false;
    }
    if (!RepostStillConfirmed(date, status) &&
        MessageDlg(known + QStringLiteral("\rLook on the DMS first.\rPost it again?"), mtConfirmation, mbYesNo, 0,
                   mbNo) != mrYes)
        return false;
    SettleInterruptedEntry();
    return true;
}

namespace
{

// The posting option of the dealer system and the word the run shows for it; R&R always saves.
std::pair<QString, QString> PostingOptionOf(TdmdAI& data)
{
    if (data.Interface() != aiADP)
        return {QStringLiteral("S"), QStringLiteral("Saving")};
    const QList<TAIRow> rows = data.Rows(TdmdAI::AdpAcctgIntrfc);
    const QString option = rows.isEmpty() ? QString() : rows.first().Text(QStringLiteral("PostingOption"));
    const QString word = option == QLatin1String("V")   ? QStringLiteral("Validating")
                         : option == QLatin1String("P") ? QStringLiteral("Posting")
                         : option == QLatin1String("S") ? QStringLiteral("Saving")
                                                        : QString();
    return {option, word};
}

// The request files the host writes the posting's documents to, in the order it takes them.
QStringList PostingRequestFiles(const TAIAcctgTrans& run)
{
    return {run.DocumentPath(QStringLiteral("AI_VALID_USER_Request.xml")),
            run.DocumentPath(QStringLiteral("AI_PST_START_Request.xml")),
            run.DocumentPath(QStringLiteral("AI_PST_DETAIL_Request.xml")),
            run.DocumentPath(QStringLiteral("AI_PST_XOQDOC_Request.txt")),
            run.DocumentPath(QStringLiteral("AI_PST_COMMIT_Request.xml")),
            run.DocumentPath(QStringLiteral("AI_PST_ERROR_Request.xml"))};
}

// What the clerk is told of a posting the host could not generate, by the host library's result.
QString PostingFailureMessage(int result, const QString& error, const QString& panel)
{
    if (result == 1)
        return QStringLiteral("Processing Error Encountered\r") + error + QStringLiteral("\r\r") + panel;
    if (result == 2)
        return QStringLiteral("Application Error Encountered\r") + error + QStringLiteral("\r\r") + panel;
    if (result == 3)
        return error + QStringLiteral("\r\r") + panel;
    return {};
}

} // namespace

void TAIAcctgTrans::PostAITrans(bool forceResync, const QString& completeDate, bool overnight)
{
    // An end of the program asked meanwhile waits until the day's outcome is recorded.
    const kyx::TEndHold underWay;
    bIsOvernight = overnight;
    CompleteDate = completeDate;
    m_posted = false;
    // Held until the day's row is final: another workstation neither posts the day meanwhile nor writes its row.
    std::unique_ptr<kyx::db::WorkstationLock> claim;
    if (!ClaimDay(completeDate, claim))
        return;
    // Read under the claim: another workstation may have posted the day, or left it unsettled, since this run
    // was asked for.
    if (!MayPostAgain(completeDate, overnight))
        return;
    std::tie(PostingOption, PostingOptionMsg) = PostingOptionOf(Data());
    bValidationOnly = PostingOption == QLatin1String("V");
    SetTitle(QStringLiteral("Posting Template:"));
    SetStatus(QStringLiteral("Now inspecting posting templates"));
    if (RefuseBlankTemplate(completeDate))
        return;
    const bool inStep = ResyncAIDefTables(forceResync);
    SetOkEnabled(false);
    if (!inStep) {
        // The host would post from templates older than the company's own.
        FailRun(completeDate, QStringLiteral("The posting templates could not be sent to the XOQ Host; nothing was "
                                             "posted for %1")
                                  .arg(completeDate),
                VantrelErrorResult >= 1 ? VantrelErrorResult : 1);
        return;
    }
    SendAICreateXMLRequest(completeDate, DocumentPath(QStringLiteral("AI_PST_START_Request.xml")), overnight);
    m_posted = AlreadyPosted(completeDate, nullptr);
}

bool TAIAcctgTrans::RefuseBlankTemplate(const QString& date)
{
    QString shortfall;
    if (!Data().TableExists(TdmdAI::AIPostTmpltHdr) || RowsToSend(TdmdAI::AIPostTmpltHdr).isEmpty())
        shortfall = QStringLiteral("The posting template has no header");
    else if (!Data().TableExists(TdmdAI::AIPostTmpltDtl) || RowsToSend(TdmdAI::AIPostTmpltDtl).isEmpty())
        shortfall = QStringLiteral("The posting template has no detail line");
    if (shortfall.isEmpty())
        return false;
    // The host would make the day's entry of blank rows, or of the rows it still holds from an older template.
    FailRun(date, QStringLiteral("%1; nothing was posted for %2").arg(shortfall, date), 1);
    return true;
}

void TAIAcctgTrans::SendAICreateXMLRequest(const QString& date, const QString& startFile, bool overnight)
{
    // The host's documents carry the DMS log-on in clear: once the day's status row holds them (passwords
    // blanked), they are not left on disk, however the run ends.
    const auto removeDocuments = qScopeGuard([this] {
        for (const QString& file : DocumentFiles())
            QFile::remove(DocumentPath(file));
    });
    bool failed = false;
    GetXMLPostingDocsFromHost(date, failed, overnight);
    if (failed || date.isEmpty())
        return;
    if (!QFileInfo::exists(startFile)) {
        FailRun(date, QStringLiteral("The XOQ Host made no posting document for %1").arg(date), 1);
        return;
    }
    IDmsConversation& dms = m_ctx.Dms ? *m_ctx.Dms : static_cast<IDmsConversation&>(m_pending);
    if (GetDMSInterfaceCode() == QLatin1String("ADP")) {
        if (dms.ValidateUserID(*this))
            dms.ADPPostJournalEntry(*this, date, overnight);
    } else {
        dms.RRPostJournalEntry(*this, date, overnight);
    }
}

// A run that ends before the DMS was reached: shown (attended), logged and recorded as the day's failure.
void TAIAcctgTrans::FailRun(const QString& date, const QString& message, int result)
{
    VantrelErrorResult = result;
    SetStatus(message);
    SetOkEnabled(true);
    ErrorBox(message);
    LogError(QStringLiteral("Accounting Interface ") + message);
    if (GetDMSInterfaceCode() == QLatin1String("ADP"))
        UpdateAdpPostingStatus(date, QString(), message, false);
    else
        UpdateRrPostingStatus(date, QString(), QString(), message, false);
}

// The host refused to generate the day's posting: shown, logged and recorded as the day's failure.
void TAIAcctgTrans::PostingNotGenerated(const QString& date, const QString& error, bool overnight)
{
    const QString panel =
        QStringLiteral("Unable to generate posting transaction for Company %1").arg(m_ctx.CompanyName);
    const QString message = PostingFailureMessage(VantrelErrorResult, error, panel);
    if (!overnight) {
        SetStatus(panel);
        SetOkEnabled(true);
    }
    ErrorBox(message);
    LogError(message);
    if (GetDMSInterfaceCode() == QLatin1String("ADP"))
        UpdateAdpPostingStatus(date, QString(), error, false);
    else
        UpdateRrPostingStatus(date, QString(), QString(), error, false);
}

void TAIAcctgTrans::GetXMLPostingDocsFromHost(const QString& date, bool& failed, bool overnight)
{
    failed = false;
    bXOQComm_Error = false;
    bInvalidGroup = false;
    if (date.isEmpty())
        return;
    try {
        const QString hostDate = date.mid(6, 4) + date.mid(0, 2) + date.mid(3, 2);
        for (const QString& file : DocumentFiles())
            QFile::remove(DocumentPath(file));
        SetTitle(QStringLiteral("Accounting Interface:"));
        SetStatus(QStringLiteral("Generating posting request for %1").arg(date));
        QString error;
        VantrelErrorResult = m_ctx.Host->GeneratePosting(CompanyCode(), hostDate, GetDMSInterfaceCode(),
                                                         PostingRequestFiles(*this), error);
        if (VantrelErrorResult <= 0)
            return;
        failed = true;
        PostingNotGenerated(date, error, overnight);
    } catch (const std::exception& e) {
        // Silence here would leave the day without a trace of the failed run.
        failed = true;
        FailRun(date,
                QStringLiteral("Unable to generate posting transaction for Company %1: %2")
                    .arg(m_ctx.CompanyName, WhatAIAcctgTransPosting(e)),
                2);
    }
}

bool TAIAcctgTrans::InitXMLScanner(const QByteArray& bytes, const QString& prefix)
{
    TagList.Clear();
    return AppendXMLTagList(bytes, prefix);
}

bool TAIAcctgTrans::AppendXMLTagList(const QByteArray& bytes, const QString& prefix)
{
    return ReadXmlTags(bytes, prefix, Data().Interface() == aiRR, TagList);
}

QString TAIAcctgTrans::GetXMLTagValue(const QString& name)
{
    if (TagList.IsEmpty()) {
        const QString message = QStringLiteral("No XML Values Loaded");
        ErrorBox(message);
        LogError(message);
        return {};
    }
    return TagList.Value(name);
}

void TAIAcctgTrans::UpdateXMLValue(const QString& oldValue, const QString& newValue, const QString& fileName) const
{
    const QString path = DocumentPath(fileName);
    QByteArray bytes;
    if (oldValue.isEmpty() || !ReadAccountingDocument(path, bytes))
        return;
    QStringList lines = kyx::fromCp1252(bytes).split(QLatin1Char('\n'));
    // The first line is the document's declaration: it stays as the host wrote it.
    for (qsizetype i = 1; i < lines.size(); ++i)
        lines[i].replace(oldValue, newValue, Qt::CaseInsensitive);
    kyx::WriteFileSafely(path, kyx::toCp1252(lines.join(QLatin1Char('\n'))));
}

QString TAIAcctgTrans::GetErrorMessageString() const
{
    // The row's ErrorMsgReply memo is loaded from this file.
    QByteArray bytes;
    const QString path = DocumentPath(QStringLiteral("AI_PST_ERROR_Reply.xml"));
    if (!ReadAccountingDocument(path, bytes))
        return {};
    QStringList texts;
    for (const QString& raw :
         TdmdAI::GetXMLTagValue(kyx::fromCp1252(bytes), QStringLiteral("<ErrMsg>"), QStringLiteral("</ErrMsg>"))) {
        // The entry itself is named by the row's reference; each line is the DMS's own text, blank ones dropped.
        const QString line = kyx::PeerMessageLine({QString(), QString(), XmlContentText(raw)});
        if (!line.isEmpty())
            texts << line;
    }
    return texts.join(QStringLiteral("\r\r"));
}
