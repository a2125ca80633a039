/*
 * Checks how accounting version numbers advance, which posting records a purge removes, and how
 * texts from the host are taken apart. Dates are passed in, so no result depends on the clock.
 * Just the purge needs a database, which it opens in a scratch folder.
 */
#include "integration/AccountingTables.h"

#include "platform/db/Session.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using kyx::db::Session;

TEST(AccountingTables, VersionNumbers)
{
    const QDate today(2026, 3, 10);
    struct Case {
        qint64 current;
        int expected;
    };
    // A version is the date followed by a counter that runs on from the old number across days and
    // returns to 1 after 99. So 2026030901 gives 202603102 on 10 March, and counter 09 gives
    // 2026031010, one digit longer.
    const Case cases[] = {
        {0, 202603101},          {2026030901, 202603102}, {2026030999, 202603101},
        {2026030909, 2026031010}, {202603091, 202603102},  {2026031012, 2026031013},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcVersionNumber(c.current, today), c.expected) << c.current;
}

// A row exactly the purge days old goes, one a day younger stays; a missing table purges nothing.
TEST(AccountingTables, PurgeAcctBoundary)
{
    kyxtest::ScratchDir dir;
    Session session{QStringLiteral("acct")};
    session.OpenDatabase(Session::dbCompany, dir.path());
    QStringList lines;
    const auto log = [&lines](const QString& line) { lines << line; };
    const QDateTime now(QDate(2026, 3, 31), QTime(2, 0));
    EXPECT_EQ(PurgeAcct(session, Session::dbCompany, 30, now, dir.path(), log), 0);
    EXPECT_TRUE(lines.isEmpty());

    session.ExecSQL(QStringLiteral("create table AIPostStatus (VoucherSeqDate text primary key, TransactionDate text)"),
                    {}, Session::dbCompany);
    // Thirty days before 31 March is 1 March, so that row and the December one go. Compared as
    // text, 12/31/2025 would seem the newest. A date that cannot be read keeps its row.
    for (const char* row : {"03/01/2026", "03/02/2026", "12/31/2025", "bad"})
        session.ExecSQL(QStringLiteral("insert into AIPostStatus values (?, ?)"),
                        {QString::fromLatin1(row) + QStringLiteral("k"), QString::fromLatin1(row)}, Session::dbCompany);
    EXPECT_EQ(PurgeAcct(session, Session::dbCompany, 30, now, dir.path(), log), 2);
    EXPECT_EQ(session.SelectValue(QStringLiteral("select count(*) from AIPostStatus"), {}, Session::dbCompany).toInt(), 2);
    EXPECT_EQ(session
                  .SelectValue(QStringLiteral("select count(*) from AIPostStatus where TransactionDate = '03/02/2026'"),
                               {}, Session::dbCompany)
                  .toInt(),
              1);
    EXPECT_TRUE(lines.contains(QStringLiteral("2 Accounting record(s) purged")));
}

TEST(AccountingTables, TextRules)
{
    // Parts are counted from 1; position 0 or one past the end gives an empty text.
    EXPECT_EQ(AcctExtractStr(QStringLiteral("PA1*X*JE42"), 3, QLatin1Char('*')), QStringLiteral("JE42"));
    EXPECT_EQ(AcctExtractStr(QStringLiteral("PA1*X*JE42"), 4, QLatin1Char('*')), QString());
    EXPECT_EQ(AcctExtractStr(QStringLiteral("PA1*X"), 0, QLatin1Char('*')), QString());
    // A last tag that is not closed yields the rest of the text.
    EXPECT_EQ(TagTexts(QStringLiteral("<ErrMsg>a</ErrMsg>x<ErrMsg>b</ErrMsg><ErrMsg>open"), QStringLiteral("<ErrMsg>"),
                       QStringLiteral("</ErrMsg>")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("open")}));
    // Words are found by their capitals, so the lower-case form gives nothing.
    EXPECT_EQ(ElementTypeWords(QStringLiteral("StatCnt")), QStringLiteral("Stat Count"));
    EXPECT_EQ(ElementTypeWords(QStringLiteral("statcnt")), QString());
}
