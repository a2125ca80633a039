/*
 * Checks the change of a user's host password, from the wording of each result to a real change on
 * a simulated host. UpdateHostPassword takes the request, a function that asks for the old and new
 * password and a function that calls the host, and returns the message to show. The tests pass
 * their own functions, so they can see whether the user was asked and whether the host took the
 * change.
 */
#include "admin/session/uHostPassword.h"
#include "hostsim/HostSimProcess.h"
#include "platform/vantrel/Vantrel.h"

#include <gtest/gtest.h>

namespace
{

TEST(HostPassword, Messages)
{
    struct Case {
        kyx::TVantrelReturn result;
        const char* text;
    };
    // vtGoodPacket is no result of a password change and gets the same text as vtReceiveError.
    const Case cases[] = {
        {kyx::vtSuccess, "Password update successful."},
        {kyx::vtUserAbort, "Password update aborted by user."},
        {kyx::vtFailure, "Password update returned a failure."},
        {kyx::vtReceiveError, "Password update returned an unrecognized error."},
        {kyx::vtGoodPacket, "Password update returned an unrecognized error."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdatePasswordMessage(c.result), QString::fromLatin1(c.text));
}

TEST(HostPassword, NoCompanyAndCancel)
{
    bool asked = false;
    const auto ask = [&]() -> std::optional<TPasswordChange> {
        asked = true;
        return std::nullopt;
    };
    // The leading 0 means that no company is active. The user must not be asked in that case, and
    // the host function is left empty because neither call here may get as far as using it.
    EXPECT_EQ(UpdateHostPassword({0, {}, {}, {}}, ask, {}), QStringLiteral("Must set active company first."));
    EXPECT_FALSE(asked);
    // An ask function that returns nullopt stands for a cancelled dialog, reported as an abort and
    // not as a failure.
    EXPECT_EQ(UpdateHostPassword({1, {}, {}, {}}, ask, {}), QStringLiteral("Password update aborted by user."));
}

TEST(HostPassword, ChangedOnTheHostOnlyWithTheOldPassword)
{
    // The simulated host has to exist before the library, which takes its configuration, and being
    // declared first it is also destroyed last.
    kyxtest::HostSimProcess host;
    kyx::Vantrel library(host.config());
    const auto call = [&](const THostPasswordRequest& r, const TPasswordChange& c) {
        return library.VantrelXoqHostUpdatePw(r.Cmf, r.Version, r.UserId, c.OldPassword, c.NewPassword);
    };
    const THostPasswordRequest request{1, QStringLiteral("DEMO01"), QStringLiteral("1.0"), QStringLiteral("CLERK1")};
    // The inner lambda copies the two pointers. They point to string literals, so they stay valid
    // after this function has returned.
    const auto answer = [](const char* oldPw, const char* newPw) {
        return [=]() -> std::optional<TPasswordChange> {
            return TPasswordChange{QString::fromLatin1(oldPw), QString::fromLatin1(newPw)};
        };
    };
    // The wrong password is tried first; the success that follows with "demo" shows that the
    // refused attempt changed nothing.
    EXPECT_EQ(UpdateHostPassword(request, answer("wrong", "newsecret"), call),
              QStringLiteral("Password update returned a failure."));
    EXPECT_EQ(UpdateHostPassword(request, answer("demo", "newsecret"), call),
              QStringLiteral("Password update successful."));
    // Logging on proves the change on the host itself and not just in the message: the old
    // password is now refused and the new one accepted.
    EXPECT_FALSE(library.VantrelPreAuthenticate(QStringLiteral("DEMO01"), QStringLiteral("CLERK1"), QStringLiteral("demo"),
                                                QStringLiteral("1.0"), {}));
    EXPECT_TRUE(library.VantrelPreAuthenticate(QStringLiteral("DEMO01"), QStringLiteral("CLERK1"),
                                               QStringLiteral("newsecret"), QStringLiteral("1.0"), {}));
}

} // namespace
