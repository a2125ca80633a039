/*
 * Feeds registration and inquiry rows through the activity fixture into a reconciliation report,
 * then checks its per-date debit totals, its grand total and the text on its pages. Rows must be
 * stored before Run is called, because Run builds and processes the report in one go. Run leaves
 * the outcome in status and returns the report so that totals and pages can be read afterwards.
 */
#include "reports/urptRecon.h"

#include "ActivityFixture.h"
#include "ReportShots.h"

using namespace rpttest;

namespace
{

class ReconTest : public ActivityTest
{
protected:
    // The address of the caller's list is handed on, and a list written inline at the call lives
    // only until that statement ends; Process runs within that time.
    std::unique_ptr<TrptRecon> Run(const QStringList& keys)
    {
        auto report = std::make_unique<TrptRecon>(*reports);
        report->FDestination = rdsNone;
        report->SetKeyList(&keys);
        status = report->Process();
        return report;
    }
    TReportReturnStatus status = rsNone;
};

const QStringList kJanuary{QStringLiteral("01/01/2025"), QStringLiteral("01/31/2025")};

} // namespace

// Every debited row counts, whatever its status or table; rows outside the debit range, unfinished rows and
// unpaid inquiries do not.
TEST_F(ReconTest, EveryDebitedAmountCountsOncePerDebitDate)
{
    // January 10 adds up to 100.25 + 7.00 = 107.25; the 500.00 row with status P stays out.
    Reg(Row({{"Certificate", "1"}, {"TransactionStatus", "T"}, {"EFTDate", "2025-01-10"}, {"EFTAmount", "100.25"},
             {"Lien2Chg", "N"}}));
    Reg(Row({{"Certificate", "2"}, {"TransactionStatus", "X"}, {"EFTDate", "2025-01-10"}, {"EFTAmount", "7.00"}}));
    Reg(Row({{"Certificate", "3"}, {"TransactionStatus", "P"}, {"EFTDate", "2025-01-10"}, {"EFTAmount", "500.00"}}));
    // One day past the end of the range, so 900.00 must not reach a total.
    Reg(Row({{"Certificate", "4"}, {"TransactionStatus", "T"}, {"EFTDate", "2025-02-01"}, {"EFTAmount", "900.00"}}));
    // January 12 mixes both sources: 20.00 from RegtPg plus 3.50 from the paid inquiry gives
    // 23.50, without the 60.00 whose ReasonCode is N.
    Reg(Row({{"Certificate", "5"}, {"TransactionStatus", "T"}, {"EFTDate", "2025-01-12"}, {"EFTAmount", "20.00"}}),
        QStringLiteral("RegtPg"));
    Inq(Row({{"NameReq", "6"}, {"ReasonCode", "Y"}, {"Status", "0"}, {"EFTDate", "2025-01-12"}, {"EFTAmt", "3.50"}}));
    Inq(Row({{"NameReq", "7"}, {"ReasonCode", "N"}, {"Status", "0"}, {"EFTDate", "2025-01-12"}, {"EFTAmt", "60.00"}}));
    const auto report = Run(kJanuary);
    ASSERT_EQ(status, rsSuccessful) << context->errors.join(QLatin1Char('\n')).toStdString();
    // Stops the test here on a wrong size, since at(0) and at(1) below need two entries.
    ASSERT_EQ(report->DateTotals().size(), 2);
    EXPECT_EQ(report->DateTotals().at(0).second.toString(2), QStringLiteral("107.25"));
    EXPECT_EQ(report->DateTotals().at(1).second.toString(2), QStringLiteral("23.50"));
    EXPECT_EQ(report->GrandTotal().toString(2), QStringLiteral("130.75"));
    SavePagesForReview(report->Pages(), QStringLiteral("reconciliation"));
    const QString dump = report->Pages()->Dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("$130.75"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("DEBIT AMT/DATE")));
    EXPECT_TRUE(dump.contains(QStringLiteral("PENNSYLVANIA KYX SYSTEM")));
}

TEST_F(ReconTest, RefusesToRunWithoutADateRangeOrWithAReversedOne)
{
    Reg(Row({{"Certificate", "1"}, {"TransactionStatus", "T"}, {"EFTDate", "2025-01-10"}, {"EFTAmount", "1.00"}}));
    Run({});
    EXPECT_EQ(status, rsFailed);
    ASSERT_FALSE(context->errors.isEmpty());
    EXPECT_TRUE(context->errors.last().contains(QStringLiteral("from-date")));
    // A reversed range ends as rsEOF rather than rsFailed, although the stored row's date lies
    // between the two dates.
    Run({QStringLiteral("01/31/2025"), QStringLiteral("01/01/2025")});
    EXPECT_EQ(status, rsEOF);
}
