/*
 * Checks a transaction count report that groups rows by type, and the owner name helper used with
 * such rows. The report tests run twice, since the bool parameter goes straight to the report's
 * constructor, and both forms must give the same group counts. As rows are read during Run, a test
 * registers them first and then examines status, the groups and the pages.
 */
#include "reports/urptTransCount.h"

#include "ActivityFixture.h"
#include "ReportShots.h"

using namespace rpttest;

namespace
{

class TransCountTest : public ActivityTest, public ::testing::WithParamInterface<bool>
{
protected:
    std::unique_ptr<TrptTransCount> Run(const QStringList& keys)
    {
        auto report = std::make_unique<TrptTransCount>(*reports, GetParam());
        report->FDestination = rdsNone;
        report->SetKeyList(&keys);
        status = report->Process();
        return report;
    }
    TReportReturnStatus status = rsNone;
};

const QStringList kKeysTransCount{QStringLiteral("01/01/2025"), QStringLiteral("01/31/2025")};

} // namespace

// Each group's total is its number of rows, counted over both tables; paid inquiries form their own group.
TEST_P(TransCountTest, EachTransactionTypeIsCountedInItsOwnGroup)
{
    // Two PC rows here and one with status X in RegtPg make the PC count 3, so neither status X
    // nor the other table splits the group.
    for (const char* control : {"A", "B"})
        Reg(Row({{"Control", control}, {"TransactionStatus", "T"}, {"PlateTagCode", "PC"}, {"EmisInsExpDate", "2025-01-05"}}));
    Reg(Row({{"Control", "C"}, {"TransactionStatus", "X"}, {"PlateTagCode", "PC"}, {"EmisInsExpDate", "2025-01-06"}}),
        QStringLiteral("RegtPg"));
    Reg(Row({{"Control", "D"}, {"TransactionStatus", "T"}, {"PlateTagCode", "MC"}, {"EmisInsExpDate", "2025-01-07"}}));
    // Status P is left out, which keeps MC at 1 instead of 2.
    Reg(Row({{"Control", "E"}, {"TransactionStatus", "P"}, {"PlateTagCode", "MC"}, {"EmisInsExpDate", "2025-01-07"}}));
    Inq(Row({{"Reference", "Q"}, {"ReasonCode", "Y"}, {"Status", "0"}, {"Lien4Date", "2025-01-09"}}));
    const auto report = Run(kKeysTransCount);
    ASSERT_EQ(status, rsSuccessful) << context->errors.join(QLatin1Char('\n')).toStdString();
    // List equality also compares order, so the groups must come out sorted by name: MC, PAID
    // INQUIRY, PC.
    const QList<QPair<QString, int>> expected{
        {QStringLiteral("MC"), 1}, {QStringLiteral("PAID INQUIRY"), 1}, {QStringLiteral("PC"), 3}};
    EXPECT_EQ(report->GroupCounts(), expected);
    // The parameter picks the name, so the two runs save their pages separately.
    SavePagesForReview(report->Pages(), GetParam() ? QStringLiteral("transaction-detail") : QStringLiteral("transaction-count"));
    const QString dump = report->Pages()->Dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("TOTAL: 3"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("PROCESSING DATE:  BEG: 01/01/2025 TO END:  01/31/2025")));
}

TEST_P(TransCountTest, RefusesToRunWithoutADateRange)
{
    // A row is present, so the failure comes from the empty key list and not from a lack of data.
    Reg(Row({{"Control", "A"}, {"TransactionStatus", "T"}, {"EmisInsExpDate", "2025-01-05"}}));
    Run({});
    EXPECT_EQ(status, rsFailed);
    EXPECT_FALSE(context->errors.isEmpty());
}

// Bool() supplies false and then true, which runs every TEST_P above once with either value.
INSTANTIATE_TEST_SUITE_P(CountAndDetail, TransCountTest, ::testing::Bool());

TEST(TransOwnerName, LesseesAreNamedByTheirTimeAddress)
{
    const struct {
        const char* type;
        const char* expected;
    } cases[] = {{"L", "LEASECO ONE LEASING "}, {"I", "JANE Q PUBLIC"}, {"", "JANE Q PUBLIC"}};
    for (const auto& c : cases) {
        TMapRow row({{QStringLiteral("Own1Type"), QString::fromLatin1(c.type)},
                     {QStringLiteral("Own1TimeAddress1"), QStringLiteral("LEASECO ONE ")},
                     {QStringLiteral("Own1TimeAddress2"), QStringLiteral("LEASING TRUST")},
                     {QStringLiteral("OwnLocAddress1"), QStringLiteral("JANE Q ")},
                     {QStringLiteral("OwnLocAddress2"), QStringLiteral("PUBLIC")}});
        EXPECT_EQ(activity::TransOwnerName(row), QString::fromLatin1(c.expected)) << c.type;
    }
}
