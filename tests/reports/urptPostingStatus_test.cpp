/*
 * Checks the posting-status report against a small AIPostStatus table that SetUp creates for each
 * test. Post adds status rows; Run builds a report for a list of voucher dates and an interface
 * number, processes it with no destination and leaves the return code in status, so Run has to
 * come before any look at status. The tests then read the total, the unreadable rows and the page
 * dump from the returned report. The amount parser is tested on its own, without a database.
 */
#include "reports/urptPostingStatus.h"

#include "ActivityFixture.h"
#include "ReportShots.h"

using namespace rpttest;

TEST(PostingAmount, ReadsDecimalMoney)
{
    // An empty text is zero, but text that is not money is nullopt, so the two stay apart. A third
    // decimal is refused, not rounded, and so is a comma. Seventeen nines fit a 64-bit integer as
    // they stand but not times 100, so that case checks the overflow.
    const struct {
        const char* text;
        std::optional<std::int64_t> cents;
    } cases[] = {
        {"12.34", 1234}, {"12.5", 1250},   {"100", 10000},     {"100.", 10000},  {" 7.05 ", 705},
        {".5", 50},      {"-3.25", -325},  {"+1", 100},        {"", 0},          {"0", 0},
        {"1.234", std::nullopt}, {"12,50", std::nullopt}, {"1,000.00", std::nullopt}, {"abc", std::nullopt},
        {"-", std::nullopt},     {".", std::nullopt},     {"1e3", std::nullopt},      {"99999999999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TqrPostingStatus::ParseAmountCents(QString::fromLatin1(c.text)), c.cents) << c.text;
}

namespace
{

class PostingStatusTest : public ActivityTest
{
protected:
    void SetUp() override
    {
        ActivityTest::SetUp();
        kyx::db::FieldDefList f;
        // DebitAmount is a text column like the others here, so a row can hold an amount such as
        // N/A that is no number.
        for (const char* name : {"SourceCo", "Reference", "VoucherDate", "TransactionDate", "DebitAmount", "Status"})
            f << kyx::db::FieldDef{QString::fromLatin1(name), kyx::db::ftString, 60, false};
        // The DMS's error texts are a memo, as in the accounting tables.
        f << kyx::db::FieldDef{QStringLiteral("ErrorMessage"), kyx::db::ftMemo, 0, false};
        kyx::db::CreateTable(session, kyx::db::Session::dbCompany, QStringLiteral("AIPostStatus"), f, {});
    }
    void Post(const char* reference, const char* voucherDate, const char* amount)
    {
        Typed(kyx::db::Session::dbCompany, QStringLiteral("AIPostStatus"), {},
              {{"SourceCo", "01"}, {"Reference", reference}, {"VoucherDate", voucherDate},
               {"TransactionDate", voucherDate}, {"DebitAmount", amount}, {"Status", "POSTED"}});
    }
    std::unique_ptr<TqrPostingStatus> Run(const QStringList& dates, int acctInterface)
    {
        auto report = std::make_unique<TqrPostingStatus>(*reports, dates, acctInterface);
        report->FDestination = rdsNone;
        status = report->Process();
        return report;
    }
    TReportReturnStatus status = rsNone;
};

} // namespace

// Only the asked voucher dates count; an unreadable amount counts as 0, is marked and logged, and the run goes on.
TEST_F(PostingStatusTest, TotalsTheDebitAmountsOfTheAskedVoucherDates)
{
    // 1234 + 10000 + 50 + 0 cents make 11284. R5 has a date that is not asked for. R6 only starts
    // with an asked date and goes on with quotes: a date has to match as a whole value, or its 500
    // cents would give 11784.
    Post("R1", "01/10/2025", "12.34");
    Post("R2", "01/10/2025", "100");
    Post("R3", "01/11/2025", "0.5");
    Post("R4", "01/11/2025", "N/A");
    Post("R5", "01/12/2025", "900.00");
    Post("R6", "01/10/2025' or '1'='1", "5.00");
    const auto report = Run({QStringLiteral("01/10/2025"), QStringLiteral("01/11/2025")}, 2);
    ASSERT_EQ(status, rsSuccessful) << context->errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(report->GrandTotalCents(), 11284);
    SavePagesForReview(report->Pages(), QStringLiteral("posting-status"));
    EXPECT_EQ(report->UnreadableRows(), QStringList{QStringLiteral("R4")});
    ASSERT_EQ(context->errors.size(), 1);
    EXPECT_TRUE(context->errors.first().contains(QStringLiteral("N/A")));
    const QString dump = report->Pages()->Dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("TOTAL FEES 112.84"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("N/A *")));
    EXPECT_TRUE(dump.contains(QStringLiteral("SO#")));
    EXPECT_TRUE(dump.contains(QStringLiteral("DEALER: C123")));
}

TEST_F(PostingStatusTest, OtherInterfacesHeadTheFirstColumnCompanyAndNoDateSelectsNothing)
{
    Post("R1", "01/10/2025", "1.00");
    const auto report = Run({QStringLiteral("01/10/2025")}, 1);
    ASSERT_EQ(status, rsSuccessful);
    EXPECT_TRUE(report->Pages()->Dump().contains(QStringLiteral("CO#")));
    // An empty date list selects no row and ends in rsEOF; it does not mean every date.
    Run({}, 1);
    EXPECT_EQ(status, rsEOF);
}

// The accounting list's Display previews nothing when no status row has one of the dates (the list says so).
TEST_F(PostingStatusTest, DisplayOpensNoPreviewWithoutRowsOfTheDates)
{
    Post("R1", "01/10/2025", "1.00");
    EXPECT_FALSE(DisplayPostingStatus(*reports, {QStringLiteral("01/11/2025")}, 1));
    EXPECT_FALSE(DisplayPostingStatus(*reports, {}, 1));
}

// The DMS's error texts are printed under their row, not the memo's class name.
TEST_F(PostingStatusTest, PrintsTheErrorTextsOfTheDay)
{
    // Typed is called directly because Post leaves ErrorMessage unset. R2 below is such a row, so
    // the check for (memo) covers a filled and an unset memo.
    Typed(kyx::db::Session::dbCompany, QStringLiteral("AIPostStatus"), {},
          {{"SourceCo", "01"}, {"Reference", "R1"}, {"VoucherDate", "01/10/2025"}, {"TransactionDate", "01/10/2025"},
           {"DebitAmount", "1.00"}, {"Status", "Posted to DMS with Error(s)"}, {"ErrorMessage", "LINE 2 SUSPENSE"}});
    Post("R2", "01/10/2025", "2.00");
    const auto report = Run({QStringLiteral("01/10/2025")}, 2);
    ASSERT_EQ(status, rsSuccessful);
    const QString dump = report->Pages()->Dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("LINE 2 SUSPENSE"))) << dump.toStdString();
    EXPECT_FALSE(dump.contains(QStringLiteral("(memo)"), Qt::CaseInsensitive)) << dump.toStdString();
}
