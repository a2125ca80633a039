#pragma once
// The recovery queue: control numbers (or inquiry references) waiting to be recovered from the state host,
// kept in Recover.txt of the company folder (one number per line, CR LF, no header, no statuses), and the
// host's list of the company's control numbers ("RLST"), read page by page.
//
// Several workstations share the company folder, and the transmit step queues numbers of unknown outcome into
// the same file: every read-change-write of the file runs under a lock file beside it, and a rewrite keeps the
// numbers other writers added meanwhile.
#include "processing/records/ProcessWindows.h"
#include "processing/recovery/udmProcessRecovery.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class TdmHost;
class TdmProcess;

inline const QString kStatusUnsent = QStringLiteral("Unsent");
inline const QString kStatusSuccessful = QStringLiteral("Successful!");
inline const QString kStatusSkipped = QStringLiteral("Skip for duplicated record");
inline const QString kStatusFailed = QStringLiteral("Failed!");

class TRecover
{
public:
    // How one number is recovered (by default processRecovery / processInqRecovery of the process module).
    using TSender = std::function<TTransError(const QString& control, bool isInquiry, bool interactive, QString& msgs)>;

    // folder: the company folder that holds Recover.txt. Reads the file.
    TRecover(TdmProcess* process, QString folder);
    ~TRecover(); // rewrites the file
    TRecover(const TRecover&) = delete;
    TRecover& operator=(const TRecover&) = delete;

    bool Interactive() const { return FInteractive; }
    void SetInteractive(bool value) { FInteractive = value; }
    bool IsInquiry() const { return FIsInquiry; }
    void SetIsInquiry(bool value) { FIsInquiry = value; }
    void SetSender(TSender sender) { m_sender = std::move(sender); }

    void getFiledControls();
    // False when the file could not be written (the reason in LastError).
    bool rewriteControls();
    void addControl(const QString& control);
    void deleteControl(const QString& control);
    // "number=status" lines in queue order.
    const QStringList& getControls() const { return FslControls; }
    QString StatusOf(const QString& control) const;
    void processRecords();
    // Recovers only these numbers, queued first; a recovered one leaves the queue and the file, the others stay
    // queued for the next recovery. Gives the recovered ones; a line per number not recovered goes to problems.
    QStringList RecoverOnly(const QStringList& controls, QStringList& problems);
    // Removes every entry whose status is not "Unsent" and rewrites the file.
    void DropProcessed();

    TTransError RecoverySuccess() const { return FRecoverySuccess; }
    const QString& RecoveryMsgs() const { return FRecoveryMsgs; }
    const QString& LastError() const { return m_lastError; }
    QString FilePath() const;

private:
    int IndexOf(const QString& control) const;
    void SetStatus(int index, const QString& status);
    TTransError SendRecord(const QString& control);

    TdmProcess* m_process;
    QString m_folder;
    bool FInteractive = true;
    bool FIsInquiry = false;
    QStringList FslControls;
    QStringList m_removed; // numbers this queue took out (deleted or recovered): a rewrite drops them
    TTransError FRecoverySuccess = teNone;
    QString FRecoveryMsgs;
    QString m_lastError;
    TSender m_sender;
};

// ---- the host's recover list
// At most this many numbers are read from one answer, and at most this many pages from one request.
inline constexpr int kRecoverListPageMax = 255;
inline constexpr int kRecoverListMaxPages = 1000;

// Appends the 8-character numbers of a ControlBlob (ended by "*", at most 255) to StringList.
void ConvertRecoverListMemo(const QString& RecoverListStr, QStringList& StringList);

// Reads the host's control numbers of the period for the list type ("P", "R", "A", "I") into RecoverListList,
// page by page, through host (none: a failure); the caller holds the session. True only when the host gave its whole
// list: a page that fails, a continuation that does not move forward and a list cut after kRecoverListMaxPages pages
// give false, with the pages read so far left in RecoverListList. Interactive: messages in warning boxes; otherwise in
// unattendedLog under "Recovery Process".
bool SendRecoverList(TdmHost* host, const QDate& FromDate, const QDate& ToDate, const QString& TType,
                     QStringList& RecoverListList, bool Interactive, const TRecoveryLog& unattendedLog);

// Writes an unattended recovery's problem under "Recovery Process" into log (the transaction module's
// Windows.RecoveryLog; without one the warning output); nothing is shown.
void LogRecoveryProblem(const TRecoveryLog& log, const QString& message);

// ---- registrations on their way to the host (their notes: processing/records/RecoveryListFile.h)
// What the start made of the records in flight.
struct TInFlightRecovery {
    QStringList controls;  // in flight when the program ended
    QStringList recovered; // taken back from the host
    QStringList waiting;   // still in the recovery list
    QString message;       // for the clerk; empty when nothing was in flight
};

// Takes the workstation's records in flight into the recovery queue and recovers them at once in a session of
// its own (openSession / closeSession); those not recovered wait in the recovery list.
TInFlightRecovery RecoverInFlight(TdmProcess* process, const QString& folder, const std::function<bool()>& openSession,
                                  const std::function<void()>& closeSession, TRecover::TSender sender = {});
