// The log-on against the simulated host: good log-on, refused passwords, an expired password, the station type
// each host role gives, the verification method and a company switch under a window that refuses to close.
#include "admin/session/uLogon.h"

#include "../../hostsim/HostSimProcess.h"
#include "platform/vantrel/Vantrel.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace
{

// as() falls back on this when a test gives no password, and the first test searches the cached
// text for it to show that the clear password was not stored there.
const QString Demo = QStringLiteral("demo");

// Each dialog and workstation callback is a lambda over the fixture's own fields. A test sets
// answers and flags, runs Login against the simulated host, then reads the counters and the last
// values to see which steps were reached.
class LogonTest : public ::testing::Test
{
protected:
    LogonTest() : library(host.config())
    {
        // The flag is recorded before the list is looked at, so a question that finds no answer
        // left still shows in setupShown. An empty list gives nullopt, like a clerk who gives up,
        // so a test cannot hang on an extra question.
        ui.askLogon = [this](bool showSetup) -> std::optional<TLogonChoice> {
            setupShown.append(showSetup);
            if (answers.isEmpty())
                return std::nullopt;
            return answers.takeFirst();
        };
        ui.askVerificationMethod = [this](const QString&) {
            ++verificationQuestions;
            return verificationOk;
        };
        station.companyCount = [] { return 2; };
        // Id 1 is DEMO01 and any other id is DEMO02, so as(2, "CLERK2") asks for DEMO02.
        station.companyHostCode = [](int id) { return id == 1 ? QStringLiteral("DEMO01") : QStringLiteral("DEMO02"); };
        // Read back at each call, so a second Login sees the company and user the first one left
        // through makeCurrent. That is how the same company and user can be told from a change.
        station.currentCompanyId = [this] { return companyId; };
        station.storedUserId = [this] { return userId; };
        station.productVersion = [] { return QStringLiteral("1.0.0.1"); };
        station.killAll = [this] {
            ++killAlls;
            return windowsClose;
        };
        // A refusal leaves companyId and userId as they were, which lets a test prove that the
        // previous company stayed current.
        station.makeCurrent = [this](int id, const QString& user) {
            if (!companyOpens)
                return false;
            companyId = id;
            userId = user;
            return true;
        };
        station.resetCompanyDatabases = [this] { ++databaseResets; };
        station.fixDataModules = [this] { ++fixes; };
        // The three parts are joined with slashes so that one comparison checks company code, user
        // and password handle together.
        station.cacheCredentials = [this](const QString& code, const QString& user, const QString& password) {
            cached = code + QLatin1Char('/') + user + QLatin1Char('/') + password;
        };
        station.setStationType = [this](TStationType t) { stationType = t; };
        station.notifyForms = [this] { ++notices; };
    }

    // The lambdas read the fixture's fields when they are called, so a test may change answers or
    // windowsClose between two Login calls on the same session.
    TLogonSession session() { return TLogonSession(library, ui, station); }
    static TLogonChoice as(int company, const char* user, const QString& password = Demo)
    {
        return {company, QString::fromLatin1(user), password};
    }

    // Must stay above library: members are initialised in declaration order and library is built
    // from host.config(). Destruction runs the other way, so the library goes before the host it
    // talks to.
    kyxtest::HostSimProcess host;
    kyx::Vantrel library;
    TLogonUi ui;
    TLogonWorkstation station;
    QList<TLogonChoice> answers;
    QList<bool> setupShown;
    bool verificationOk = false;
    int verificationQuestions = 0;
    bool windowsClose = true;
    bool companyOpens = true;
    // Only makeCurrent writes this, so 0 after a refused log-on means that no company was opened.
    int companyId = 0;
    QString userId;
    int killAlls = 0, databaseResets = 0, fixes = 0, notices = 0;
    QString cached;
    // Starts at a value that none of the log-on tests expects, so a matching type must have come
    // through setStationType.
    TStationType stationType = stOLA;
};

// Two log-ons on one session. The first goes from company 0 to 1 and raises the counters to 1; the
// second names the same company and user, so only notices goes on to 2.
TEST_F(LogonTest, GoodLogonMakesTheCompanyCurrentAndTellsTheForms)
{
    answers = {as(1, "CLERK1")};
    TLogonSession s = session();
    ASSERT_TRUE(s.Login(false)) << s.LastFailure().toStdString();
    EXPECT_EQ(companyId, 1);
    EXPECT_EQ(userId, QStringLiteral("CLERK1"));
    EXPECT_EQ(databaseResets, 1);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(stationType, stSingle); // role CLERK
    // The cache holds the library's handle for the password, never the password.
    EXPECT_EQ(cached, QStringLiteral("DEMO01/CLERK1/") + library.VantrelGetLastPassword());
    EXPECT_FALSE(cached.contains(Demo));
    EXPECT_EQ(setupShown, QList<bool>{false});

    // The same company and user again: no window is closed, the token stays.
    const QString token = library.VantrelGetToken(QStringLiteral("DEMO01"), QStringLiteral("1.0.0.1"), userId);
    answers = {as(1, "CLERK1")};
    ASSERT_TRUE(s.Login(true));
    EXPECT_EQ(killAlls, 1); // only the first log-on changed the session
    EXPECT_EQ(databaseResets, 1);
    // The data modules are fixed only when one open company gives way to another. Coming from
    // company 0 does not count, as the switch to company 2 further down shows with its 1.
    EXPECT_EQ(fixes, 0);
    EXPECT_EQ(notices, 2);
    EXPECT_FALSE(token.isEmpty());
}

// The password is good, so Login gets as far as makeCurrent. Its false has to stop the table
// checks and the notice to the forms, which would otherwise work on a company that is not open.
TEST_F(LogonTest, ACompanyThatCannotBeOpenedEndsTheLogonBeforeAnythingWorksOnIt)
{
    // Its data is being restored at another workstation: the clerk was told so when it was refused.
    companyOpens = false;
    answers = {as(1, "CLERK1")};
    TLogonSession s = session();
    EXPECT_FALSE(s.Login(false));
    EXPECT_EQ(companyId, 0);
    EXPECT_EQ(databaseResets, 0) << "the company's tables were checked although it was not opened";
    EXPECT_EQ(notices, 0);
    EXPECT_FALSE(s.LogonSuccessful());
    EXPECT_EQ(s.LastFailure(), QStringLiteral("The company chosen at the log-on could not be opened."));
}

TEST_F(LogonTest, ThreeWrongPasswordsEndTheLogon)
{
    // The fourth answer has the right password. Were it asked for, the log-on would succeed, so
    // the false result and the one answer left over pin the limit at three tries.
    answers = {as(1, "CLERK1", QStringLiteral("bad1")), as(1, "CLERK1", QStringLiteral("bad2")),
               as(1, "CLERK1", QStringLiteral("bad3")), as(1, "CLERK1")};
    TLogonSession s = session();
    EXPECT_FALSE(s.Login(true));
    EXPECT_EQ(answers.size(), 1); // the fourth answer was never asked for
    // The first question comes without the setup although Login was given true; the setup is
    // offered from the second try on, after a refused password.
    EXPECT_EQ(setupShown, (QList<bool>{false, true, true}));
    EXPECT_EQ(companyId, 0);
    EXPECT_EQ(notices, 0);
    EXPECT_FALSE(s.LastFailure().isEmpty());
}

TEST_F(LogonTest, ExpiredPasswordIsChangedOnTheWayIn)
{
    QStringList reasons;
    // The reason is appended first, so the size is already 1 at the first call: that call answers
    // "abc" and the next one "newpass1". Only one log-on answer is queued, so both prompts belong
    // to the same try.
    library.setNewPasswordPrompt([&](const QString& reason) {
        reasons.append(reason);
        return reasons.size() == 1 ? QStringLiteral("abc") : QStringLiteral("newpass1"); // too short, then fine
    });
    answers = {as(1, "EXPIRED1")};
    TLogonSession s = session();
    ASSERT_TRUE(s.Login(false)) << s.LastFailure().toStdString();
    ASSERT_EQ(reasons.size(), 2);
    // Each reason tells why a password is wanted: first because the old one expired, then because
    // "abc" was refused.
    EXPECT_TRUE(reasons.first().contains(QStringLiteral("EXPIRED")));
    EXPECT_TRUE(reasons.last().contains(QStringLiteral("TOO SHORT")));
    // The password the library now holds is the new one.
    EXPECT_EQ(cached, QStringLiteral("DEMO01/EXPIRED1/") + library.VantrelGetLastPassword());
    EXPECT_FALSE(cached.contains(QStringLiteral("newpass1")));
    // The handle is accepted in place of the password itself, which is what makes caching the
    // handle enough.
    EXPECT_TRUE(library.VantrelPreAuthenticate(QStringLiteral("DEMO01"), QStringLiteral("EXPIRED1"),
                                               library.VantrelGetLastPassword(), {}, {}));
    EXPECT_EQ(stationType, stTitleClerk);

    // The old password no longer works, the new one does.
    EXPECT_FALSE(library.VantrelPreAuthenticate(QStringLiteral("DEMO01"), QStringLiteral("EXPIRED1"), Demo, {}, {}));
    EXPECT_TRUE(library.VantrelPreAuthenticate(QStringLiteral("DEMO01"), QStringLiteral("EXPIRED1"),
                                               QStringLiteral("newpass1"), {}, {}));
}

TEST_F(LogonTest, ExpiredPasswordNotChangedRefusesTheTry)
{
    // An empty new password stands for a clerk who declines the change. If Login then asks for
    // another try, the empty answer list ends it.
    library.setNewPasswordPrompt([](const QString&) { return QString(); });
    answers = {as(1, "EXPIRED1")};
    TLogonSession s = session();
    EXPECT_FALSE(s.Login(true));
    EXPECT_EQ(notices, 0);
}

TEST_F(LogonTest, HostRoleDecidesTheStationType)
{
    const struct {
        const char* user;
        TStationType type;
    } cases[] = {
        {"CLERK1", stSingle},    {"ROLETC", stTitleClerk}, {"ROLERTC", stRemoteTC}, {"ROLEFNI", stFnI},
        {"ROLEDLDV", stDLDV},    {"ROLEOOS", stDLDV},      {"ROLESUP", stSupport},
    };
    // One session serves all the users in turn, each log-on changing the user within company 1, so
    // a role's type has to replace the one the previous user left.
    TLogonSession s = session();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        answers = {as(1, c.user)};
        ASSERT_TRUE(s.Login(true)) << s.LastFailure().toStdString();
        EXPECT_EQ(stationType, c.type);
    }
}

// Needs no host. The rows with two matching values fix the order: "support" in code3 beats the
// role TITLECLERK, a DLDV location beats the role FANDI, and the role DLDV beats SUPPORT. Roles
// are case-sensitive, so "titleclerk" matches nothing and falls to stSingle, as do empty values.
TEST(StationTypeFor, FirstMatchingRuleDecides)
{
    const struct {
        const char *role, *location, *code3;
        TStationType type;
    } cases[] = {
        {"TITLECLERK", "", "support", stSupport}, {"FANDI", "DLDV", "", stDLDV},   {"DLDV", "", "SUPPORT", stDLDV},
        {"X", "", "OOSDLDV", stDLDV},             {"titleclerk", "", "", stSingle}, {"", "", "dldv", stSingle},
        {"REMOTETITLECLERK", "", "", stRemoteTC}, {"", "", "", stSingle},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StationTypeFor(QString::fromLatin1(c.role), QString::fromLatin1(c.location),
                                 QString::fromLatin1(c.code3)),
                  c.type)
            << c.role << "/" << c.location << "/" << c.code3;
}

TEST_F(LogonTest, VerificationMethodChosenOnTheWayIn)
{
    // The library's own prompt supplies the method, so the question in ui is not needed. That one
    // would be refused, since verificationOk is false, and the log-on succeeds without it.
    library.setAuthPrefPrompt([] { return QStringLiteral("PHONE"); });
    answers = {as(1, "NEWUSER1")};
    TLogonSession s = session();
    ASSERT_TRUE(s.Login(false)) << s.LastFailure().toStdString();
    EXPECT_EQ(verificationQuestions, 0);
    EXPECT_TRUE(library.VantrelIsAuthPrefExist());
}

// The clerk who keeps refusing a verification method is not asked to log on again and again for ever.
TEST_F(LogonTest, RefusedVerificationMethodEndsTheLogon)
{
    library.setAuthPrefPrompt([] { return QString(); });
    // With more answers than the limit allows refusals, it is the limit that ends the log-on and
    // not an empty list.
    for (int i = 0; i < 10; ++i)
        answers.append(as(1, "NEWUSER1"));
    TLogonSession s = session();
    EXPECT_FALSE(s.Login(false));
    // Each refusal costs one log-on answer and one question, so both counts have to arrive at the
    // limit together.
    EXPECT_EQ(answers.size(), 10 - TLogonSession::MaxVerificationRefusals);
    EXPECT_EQ(verificationQuestions, TLogonSession::MaxVerificationRefusals);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(companyId, 0);
}

TEST_F(LogonTest, CompanyDoesNotSwitchUnderAWindowThatRefusesToClose)
{
    answers = {as(1, "CLERK1")};
    TLogonSession s = session();
    ASSERT_TRUE(s.Login(false));
    const QString token = library.VantrelGetToken(QStringLiteral("DEMO01"), QStringLiteral("1.0.0.1"), userId);
    ASSERT_FALSE(token.isEmpty());

    // killAll now returns false, and Login must give up before makeCurrent. Company, user and both
    // counters therefore keep the values of the first log-on, and the same choice goes through
    // once the windows close.
    windowsClose = false;
    answers = {as(2, "CLERK2")};
    EXPECT_FALSE(s.Login(true));
    EXPECT_EQ(companyId, 1);
    EXPECT_EQ(userId, QStringLiteral("CLERK1"));
    EXPECT_EQ(databaseResets, 1);
    EXPECT_EQ(notices, 1);

    windowsClose = true;
    answers = {as(2, "CLERK2")};
    ASSERT_TRUE(s.Login(true));
    EXPECT_EQ(companyId, 2);
    EXPECT_EQ(databaseResets, 2);
    EXPECT_EQ(fixes, 1); // the transaction queries follow the new company
    EXPECT_EQ(notices, 2);
}

TEST_F(LogonTest, ACompanyChangeEndsTheHostSessionAndThePreviousToken)
{
    answers = {as(1, "CLERK1")};
    TLogonSession s = session();
    ASSERT_TRUE(s.Login(false));
    const QString token = library.VantrelGetToken(QStringLiteral("DEMO01"), QStringLiteral("1.0.0.1"), userId);
    ASSERT_FALSE(token.isEmpty());
    // A host session has to be open here, or finding none after the switch would prove nothing.
    ASSERT_EQ(library.VantrelCompXoqHostOpen(kyx::smOriginateAttended, userId, QStringLiteral("1.0.0.1"),
                                             QStringLiteral("DEMO01")),
              kyx::vtSuccess);

    answers = {as(2, "CLERK2")};
    ASSERT_TRUE(s.Login(true));
    EXPECT_FALSE(library.sessionOpen());
    EXPECT_TRUE(library.communicationsLog().join(QLatin1Char('\n')).contains(QStringLiteral("Messages for DEMO02")));
    // The host forgot CLERK1's token: asked again, it issues another.
    kyx::Vantrel other(host.config());
    // A second library object has nothing kept from the first, so it authenticates first and the
    // token it then gets must come from the host.
    ASSERT_TRUE(other.VantrelPreAuthenticate(QStringLiteral("DEMO01"), QStringLiteral("CLERK1"), Demo, {}, {}));
    const QString again = other.VantrelGetToken(QStringLiteral("DEMO01"), QStringLiteral("1.0.0.1"), QStringLiteral("CLERK1"));
    EXPECT_FALSE(again.isEmpty());
    EXPECT_NE(again, token);
}

// The company is checked before the user, and blanks count as empty: "  " with no user reports the
// company. The sent flag means that the host was asked, not that it agreed, so NOBODY is sent and
// still answered with NOT ON FILE.
TEST_F(LogonTest, PasswordResetNeedsACompanyAndAUserBeforeAnythingIsSent)
{
    const struct {
        const char *company, *user;
        bool sent;
        const char* message;
    } cases[] = {{"", "CLERK1", false, "Must set active company first."},
                 {"  ", "", false, "Must set active company first."},
                 {"DEMO01", " ", false, "Must set user id first."},
                 {"DEMO01", "CLERK1", true, "AUTHORIZATION CODE"},
                 {"DEMO01", "NOBODY", true, "NOT ON FILE"}};
    for (const auto& c : cases) {
        const TPasswordReset reset = RequestPasswordReset(library, QStringLiteral("A"), QLatin1String(c.company),
                                                          QLatin1String(c.user), QStringLiteral("19003"));
        EXPECT_EQ(reset.sent, c.sent) << c.company << '/' << c.user;
        EXPECT_TRUE(reset.message.contains(QLatin1String(c.message))) << reset.message.toStdString();
    }
    EXPECT_EQ(library.communicationsLog().size(), 2); // only the two that were sent reached the host
}

} // namespace

namespace
{

// An empty value drops its switch, and with all three empty there is still a launch, without
// arguments. Only an empty token gives no launch at all. The token travels in its own field, apart
// from the arguments.
TEST(PlojLaunch, SwitchesOnlyForValuesAndTheTokenNeverAmongThem)
{
    const struct {
        const char *token, *company, *user, *station;
        std::optional<QStringList> arguments;
    } cases[] = {
        {"T0K", "DEMO01", "CLERK1", "PC7", QStringList{"-cDEMO01", "-uCLERK1", "-sPC7"}},
        {"T0K", "", "CLERK1", "PC7", QStringList{"-uCLERK1", "-sPC7"}},
        {"T0K", "", "", "", QStringList{}},
        {"", "DEMO01", "CLERK1", "PC7", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto launch = PlojLaunch(QStringLiteral("/opt/kyx"), QString::fromLatin1(c.token),
                                       QString::fromLatin1(c.company), QString::fromLatin1(c.user),
                                       QString::fromLatin1(c.station));
        ASSERT_EQ(launch.has_value(), c.arguments.has_value()) << c.company;
        if (!launch)
            continue;
        EXPECT_EQ(launch->arguments, *c.arguments);
        // Reached only with a token that is not empty; an empty one would be found in any text and
        // fail the check.
        EXPECT_FALSE(launch->arguments.join(u' ').contains(QString::fromLatin1(c.token)));
        EXPECT_EQ(launch->token, QString::fromLatin1(c.token));
        EXPECT_EQ(launch->program, QStringLiteral("/opt/kyx/PLOJ/PLOJ.EXE"));
        EXPECT_EQ(launch->workingFolder, QStringLiteral("/opt/kyx/PLOJ"));
    }
}

// The cases sit on both sides of each limit: a user id of 2 to 8 characters and a password of 3 to
// 8. "CL" passes and "C" does not, "CLERK123" passes and "CLERK1234" does not. Without a company
// the lengths do not matter.
TEST(LogonEnabled, CompanyUserAndPasswordLengths)
{
    const struct {
        bool company;
        const char *user, *password;
        bool enabled;
    } cases[] = {
        {true, "CL", "abc", true},         {true, "C", "abc", false},          {true, "CL", "ab", false},
        {false, "CLERK1", "demo", false},  {true, "CLERK123", "12345678", true}, {true, "CLERK1234", "demo", false},
        {true, "CLERK1", "123456789", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogonEnabled(c.company, QString::fromLatin1(c.user), QString::fromLatin1(c.password)), c.enabled)
            << c.user << "/" << c.password;
}

} // namespace
