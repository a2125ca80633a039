// The agreement check of a log-on: the service's answer first, then the exempt stations and companies, then
// the company's local state, which either shows the agreement or is reported to the service.
#include "admin/session/uConfidAgreementCheck.h"

#include "framework/cKyxMessage.h"
#include "support/TestClock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{

// Runs each row in a new scratch folder with its own recorded service calls, so no acceptance or
// report carries over from the row before.
TEST(CheckConfidAgreement, ServiceAnswerExemptionsAndLocalStateDecideInThatOrder)
{
    // Recent: accepted a month ago by this clerk, who gave a name; RecentOther: by another user.
    enum class Local { Never, Recent, RecentOther, YearOld };
    // A status of nullopt means the service gave no answer. Like "NOT FOUND", it settles nothing,
    // and the check moves on to the exemptions and the local state. "SUCCESS" ends the check even
    // though nothing is stored locally.
    const struct {
        std::optional<const char*> status;
        TStationType station;
        TCompanyType company;
        Local local;
        TConfidAgreementOutcome outcome;
    } cases[] = {
        {"SUCCESS", stTitleClerk, ctDealer, Local::Never, TConfidAgreementOutcome::AcceptedAtService},
        {"NOT FOUND", stDLDV, ctDealer, Local::Never, TConfidAgreementOutcome::Exempt},
        {"NOT FOUND", stSupport, ctDealer, Local::Never, TConfidAgreementOutcome::Exempt},
        {std::nullopt, stTitleClerk, ctDLDV, Local::Never, TConfidAgreementOutcome::Exempt},
        {std::nullopt, stTitleClerk, ctDLDVOOS, Local::Never, TConfidAgreementOutcome::Exempt},
        {std::nullopt, stSingle, ctSupport, Local::Never, TConfidAgreementOutcome::Exempt},
        {"NOT FOUND", stTitleClerk, ctDealer, Local::Never, TConfidAgreementOutcome::Shown},
        {std::nullopt, stFnI, ctDealer, Local::YearOld, TConfidAgreementOutcome::Shown},
        {"NOT FOUND", stTitleClerk, ctDealer, Local::Recent, TConfidAgreementOutcome::Reported},
        {std::nullopt, stRemoteTC, ctDealer, Local::Recent, TConfidAgreementOutcome::Reported},
        // The service refuses an acceptance without a name: one the workstation cannot name is not sent.
        {"NOT FOUND", stTitleClerk, ctDealer, Local::RecentOther, TConfidAgreementOutcome::NotReported},
    };
    // A fixed clock keeps the ages of the acceptances the same whenever the test runs.
    const kyxtest::FixedClock clock;
    for (const auto& c : cases) {
        kyxtest::ScratchDir dir;
        TConfidAgreement local(dir.path(), clock.today());
        // Never leaves the folder without an acceptance. The others are dated 30 days back, or 400
        // days back to be more than a year old. The user is stored as "clerk1" while the query
        // asks for "CLERK1", so the Recent rows also need a match that ignores case.
        if (c.local != Local::Never)
            local.RecordAcceptance(clock.now().addDays(c.local == Local::YearOld ? -400 : -30),
                                   c.local == Local::RecentOther ? QStringLiteral("CLERK2") : QStringLiteral("clerk1"),
                                   QStringLiteral("ANN OWNER"));
        // These stay empty unless the service functions below are called, which is how the checks
        // tell that a call was made.
        TConfidAgreementQuery asked, reported;
        QString reportedDate;
        int shown = 0;
        TConfidAgreementService service;
        service.getStatus = [&](const TConfidAgreementQuery& q) -> std::optional<QString> {
            asked = q;
            return c.status ? std::optional<QString>(QLatin1String(*c.status)) : std::nullopt;
        };
        service.setStatus = [&](const TConfidAgreementQuery& q, const QString& date) {
            reported = q;
            reportedDate = date;
        };
        // The query names the user CLERK ONE, deliberately different from the ANN OWNER of the
        // stored acceptance, so the report shows which name was used.
        const TConfidAgreementQuery query{QStringLiteral("PA"), QStringLiteral("CLERK1"), QStringLiteral("CLERK ONE"),
                                          QStringLiteral("DEMO01"), QStringLiteral("HW"), QStringLiteral("12345678"),
                                          QStringLiteral("UCA"), QStringLiteral("2")};
        const auto outcome = CheckConfidAgreement(query, c.station, c.company, local, service, [&] { ++shown; });
        EXPECT_EQ(outcome, c.outcome) << int(c.station) << '/' << int(c.company) << '/' << int(c.local);
        EXPECT_EQ(asked.userId, QStringLiteral("CLERK1")); // the service is always asked first
        // The agreement is shown exactly once for the Shown outcome and not at all for the others.
        EXPECT_EQ(shown, c.outcome == TConfidAgreementOutcome::Shown ? 1 : 0);
        if (c.outcome == TConfidAgreementOutcome::Reported) {
            // The report carries the date of the stored acceptance, not the day of the log-on.
            EXPECT_EQ(reportedDate, local.UCALastAceeptDate());
            // The name comes from the acceptance and replaces the one in the query, while other
            // fields such as din are passed on unchanged.
            EXPECT_EQ(reported.userName, QStringLiteral("ANN OWNER"));
            EXPECT_EQ(reported.din, QStringLiteral("12345678"));
        } else {
            // The date is set just by setStatus, so an empty one shows that nothing was reported,
            // NotReported included.
            EXPECT_TRUE(reportedDate.isEmpty());
        }
    }
}

// Uses several objects over one folder: what the first records must be found by the later ones,
// each with its own idea of today.
TEST(ConfidAgreement, AnAcceptanceIsStoredAndReadBackForTheCompany)
{
    kyxtest::ScratchDir dir;
    TConfidAgreement before(dir.path());
    // With nothing stored, the user has to be asked.
    EXPECT_TRUE(before.PromptUserForAgree());
    const QDateTime when(QDate(2026, 3, 4), QTime(10, 0));
    before.RecordAcceptance(when, QStringLiteral("CLERK1"), QStringLiteral("ANN OWNER"));
    // About nine months after the acceptance, so it still counts and there is no prompt.
    TConfidAgreement after(dir.path(), QDate(2026, 12, 1));
    EXPECT_TRUE(after.UCAgreementAccepted());
    // The name is found whatever the case of the user id. Another user or an empty id gets an
    // empty name, not the name of whoever accepted.
    EXPECT_EQ(after.AcceptedName(QStringLiteral("clerk1")), QStringLiteral("ANN OWNER"));
    EXPECT_TRUE(after.AcceptedName(QStringLiteral("CLERK2")).isEmpty());
    EXPECT_TRUE(after.AcceptedName(QString()).isEmpty());
    EXPECT_FALSE(after.PromptUserForAgree());
    // The date is given as month/day/year, so 4 March reads 03/04.
    EXPECT_EQ(after.UCALastAceeptDate(), QStringLiteral("03/04/2026"));
    // A year and two days after the acceptance, it has run out and the user is asked again.
    TConfidAgreement yearLater(dir.path(), QDate(2027, 3, 6));
    EXPECT_TRUE(yearLater.PromptUserForAgree());
}

} // namespace
