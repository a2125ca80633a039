/*
 * Checks the debit report's selection, its four sums and its refusal of bad keys. Tests insert
 * rows, call Run with or without keys and sort fields, then read status, the totals and the page
 * text. For the range test, RangeRows supplies the rows and Expected works out the sums from those
 * same rows, so the figures need not be written out twice. The last test goes through
 * ExecuteReport instead and looks for the exported file.
 */
#include "reports/urptDebit.h"

#include "ActivityFixture.h"

using namespace rpttest;

namespace
{

class DebitTest : public ActivityTest
{
protected:
    // Null keys select the run that starts at the last processed date, and oneLine picks the
    // one-line form over the three-line one. The outcome is left in status because the report
    // itself is what is returned.
    std::unique_ptr<TrptDebit> Run(const QStringList* keys, const QStringList* order, bool oneLine = false)
    {
        auto report = std::make_unique<TrptDebit>(*reports, oneLine);
        report->FDestination = rdsNone;
        report->SetKeyList(keys);
        report->SetOrderBy(order);
        report->FLastDateProcessed = QDate(2025, 1, 10);
        status = report->Process();
        return report;
    }
    TReportReturnStatus status = rsNone;
};

// The listed flag is the test's own statement of whether the report should take the row. Expected
// trusts it, so a new row needs the right flag.
struct DebitRow {
    const char* table; // "Regt", "RegtPg" or "Inq"
    QMap<QString, QString> values;
    bool listed;
};

// Two debit dates in range, one row of each kind the selection must leave out.
QList<DebitRow> RangeRows()
{
    // Left out are the row with status P, the one dated in February and the inquiry with
    // ReasonCode N. B2 has status X but is still listed, and its Lien2Chg N keeps it out of the
    // EFT sum.
    return {
        {"Regt",
         Row({{"Control", "A1"}, {"Certificate", "100"}, {"TransactionStatus", "T"}, {"EFTDate", "2025-01-10"},
              {"Fee1", "10.00"}, {"Fee2", "2.50"}, {"RegFee", "5.00"}, {"LocalTax", "60.00"}, {"Fee3", "1.00"},
              {"Fee4", "2.00"}, {"Fee5", "3.00"}, {"Fee6", "4.00"}, {"EFTAmount", "87.50"}, {"Lien2Chg", "E"}}),
         true},
        {"Regt",
         Row({{"Control", "B2"}, {"Certificate", "101"}, {"TransactionStatus", "X"}, {"EFTDate", "2025-01-10"},
              {"Fee1", "20.00"}, {"EFTAmount", "20.00"}, {"Lien2Chg", "N"}}),
         true},
        {"Regt",
         Row({{"Control", "C3"}, {"Certificate", "102"}, {"TransactionStatus", "P"}, {"EFTDate", "2025-01-10"},
              {"Fee1", "999.00"}, {"EFTAmount", "999.00"}, {"Lien2Chg", "E"}}),
         false},
        {"Regt",
         Row({{"Control", "D4"}, {"Certificate", "103"}, {"TransactionStatus", "T"}, {"EFTDate", "2025-02-05"},
              {"Fee1", "500.00"}, {"EFTAmount", "500.00"}, {"Lien2Chg", "E"}}),
         false},
        {"RegtPg",
         Row({{"Control", "E5"}, {"Certificate", "104"}, {"TransactionStatus", "T"}, {"EFTDate", "2025-01-11"},
              {"Fee1", "30.00"}, {"RegFee", "1.25"}, {"EFTAmount", "31.25"}, {"Lien2Chg", "E"}}),
         true},
        {"Inq",
         Row({{"Reference", "Q1"}, {"NameReq", "105"}, {"ReasonCode", "Y"}, {"Status", "0"}, {"EFTDate", "2025-01-11"},
              {"Lien4Date", "2025-01-11"}, {"EFTAmt", "7.00"}}),
         true},
        {"Inq",
         Row({{"Reference", "Q2"}, {"NameReq", "106"}, {"ReasonCode", "N"}, {"Status", "0"}, {"EFTDate", "2025-01-11"},
              {"EFTAmt", "70.00"}}),
         false},
    };
}

// A field that is absent or does not parse counts as zero, so rows need to name just the fees they
// carry.
kyx::Currency M(const QMap<QString, QString>& row, const char* field)
{
    return kyx::Currency::fromString(row.value(QString::fromLatin1(field))).value_or(kyx::Currency());
}

// The four sums as the report defines them, worked out from the rows themselves.
TrptDebit::Sums Expected(const QList<DebitRow>& rows)
{
    // The braces start all four sums at zero. With the rows above they end as PennDotFee 75.75,
    // SalesTax 60.00, OnlineFee 10.00 and EftAmount 125.75.
    TrptDebit::Sums sums{};
    for (const DebitRow& row : rows) {
        if (!row.listed)
            continue;
        const auto& v = row.values;
        // The table name is a plain char pointer, so it is wrapped to compare the text and not the
        // address. A paid inquiry adds its one amount to both PennDotFee and EftAmount, with no
        // Lien2Chg condition.
        if (QLatin1String(row.table) == QLatin1String("Inq")) {
            sums[TrptDebit::PennDotFee] = sums[TrptDebit::PennDotFee] + M(v, "EFTAmt");
            sums[TrptDebit::EftAmount] = sums[TrptDebit::EftAmount] + M(v, "EFTAmt");
            continue;
        }
        sums[TrptDebit::PennDotFee] = sums[TrptDebit::PennDotFee] + M(v, "Fee1") + M(v, "Fee2") + M(v, "RegFee");
        sums[TrptDebit::SalesTax] = sums[TrptDebit::SalesTax] + M(v, "LocalTax");
        sums[TrptDebit::OnlineFee] = sums[TrptDebit::OnlineFee] + M(v, "Fee3") + M(v, "Fee4") + M(v, "Fee5") + M(v, "Fee6");
        // Of the listed rows, A1 and E5 pass this test: 87.50 + 31.25, and the inquiry's 7.00
        // makes 125.75.
        if (v.value(QStringLiteral("Lien2Chg")) == QLatin1String("E"))
            sums[TrptDebit::EftAmount] = sums[TrptDebit::EftAmount] + M(v, "EFTAmount");
    }
    return sums;
}

// From date, to date, two date field names and the caption that the heading prints after Select
// by. The tests below index into this order.
const QStringList kKeysDebit{QStringLiteral("01/01/2025"), QStringLiteral("01/31/2025"), QStringLiteral("EFTDate"),
                             QStringLiteral("EFTDate"), QStringLiteral("DEBIT DATE")};
const QStringList kSort{QStringLiteral("EFTDate")};

} // namespace

TEST_F(DebitTest, GrandTotalsAreTheSumsOfTheListedRowsInBothForms)
{
    const QList<DebitRow> rows = RangeRows();
    for (const DebitRow& row : rows) {
        if (QLatin1String(row.table) == QLatin1String("Inq"))
            Inq(row.values);
        else
            Reg(row.values, QString::fromLatin1(row.table));
    }
    const TrptDebit::Sums expected = Expected(rows);
    // Both forms run over the same inserted rows and must agree with one set of sums; the layout
    // may not change a figure.
    for (bool oneLine : {false, true}) {
        SCOPED_TRACE(oneLine ? "one line" : "three lines");
        const auto report = Run(&kKeysDebit, &kSort, oneLine);
        ASSERT_EQ(status, rsSuccessful) << context->errors.join(QLatin1Char('\n')).toStdString();
        // Raw values are compared so that no formatting or rounding can hide a difference.
        for (int i = 0; i < TrptDebit::SumCount; ++i)
            EXPECT_EQ(report->GrandTotals()[i].raw(), expected[i].raw()) << "sum " << i;
        const QString dump = report->Pages()->Dump();
        // One sub-total for each debit date that has listed rows: 10 and 11 January.
        EXPECT_EQ(dump.count(QStringLiteral("DEBIT SUB-TOTAL:")), 2);
        // 01/10: A and B (state and local fees 37.50); 01/11: E and the paid inquiry (38.25).
        EXPECT_TRUE(dump.contains(QStringLiteral("$37.50"))) << dump.toStdString();
        EXPECT_TRUE(dump.contains(QStringLiteral("$38.25")));
        EXPECT_TRUE(dump.contains(activity::Money(expected[TrptDebit::EftAmount])));
        EXPECT_TRUE(dump.contains(QStringLiteral("PAID INQUIRY")));
        EXPECT_FALSE(dump.contains(QStringLiteral("C3")));
        EXPECT_TRUE(dump.contains(QStringLiteral("From 01/01/2025 To 01/31/2025 Select by DEBIT DATE Sort order DEBIT DATE")));
    }
}

TEST_F(DebitTest, WithoutKeysOnlyCurrentRowsAndPaidInquiriesSinceTheLastProcessedDate)
{
    Reg(Row({{"Control", "OLDROW"}, {"Certificate", "1"}, {"TransactionStatus", "T"}, {"EmisInsExpDate", "2025-01-09"},
             {"EFTAmount", "5.00"}, {"Lien2Chg", "E"}}));
    Reg(Row({{"Control", "NEWROW"}, {"Certificate", "2"}, {"TransactionStatus", "T"}, {"EmisInsExpDate", "2025-01-10"},
             {"EFTAmount", "8.00"}, {"Lien2Chg", "E"}}));
    // Dated inside the period, so it is left out for being in RegtPg, not for its date.
    Reg(Row({{"Control", "ARCHROW"}, {"Certificate", "3"}, {"TransactionStatus", "T"}, {"EmisInsExpDate", "2025-01-12"},
             {"EFTAmount", "50.00"}, {"Lien2Chg", "E"}}),
        QStringLiteral("RegtPg"));
    Inq(Row({{"Reference", "Q"}, {"NameReq", "4"}, {"ReasonCode", "Y"}, {"Status", "0"}, {"Lien4Date", "2025-01-11"},
             {"EFTAmt", "2.00"}}));
    const auto report = Run(nullptr, nullptr);
    ASSERT_EQ(status, rsSuccessful);
    // 8.00 from NEWROW plus 2.00 from the paid inquiry. Taking the archive row as well would give
    // 60.00.
    EXPECT_EQ(report->GrandTotals()[TrptDebit::EftAmount].toString(2), QStringLiteral("10.00"));
    EXPECT_EQ(report->Description(), QStringLiteral("DEBIT DATE 01/10/2025"));
    const QString dump = report->Pages()->Dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("NEWROW")));
    EXPECT_FALSE(dump.contains(QStringLiteral("OLDROW")));
    EXPECT_FALSE(dump.contains(QStringLiteral("ARCHROW")));
}

// A run given no date of its own (the daily pass's bundles) starts at the last processed date of the workstation
// the report module was handed.
TEST_F(DebitTest, WithoutADateOfItsOwnTheRunStartsAtTheWorkstationsLastProcessedDate)
{
    Reg(Row({{"Control", "OLDROW"}, {"Certificate", "1"}, {"TransactionStatus", "T"}, {"EmisInsExpDate", "2025-01-09"},
             {"EFTAmount", "5.00"}, {"Lien2Chg", "E"}}));
    Reg(Row({{"Control", "NEWROW"}, {"Certificate", "2"}, {"TransactionStatus", "T"}, {"EmisInsExpDate", "2025-01-10"},
             {"EFTAmount", "8.00"}, {"Lien2Chg", "E"}}));
    context->lastProcessed = QDate(2025, 1, 10);
    // Built here and not through Run, because Run sets FLastDateProcessed and would hide the date
    // taken from the context.
    auto report = std::make_unique<TrptDebit>(*reports, false);
    report->FDestination = rdsNone;
    report->SetKeyList(nullptr);
    report->SetOrderBy(nullptr);
    ASSERT_EQ(report->Process(), rsSuccessful);
    const QString dump = report->Pages()->Dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("NEWROW")));
    EXPECT_FALSE(dump.contains(QStringLiteral("OLDROW")));
}

TEST_F(DebitTest, KeysAndSortFieldsThatAreNotDatesOrNamesStopTheRunBeforeAnySql)
{
    Reg(Row({{"Control", "A"}, {"Certificate", "1"}, {"TransactionStatus", "T"}, {"EFTDate", "2025-01-10"}}));
    reports->SetUnattended(true);
    // Each case spoils one value and keeps the others good, so a refusal can be traced to that
    // value. The to date is a real day, but written year first instead of month/day/year.
    const struct {
        const char* what;
        QStringList keys;
        QStringList sort;
    } cases[] = {
        {"sort", kKeysDebit, {QStringLiteral("EFTDate; drop table Regt")}},
        {"date field",
         {kKeysDebit[0], kKeysDebit[1], QStringLiteral("EFTDate) or (1=1"), kKeysDebit[3], kKeysDebit[4]},
         kSort},
        {"from date",
         {QStringLiteral("01/01/2025' or '1'='1"), kKeysDebit[1], kKeysDebit[2], kKeysDebit[3], kKeysDebit[4]},
         kSort},
        {"to date", {kKeysDebit[0], QStringLiteral("2025-01-31"), kKeysDebit[2], kKeysDebit[3], kKeysDebit[4]}, kSort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the size of 1 below counts this run's message alone.
        context->errors.clear();
        Run(&c.keys, &c.sort);
        EXPECT_EQ(status, rsFailed);
        EXPECT_EQ(context->errors.size(), 1);
    }
    // The table must still exist and hold its one row after all the refused runs.
    kyx::db::Query count(&session, kyx::db::Session::dbCompany, QStringLiteral("select count(*) as N from Regt"));
    count.Open();
    EXPECT_EQ(count.FieldByName(QStringLiteral("N"))->AsString(), QStringLiteral("1"));
}

TEST_F(DebitTest, TheDispatcherRunsTheDebitSummary)
{
    Reg(Row({{"Control", "A"}, {"Certificate", "1"}, {"TransactionStatus", "T"}, {"EFTDate", "2025-01-10"},
             {"EFTAmount", "5.00"}, {"Lien2Chg", "E"}}));
    EXPECT_EQ(reports->ExecuteReport(rtpDebitSummary, &kKeysDebit, &kSort, rdsPDF), rsSuccessful)
        << context->errors.join(QLatin1Char('\n')).toStdString();
    // The pattern must match exactly one file in the export folder, so both a missing PDF and a
    // second one fail the test.
    EXPECT_EQ(QDir(context->exports).entryList({QStringLiteral("~debit*.pdf")}).size(), 1);
}
