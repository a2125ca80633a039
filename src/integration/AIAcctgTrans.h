#pragma once
// The accounting run of one company, without a window: the template exchange with the host (send the changed
// or all tables, restore them from the host) and the posting job (re-send what changed, have the host make the
// day's posting documents, hand them to the DMS conversation, record the day's status row). The run dialog
// (gui/udlgAIAcctgTrans) shows its title and status line; the daily pass runs it unattended (no boxes).
//
// Exchange files live in the exchange folder: "AI_" + tag + "_Send.txt" and "AI_" + tag + "_Recover.txt". A send
// file holds every row in stored order: the text of each stored column joined by "@" (for the detail table
// followed by "@" and the row's number from 1), each row ended by "^", no line break. A value holding "@", "^"
// or a line break would break the rows, so such a table is not sent (its send fails and says which column).
// A send or recover file that carries the interface's passwords is readable by its owner alone from its first byte,
// and deleted as soon as it has been read; the next start removes one a killed run left.
#include "integration/AIXmlReader.h"
#include "integration/udmdAI.h"
#include "platform/text/Clock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kyx::db
{
class ClaimSession;
class WorkstationLock;
} // namespace kyx::db

enum TAcctInterfaceProcessType { aiSend, aiRestore, aiPost };

// The host library's accounting calls (results below 1 success; 1 processing, 2 and 3 application errors).
class IAcctHost
{
public:
    virtual ~IAcctHost() = default;
    virtual int SendAcctTable(const QString& company, const QString& tag, const QString& file, QString& error) = 0;
    virtual int GetAcctTable(const QString& company, const QString& tag, const QString& file, QString& error) = 0;
    virtual int GeneratePosting(const QString& company, const QString& date, const QString& dms,
                                const QStringList& requestPaths, QString& error) = 0;
};

// The process-wide host library.
class TVantrelAcctHost : public IAcctHost
{
public:
    int SendAcctTable(const QString& company, const QString& tag, const QString& file, QString& error) override;
    int GetAcctTable(const QString& company, const QString& tag, const QString& file, QString& error) override;
    int GeneratePosting(const QString& company, const QString& date, const QString& dms,
                        const QStringList& requestPaths, QString& error) override;
};

// What the run shows: the title of the activity, the status line, the OK button.
class IAcctRunView
{
public:
    virtual ~IAcctRunView() = default;
    virtual void SetTitle(const QString& title) = 0;
    virtual void SetStatus(const QString& status) = 0;
    virtual void SetOkEnabled(bool enabled) = 0;
};

class TAIAcctgTrans;

// The conversation that takes the generated documents to the DMS (ADP over its socket, R&R through the web
// gateway). Each writes the day's status row at its end.
class IDmsConversation
{
public:
    virtual ~IDmsConversation() = default;
    virtual bool ValidateUserID(TAIAcctgTrans& run) = 0;
    virtual void ADPPostJournalEntry(TAIAcctgTrans& run, const QString& date, bool overnight) = 0;
    virtual void RRPostJournalEntry(TAIAcctgTrans& run, const QString& date, bool overnight) = 0;
};

// Until the DMS conversations are built: nothing reaches the DMS, and the day's row says so as a failure.
class TDmsConversationPending : public IDmsConversation
{
public:
    bool ValidateUserID(TAIAcctgTrans& run) override;
    void ADPPostJournalEntry(TAIAcctgTrans& run, const QString& date, bool overnight) override;
    void RRPostJournalEntry(TAIAcctgTrans& run, const QString& date, bool overnight) override;
};

struct TAIRunContext {
    TdmdAI* Data = nullptr;
    IAcctHost* Host = nullptr;
    IDmsConversation* Dms = nullptr; // nullptr: TDmsConversationPending
    IAcctRunView* View = nullptr;    // nullptr: nothing shown
    QString CompanyName;
    QString ExchangePath; // the exchange folder (with or without "/")
    std::function<QDateTime()> Now;
    std::function<void(TLogType, TMsgDlgType, const QString&)> Log;
    // The workstation's claims on the shared data: a posting claims the company's day there, so that no other
    // workstation posts it meanwhile (nullptr: nothing is claimed, as on a workstation of its own).
    kyx::db::ClaimSession* Claims = nullptr;
};

class TAIAcctgTrans
{
public:
    explicit TAIAcctgTrans(TAIRunContext context);

    // Set by the creator before the job runs.
    TAcctInterfaceProcessType AcctInterfaceProcessType = aiSend;
    bool bForceResync = false;
    bool bIsOvernight = false;
    QString CompleteDate; // "MM/dd/yyyy", the day to post
    // The clerk was told the day is posted already, or that the DMS may hold an entry of the day that its row does
    // not name, and chose to post it again (the accounting list asks).
    bool bRepostConfirmed = false;
    // The day's row as the clerk saw it when agreeing (its status as the list shows it, and its reference). The run
    // reads the row again under the day's claim: when another workstation posted the day or left another entry
    // meanwhile, the agreement was given for a row that is gone, and the clerk is asked anew. Unset: the agreement
    // stands whatever the row says.
    std::optional<std::pair<QString, QString>> RepostSeen;

    // Working state of a run, read when the status row is written.
    TAITagList TagList;
    QString PostingOption, PostingOptionMsg;
    bool bXOQComm_Error = false, bInvalidGroup = false, bValidationOnly = false, bTransactionRemoved = false,
         bValidationError = false;
    // An entry the DMS opened whose detail could not be sent, one whose detail went but the DMS did not answer in
    // time (it may hold the detail all the same), and an entry that had to go but could not be removed: the day's
    // row records the failure, whatever transaction id it carries.
    bool bDetailNotSent = false, bDetailUnanswered = false, bRemovalFailed = false;
    // The header went but its answer was lost: the DMS may have opened an entry it never named, so the day stays
    // marked as under way.
    bool bHeaderUnanswered = false;
    int VantrelErrorResult = 0;

    // Runs the job once; a second call does nothing (false).
    bool DoAICommTransactions();
    // After a posting job: did the day end posted on the DMS (now or by an earlier run)?
    bool Posted() const { return m_posted; }

    // ---- a posting cut short
    // A posting records that it is under way, committed at once, before its header goes (no entry yet) and again
    // when the DMS names the entry it opened; its end replaces that record. A run that finds the day still marked
    // so never posts it blindly: the ADP conversation asks the DMS what the named entry holds, and a day without a
    // named entry waits for the clerk, who looks on the DMS first.
    // why: what the row says of it (empty: that the posting was cut short).
    void RecordPostingUnderWay(const QString& date, const QString& transId, const QString& why = {});
    // The entry an earlier posting of the day opened and never recorded the end of, until the DMS has said what it
    // holds of it; empty when there is none.
    QString InterruptedEntry() const { return m_interrupted.settled ? QString() : m_interrupted.transId; }
    // The DMS said what it holds of that entry (all of the day, nothing, or no such entry): the run's outcome may
    // now replace the day's record.
    void SettleInterruptedEntry() { m_interrupted.settled = true; }

    // ---- template exchange
    QStringList GetAITables() const;
    static QString GetDisplayTableName(const QString& tag);
    static QString GetHostDisplayTableName(const QString& tag);
    // True when every table that had to go reached the host.
    bool ResyncAIDefTables(bool force);
    bool SendAIDefTable(const QString& table, const QString& tag);
    // The send text; empty with refusal set when a value cannot travel.
    QString BuildAIDefSendRequest(const QString& table, const QString& tag, QString* refusal = nullptr) const;
    // The rows of a table that go to the host, in stored order: a header or detail row that holds no element the
    // clerk chose is no part of a journal entry and stays out (detail rows are numbered as they are sent).
    QList<TAIRow> RowsToSend(const QString& table) const;
    // failed: the host did not take the table.
    void SendAcctTableToHost(const QString& text, const QString& tag, bool& failed);
    void RestoreAIDefTables();
    bool GetAIDefTable(const QString& table, const QString& tag);
    QString SendFilePath(const QString& tag) const;
    QString RecoverFilePath(const QString& tag) const;
    static QString SendFileName(const QString& tag);
    static QString RecoverFileName(const QString& tag);
    // Whether the table of tag (the interface rows) carries the DMS log-on in clear in its exchange files.
    static bool CarriesLogOn(const QString& tag);
    static QStringList LogOnExchangeFiles(); // the send and recover files of those tables

    // ---- posting
    void PostAITrans(bool forceResync, const QString& completeDate, bool overnight);
    void SendAICreateXMLRequest(const QString& date, const QString& startFile, bool overnight);
    void GetXMLPostingDocsFromHost(const QString& date, bool& failed, bool overnight);
    QString GetDMSInterfaceCode() const;
    QString DocumentPath(const QString& fileName) const;
    static QStringList DocumentFiles(); // the twelve request and reply files
    bool InitXMLScanner(const QByteArray& bytes, const QString& prefix);
    bool AppendXMLTagList(const QByteArray& bytes, const QString& prefix);
    QString GetXMLTagValue(const QString& name);
    void UpdateXMLValue(const QString& oldValue, const QString& newValue, const QString& fileName) const;
    void UpdateAdpPostingStatus(const QString& date, const QString& transId, const QString& errorMessage,
                                bool deleteRec);
    void UpdateRrPostingStatus(const QString& date, const QString& status, const QString& statusCode,
                               const QString& errorMessage, bool deleteRec);
    QString GetErrorMessageString() const;
    static QString ExtractStr(const QString& s, int n, QChar delim);
    // Whole cents as money text without "$" or separators ("12345" -> "123.45"; a leading "-" kept).
    static QString MoneyText(const QString& cents);

    // ---- what the run shows and asks
    void SetTitle(const QString& title);
    void SetStatus(const QString& status);
    void SetOkEnabled(bool enabled);
    void ErrorBox(const QString& message) const;
    void LogError(const QString& line) const;
    void LogDaily(const QString& line) const;
    const TAIRunContext& Context() const { return m_ctx; }
    void SetView(IAcctRunView* view) { m_ctx.View = view; }
    TdmdAI& Data() const { return *m_ctx.Data; }
    QDateTime Now() const { return m_ctx.Now ? m_ctx.Now() : kyx::Now(); }

private:
    struct StatusRow; // the values of the row to write
    // The day's posting that was cut short, as this run found it.
    struct Interruption {
        bool found = false;   // the day's row says its posting was interrupted
        bool settled = false; // the DMS (or the clerk) has since said what became of it
        QString transId;      // the entry the DMS had opened; empty when it had named none
    };
    void WriteStatusRow(const QString& date, bool deleteRec, const StatusRow& row);
    // True (logged) when the day's row keeps an interrupted posting this run has not settled.
    bool KeepsInterruptedRow(const QString& date, const StatusRow& row) const;
    // Claims the company's day for this run's posting until claim goes: false, the clerk told and nothing sent,
    // when another workstation posts it now or the server cannot be asked.
    bool ClaimDay(const QString& date, std::unique_ptr<kyx::db::WorkstationLock>& claim);
    // Whether the posting of the day goes on past a day posted already (asked when attended) and a day whose
    // posting was cut short (see TakeUpInterruption).
    bool MayPostAgain(const QString& date, bool overnight);
    // Did the clerk agree to post the day again, with its row as it stands now (status as DayPostingStatus gives it)?
    bool RepostStillConfirmed(const QString& date, const QString& status) const;
    // status: the day's row's, as the run found it.
    bool TakeUpInterruption(const QString& date, const QString& status, bool overnight);
    static void AddStatusRowExtras(const StatusRow& row, QStringList& names, QVariantList& values);
    bool RefillTable(const QString& table, const QString& tag, const QString& firstLine);
    void InsertRefillRow(const QString& table, const kyx::db::FieldDefList& columns, const QStringList& elements);
    // Writes the table's file and hands it to the host; true when the host took it (a write fault throws).
    bool WriteAndSendAcctTable(const QString& text, const QString& tag, const QString& path, const QString& display);
    bool LeftOutBlankRows(const QString& table, const QString& tag, const QString& text);
    // Refuses the day when the company's posting template makes no journal entry (no header or no line holding a
    // choice): the day's row, the log and (attended) a box say so. True when it refused.
    bool RefuseBlankTemplate(const QString& date);
    void PostingNotGenerated(const QString& date, const QString& error, bool overnight);
    void FailRun(const QString& date, const QString& message, int result);
    bool AlreadyPosted(const QString& date, QString* status) const;
    QString CompanyCode() const;

    TAIRunContext m_ctx;
    TDmsConversationPending m_pending;
    bool m_ran = false;
    bool m_posted = false;
    Interruption m_interrupted;
};

// The name of the claim on the company's day (schema: the company database's) while it is posted: the same on every
// workstation of the installation.
QString DayPostingClaimName(const QString& schema, const QString& date);
// What a workstation is told of a day that another one is posting now.
QString PostingElsewhereText(const QString& date, const QString& workstation);

// The statuses of a day the DMS holds (a later failed attempt never replaces such a row).
bool IsCompletedPostingStatus(const QString& status);
// The status of a day whose posting began and whose end was never recorded: the program was ended meanwhile.
QString PostingInterruptedStatus();
bool IsInterruptedPostingStatus(const QString& status);
// What the clerk is told of such a day: the journal entry the DMS had opened (empty: it had named none yet).
QString PostingCutShortText(const QString& date, const QString& journalEntry);
// The status of a day whose header went to the DMS and whose answer was lost: the DMS may have opened an entry it
// never named.
QString HeaderUnansweredStatus();
// The status of a day whose entry the DMS confirmed it removed after its detail went wrong: the DMS holds nothing
// of the day, which is posted as any day that is not.
QString RemovedFromDmsStatus();
// The day's status as the decisions read it, from its row's status and message.
QString DayPostingStatus(const QString& status, const QString& errorMessage);
// The same of the day's row as stored now (empty when there is none).
QString StoredDayPostingStatus(const TdmdAI& data, const QString& date);
// The statuses of a day whose entry on the DMS nobody has settled: its posting was cut short, its detail was not
// sent or not answered, or its entry could not be removed. Such a day is never posted again blindly: the DMS is
// asked about the entry its row names first, and a day whose row names none waits for the clerk.
bool IsUnsettledPostingStatus(const QString& status);
// What is known of such a day's entry (journalEntry empty: the DMS named none), for the clerk and the logs.
QString PostingUnsettledText(const QString& date, const QString& status, const QString& journalEntry);
