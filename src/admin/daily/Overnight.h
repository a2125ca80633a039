#pragma once
// The daily processing pass over every company of the installation, without a window: each step is a call on
// IOvernightSteps (so that the program's backup, repair, host, purges and posting can be replaced in tests), and
// progress goes to IOvernightView. Nothing here asks the clerk anything.
//
// Phase 1 backs up and repairs each company, phase 2 asks the host for the messages of the company made current
// last and recovers the period's transactions from the host (title clerk and remote title clerk stations; no
// phase 2 in "CA"), phase 3 purges, saves the bundles, backs up again and
// posts. A company whose backup, repair, host session, host list (one the host did not give; an empty list
// passes) or data maintenance fails is flagged and left out of the later phases; a company already done by an
// earlier, partly failed pass is skipped. Steps whose failure does not flag the company (bundles, file purge,
// final backup, posting) still show a red mark and write an error line.
#include "framework/LogFile.h"
#include "framework/cKyxTypes.h"
#include "platform/ui/MsgDlgTypes.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct TOvernightCompany {
    int Id = 0;
    QString Name;
    QString Folder; // the company folder, without a trailing "/"
};

// The steps of the pass. Each works on the company made current last.
class IOvernightSteps
{
public:
    virtual ~IOvernightSteps() = default;
    // Closes every other window; false when one stayed open (the pass then does not start).
    virtual bool KillAll() = 0;
    virtual QList<TOvernightCompany> Companies() = 0;
    virtual int CurrentCompanyId() = 0;
    virtual void MakeCurrent(int companyId) = 0;
    virtual bool IsDone(int companyId) = 0;
    virtual void SetDone(int companyId, bool done) = 0;
    // Deletes the program's leftover temporary files and purges the log folder when due.
    virtual void Cleanup() = 0;
    // Writes the company's archive; false when it was not written.
    virtual bool Backup(const TOvernightCompany& company, const QString& zipPath) = 0;
    // Checks and repairs the tables; false when they could not be made sound. Throws when it aborted.
    virtual bool FixAll(const TOvernightCompany& company) = 0;
    // Asks the host for the messages of the company made current last (the message bar shows them).
    virtual void EnableHostMessages() {}
    virtual bool OpenHostSession(const TOvernightCompany& company) = 0;
    virtual void CloseHostSession() = 0;
    // The control numbers (kind "A", "P") or inquiry references ("I") the host holds for the period (empty when
    // it holds none); nullopt when the host gave no list (no answer, an answer that is no list).
    virtual std::optional<QStringList> RecoverList(const QDate& from, const QDate& to, QChar kind) = 0;
    // Is the registration with this control number complete ("T") in the registration table?
    virtual bool RegistrationComplete(const QString& control) = 0;
    // Every inquiry reference the company holds, current and archived.
    virtual QStringList KnownInquiryReferences() = 0;
    virtual void Recover(const QStringList& controls, bool inquiries) = 0;
    // The size and age purge of the log folder.
    virtual void LogPurge() = 0;
    virtual bool BundleReports(const TOvernightCompany& company, const QDate& date, bool firstCompany) = 0;
    // One maintenance job by name ("UpdateRegT", "PurgeRegTPurge", "PurgeInquiry", "PurgeInventory", "PurgeAcct").
    // Throws kyx::db::DbError on a database error.
    virtual void DataMaintenance(const QString& job) = 0;
    virtual bool FilePurge(const TOvernightCompany& company) = 0;
    // Is the accounting interface enabled and set to post during the daily pass?
    virtual bool PostingWanted() = 0;
    virtual bool Post(const QString& completeDate) = 0;
    // One workstation at a time runs the pass over the installation's shared data: false, with the reason, when
    // another workstation is running it (the pass is then postponed). ReleasePass ends the claim.
    virtual bool ClaimPass(QString& why)
    {
        Q_UNUSED(why)
        return true;
    }
    virtual void ReleasePass() {}
    // The day the installation's last pass ran, when the workstations share their data (the database server):
    // a workstation whose turn comes after another one finished that day's pass does not run it again. None: the
    // workstation's own setting stands alone. Store records a finished pass for the others.
    virtual std::optional<QDate> InstallationLastRun() { return std::nullopt; }
    virtual void StoreInstallationLastRun(const QDate& day) { Q_UNUSED(day) }
    // Records on this workstation that the pass went through: when it runs next and the day it processed. Called
    // as the pass ends, before its window waits for the clerk, so that a program ended meanwhile does not run the
    // day's pass again at its next start.
    virtual void StoreWorkstationRun(const QDateTime& nextRun, const QDateTime& lastDateProcessed)
    {
        Q_UNUSED(nextRun)
        Q_UNUSED(lastDateProcessed)
    }
};

// Step numbers: the seven of the dialog, then the posting.
enum TOvernightStep {
    osInitialBackup,
    osIntegrity,
    osHost,
    osBundles,
    osMaintenance,
    osTablePurge,
    osFinalBackup,
    osPosting,
    osStepCount
};

class IOvernightView
{
public:
    virtual ~IOvernightView() = default;
    virtual void ShowCompany(const QString& name) = 0;
    virtual void StepRunning(int step, bool running) = 0;
    virtual void ShowMark(int companyIndex, int step, bool failed) = 0;
};

struct TOvernightMark {
    int CompanyIndex = 0;
    int Step = 0;
    bool Failed = false;
    bool operator==(const TOvernightMark&) const = default;
};

struct TOvernightSettings {
    TStationType Station = stSingle;
    QString StateName;
    QDateTime LastDateProcessed; // invalid or before 1900: never set
    QDateTime NextRun;
    QDateTime Now;
};

struct TOvernightOutcome {
    bool Started = false; // false when the other windows could not be closed
    bool Ok = false;
    QStringList Flags; // "F" or "T" per company, in list order
    QList<TOvernightMark> Marks;
    // Set only when the pass succeeded (and then stored through IOvernightSteps::StoreWorkstationRun).
    std::optional<QDateTime> NextRun;
    std::optional<QDateTime> LastDateProcessed;
};

class TOvernight
{
public:
    using LogLine = std::function<void(TLogType, TMsgDlgType, const QString&)>;
    TOvernight(IOvernightSteps& steps, IOvernightView* view, TOvernightSettings settings, LogLine log);

    // The whole pass with its bracket: closes the other windows first (nothing starts when one stays open),
    // cleans up, runs the three phases and works out the settings to store. The current company is current again
    // afterwards.
    TOvernightOutcome Run();
    void SetView(IOvernightView* view) { m_view = view; }

    // Does the host step run on this station?
    static bool HostStepEnabled(TStationType station)
    {
        return station == stTitleClerk || station == stRemoteTC;
    }
    // "<folder>/Backup/<root><suffix>.zip", or with "-2", "-3", ... before ".zip" when that file exists already.
    static QString ArchivePath(const QString& companyFolder, const QString& root, const QString& suffix);
    // The completion date of the posting run, "MM/dd/yyyy".
    static QString PostingDate(const QDateTime& lastDateProcessed, const QDateTime& nextRun);
    static bool DateSet(const QDateTime& date) { return date.isValid() && date.date().year() >= 1900; }

private:
    // True when another workstation finished today's pass already (the outcome then says so); takes the
    // installation's last-run date as the pass's own.
    bool DoneElsewhere();
    bool Skipped(int i) const;
    void Fail(int i, int step, const QString& why = {});
    void Mark(int i, int step, bool failed);
    void MakeCurrent(int i);
    void Log(const QString& line) { m_log(ltDaily, mtInformation, line); }
    void Error(const QString& line) { m_log(ltError, mtError, line); }

    // Makes each company current in list order and, for each one the pass has not skipped (done by an earlier pass
    // or failed in this one), shows its name and runs the phase's step for it.
    void EachCompany(const std::function<void(int)>& step);
    void PhaseOne();
    void InitialSteps(int i);
    // What an initial step logs as it starts, when it fails and once it is done.
    struct TStepWords {
        QString doing, failed, done;
    };
    // Runs one initial step of company i with the view showing it running; false (the company failed at that step)
    // when `work` reports a failure.
    bool RunInitialStep(int i, int step, const TStepWords& words, const std::function<bool()>& work);
    void PhaseTwo();
    // Empty when the host step passed for company i, else why it failed.
    void LoadCompanies();
    void StoreNextRun();
    QString HostCommunications(int i);
    QStringList RecoverHostLists(bool remote);
    void DropKnown(QStringList& list, const std::function<bool(const QString&)>& known);
    void PhaseThree();
    void FinalSteps(int i);
    void StartStep(int step);
    void MarkUnflagged(int i, int step, bool ok, const QString& what);
    bool CompanyMaintenance(int i);
    void FinalBackup(int i);
    void FinishFlags();

    IOvernightSteps& m_steps;
    IOvernightView* m_view;
    TOvernightSettings m_settings;
    LogLine m_log;
    QList<TOvernightCompany> m_companies;
    QList<bool> m_done;
    TOvernightOutcome m_out;
    QString m_root;
};
