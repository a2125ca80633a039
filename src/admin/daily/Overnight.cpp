#include "admin/daily/Overnight.h"

#include "platform/db/DbError.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

namespace
{
const QString kNoneRemaining = QStringLiteral("No control numbers remaining in RecoverList.  Skipping RCVRs.");
const QString kDiscarding = QStringLiteral("Discarding existing control number: ");

QString What(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}
} // namespace

TOvernight::TOvernight(IOvernightSteps& steps, IOvernightView* view, TOvernightSettings settings, LogLine log)
    : m_steps(steps), m_view(view), m_settings(std::move(settings)), m_log(std::move(log))
{
    if (!m_log)
        m_log = [](TLogType, TMsgDlgType, const QString&) {};
}

QString TOvernight::ArchivePath(const QString& companyFolder, const QString& root, const QString& suffix)
{
    const QString stem = companyFolder + QStringLiteral("/Backup/") + root + suffix;
    QString path = stem + QStringLiteral(".zip");
    // A repeated pass must not replace the archive of the state before an earlier, failed pass.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".zip");
    return path;
}

QString TOvernight::PostingDate(const QDateTime& lastDateProcessed, const QDateTime& nextRun)
{
    const QDate date = DateSet(lastDateProcessed) ? lastDateProcessed.date() : nextRun.date().addDays(-1);
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

TOvernightOutcome TOvernight::Run()
{
    m_out = {};
    // Claimed before any window is closed: a workstation that waits for another one's pass disturbs no clerk.
    QString why;
    if (!m_steps.ClaimPass(why)) {
        Log(QStringLiteral("Daily processing postponed: ") + why);
        return m_out;
    }
    const auto release = qScopeGuard([this] { m_steps.ReleasePass(); });
    if (DoneElsewhere())
        return m_out;
    // The pass needs every other window closed; the tables are closed by the steps only after that.
    if (!m_steps.KillAll()) {
        Log(QStringLiteral("Daily processing postponed: other windows are still open"));
        return m_out;
    }
    m_out.Started = true;
    const int current = m_steps.CurrentCompanyId();
    m_steps.Cleanup();
    LoadCompanies();
    Log(QStringLiteral("Start daily processing"));

    PhaseOne();
    if (m_settings.StateName != QStringLiteral("CA"))
        PhaseTwo();
    PhaseThree();
    FinishFlags();

    if (m_out.Ok)
        StoreNextRun();
    if (current > 0)
        m_steps.MakeCurrent(current);
    return m_out;
}

// The companies of the pass, each marked not failed and known as done or not by an earlier pass.
void TOvernight::LoadCompanies()
{
    m_companies = m_steps.Companies();
    m_out.Flags = QStringList(m_companies.size(), QStringLiteral("F"));
    m_done.clear();
    for (const TOvernightCompany& company : std::as_const(m_companies))
        m_done << m_steps.IsDone(company.Id);
    m_root = m_settings.LastDateProcessed.date().toString(QStringLiteral("yyyyMMdd"));
}

// A pass that went through runs next tomorrow at the set time, and the installation knows today is done.
void TOvernight::StoreNextRun()
{
    const QDate tomorrow = m_settings.Now.date().addDays(1);
    m_out.NextRun = QDateTime(tomorrow, m_settings.NextRun.time());
    m_out.LastDateProcessed = QDateTime(m_settings.Now.date(), QTime(0, 0));
    m_steps.StoreInstallationLastRun(m_settings.Now.date());
    m_steps.StoreWorkstationRun(*m_out.NextRun, *m_out.LastDateProcessed);
}

bool TOvernight::DoneElsewhere()
{
    const std::optional<QDate> shared = m_steps.InstallationLastRun();
    if (!shared)
        return false;
    // The installation's date, not this workstation's: the bundles and the posting start where the last pass
    // of any workstation ended.
    m_settings.LastDateProcessed = QDateTime(*shared, QTime(0, 0));
    if (*shared < m_settings.Now.date())
        return false;
    Log(QStringLiteral("Daily processing already done today at another workstation"));
    m_out.Ok = true;
    m_out.NextRun = QDateTime(m_settings.Now.date().addDays(1), m_settings.NextRun.time());
    m_out.LastDateProcessed = m_settings.LastDateProcessed;
    m_steps.StoreWorkstationRun(*m_out.NextRun, *m_out.LastDateProcessed);
    return true;
}

bool TOvernight::Skipped(int i) const
{
    return m_done.at(i) || m_out.Flags.at(i) == QStringLiteral("T");
}

void TOvernight::Mark(int i, int step, bool failed)
{
    m_out.Marks << TOvernightMark{i, step, failed};
    if (m_view)
        m_view->ShowMark(i, step, failed);
}

void TOvernight::Fail(int i, int step, const QString& why)
{
    m_out.Flags[i] = QStringLiteral("T");
    Mark(i, step, true);
    if (!why.isEmpty())
        Error(why);
    Error(QStringLiteral("Daily processing failed for %1").arg(m_companies.at(i).Name));
}

void TOvernight::MakeCurrent(int i)
{
    m_steps.MakeCurrent(m_companies.at(i).Id);
}

void TOvernight::EachCompany(const std::function<void(int)>& step)
{
    for (int i = 0; i < m_companies.size(); ++i) {
        MakeCurrent(i);
        if (Skipped(i))
            continue;
        if (m_view)
            m_view->ShowCompany(m_companies.at(i).Name);
        step(i);
    }
}

void TOvernight::PhaseOne()
{
    EachCompany([this](int i) { InitialSteps(i); });
}

bool TOvernight::RunInitialStep(int i, int step, const TStepWords& words, const std::function<bool()>& work)
{
    if (m_view)
        m_view->StepRunning(step, true);
    Log(words.doing);
    const bool ok = work();
    if (m_view)
        m_view->StepRunning(step, false);
    if (!ok) {
        Fail(i, step, words.failed);
        return false;
    }
    Log(words.done);
    Mark(i, step, false);
    return true;
}

void TOvernight::InitialSteps(int i)
{
    const TOvernightCompany& company = m_companies.at(i);
    int step = osInitialBackup;
    try {
        const TStepWords backup{QStringLiteral("Doing initial database backup for %1").arg(company.Name),
                                QStringLiteral("Initial backup failed for %1").arg(company.Name),
                                QStringLiteral("Initial backup complete")};
        if (!RunInitialStep(i, step, backup, [&] {
                return m_steps.Backup(company, ArchivePath(company.Folder, m_root, QStringLiteral("pre")));
            }))
            return;
        step = osIntegrity;
        const TStepWords repair{QStringLiteral("Doing table maintenance for %1").arg(company.Name),
                                QStringLiteral("Table maintenance failed for %1").arg(company.Name),
                                QStringLiteral("Table maintenance complete.")};
        // Purges and archives must not run on tables the repair could not make sound.
        RunInitialStep(i, step, repair, [&] { return m_steps.FixAll(company); });
    } catch (const std::exception& e) {
        if (m_view)
            m_view->StepRunning(step, false);
        Fail(i, step, What(e));
    }
}

void TOvernight::PhaseTwo()
{
    const bool hostStep = HostStepEnabled(m_settings.Station);
    if (m_view && hostStep)
        m_view->StepRunning(osHost, true);
    int i = 0;
    try {
        // Every station hears the host's messages, for the company made current last (the last of phase 1).
        m_steps.EnableHostMessages();
        for (; hostStep && i < m_companies.size(); ++i) {
            MakeCurrent(i);
            if (Skipped(i))
                continue;
            const QString problem = HostCommunications(i);
            if (problem.isEmpty())
                Mark(i, osHost, false);
            else
                Fail(i, osHost, problem);
        }
    } catch (const std::exception& e) {
        // The companies this phase was still to process (from the one that raised it on) fail; companies
        // already done or already failed keep what they had.
        Error(QStringLiteral("Host communications: ") + What(e));
        for (; i < m_companies.size(); ++i)
            if (!Skipped(i))
                Fail(i, osHost);
    }
    if (m_view && hostStep)
        m_view->StepRunning(osHost, false);
}

void TOvernight::DropKnown(QStringList& list, const std::function<bool(const QString&)>& known)
{
    for (qsizetype n = list.size() - 1; n >= 0; --n)
        if (known(list.at(n).trimmed())) {
            Log(kDiscarding + list.at(n).trimmed());
            list.removeAt(n);
        }
}

QString TOvernight::HostCommunications(int i)
{
    const TOvernightCompany& company = m_companies.at(i);
    Log(QStringLiteral("Obtaining list of transactions from XOQ host"));
    const bool remote = m_settings.Station == stRemoteTC;
    if (!m_steps.OpenHostSession(company))
        return QStringLiteral("The host session could not be opened for %1").arg(company.Name);
    struct Closer {
        IOvernightSteps& steps;
        ~Closer() { steps.CloseHostSession(); }
    } closer{m_steps};

    const QStringList unread = RecoverHostLists(remote);
    if (unread.isEmpty())
        return {};
    return QStringLiteral("The host's list of %1 could not be read for %2")
        .arg(unread.join(QStringLiteral(" and ")), company.Name);
}

// Recovers the transactions (and, at a station that is not remote, the inquiries) the host lists for the period
// that this station does not have; returns what the host gave no list of.
QStringList TOvernight::RecoverHostLists(bool remote)
{
    const QDate from = m_settings.LastDateProcessed.date();
    const QDate to = m_settings.Now.date();
    auto recover = [this](QStringList list, bool inquiries) {
        if (list.isEmpty()) {
            Log(kNoneRemaining);
            return;
        }
        for (QString& control : list)
            control = control.trimmed();
        m_steps.Recover(list, inquiries);
    };
    // A list the host did not give (a dropped exchange, an answer that is no list) is not an empty list: the
    // period's transactions were not looked for, and the company must come round again.
    QStringList unread;
    if (std::optional<QStringList> list = m_steps.RecoverList(from, to, remote ? QLatin1Char('P') : QLatin1Char('A'))) {
        if (remote)
            DropKnown(*list, [this](const QString& c) { return m_steps.RegistrationComplete(c); });
        recover(*list, false);
    } else
        unread << QStringLiteral("transactions");
    if (!remote) {
        if (std::optional<QStringList> list = m_steps.RecoverList(from, to, QLatin1Char('I'))) {
            const QStringList knownList = m_steps.KnownInquiryReferences();
            const QSet<QString> known(knownList.cbegin(), knownList.cend());
            DropKnown(*list, [&known](const QString& reference) { return known.contains(reference); });
            recover(*list, true);
        } else
            unread << QStringLiteral("inquiries");
    }
    return unread;
}

void TOvernight::PhaseThree()
{
    bool logsPurged = false;
    EachCompany([this, &logsPurged](int i) {
        // The log folder is the same for every company: one purge per pass.
        if (!logsPurged) {
            logsPurged = true;
            try {
                m_steps.LogPurge();
            } catch (const std::exception& e) {
                Error(QStringLiteral("Log purge failed: ") + What(e));
            }
        }
        FinalSteps(i);
    });
}

void TOvernight::FinalSteps(int i)
{
    const TOvernightCompany& company = m_companies.at(i);
    int step = osBundles;
    try {
        StartStep(step);
        Log(QStringLiteral("Running Bundle Reports for ") + company.Name);
        MarkUnflagged(i, step, m_steps.BundleReports(company, m_settings.LastDateProcessed.date(), i == 0),
                      QStringLiteral("Bundle reports"));
        step = osMaintenance;
        if (!CompanyMaintenance(i))
            return;
        step = osTablePurge;
        StartStep(step);
        MarkUnflagged(i, step, m_steps.FilePurge(company), QStringLiteral("File purge"));
        step = osFinalBackup;
        FinalBackup(i);
        step = osPosting;
        if (m_steps.PostingWanted()) {
            Log(QStringLiteral("Running Accounting Interface for ") + company.Name);
            MarkUnflagged(i, step, m_steps.Post(PostingDate(m_settings.LastDateProcessed, m_settings.NextRun)),
                          QStringLiteral("Accounting posting"));
        }
    } catch (const std::exception& e) {
        // An error no step catches fails the company; the pass goes on with the next one.
        Fail(i, step, What(e));
    }
}

void TOvernight::StartStep(int step)
{
    if (m_view)
        m_view->StepRunning(step, true);
}

// A step that does not flag the company still shows and logs its failure.
void TOvernight::MarkUnflagged(int i, int step, bool ok, const QString& what)
{
    Mark(i, step, !ok);
    if (!ok)
        Error(QStringLiteral("%1 failed for %2").arg(what, m_companies.at(i).Name));
}

// The company's maintenance jobs in order; a database error fails the company and ends its steps (false).
bool TOvernight::CompanyMaintenance(int i)
{
    StartStep(osMaintenance);
    Log(QStringLiteral("Doing Company Maintenance for ") + m_companies.at(i).Name);
    try {
        for (const QString& job : {QStringLiteral("UpdateRegT"), QStringLiteral("PurgeRegTPurge"),
                                  QStringLiteral("PurgeInquiry"), QStringLiteral("PurgeInventory"),
                                  QStringLiteral("PurgeAcct")}) {
            Log(job);
            m_steps.DataMaintenance(job);
        }
    } catch (const kyx::db::DbError& e) {
        Fail(i, osMaintenance, What(e));
        return false;
    }
    Log(QStringLiteral("Finished Company Maintenance"));
    Mark(i, osMaintenance, false);
    return true;
}

void TOvernight::FinalBackup(int i)
{
    const TOvernightCompany& company = m_companies.at(i);
    StartStep(osFinalBackup);
    Log(QStringLiteral("Doing final database backup for %1").arg(company.Name));
    const bool saved = m_steps.Backup(company, ArchivePath(company.Folder, m_root, QStringLiteral("post")));
    if (saved)
        Log(QStringLiteral("Final backup complete"));
    MarkUnflagged(i, osFinalBackup, saved, QStringLiteral("Final backup"));
}

void TOvernight::FinishFlags()
{
    m_out.Ok = !m_out.Flags.contains(QStringLiteral("T"));
    for (int i = 0; i < m_companies.size(); ++i) {
        MakeCurrent(i);
        m_steps.SetDone(m_companies.at(i).Id, !m_out.Ok && m_out.Flags.at(i) == QStringLiteral("F"));
    }
}
