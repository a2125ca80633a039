#include "admin/daily/Overnight.h"
#include "admin/daily/uFilePurge.h"

#include "platform/db/DbError.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <stdexcept>

namespace
{

// What a step does for a company.
enum Result { ok, fails, throws };

struct CompanyScript {
    Result backup = ok, fixAll = ok, session = ok, bundles = ok, maintenance = ok, filePurge = ok, finalBackup = ok;
    bool done = false;
};

class FakeSteps : public IOvernightSteps
{
public:
    explicit FakeSteps(std::vector<CompanyScript> companyScripts) : scripts(std::move(companyScripts)) {}

    std::vector<CompanyScript> scripts;
    bool killAll = true, postingWanted = false, postOk = true;
    bool recoverListThrows = false;
    std::optional<QStringList> controls = QStringList{}, inquiries = QStringList{}; // the host holds none
    QStringList completeControls, knownInquiries;
    int current = 1;
    std::map<int, bool> doneWritten;
    QStringList calls;
    QList<QStringList> recovered;
    QStringList postDates, backups;
    int logPurges = 0, sessions = 0, opened = 0, closes = 0;

    const CompanyScript& S() const { return scripts.at(current - 1); }
    bool Act(Result r, const QString& what)
    {
        calls << QStringLiteral("%1:%2").arg(what).arg(current);
        if (r == throws) {
            if (what == QStringLiteral("maintenance"))
                throw kyx::db::DbError(kyx::db::DbError::Kind::Locked, QStringLiteral("locked"));
            throw std::runtime_error("aborted");
        }
        return r == ok;
    }

    bool KillAll() override { return killAll; }
    QList<TOvernightCompany> Companies() override
    {
        QList<TOvernightCompany> list;
        for (int i = 0; i < int(scripts.size()); ++i)
            list << TOvernightCompany{i + 1, QStringLiteral("Co%1").arg(i + 1), QStringLiteral("/nowhere/%1").arg(i + 1)};
        return list;
    }
    int CurrentCompanyId() override { return 1; }
    void MakeCurrent(int id) override { current = id; }
    bool IsDone(int id) override { return scripts.at(id - 1).done; }
    void SetDone(int id, bool done) override { doneWritten[id] = done; }
    void Cleanup() override { calls << QStringLiteral("cleanup"); }
    bool Backup(const TOvernightCompany&, const QString& zip) override
    {
        backups << zip;
        return Act(zip.endsWith(QStringLiteral("pre.zip")) ? S().backup : S().finalBackup, QStringLiteral("backup"));
    }
    bool FixAll(const TOvernightCompany&) override { return Act(S().fixAll, QStringLiteral("fix")); }
    bool OpenHostSession(const TOvernightCompany&) override
    {
        ++sessions;
        const bool open = Act(S().session, QStringLiteral("session"));
        opened += open ? 1 : 0;
        return open;
    }
    void CloseHostSession() override { ++closes; }
    // Not a step of a company: the host's messages follow whichever company is current.
    void EnableHostMessages() override { calls << QStringLiteral("messages@%1").arg(current); }
    std::optional<QStringList> RecoverList(const QDate&, const QDate&, QChar kind) override
    {
        if (recoverListThrows)
            throw std::runtime_error("host answered garbage");
        calls << QStringLiteral("list%1:%2").arg(kind).arg(current);
        return kind == QLatin1Char('I') ? inquiries : controls;
    }
    bool RegistrationComplete(const QString& c) override { return completeControls.contains(c); }
    QStringList KnownInquiryReferences() override { return knownInquiries; }
    void Recover(const QStringList& list, bool areInquiries) override
    {
        recovered << (QStringList{areInquiries ? QStringLiteral("I") : QStringLiteral("R")} + list);
    }
    void LogPurge() override { ++logPurges; }
    bool BundleReports(const TOvernightCompany&, const QDate&, bool) override
    {
        return Act(S().bundles, QStringLiteral("bundles"));
    }
    void DataMaintenance(const QString&) override { Act(S().maintenance, QStringLiteral("maintenance")); }
    bool FilePurge(const TOvernightCompany&) override { return Act(S().filePurge, QStringLiteral("purge")); }
    bool PostingWanted() override { return postingWanted; }
    bool Post(const QString& date) override
    {
        postDates << date;
        return postOk;
    }
};

TOvernightSettings Settings(TStationType station, const QString& state = QStringLiteral("PA"))
{
    TOvernightSettings s;
    s.Station = station;
    s.StateName = state;
    s.LastDateProcessed = QDateTime(QDate(2026, 3, 9), QTime(0, 0));
    s.NextRun = QDateTime(QDate(2026, 3, 10), QTime(1, 37));
    s.Now = QDateTime(QDate(2026, 3, 10), QTime(8, 5));
    return s;
}

struct PassRun {
    TOvernightOutcome out;
    QStringList errors, daily;
};

PassRun Pass(FakeSteps& steps, const TOvernightSettings& settings)
{
    PassRun run;
    TOvernight pass(steps, nullptr, settings, [&run](TLogType type, TMsgDlgType, const QString& line) {
        (type == ltError ? run.errors : run.daily) << line;
    });
    run.out = pass.Run();
    return run;
}

// The failed marks as "step@company" (companies counted from 0).
std::set<QString> FailedMarks(const TOvernightOutcome& out)
{
    std::set<QString> marks;
    for (const TOvernightMark& m : out.Marks)
        if (m.Failed)
            marks.insert(QStringLiteral("%1@%2").arg(m.Step).arg(m.CompanyIndex));
    return marks;
}

} // namespace

// Station type x state x step outcomes x done presets -> flags, failed marks, done flags written, settings moved.
TEST(Overnight, PassOutcomes)
{
    struct Case {
        const char* name;
        TStationType station;
        const char* state;
        std::vector<CompanyScript> companies;
        const char* flags;
        std::set<QString> failedMarks;
        std::vector<bool> doneAfter;
        int sessions;
    };
    const CompanyScript good;
    CompanyScript badBackup;
    badBackup.backup = fails;
    CompanyScript repairFalse;
    repairFalse.fixAll = fails;
    CompanyScript repairAbort;
    repairAbort.fixAll = throws;
    CompanyScript noSession;
    noSession.session = fails;
    CompanyScript dbError;
    dbError.maintenance = throws;
    CompanyScript softFailures;
    softFailures.bundles = fails;
    softFailures.filePurge = fails;
    softFailures.finalBackup = fails;
    CompanyScript finalThrows;
    finalThrows.finalBackup = throws;
    CompanyScript done;
    done.done = true;
    const std::vector<Case> cases = {
        {"all pass on a single station", stSingle, "PA", {good, good, good}, "FFF", {}, {false, false, false}, 0},
        {"title clerk opens a session per company", stTitleClerk, "PA", {good, good}, "FF", {}, {false, false}, 2},
        {"CA skips the host", stTitleClerk, "CA", {noSession, good}, "FF", {}, {false, false}, 0},
        {"dealer station never opens a session", stFnI, "PA", {noSession}, "F", {}, {false}, 0},
        {"failed initial backup", stTitleClerk, "PA", {good, badBackup, good}, "FTF", {"0@1"}, {true, false, true}, 2},
        {"repair that could not mend fails step 1", stSingle, "PA", {repairFalse, good}, "TF", {"1@0"}, {false, true}, 0},
        {"repair abort fails step 1", stSingle, "PA", {good, repairAbort}, "FT", {"1@1"}, {true, false}, 0},
        {"host session refused", stRemoteTC, "PA", {good, noSession}, "FT", {"2@1"}, {true, false}, 2},
        {"database error in maintenance", stSingle, "PA", {dbError, good}, "TF", {"4@0"}, {false, true}, 0},
        {"soft failures show red but keep the flag", stSingle, "PA", {softFailures}, "F", {"3@0", "5@0", "6@0"},
         {false}, 0},
        {"an error no step catches fails the company", stSingle, "PA", {finalThrows, good}, "TF", {"6@0"},
         {false, true}, 0},
        {"done companies are skipped and stay done", stTitleClerk, "PA", {done, badBackup}, "FT", {"0@1"},
         {true, false}, 0},
        {"rest of a partly failed pass succeeds", stTitleClerk, "PA", {done, good}, "FF", {}, {false, false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSteps steps(c.companies);
        const PassRun run = Pass(steps, Settings(c.station, QString::fromLatin1(c.state)));
        ASSERT_TRUE(run.out.Started);
        EXPECT_EQ(run.out.Flags.join(QString()), QString::fromLatin1(c.flags));
        EXPECT_EQ(FailedMarks(run.out), c.failedMarks);
        for (int i = 0; i < int(c.doneAfter.size()); ++i)
            EXPECT_EQ(steps.doneWritten.at(i + 1), c.doneAfter[i]) << "company " << i;
        EXPECT_EQ(steps.sessions, c.sessions);
        EXPECT_EQ(steps.closes, steps.opened);
        const bool passed = !QString::fromLatin1(c.flags).contains(QLatin1Char('T'));
        EXPECT_EQ(run.out.Ok, passed);
        EXPECT_EQ(run.out.NextRun.has_value(), passed);
        EXPECT_EQ(run.out.LastDateProcessed.has_value(), passed);
        // Every flagged company has an error line naming it.
        for (int i = 0; i < run.out.Flags.size(); ++i)
            if (run.out.Flags.at(i) == QStringLiteral("T")) {
                EXPECT_TRUE(run.errors.contains(QStringLiteral("Daily processing failed for Co%1").arg(i + 1)));
            }
        EXPECT_EQ(run.errors.isEmpty(), c.failedMarks.empty());
    }
}

TEST(Overnight, FailedCompanyIsLeftOutOfLaterPhases)
{
    CompanyScript bad;
    bad.backup = fails;
    FakeSteps steps({CompanyScript{}, bad});
    Pass(steps, Settings(stTitleClerk));
    for (const QString& call : std::as_const(steps.calls))
        if (call.endsWith(QStringLiteral(":2"))) {
            EXPECT_EQ(call, QStringLiteral("backup:2"));
        }
}

TEST(Overnight, SuccessMovesSettingsToTomorrowAtTheSameTime)
{
    FakeSteps steps({CompanyScript{}});
    const PassRun run = Pass(steps, Settings(stSingle));
    ASSERT_TRUE(run.out.Ok);
    EXPECT_EQ(*run.out.NextRun, QDateTime(QDate(2026, 3, 11), QTime(1, 37)));
    EXPECT_EQ(*run.out.LastDateProcessed, QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
    EXPECT_EQ(steps.current, 1); // the company current before the pass is current again
}

TEST(Overnight, NothingStartsWhileAWindowStaysOpen)
{
    FakeSteps steps({CompanyScript{}});
    steps.killAll = false;
    const PassRun run = Pass(steps, Settings(stSingle));
    EXPECT_FALSE(run.out.Started);
    EXPECT_FALSE(run.out.NextRun.has_value());
    EXPECT_TRUE(steps.calls.isEmpty());
    EXPECT_TRUE(steps.doneWritten.empty());
}

// An exception in the host phase is logged and fails only the companies the phase still had to process.
TEST(Overnight, HostPhaseExceptionSparesDoneCompanies)
{
    CompanyScript done;
    done.done = true;
    FakeSteps steps({done, CompanyScript{}, CompanyScript{}});
    steps.recoverListThrows = true;
    const PassRun run = Pass(steps, Settings(stTitleClerk));
    EXPECT_EQ(run.out.Flags.join(QString()), QStringLiteral("FTT"));
    EXPECT_EQ(FailedMarks(run.out), (std::set<QString>{QStringLiteral("2@1"), QStringLiteral("2@2")}));
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Host communications: host answered garbage")));
    EXPECT_TRUE(steps.doneWritten.at(1));
    EXPECT_EQ(steps.closes, steps.opened);
}

TEST(Overnight, RecoveryDropsWhatTheCompanyAlreadyHolds)
{
    struct Case {
        TStationType station;
        std::optional<QStringList> controls, inquiries;
        QStringList recovered; // "R"/"I" then the controls, one entry per queue
        bool noneRemaining;
    };
    const QStringList complete{QStringLiteral("C1")};
    const QStringList known{QStringLiteral("Q1")};
    const std::vector<Case> cases = {
        // The remote title clerk drops complete registrations and never asks for inquiries.
        {stRemoteTC,
         QStringList{QStringLiteral("C1"), QStringLiteral(" C2 ")},
         QStringList{QStringLiteral("Q9")},
         {QStringLiteral("R|C2")},
         false},
        {stRemoteTC, QStringList{QStringLiteral("C1")}, std::nullopt, {}, true},
        // The title clerk keeps registrations and drops known inquiry references.
        {stTitleClerk,
         QStringList{QStringLiteral("C1")},
         QStringList{QStringLiteral("Q1"), QStringLiteral("Q2")},
         {QStringLiteral("R|C1"), QStringLiteral("I|Q2")},
         false},
        // An empty list is an answer: nothing to recover, and the step passes.
        {stTitleClerk, QStringList{}, QStringList{QStringLiteral("Q1")}, {}, true},
    };
    for (const Case& c : cases) {
        FakeSteps steps({CompanyScript{}});
        steps.controls = c.controls;
        steps.inquiries = c.inquiries;
        steps.completeControls = complete;
        steps.knownInquiries = known;
        const PassRun run = Pass(steps, Settings(c.station));
        QStringList got;
        for (const QStringList& queue : std::as_const(steps.recovered))
            got << queue.join(QLatin1Char('|'));
        EXPECT_EQ(got, c.recovered);
        EXPECT_EQ(run.daily.contains(QStringLiteral("No control numbers remaining in RecoverList.  Skipping RCVRs.")),
                  c.noneRemaining);
        EXPECT_TRUE(run.out.Ok);
    }
}

// A list the host did not give fails the company's host step; the session is still closed and the other list is
// still recovered.
TEST(Overnight, AListTheHostDidNotGiveFailsTheHostStep)
{
    struct Case {
        const char* name;
        TStationType station;
        std::optional<QStringList> controls, inquiries;
        QStringList recovered;
        const char* error; // the reason logged, empty when the step passes
    };
    const QStringList one{QStringLiteral("C2")};
    const std::vector<Case> cases = {
        {"no registrations list",
         stTitleClerk,
         std::nullopt,
         one,
         {QStringLiteral("I|C2")},
         "The host's list of transactions could not be read for Co2"},
        {"no inquiries list",
         stTitleClerk,
         one,
         std::nullopt,
         {QStringLiteral("R|C2")},
         "The host's list of inquiries could not be read for Co2"},
        {"neither",
         stTitleClerk,
         std::nullopt,
         std::nullopt,
         {},
         "The host's list of transactions and inquiries could not be read for Co2"},
        {"remote station, no list",
         stRemoteTC,
         std::nullopt,
         one,
         {},
         "The host's list of transactions could not be read for Co2"},
        {"remote station, inquiries are not asked for", stRemoteTC, one, std::nullopt, {QStringLiteral("R|C2")}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompanyScript done;
        done.done = true;
        FakeSteps steps({done, CompanyScript{}});
        steps.controls = c.controls;
        steps.inquiries = c.inquiries;
        const PassRun run = Pass(steps, Settings(c.station));
        QStringList got;
        for (const QStringList& queue : std::as_const(steps.recovered))
            got << queue.join(QLatin1Char('|'));
        EXPECT_EQ(got, c.recovered);
        EXPECT_EQ(steps.closes, steps.opened);
        const bool fails = *c.error != 0;
        EXPECT_EQ(run.out.Flags.join(QString()), fails ? QStringLiteral("FT") : QStringLiteral("FF"));
        const std::set<QString> failedMarks = fails ? std::set<QString>{QStringLiteral("2@1")} : std::set<QString>{};
        const QStringList errors =
            fails ? QStringList{QString::fromLatin1(c.error), QStringLiteral("Daily processing failed for Co2")}
                  : QStringList{};
        EXPECT_EQ(FailedMarks(run.out), failedMarks);
        EXPECT_EQ(run.errors, errors);
        EXPECT_EQ(run.out.Ok, !fails);
    }
}

TEST(Overnight, LogPurgeRunsOncePerPass)
{
    FakeSteps steps({CompanyScript{}, CompanyScript{}, CompanyScript{}});
    Pass(steps, Settings(stSingle));
    EXPECT_EQ(steps.logPurges, 1);
}

TEST(Overnight, PostingRunsWhenWantedAndShowsItsFailure)
{
    FakeSteps steps({CompanyScript{}});
    steps.postingWanted = true;
    steps.postOk = false;
    TOvernightSettings settings = Settings(stSingle);
    settings.LastDateProcessed = QDateTime(); // never processed: the day before the planned run
    const PassRun run = Pass(steps, settings);
    EXPECT_EQ(steps.postDates, QStringList{QStringLiteral("03/09/2026")});
    EXPECT_EQ(FailedMarks(run.out), std::set<QString>{QStringLiteral("7@0")});
    EXPECT_TRUE(run.out.Ok);
    EXPECT_EQ(TOvernight::PostingDate(QDateTime(QDate(2026, 2, 28), QTime()), QDateTime()),
              QStringLiteral("02/28/2026"));
}

TEST(Overnight, ArchivesOfAnEarlierPassAreNotReplaced)
{
    kyxtest::ScratchDir dir;
    const QString folder = dir.path();
    EXPECT_EQ(TOvernight::ArchivePath(folder, QStringLiteral("20260309"), QStringLiteral("pre")),
              folder + QStringLiteral("/Backup/20260309pre.zip"));
    dir.write(QStringLiteral("Backup/20260309pre.zip"), "x");
    dir.write(QStringLiteral("Backup/20260309pre-2.zip"), "x");
    EXPECT_EQ(TOvernight::ArchivePath(folder, QStringLiteral("20260309"), QStringLiteral("pre")),
              folder + QStringLiteral("/Backup/20260309pre-3.zip"));
    EXPECT_EQ(TOvernight::ArchivePath(folder, QStringLiteral("20260309"), QStringLiteral("post")),
              folder + QStringLiteral("/Backup/20260309post.zip"));
}

TEST(Overnight, EveryCompanyGetsMarks)
{
    FakeSteps steps(std::vector<CompanyScript>(9));
    const PassRun run = Pass(steps, Settings(stSingle));
    std::set<int> companies;
    for (const TOvernightMark& m : run.out.Marks)
        companies.insert(m.CompanyIndex);
    EXPECT_EQ(companies.size(), 9u);
}

// Phase 2 asks the host for the messages of the company made current last, on every station, once; "CA" has no
// phase 2.
TEST(Overnight, HostMessagesAreAskedForTheCompanyMadeCurrentLast)
{
    struct Case {
        TStationType station;
        const char* state;
        QStringList calls;
    };
    const Case cases[] = {
        {stTitleClerk, "PA", {QStringLiteral("messages@3")}},
        {stSingle, "PA", {QStringLiteral("messages@3")}},
        {stTitleClerk, "CA", {}},
    };
    for (const Case& c : cases) {
        FakeSteps steps({CompanyScript{}, CompanyScript{}, CompanyScript{}});
        Pass(steps, Settings(c.station, QString::fromLatin1(c.state)));
        EXPECT_EQ(steps.calls.filter(QStringLiteral("messages@")), c.calls) << c.station << c.state;
        if (!c.calls.isEmpty() && c.station == stTitleClerk) {
            EXPECT_LT(steps.calls.indexOf(QStringLiteral("messages@3")), steps.calls.indexOf(QStringLiteral("session:1")))
                << "before the first host session";
        }
    }
}

namespace
{
// The pass's archives on disk and the real purge of dated files, over a scratch company folder.
class ArchivingSteps : public FakeSteps
{
public:
    ArchivingSteps(const QString& companyFolder, int days)
        : FakeSteps(std::vector<CompanyScript>(1)), folder(companyFolder), purgeDays(days)
    {
    }
    QList<TOvernightCompany> Companies() override { return {{1, QStringLiteral("Co1"), folder}}; }
    bool Backup(const TOvernightCompany& company, const QString& zip) override
    {
        QDir().mkpath(QFileInfo(zip).absolutePath());
        QFile file(zip);
        return FakeSteps::Backup(company, zip) && file.open(QIODevice::WriteOnly) && file.write("zip") == 3;
    }
    bool FilePurge(const TOvernightCompany&) override
    {
        TFilePurge::PurgeDatedFiles(folder + QStringLiteral("/Backup"), purgeDays, now);
        return true;
    }
    QString folder;
    int purgeDays;
    QDateTime now;
};

// After weeks without a pass the archives are named after that old day; the purge of the same pass, and the
// passes of the next days, keep them for the days set, counted from the day they were written.
TEST(Overnight, APassKeepsTheArchivesItWroteAfterALongPause)
{
    kyxtest::ScratchDir dir;
    ArchivingSteps steps(dir.file(QStringLiteral("Company 1")), 30);
    TOvernightSettings settings = Settings(stSingle);
    settings.Now = QDateTime::currentDateTime(); // the archives are written now
    settings.LastDateProcessed = QDateTime(settings.Now.date().addDays(-107), QTime(0, 0));
    settings.NextRun = settings.Now.addSecs(-3600);
    const QString paused = settings.LastDateProcessed.date().toString(QStringLiteral("yyyyMMdd"));
    struct Day {
        int after;     // days after the first pass
        QString named; // the day the pass names its archives after
    };
    const Day days[] = {{0, paused},
                        {1, settings.Now.date().toString(QStringLiteral("yyyyMMdd"))},
                        {29, settings.Now.date().addDays(1).toString(QStringLiteral("yyyyMMdd"))}};
    QStringList expected;
    for (const Day& day : days) {
        TOvernightSettings s = settings;
        s.Now = settings.Now.addDays(day.after);
        s.LastDateProcessed = QDateTime(QDate::fromString(day.named, QStringLiteral("yyyyMMdd")), QTime(0, 0));
        steps.now = s.Now;
        ASSERT_TRUE(Pass(steps, s).out.Ok);
        expected << day.named + QStringLiteral("post.zip") << day.named + QStringLiteral("pre.zip");
        QStringList kept = QDir(steps.folder + QStringLiteral("/Backup")).entryList(QDir::Files, QDir::Name);
        QStringList want = expected;
        want.sort();
        EXPECT_EQ(kept.join(u' ').toStdString(), want.join(u' ').toStdString()) << "after " << day.after << " days";
    }
    // Written more than 30 days back, they go.
    TFilePurge::PurgeDatedFiles(steps.folder + QStringLiteral("/Backup"), 30, settings.Now.addDays(32));
    EXPECT_TRUE(QDir(steps.folder + QStringLiteral("/Backup")).entryList(QDir::Files).isEmpty());
}
} // namespace
