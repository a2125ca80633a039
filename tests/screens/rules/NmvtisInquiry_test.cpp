// The NMVTIS inquiry's road from the gateway's answer to the archived report: one reprint on "D009", names to
// the millisecond that never reuse an existing file, the seven-day purge, and the answers without a report.
#include "screens/rules/NmvtisInquiry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

const QString Vin = QStringLiteral("1HGCM82633A004352");
// A fixed moment with 42 milliseconds, which appear in archive names as the final "042". The
// inquiry is handed this time, so names and file ages can be worked out beforehand.
const QDateTime Now(QDate(2026, 12, 13), QTime(9, 5, 7, 42));

// Returns nothing because ASSERT_TRUE needs a void function. A failed open ends this helper but
// not the test that called it.
void Write(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A file that cannot be opened gives empty content, so a missing report shows up as a failed
// comparison.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A gateway that answers each call from a script: status, result, and whether a report file comes with it.
struct ScriptedGateway {
    struct Answer {
        QString status;
        bool result = false;
        QByteArray report;
        QString consent, message;
    };
    // One entry for each call, runs and reprints counted together in the order in which they are
    // made.
    QList<Answer> answers;
    int runs = 0, reprints = 0;
    kyx::TNMVTISParams sent;

    // Plays the gateway's part for a run and a reprint alike: keeps the request, then writes the
    // scripted answer into the same parameters and, if there is a report, puts the file into the
    // folder it is given.
    void answer(kyx::TNMVTISParams& p, const QString& folder)
    {
        // The copy is taken before the answer is filled in, so that a test sees the parameters as
        // the inquiry sent them. A reprint overwrites the copy of the run.
        sent = p;
        // The callers raise their counter first, so the first run reads entry 1 + 0 - 1 = 0 and a
        // reprint after it entry 1 + 1 - 1 = 1. Past the end of the script, value() gives a
        // default answer without result or report.
        const Answer a = answers.value(runs + reprints - 1);
        p.FStatus = a.status;
        p.FResult = a.result;
        p.FConsentSiteURL = a.consent;
        p.FMessage_ = a.message;
        if (!a.report.isEmpty())
            Write(QDir(folder).filePath(QStringLiteral("NMVTIS.PDF")), a.report);
    }
    // The callbacks hold a pointer to this object, so it has to outlive the gateway it hands out.
    TNmvtisGateway gateway()
    {
        TNmvtisGateway g;
        // The request is ignored and default parameters are returned, so the token and VIN seen in
        // a test were filled in by the inquiry itself.
        g.newParams = [](const TNmvtisRequest&) { return kyx::TNMVTISParams{}; };
        g.run = [this](kyx::TNMVTISParams& p, const QString& f) {
            ++runs;
            answer(p, f);
        };
        g.reprint = [this](kyx::TNMVTISParams& p, const QString& f) {
            ++reprints;
            answer(p, f);
        };
        return g;
    }
};

TNmvtisRequest Request(bool force = false)
{
    TNmvtisRequest r;
    // In small letters on purpose: the check against Vin then shows that the inquiry turns it to
    // upper case.
    r.vin = Vin.toLower();
    r.stateCode = QStringLiteral("PA");
    r.accessToken = QStringLiteral("TOKEN-FROM-SETTINGS");
    r.force = force;
    return r;
}

TEST(NmvtisInquiry, ArchiveNameCarriesTheMilliseconds)
{
    // The time 9:05:07.042 is written without separators as "090507042", right behind the VIN. The
    // name carries no date.
    EXPECT_EQ(NmvtisArchiveName(QStringLiteral("/data/NMVTIS"), Vin, QTime(9, 5, 7, 42)),
              QStringLiteral("/data/NMVTIS/NMVTIS1HGCM82633A004352090507042.pdf"));
    EXPECT_NE(NmvtisArchiveName(QStringLiteral("/d"), Vin, QTime(9, 5, 7, 42)),
              NmvtisArchiveName(QStringLiteral("/d"), Vin, QTime(9, 5, 7, 43)));
}

TEST(NmvtisInquiry, D009IsFollowedByExactlyOneReprint)
{
    QTemporaryDir root;
    ScriptedGateway g;
    // The second answer repeats "D009" but brings a report. The inquiry has to take it and stop
    // there, since a loop that ran for as long as the status is "D009" would call a third time.
    g.answers = {{QStringLiteral("D009"), false, {}, {}, {}},
                 {QStringLiteral("D009"), true, "%PDF reprinted", {}, {}}};
    // The archive folder does not exist yet; the inquiry makes it when it saves the report.
    const TNmvtisOutcome outcome = RunNmvtisInquiry(Request(), g.gateway(), root.filePath(QStringLiteral("NMVTIS")), Now);
    EXPECT_EQ(g.runs, 1);
    EXPECT_EQ(g.reprints, 1);
    EXPECT_EQ(outcome.reprints, 1);
    EXPECT_EQ(Read(outcome.reportPath), QByteArray("%PDF reprinted"));
    // The request as the window fills it: the token of the settings, the VIN in upper case, no override.
    EXPECT_EQ(g.sent.FVantrelToken, QStringLiteral("TOKEN-FROM-SETTINGS"));
    EXPECT_EQ(g.sent.FVIN, Vin);
    EXPECT_EQ(g.sent.FOverride, QStringLiteral("N"));
    EXPECT_EQ(g.sent.FRequestedBy, QStringLiteral("PAKYX"));
}

TEST(NmvtisInquiry, AnExistingTargetGetsANewNameAndStaysAsItWas)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("NMVTIS"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Worked out from the same folder, VIN and time as the inquiry below uses, so its first choice
    // of name is already taken.
    const QString taken = NmvtisArchiveName(folder, Vin, Now.time());
    Write(taken, "older report");
    ScriptedGateway g;
    g.answers = {{QStringLiteral("0000"), true, "%PDF new", {}, {}}};
    const TNmvtisOutcome outcome = RunNmvtisInquiry(Request(true), g.gateway(), folder, Now);
    EXPECT_EQ(g.sent.FOverride, QStringLiteral("Y"));
    EXPECT_NE(outcome.reportPath, taken);
    EXPECT_EQ(Read(outcome.reportPath), QByteArray("%PDF new"));
    // The older file keeps its content, which a plain move or copy onto the same name would have
    // destroyed.
    EXPECT_EQ(Read(taken), QByteArray("older report"));
}

TEST(NmvtisInquiry, SavingPurgesReportsOlderThanSevenDays)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("NMVTIS"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString old = QDir(folder).filePath(QStringLiteral("NMVTISOLD.pdf"));
    const QString recent = QDir(folder).filePath(QStringLiteral("NMVTISRECENT.pdf"));
    const QString other = QDir(folder).filePath(QStringLiteral("notes.pdf"));
    // The ages are 8, 6 and 8 days before Now. "notes.pdf" is old enough for the purge but does
    // not begin with "NMVTIS", so it shows that the name is checked as well as the age.
    for (const QString& path : {old, recent, other}) {
        Write(path, "x");
        QFile f(path);
        // Qt sets a file time only on an open file, so the file written just above is opened once
        // more.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(path == recent ? Now.addDays(-6) : Now.addDays(-8), QFileDevice::FileModificationTime));
    }
    ScriptedGateway g;
    g.answers = {{QStringLiteral("0000"), true, "%PDF", {}, {}}};
    // The purge comes with the saving of a report, so the script must supply one; the outcome
    // itself is of no interest here.
    RunNmvtisInquiry(Request(), g.gateway(), folder, Now);
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(recent));
    EXPECT_TRUE(QFileInfo::exists(other)); // not a report
}

TEST(NmvtisInquiry, AnswersWithoutAReport)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("NMVTIS"));
    struct Case {
        ScriptedGateway::Answer answer;
        const char* consent;
        const char* message;
    };
    // When a consent address is returned it takes the place of the message, so "NO CONSENT" is
    // dropped and the expected message is empty. A refusal passes on the gateway's own text. A
    // good result without a file gets a fixed sentence, so the clerk is not left without an
    // answer.
    const Case cases[] = {
        {{QStringLiteral("C001"), false, {}, QStringLiteral("https://consent.example.com/x"), QStringLiteral("NO CONSENT")},
         "https://consent.example.com/x", ""},
        {{QStringLiteral("E100"), false, {}, {}, QStringLiteral("VIN IS NOT VALID")}, "", "VIN IS NOT VALID"},
        // A result without its file is no report.
        {{QStringLiteral("0000"), true, {}, {}, {}}, "", "The NMVTIS inquiry returned no report."},
    };
    for (const Case& c : cases) {
        ScriptedGateway g;
        g.answers = {c.answer};
        const TNmvtisOutcome outcome = RunNmvtisInquiry(Request(), g.gateway(), folder, Now);
        EXPECT_TRUE(outcome.reportPath.isEmpty());
        EXPECT_EQ(outcome.consentUrl, QString::fromLatin1(c.consent));
        EXPECT_EQ(outcome.message, QString::fromLatin1(c.message));
        // None of these answers has the status "D009", the one that calls for a reprint.
        EXPECT_EQ(g.reprints, 0);
    }
}

TEST(NmvtisInquiry, ACallThatCannotBeMadeOrAFolderThatCannotBeWrittenIsSaid)
{
    QTemporaryDir root;
    ScriptedGateway g;
    TNmvtisGateway failing = g.gateway();
    // Replaces the run in this copy of the gateway alone. It does not touch the counters of g, so
    // the script set further down still starts with its first entry.
    failing.run = [](kyx::TNMVTISParams&, const QString&) { throw std::runtime_error("The web service NMVTIS cannot be reached"); };
    // The exception must not leave the inquiry; its text becomes the message of the outcome.
    EXPECT_EQ(RunNmvtisInquiry(Request(), failing, root.path(), Now).message,
              QStringLiteral("The web service NMVTIS cannot be reached"));
    // The archive folder's place is a file: nothing is saved and the clerk is told.
    const QString blocked = root.filePath(QStringLiteral("blocked"));
    Write(blocked, "a file");
    g.answers = {{QStringLiteral("0000"), true, "%PDF", {}, {}}};
    // The folder asked for lies beneath an ordinary file, so it cannot be created. The gateway's
    // answer is good, which leaves the folder as the one reason for the empty report path.
    const TNmvtisOutcome outcome = RunNmvtisInquiry(Request(), g.gateway(), QDir(blocked).filePath(QStringLiteral("NMVTIS")), Now);
    EXPECT_TRUE(outcome.reportPath.isEmpty());
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("cannot be created")));
}

} // namespace
