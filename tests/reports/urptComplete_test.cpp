/*
 * Runs the completed-transactions report over a few hand-made rows and checks its counts, fee
 * total and page text. Tests add rows through Reg and Inq first, then call Run, which sets up the
 * report, processes it and returns it for reading. The outcome goes to the status member, which
 * each test checks after Run.
 */
#include "reports/urptComplete.h"

#include "ActivityFixture.h"

using namespace rpttest;

namespace
{

class CompleteTest : public ActivityTest
{
protected:
    std::unique_ptr<TrptComplete> Run(const QStringList* keys = nullptr)
    {
        auto report = std::make_unique<TrptComplete>(*reports);
        // With no output destination, the tests read the pages from the report object through
        // Pages.
        report->FDestination = rdsNone;
        report->SetKeyList(keys);
        report->FLastDateProcessed = QDate(2025, 1, 10);
        status = report->Process();
        return report;
    }
    TReportReturnStatus status = rsNone;
};

} // namespace

TEST_F(CompleteTest, VoidedRowsCountAsTransactionsButAddNoFees)
{
    Reg(Row({{"Control", "A"}, {"Certificate", "1"}, {"TransactionStatus", "T"}, {"EmisInsExpDate", "2025-01-10"},
             {"EFTAmount", "10.00"}}));
    Reg(Row({{"Control", "B"}, {"Certificate", "2"}, {"TransactionStatus", "T"}, {"EmisInsExpDate", "2025-01-11"},
             {"EFTAmount", "1020.50"}}));
    Reg(Row({{"Control", "V"}, {"Certificate", "3"}, {"TransactionStatus", "X"}, {"EmisInsExpDate", "2025-01-11"},
             {"EFTAmount", "5.00"}}));
    Reg(Row({{"Control", "P"}, {"Certificate", "4"}, {"TransactionStatus", "P"}, {"EmisInsExpDate", "2025-01-11"},
             {"EFTAmount", "99.00"}}));
    // One day before the last processed date that Run sets, so this row is left out. Rows A and Q,
    // dated on that day itself, are taken.
    Reg(Row({{"Control", "OLDROW"}, {"Certificate", "5"}, {"TransactionStatus", "T"}, {"EmisInsExpDate", "2025-01-09"},
             {"EFTAmount", "99.00"}}));
    Inq(Row({{"Reference", "Q"}, {"NameReq", "6"}, {"ReasonCode", "Y"}, {"Status", "0"}, {"Lien4Date", "2025-01-10"},
             {"EFTAmt", "3.00"}}));
    const auto report = Run();
    ASSERT_EQ(status, rsSuccessful) << context->errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(report->CompletedCount(), 2);
    EXPECT_EQ(report->InquiryCount(), 1);
    EXPECT_EQ(report->VoidedCount(), 1);
    // 10.00 + 1020.50 + 3.00 = 1033.50: the two completed rows and the inquiry. The voided 5.00
    // and the 99.00 of the row with status P stay out.
    EXPECT_EQ(report->TotalAllFee().toString(2), QStringLiteral("1033.50"));
    const QString dump = report->Pages()->Dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("$1,033.50"))) << dump.toStdString();
    // A row's fees print as the total does: one money format on the whole report.
    EXPECT_TRUE(dump.contains(QStringLiteral("\"$1,020.50\""))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral(" COMPLETED TRANSACTIONS")));
    EXPECT_TRUE(dump.contains(QStringLiteral("VOIDED TRANSACTIONS")));
    EXPECT_TRUE(dump.contains(QStringLiteral("DEALER ID: D4567")));
    EXPECT_FALSE(dump.contains(QStringLiteral("OLDROW")));
}

TEST_F(CompleteTest, ADateRangeTakesTheArchiveToo)
{
    Reg(Row({{"Control", "A"}, {"Certificate", "1"}, {"TransactionStatus", "T"}, {"EmisInsExpDate", "2025-01-05"},
             {"EFTAmount", "10.00"}}));
    Reg(Row({{"Control", "R"}, {"Certificate", "2"}, {"TransactionStatus", "T"}, {"EmisInsExpDate", "2025-01-06"},
             {"EFTAmount", "4.00"}}),
        QStringLiteral("RegtPg"));
    // Both dates lie before the last processed date, so the rows can be found only if the given
    // range replaces it. The list is declared before the report and so outlives it.
    const QStringList keys{QStringLiteral("01/01/2025"), QStringLiteral("01/07/2025")};
    const auto report = Run(&keys);
    ASSERT_EQ(status, rsSuccessful);
    EXPECT_EQ(report->TotalTransactions(), 2);
    EXPECT_EQ(report->TotalAllFee().toString(2), QStringLiteral("14.00"));
}

TEST_F(CompleteTest, NoRowsIsEndOfFile)
{
    Run();
    EXPECT_EQ(status, rsEOF);
}
