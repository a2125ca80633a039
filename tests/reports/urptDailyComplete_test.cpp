/*
 * Checks how the daily report groups rows by DIN, adds up their fees and refuses unknown field
 * names. Fees inserts rows that share one set of amounts, so an expected sum is a per-row figure
 * times a number of rows. Run then processes the report and leaves its outcome in status, while
 * the groups and totals are read from the returned object.
 */
#include "reports/urptDailyComplete.h"

#include "ActivityFixture.h"
#include "ReportShots.h"

using namespace rpttest;

namespace
{

class DailyCompleteTest : public ActivityTest
{
protected:
    std::unique_ptr<TrptDailyComplete> Run(const QStringList& keys, const QStringList& sort = {QStringLiteral("Own1ID")})
    {
        auto report = std::make_unique<TrptDailyComplete>(*reports);
        report->FDestination = rdsNone;
        report->SetKeyList(&keys);
        report->SetOrderBy(&sort);
        status = report->Process();
        return report;
    }
    // The amounts are the same in each row; DIN, customer, date, table and lien2Chg vary. Changing
    // an amount here means reworking the expected table in the group test.
    void Fees(const char* control, const char* din, const char* cust, const char* date, const char* lien2Chg,
              const QString& table = QStringLiteral("Regt"))
    {
        Reg(Row({{"Control", control}, {"Cost", din}, {"Own1ID", cust}, {"TransactionStatus", "T"},
                 {"EmisInsExpDate", date}, {"Lien2Chg", lien2Chg}, {"Fee1", "10.00"}, {"Fee2", "1.00"},
                 {"RegFee", "0.50"}, {"Fee3", "2.00"}, {"Fee4", "3.00"}, {"Fee5", "4.00"}, {"Fee6", "5.00"},
                 {"LocalTax", "6.00"}, {"EFTAmount", "40.00"}}),
            table);
    }
    TReportReturnStatus status = rsNone;
};

// The keys are read by position: from date, to date, two date field names and the caption. The
// refusal test replaces the one at index 2.
const QStringList kKeys{QStringLiteral("01/01/2025"), QStringLiteral("01/31/2025"), QStringLiteral("EmisInsExpDate"),
                        QStringLiteral("DMVDate"), QStringLiteral("PROCESS DATE")};

} // namespace

// One DIN spread over several dates and both tables, interleaved with another DIN, still forms one group whose
// footer names the customer of its own last row.
TEST_F(DailyCompleteTest, EachDinFormsOneGroupWithItsOwnSubTotal)
{
    Fees("A1", "DIN1", "C1", "2025-01-03", "E");
    Fees("B1", "DIN2", "C9", "2025-01-04", "N");
    Fees("A2", "DIN1", "C2", "2025-01-05", "N", QStringLiteral("RegtPg"));
    Fees("A3", "DIN1", "C3", "2025-01-20", "E");
    // One day past the end of the range, so neither the sums nor the pages may include it.
    Fees("OUT", "DIN1", "C4", "2025-02-01", "E");
    const auto report = Run(kKeys);
    ASSERT_EQ(status, rsSuccessful) << context->errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(report->Groups().size(), 2);
    const auto& din1 = report->Groups().at(0);
    EXPECT_EQ(din1.din, QStringLiteral("DIN1"));
    EXPECT_EQ(din1.customer, QStringLiteral("C3"));
    EXPECT_EQ(din1.totals.count, 3);
    SavePagesForReview(report->Pages(), QStringLiteral("daily-complete"));
    using S = TrptDailyComplete;
    // DIN1 has three rows and the whole report four. Fees is Fee4 + Fee5 + Fee6 = 12.00 a row, so
    // 36.00 and 48.00; StateLocalFee is 11.50 a row, so 34.50 and 46.00. EftAmount takes just the
    // rows with Lien2Chg E, two of 40.00, both in DIN1, hence 80.00 twice.
    const struct {
        S::Sum sum;
        const char* din1;
        const char* grand;
    } expected[] = {
        {S::OnlineFee, "6.00", "8.00"},      {S::Fees, "36.00", "48.00"},         {S::StateLocalFee, "34.50", "46.00"},
        {S::SalesTax, "18.00", "24.00"},     {S::EftAmount, "80.00", "80.00"},    {S::MsgFees, "42.00", "56.00"},
        {S::TotalAmount, "135.00", "180.00"},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(din1.totals.sums[e.sum].toString(2), QString::fromLatin1(e.din1)) << e.sum;
        EXPECT_EQ(report->GrandTotals().sums[e.sum].toString(2), QString::fromLatin1(e.grand)) << e.sum;
    }
    EXPECT_EQ(report->Groups().at(1).customer, QStringLiteral("C9"));
    EXPECT_EQ(report->GrandTotals().count, 4);
    const QString dump = report->Pages()->Dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("[C3] SUB-TOTAL:"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("Sort order DIN #, CUSTOMER NO.")));
    EXPECT_FALSE(dump.contains(QStringLiteral("OUT")));
}

TEST_F(DailyCompleteTest, FieldNamesOutsideItsListsAreRefused)
{
    Fees("A1", "DIN1", "C1", "2025-01-03", "E");
    QStringList keys = kKeys;
    keys[2] = QStringLiteral("EmisInsExpDate >= '' or 1");
    Run(keys);
    EXPECT_EQ(status, rsFailed);
    // Fee1 is a real column but not one the report sorts by, so it is refused as well; Control,
    // below, is accepted.
    Run(kKeys, {QStringLiteral("Fee1")});
    EXPECT_EQ(status, rsFailed);
    Run(kKeys, {QStringLiteral("Control")});
    EXPECT_EQ(status, rsSuccessful);
}
