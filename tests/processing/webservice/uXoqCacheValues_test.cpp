// The host credential cache.
#include "processing/webservice/uXoqCacheValues.h"

#include "WebFakes.h"

#include "support/TestClock.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace
{

struct Cache {
    wstest::FakeCredentials library;
    TCacheValues cache{QStringLiteral("1.0"), QStringLiteral("CLERK1"), QStringLiteral("PA"), QStringLiteral("CMF01"),
                       QStringLiteral("TOKEN"), 0, QStringLiteral("TICKET"), QStringLiteral("pw1"), QString(),
                       library};
    // The constructor applies the password after the token and ticket, which empties them: set them again.
    Cache()
    {
        cache.SetVantrelToken(QStringLiteral("TOKEN"));
        cache.SetVantrelTicket(QStringLiteral("TICKET"));
    }
};

} // namespace

TEST(uXoqCacheValues, IdentityChangesEmptyTokenAndTicket)
{
    const struct {
        const char* name;
        void (TCacheValues::*set)(const QString&);
        const QString& (TCacheValues::*get)() const;
    } setters[] = {
        {"CMF", &TCacheValues::SetCMF, &TCacheValues::CMF},
        {"Jurisdiction", &TCacheValues::SetJurisdiction, &TCacheValues::Jurisdiction},
        {"UserId", &TCacheValues::SetUserId, &TCacheValues::UserId},
        {"Version", &TCacheValues::SetVersion, &TCacheValues::Version},
        {"AppRootKey", &TCacheValues::SetAppRootKey, &TCacheValues::AppRootKey},
        {"Password", &TCacheValues::SetPassword, &TCacheValues::Password},
    };
    for (const auto& s : setters) {
        SCOPED_TRACE(s.name);
        Cache c;
        const QString same = (c.cache.*s.get)();
        (c.cache.*s.set)(QStringLiteral("  ") + same + QStringLiteral(" "));
        EXPECT_EQ(c.cache.VantrelToken(), "TOKEN");
        EXPECT_EQ(c.cache.VantrelTicket(), "TICKET");
        (c.cache.*s.set)(QStringLiteral(" other "));
        EXPECT_EQ((c.cache.*s.get)(), "other");
        EXPECT_TRUE(c.cache.VantrelToken().isEmpty());
        EXPECT_TRUE(c.cache.VantrelTicket().isEmpty());
    }
}

TEST(uXoqCacheValues, EmptyPasswordFallsBackToThePreviousOne)
{
    Cache c;
    c.cache.SetPassword(QString());
    EXPECT_TRUE(c.cache.Password().isEmpty());
    EXPECT_EQ(c.cache.PreviousPassword(), "pw1");
    c.library.accept = false;
    EXPECT_FALSE(c.cache.PreAuthenticate({}, {}, {}, {}, {}));
    EXPECT_EQ(c.library.preAuthPasswords, QStringList{"pw1"});
    EXPECT_TRUE(c.cache.DoPreAuthenticate());
}

TEST(uXoqCacheValues, ResetValuesAppliesWhatIsNew)
{
    {
        Cache c; // nothing new: no library call
        EXPECT_TRUE(c.cache.ResetValues("1.0", "CLERK1", "PA", "CMF01", "TOKEN", 0, "TICKET", "pw1", ""));
        EXPECT_EQ(c.library.preAuths, 0);
        EXPECT_FALSE(c.cache.DoPreAuthenticate());
    }
    {
        Cache c; // a new CMF is applied before the new token
        EXPECT_TRUE(c.cache.ResetValues("1.0", "CLERK1", "PA", "CMF02", "TOKEN2", 0, "TICKET", "pw1", ""));
        EXPECT_EQ(c.cache.VantrelToken(), "TOKEN2");
        EXPECT_TRUE(c.cache.VantrelTicket().isEmpty()); // unchanged ticket was emptied by the CMF
        EXPECT_EQ(c.library.preAuths, 1);
    }
    {
        Cache c; // a new password is applied after the new token, which it empties
        c.cache.ResetValues("1.0", "CLERK1", "PA", "CMF01", "TOKEN2", 0, "TICKET", "pw2", "");
        EXPECT_TRUE(c.cache.VantrelToken().isEmpty());
        EXPECT_EQ(c.library.preAuthPasswords, QStringList{"pw2"});
    }
    {
        Cache c; // an empty password is taken from the library
        c.library.password = QStringLiteral("libpw");
        c.cache.ResetValues("1.0", "CLERK1", "PA", "CMF01", "TOKEN", 0, "TICKET", "", "");
        EXPECT_EQ(c.cache.Password(), "libpw");
    }
}

TEST(uXoqCacheValues, ResetsReadTheLibraryAndFailuresLeaveEmpty)
{
    Cache c;
    EXPECT_EQ(c.cache.ResetCMF(true), "CMF01");
    EXPECT_EQ(c.cache.ResetVantrelTicket(true), "POLK-TICKET-1");
    EXPECT_TRUE(c.cache.ResetJurisdiction(false).isEmpty());
    c.library.fail = true;
    EXPECT_TRUE(c.cache.ResetCMF(true).isEmpty());
    EXPECT_TRUE(c.cache.ResetVantrelToken(true).isEmpty());
    EXPECT_EQ(c.cache.ResetPassword(true), "pw1"); // the previous password
}

TEST(uXoqCacheValues, IsEmptyLooksOnlyAtTheListedValues)
{
    wstest::FakeCredentials library;
    TCacheValues cache(library);
    EXPECT_TRUE(cache.IsEmpty({tcvAll}));
    EXPECT_TRUE(cache.IsEmpty({}));
    cache.SetCMF(QStringLiteral("CMF01"));
    EXPECT_FALSE(cache.IsEmpty({tcvCMF}));
    EXPECT_FALSE(cache.IsEmpty({tcvAll}));
    EXPECT_TRUE(cache.IsEmpty({tcvUserId, tcvPassword, tcvVantrelTicket}));
    EXPECT_FALSE(cache.IsEmpty({tcvUserId, tcvCMF}));
}

// A time-out ticked by hand: it records how it was started.
class HandTimer final : public ITokenTimer
{
public:
    void Start(int milliseconds, std::function<void()> timedOut) override
    {
        starts << milliseconds;
        m_timedOut = std::move(timedOut);
        active = true;
    }
    void Stop() override { active = false; }
    bool IsActive() const override { return active; }
    // The time is up.
    void Tick()
    {
        ASSERT_TRUE(active);
        active = false;
        m_timedOut();
    }

    QList<int> starts;
    bool active = false;

private:
    std::function<void()> m_timedOut;
};

TEST(uXoqCacheValues, TokenExpiresAFullTimeOutAfterItWasFirstSet)
{
    wstest::FakeCredentials library;
    auto owned = std::make_unique<HandTimer>();
    HandTimer& timer = *owned;
    TCacheValues cache(library, std::move(owned));
    cache.SetTimeOutValue(1);
    EXPECT_FALSE(cache.TimerActive()); // no token, no timer
    cache.SetVantrelToken(QStringLiteral("T1"));
    EXPECT_TRUE(cache.TimerActive());
    EXPECT_EQ(timer.starts, QList<int>{1000});
    cache.SetVantrelToken(QStringLiteral("T2")); // does not move the moment
    EXPECT_EQ(timer.starts, QList<int>{1000});
    timer.Tick();
    EXPECT_TRUE(cache.VantrelToken().isEmpty());
    EXPECT_FALSE(cache.TimerActive());
    // A new token after the time-out runs a full time-out again; a longer time-out counts from the new token.
    cache.SetTimeOutValue(30);
    cache.SetVantrelToken(QStringLiteral("T3"));
    EXPECT_EQ(timer.starts, (QList<int>{1000, 30000}));
    // An identity change empties the token, which stops the timer.
    cache.SetCMF(QStringLiteral("CMF09"));
    EXPECT_FALSE(cache.TimerActive());
    // Time-out 0: a token stays.
    cache.SetTimeOutValue(0);
    cache.SetVantrelToken(QStringLiteral("T4"));
    EXPECT_FALSE(cache.TimerActive());
    EXPECT_EQ(timer.starts.size(), 2);
}

// The program's own time-out runs on the event loop for the time-out's seconds and empties the token when it is up.
TEST(uXoqCacheValues, TheEventLoopTimeOutEmptiesTheToken)
{
    wstest::FakeCredentials library;
    TCacheValues cache(library);
    cache.SetTimeOutValue(2);
    cache.SetVantrelToken(QStringLiteral("T1"));
    auto* timeOut = cache.findChild<QTimer*>();
    ASSERT_NE(timeOut, nullptr);
    EXPECT_TRUE(timeOut->isActive());
    EXPECT_EQ(timeOut->interval(), 2000);
    ASSERT_TRUE(kyxtest::Tick(*timeOut));
    EXPECT_TRUE(cache.VantrelToken().isEmpty());
    EXPECT_FALSE(cache.TimerActive());
    EXPECT_FALSE(kyxtest::Tick(*timeOut)); // single shot: no second tick
}
