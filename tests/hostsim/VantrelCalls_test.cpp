// The host library's smaller calls against the simulated host: the held password, over-long values, the token
// at log-off, password resets, remote files, host messages and the communications log.
#include "HostSimProcess.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kyx;
using kyxtest::HostSimProcess;

namespace
{

const QString Demo = QStringLiteral("DEMO01");
const QString VersionVantrelCalls = QStringLiteral("1.0.0.1");
const QString Clerk = QStringLiteral("CLERK1");
const QString Password = QStringLiteral("demo");

// Each test gets a fixture of its own, so messages, tokens and changed passwords do not carry over
// from one test to the next.
class VantrelCallsTest : public ::testing::Test
{
protected:
    VantrelCallsTest() : library(host.config()) {}
    void logOn()
    {
        ASSERT_TRUE(library.VantrelPreAuthenticate(Demo, Clerk, Password, VersionVantrelCalls, {}))
            << library.lastError().toStdString();
    }
    // Must stay declared before library: members are built in the order of declaration, and
    // library takes its settings from host.config().
    HostSimProcess host;
    Vantrel library;
};

TEST_F(VantrelCallsTest, ThePasswordIsHeldBehindAHandleThatTheLibraryAccepts)
{
    // Before a log-on there is no password to stand for, so the handle is empty.
    EXPECT_TRUE(library.VantrelGetLastPassword().isEmpty());
    logOn();
    const QString handle = library.VantrelGetLastPassword();
    EXPECT_FALSE(handle.isEmpty());
    EXPECT_FALSE(handle.contains(Password));
    EXPECT_EQ(library.VantrelGetLastPassword(), handle); // stable while the password stays
    // The handle stands for the password in the library's own calls.
    EXPECT_TRUE(library.VantrelPreAuthenticate(Demo, Clerk, handle, VersionVantrelCalls, {}));
    // Logging on with the handle must not count as a new password, or the handle would change each
    // time it is used.
    EXPECT_EQ(library.VantrelGetLastPassword(), handle);
    // A changed password gets a new handle; the old handle is then only a wrong password.
    ASSERT_EQ(library.VantrelXoqHostUpdatePw(Demo, VersionVantrelCalls, Clerk, handle, QStringLiteral("second1")),
              vtSuccess);
    // Fetched only after the change, so it stands for second1.
    const QString next = library.VantrelGetLastPassword();
    EXPECT_NE(next, handle);
    EXPECT_TRUE(library.VantrelPreAuthenticate(Demo, Clerk, QStringLiteral("second1"), VersionVantrelCalls, {}));
    // A second library on the same host: the handle is known only to the object that gave it out,
    // so there it is just a wrong password.
    Vantrel other(host.config());
    EXPECT_FALSE(
        other.VantrelPreAuthenticate(Demo, Clerk, next, VersionVantrelCalls, {})); // a handle means nothing elsewhere
}

TEST_F(VantrelCallsTest, AValueLongerThanTheLimitIsRefusedNotCut)
{
    // The two strings sit on either side of the limit. The one of exactly VantrelMaxText
    // characters is passed on and gets the ordinary NOT VALID answer; one character more gets the
    // refusal instead, so the text tells the cases apart.
    const QString fits(Vantrel::VantrelMaxText, QLatin1Char('X'));
    const QString tooLong(Vantrel::VantrelMaxText + 1, QLatin1Char('X'));
    EXPECT_FALSE(library.VantrelPreAuthenticate(Demo, fits, Password, VersionVantrelCalls, {}));
    EXPECT_TRUE(library.lastError().contains(QStringLiteral("NOT VALID"))) << library.lastError().toStdString();
    EXPECT_FALSE(library.VantrelPreAuthenticate(Demo, tooLong, Password, VersionVantrelCalls, {}));
    EXPECT_TRUE(library.lastError().contains(QStringLiteral("refused"))) << library.lastError().toStdString();
    // A password whose first characters are the right one is not accepted for being cut to them.
    EXPECT_FALSE(library.VantrelPreAuthenticate(
        Demo, Clerk, Password + QString(Vantrel::VantrelMaxText, QLatin1Char(' ')), VersionVantrelCalls, {}));
    // The text must be the refusal for length: a plain NOT VALID would mean that the padded
    // password had been tried.
    EXPECT_TRUE(library.lastError().contains(QStringLiteral("refused")));
    // The limit holds for other calls too, each with its own failure value: vtFailure for the
    // open, 0 for the remote file.
    EXPECT_EQ(library.VantrelCompXoqHostOpen(smOriginateAttended, Clerk, VersionVantrelCalls, tooLong), vtFailure);
    EXPECT_EQ(library.VantrelGetRemoteFile(Demo, tooLong, host.scratch(QStringLiteral("x.pdf"))), 0);
}

TEST_F(VantrelCallsTest, ClearingTheTokenEndsItAtTheHost)
{
    logOn();
    const QString token = library.VantrelGetToken(Demo, VersionVantrelCalls, Clerk);
    ASSERT_FALSE(token.isEmpty());
    // Asking again without clearing returns the same token, so the difference seen below is due to
    // VantrelClearToken.
    EXPECT_EQ(library.VantrelGetToken(Demo, VersionVantrelCalls, Clerk), token);
    library.VantrelClearToken();
    // No new log-on is needed here: clearing drops the token but not the proof of the password.
    const QString next = library.VantrelGetToken(Demo, VersionVantrelCalls, Clerk);
    EXPECT_FALSE(next.isEmpty());
    EXPECT_NE(next, token);
}

TEST_F(VantrelCallsTest, OnlyTheClientThatProvedThePasswordGetsTheUsersTokenAndTickets)
{
    logOn();
    ASSERT_FALSE(library.VantrelGetToken(Demo, VersionVantrelCalls, Clerk).isEmpty());
    // Shares the host with library, which already holds a token for this user, so an answer given
    // by user name alone would show here.
    Vantrel stranger(host.config()); // knows the user's name, not the password
    EXPECT_TRUE(stranger.VantrelGetToken(Demo, VersionVantrelCalls, Clerk).isEmpty());
    EXPECT_TRUE(stranger.VantrelGetTicket(QStringLiteral("NMVTIS")).isEmpty());
    EXPECT_FALSE(stranger.VantrelIsAuthPrefExist());
    // Its own accepted user gives it no proof for another one.
    ASSERT_TRUE(stranger.VantrelPreAuthenticate(QStringLiteral("DEMO02"), QStringLiteral("CLERK2"), Password,
                                                VersionVantrelCalls, {}));
    // Being accepted as CLERK2 of DEMO02 opens only that user's token, as the next check confirms.
    EXPECT_TRUE(stranger.VantrelGetToken(Demo, VersionVantrelCalls, Clerk).isEmpty());
    EXPECT_FALSE(
        stranger.VantrelGetToken(QStringLiteral("DEMO02"), VersionVantrelCalls, QStringLiteral("CLERK2")).isEmpty());
}

TEST_F(VantrelCallsTest, PasswordResetAnswersByKindAndOnlyForAUserOnFile)
{
    // The same user is asked with two known kinds and an unknown one, and an unknown user with a
    // known kind, so each refusal has a single cause.
    const struct {
        const char *kind, *user, *expected;
    } cases[] = {{"A", "CLERK1", "AUTHORIZATION CODE"},
                 {"P", "CLERK1", "SENT TO SUPPORT"},
                 {"A", "NOBODY", "NOT ON FILE"},
                 {"X", "CLERK1", "Unknown password reset"}};
    for (const auto& c : cases) {
        // Declared inside the loop so that an answer from one case cannot stand in for a missing
        // one in the next.
        QString reply;
        library.VantrelInitialize(QStringLiteral("\\Software\\XOQ\\TOVAK"));
        library.VantrelXoqResetPassword(QLatin1String(c.kind), Demo, QLatin1String(c.user), {}, QStringLiteral("text"),
                                        QStringLiteral("\\Software\\XOQ\\TOVAK"), {}, {}, {}, &reply);
        // The outcome may come in the reply or as the library's last error; the error is read only
        // when the reply is empty.
        const QString said = reply.isEmpty() ? library.lastError() : reply;
        EXPECT_TRUE(said.contains(QLatin1String(c.expected))) << c.kind << ' ' << c.user << ": " << said.toStdString();
    }
}

TEST_F(VantrelCallsTest, RemoteFileIsDownloadedOnlyWhenTheHostHasIt)
{
    const QString local = host.scratch(QStringLiteral("Billing/BillDet-2026-11.pdf"));
    // Success is 200 and a file or company the host does not have is 404, as in HTTP.
    EXPECT_EQ(library.VantrelGetRemoteFile(Demo, QStringLiteral("BillDet-2026-11.pdf"), local), 200);
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    const QString missing = host.scratch(QStringLiteral("Billing/other.pdf"));
    // A name that climbs out of the folder with ../ is answered like a file that does not exist.
    EXPECT_EQ(library.VantrelGetRemoteFile(Demo, QStringLiteral("../other.pdf"), missing), 404);
    EXPECT_EQ(library.VantrelGetRemoteFile(QStringLiteral("NOSUCH"), QStringLiteral("BillDet-2026-11.pdf"), missing), 404);
    // Both refused downloads aimed at this one path, so a single check covers them.
    EXPECT_FALSE(QFile::exists(missing));
    Vantrel offline; // no host configured
    // The 0 means that no host answered at all, unlike the 404 of a host that said no.
    EXPECT_EQ(offline.VantrelGetRemoteFile(Demo, QStringLiteral("BillDet-2026-11.pdf"), missing), 0);
}

TEST_F(VantrelCallsTest, MessagesOfTheFollowedCompanyAreShownAndThenRead)
{
    host.addMessage(Demo, QStringLiteral("OFFICE CLOSED FRIDAY"));
    host.addMessage(QStringLiteral("DEMO02"), QStringLiteral("NOT YOURS"));
    QStringList shown;
    // Caption and text are joined with a colon so that one string shows both.
    library.setTextWindow([&](const QString& caption, const QString& text) { shown << caption + QLatin1Char(':') + text; });
    library.VantrelEnableMessage(Demo);
    EXPECT_TRUE(library.VantrelMessagePending());
    // Viewing marks the message as read, so the second view finds nothing and shows the notice
    // instead.
    library.VantrelViewMsg();
    EXPECT_FALSE(library.VantrelMessagePending());
    library.VantrelViewMsg();
    // Two windows for two views: the text for DEMO02 was not among them.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("Host Messages:OFFICE CLOSED FRIDAY"));
    EXPECT_TRUE(shown[1].contains(QStringLiteral("no messages")));
    library.VantrelEnableMessage(QStringLiteral("DEMO02"));
    // Viewing the messages of DEMO01 left the one for DEMO02 unread.
    EXPECT_TRUE(library.VantrelMessagePending());
}

TEST_F(VantrelCallsTest, TheMessageQuestionAskedWithoutWaitingAnswersLater)
{
    host.addMessage(Demo, QStringLiteral("OFFICE CLOSED FRIDAY"));
    library.VantrelEnableMessage(Demo);
    QFuture<bool> pending = library.AskMessagePending();
    pending.waitForFinished();
    // Checked before result() is called, which needs a result to be there.
    ASSERT_EQ(pending.resultCount(), 1);
    EXPECT_TRUE(pending.result());
    // In this test DEMO02 has no message, so the answer must follow the company chosen last.
    library.VantrelEnableMessage(QStringLiteral("DEMO02"));
    pending = library.AskMessagePending();
    pending.waitForFinished();
    EXPECT_FALSE(pending.result());
    // A host that cannot be reached says no message, and leaves the error of the clerk's last call alone.
    Vantrel offline;
    // Without a host the future must still finish with one result, false, so a caller waiting on
    // it is not left hanging.
    pending = offline.AskMessagePending();
    pending.waitForFinished();
    ASSERT_EQ(pending.resultCount(), 1);
    EXPECT_FALSE(pending.result());
    EXPECT_TRUE(offline.lastError().isEmpty()) << offline.lastError().toStdString();
}

TEST_F(VantrelCallsTest, TheCommunicationsLogNamesEveryCallButNoValueSent)
{
    logOn();
    EXPECT_FALSE(library.VantrelPreAuthenticate(Demo, Clerk, QStringLiteral("wrong1"), VersionVantrelCalls, {}));
    QString shown;
    library.setTextWindow([&](const QString&, const QString& text) { shown = text; });
    library.VantrelViewLog();
    // Two entries for two calls, the accepted log-on and the refused one; opening the log adds
    // none.
    EXPECT_EQ(library.communicationsLog().size(), 2);
    EXPECT_TRUE(shown.contains(QStringLiteral("done")));
    EXPECT_TRUE(shown.contains(QStringLiteral("failed")));
    // The comparison is case-sensitive, so a company shown as DEMO01 does not count as the
    // password demo.
    EXPECT_FALSE(shown.contains(Password));
    EXPECT_FALSE(shown.contains(QStringLiteral("wrong1")));
}

TEST_F(VantrelCallsTest, ConfigurationWindowChangesAndStoresTheSettingsOnlyWhenAccepted)
{
    VantrelConfig stored;
    int stores = 0;
    library.setConfigurationStore([&](const VantrelConfig& c) {
        stored = c;
        ++stores;
    });
    // An empty optional stands for a window closed without accepting, after which nothing may be
    // stored.
    library.setConfigurationWindow([](const VantrelConfig&) { return std::nullopt; });
    library.VantrelConfiguration();
    EXPECT_EQ(stores, 0);
    library.setConfigurationWindow([](const VantrelConfig& c) {
        VantrelConfig changed = c;
        changed.port = 1; // nothing listens there
        return std::optional<VantrelConfig>(changed);
    });
    library.VantrelConfiguration();
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(stored.port, 1);
    // The accepted settings go to the store and also take effect in the running library.
    EXPECT_EQ(library.config().port, 1);
    // The same log-on succeeds in logOn(); here it fails because the library already uses the new
    // port.
    EXPECT_FALSE(library.VantrelPreAuthenticate(Demo, Clerk, Password, VersionVantrelCalls, {}));
}

} // namespace
