/*
 * Checks how a file or web page is handed to the desktop, using a fake opener set for each test.
 * The opener notes every URL and returns `shows`, so a test decides whether the desktop can
 * display anything. Each test then compares three things: the call's result, the URLs in `handed`,
 * and the boxes the dialog service recorded.
 */
#include "platform/ui/DesktopHandOver.h"
#include "support/DialogServiceFixture.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace
{

// The desktop is a fake that shows what it is told to, or nothing, and keeps what it was handed.
class DesktopHandOverTest : public kyxtest::DialogServiceFixture
{
protected:
    void SetUp() override
    {
        kyxtest::DialogServiceFixture::SetUp();
        SetDesktopOpener([this](const QUrl& url) {
            handed << url;
            return shows;
        });
    }
    void TearDown() override
    {
        // The opener captured this fixture's address, so it is cleared before the object goes; a
        // later call through it would write to a dead `handed` list.
        SetDesktopOpener({});
        kyxtest::DialogServiceFixture::TearDown();
    }
    bool shows = true;
    QList<QUrl> handed;
};

} // namespace

TEST_F(DesktopHandOverTest, AFileNothingShowsIsReportedWithWhereItWasSaved)
{
    struct Case {
        bool shows;
        bool boxShown;
    } const cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        handed.clear();
        shows = c.shows;
        if (c.boxShown)
            svc.QueueAnswer(mrOk);
        // The service keeps its records over both rounds, so the test counts the difference: 0
        // when the desktop shows the file, 1 when it does not.
        const auto before = svc.Shown().size();
        EXPECT_EQ(ShowFileOnDesktop(QStringLiteral("/data/NMVTIS/NMVTIS1HGCM82633A004352.pdf")), c.shows);
        EXPECT_EQ(handed, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/data/NMVTIS/NMVTIS1HGCM82633A004352.pdf"))});
        ASSERT_EQ(svc.Shown().size() - before, c.boxShown ? 1 : 0);
        if (c.boxShown) {
            EXPECT_EQ(svc.Shown().back().text,
                      QStringLiteral("No program to show the file is installed here; it was saved as "
                                     "/data/NMVTIS/NMVTIS1HGCM82633A004352.pdf."));
        }
    }
}

TEST_F(DesktopHandOverTest, APageNothingShowsIsReportedWithItsAddress)
{
    shows = false;
    svc.QueueAnswer(mrOk);
    // The blanks around the address must be gone both from the URL handed over and from the text
    // of the box.
    EXPECT_FALSE(ShowPageOnDesktop(QStringLiteral("the deal's page"), QStringLiteral(" https://jof.example/deal/42 ")));
    EXPECT_EQ(handed, QList<QUrl>{QUrl(QStringLiteral("https://jof.example/deal/42"))});
    ASSERT_EQ(svc.Shown().size(), 1);
    EXPECT_EQ(svc.Shown()[0].text, QStringLiteral("No web browser could be started to show the deal's page; its "
                                                  "address is https://jof.example/deal/42"));
}

// An address from a service that is not a web page never reaches the desktop, which would run or open it.
TEST_F(DesktopHandOverTest, AnAddressThatIsNoWebPageIsNotHandedOn)
{
    // `shows` is still true here, so a false result can come only from the address being refused.
    // The list covers a local scheme, a bare path, a script, a web scheme with no host, and no
    // text.
    for (const char* address : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "https://", ""}) {
        svc.QueueAnswer(mrOk);
        const auto before = svc.Shown().size();
        EXPECT_FALSE(ShowPageOnDesktop(QStringLiteral("the deal's page"), QString::fromLatin1(address))) << address;
        ASSERT_EQ(svc.Shown().size() - before, 1) << address;
        EXPECT_EQ(svc.Shown().back().type, mtError);
    }
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_TRUE(unanswered.isEmpty());
}
