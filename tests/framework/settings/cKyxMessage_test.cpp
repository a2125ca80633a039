/*
 * Checks two things: when the user has to accept the confidentiality agreement again, and how a
 * pending message shows and blinks the message bar. The agreement is read from ConfdAgree.ini in a
 * company's folder and judged against a given day, and TKyxSettings keeps the state it read until
 * the current company folder changes. TKYXMessage switches an IMessageBar on and off from a
 * one-second timer. Most bar tests call OnMessageTimer themselves to step the blinking without
 * waiting, and one lets the timer run.
 */
#include "WorkstationFixture.h"
#include "framework/cKyxMessage.h"
#include "framework/cKyxSettings.h"
#include "support/TestClock.h"

#include <QTest>
#include <QTimer>

// ---- confidentiality agreement ----

namespace
{

class AgreementTest : public WorkstationFixture
{
protected:
    QString company(const QString& name = QStringLiteral("Company 1")) const
    {
        return dir.file(QStringLiteral("common/XOQKYX/DATA/") + name);
    }
    void writeAgreement(const QByteArray& text, const QString& name = QStringLiteral("Company 1"))
    {
        dir.write(QStringLiteral("common/XOQKYX/DATA/") + name + QStringLiteral("/ConfdAgree.ini"), text);
    }
};

} // namespace

TEST_F(AgreementTest, PromptsWhenNotAcceptedOrAcceptedOverAYearAgo)
{
    // From 06/15/2024 to this day is 365 days, as 02/29/2024 lies before both. The time of day
    // does not count: 12:01 AM on 06/14/2024 is a minute short of 366 days before today's midnight
    // and is still taken as 366.
    const QDate today(2025, 6, 15);
    struct Case {
        const char* name;
        const char* file; // nullptr: no file
        bool accepted;
        bool yearLapsed;
        bool prompt;
        const char* lastDate;
    };
    // Either reason alone is enough for the prompt: not accepted, or a year gone by. SUCCESS has
    // to match in case, while section and key names need not. A missing date reads as day 0,
    // 12/30/1899, so an accepted agreement without a date counts as lapsed.
    const Case cases[] = {
        {"accepted 365 days ago, late in the day",
         "[AGREEMENT]\r\nUCA=SUCCESS\r\nLastUCADate=06/15/2024 11:59:00 PM\r\n", true, false, false, "06/15/2024"},
        {"accepted 366 days ago", "[AGREEMENT]\r\nUCA=SUCCESS\r\nLastUCADate=06/14/2024 12:01:00 AM\r\n", true, true,
         true, "06/14/2024"},
        {"accepted today", "[agreement]\r\nuca=SUCCESS\r\nlastucadate=06/15/2025\r\n", true, false, false,
         "06/15/2025"},
        {"not SUCCESS", "[AGREEMENT]\r\nUCA=success\r\nLastUCADate=06/01/2025\r\n", false, false, true, "06/01/2025"},
        {"no date", "[AGREEMENT]\r\nUCA=SUCCESS\r\n", true, true, true, "12/30/1899"},
        {"no file", nullptr, false, true, true, "12/30/1899"},
    };
    for (const Case& c : cases) {
        // A row without a file must not find the one written for the row before.
        QFile::remove(company() + QStringLiteral("/ConfdAgree.ini"));
        if (c.file)
            writeAgreement(c.file);
        const TConfidAgreement agreement(company(), today);
        EXPECT_EQ(agreement.UCAgreementAccepted(), c.accepted) << c.name;
        EXPECT_EQ(agreement.YearLapsedForAgree(), c.yearLapsed) << c.name;
        EXPECT_EQ(agreement.PromptUserForAgree(), c.prompt) << c.name;
        EXPECT_EQ(agreement.UCALastAceeptDate(), QString::fromUtf8(c.lastDate)) << c.name;
    }
}

TEST_F(AgreementTest, TheFileIsFoundInTheCompanyFolderWhateverItsCase)
{
    dir.write(QStringLiteral("common/XOQKYX/DATA/Company 1/CONFDAGREE.INI"),
              "[AGREEMENT]\r\nUCA=SUCCESS\r\nLastUCADate=06/01/2025\r\n");
    const TConfidAgreement agreement(company(), QDate(2025, 6, 15));
    // The name is answered as the program spells it, not as it stands on disk. That no prompt is
    // wanted shows that CONFDAGREE.INI was read all the same.
    EXPECT_EQ(agreement.GetConfidIniFileName(), company() + QStringLiteral("/ConfdAgree.ini"));
    EXPECT_FALSE(agreement.PromptUserForAgree());
}

namespace
{

// Lets a test change the current company by setting folder, which the settings ask for through the
// override.
class CompanySettings : public TKyxSettings
{
public:
    QString CurrentCompanyFolder() const override { return folder; }
    QString folder;
};

} // namespace

TEST_F(AgreementTest, TheStateIsReadAgainForAnotherCompany)
{
    const kyxtest::FixedClock clock;
    const QString today = clock.today().toString(QStringLiteral("MM/dd/yyyy"));
    writeAgreement("[AGREEMENT]\r\nUCA=SUCCESS\r\nLastUCADate=" + today.toUtf8() + "\r\n", QStringLiteral("Company 1"));
    CompanySettings app;
    app.folder = company(QStringLiteral("Company 1"));
    TConfidAgreement* first = &app.GetConfidAgree();
    EXPECT_FALSE(first->PromptUserForAgree());
    EXPECT_EQ(&app.GetConfidAgree(), first); // same company: the state read at first use

    app.folder = company(QStringLiteral("Company 2"));
    // Company 2 has no file, so it needs the prompt. The state kept for Company 1 would have
    // answered no.
    EXPECT_TRUE(app.GetConfidAgree().PromptUserForAgree());
    EXPECT_EQ(app.GetConfidAgree().CompanyFolder(), company(QStringLiteral("Company 2")));
}

// ---- message bar ----

namespace
{

// Records what the message object asks of the bar. changes counts each call, even one that sets
// the state the bar already has.
class FakeBar : public IMessageBar
{
public:
    void SetBarVisible(bool v) override
    {
        visible = v;
        ++changes;
    }
    bool BarVisible() const override { return visible; }
    bool visible = false;
    int changes = 0;
};

} // namespace

TEST(KyxMessage, APendingMessageBlinksTheBar)
{
    TKYXMessage msg;
    FakeBar bar;
    msg.SetMsgBar(&bar);
    EXPECT_FALSE(msg.GetMessagePending());
    EXPECT_EQ(msg.Timer().interval(), 1000);

    msg.SetMessagePending(true);
    EXPECT_TRUE(bar.visible);
    EXPECT_TRUE(msg.GetMessagePending());
    // The bar is shown at once when the message is set, so the first tick hides it and the second
    // shows it again.
    msg.OnMessageTimer();
    EXPECT_FALSE(bar.visible);
    msg.OnMessageTimer();
    EXPECT_TRUE(bar.visible);

    msg.SetMessagePending(false);
    EXPECT_FALSE(bar.visible);
    EXPECT_FALSE(msg.GetMessagePending());
}

TEST(KyxMessage, TheTimerTogglesTheBarEverySecond)
{
    TKYXMessage msg;
    FakeBar bar;
    msg.SetMsgBar(&bar);
    msg.SetMessagePending(true);
    const int before = bar.changes;
    // Two more changes need about two seconds, and the limit of five leaves room for a slow
    // machine. qWaitFor runs the event loop, without which the timer would not fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.changes >= before + 2; }, 5000));
}

TEST(KyxMessage, ShowAlwaysShowsWithoutBlinking)
{
    TKYXMessage msg;
    FakeBar bar;
    msg.SetMsgBar(&bar);
    msg.SetMessagePending(true);
    msg.SetShowAlways(true); // stops the blinking, the bar stays as it is
    EXPECT_FALSE(msg.GetMessagePending());
    EXPECT_TRUE(bar.visible);

    // With ShowAlways on, a new message does not start the blinking, and GetMessagePending stays
    // false although a message was just set. Only the bar tells that there is one.
    msg.SetMessagePending(true);
    EXPECT_FALSE(msg.GetMessagePending());
    EXPECT_TRUE(bar.visible);
    msg.SetMessagePending(false);
    EXPECT_FALSE(bar.visible);
}

TEST(KyxMessage, PendingBeforeTheBarExistsStartsTheTimerOnly)
{
    TKYXMessage msg;
    msg.SetMessagePending(true);
    EXPECT_TRUE(msg.GetMessagePending());
    msg.OnMessageTimer(); // nothing to toggle

    FakeBar bar;
    msg.SetMsgBar(&bar);
    // Setting the bar does not show it by itself, the next tick does.
    msg.OnMessageTimer();
    EXPECT_TRUE(bar.visible);
    // bar is declared after msg and so is destroyed first. Taking the pointer back keeps msg,
    // whose timer is still running, from holding a bar that is gone.
    msg.SetMsgBar(nullptr);
}
