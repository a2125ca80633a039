/*
 * Checks the rules behind the registration deal list: the deal type a code stands for, when the
 * list counts as filtered, when a row is past its deadline, and what a change of deal type writes.
 * Inputs are literals and the current date is passed in, so results don't depend on the day of the
 * run.
 */
#include "screens/lists/rules/uRegtListRules.h"

#include <gtest/gtest.h>

TEST(RegtListRules, DealCodes)
{
    // Matching is case sensitive: "tr1" falls back to ttTitleReg, as the empty code does.
    const std::pair<const char*, TDealType> cases[] = {{"TR1", ttTitleRegOneStep}, {"TR2", ttTitleRegTwoStep},
                                                       {"TO", ttTitleOnly},        {"RO", ttRegi},
                                                       {"NR", ttInTransit},        {"", ttTitleReg},
                                                       {"tr1", ttTitleReg}};
    for (const auto& [code, type] : cases)
        EXPECT_EQ(DealTypeOfCode(QString::fromLatin1(code)), type) << code;
}

TEST(RegtListRules, IncompleteStaysFilteredWhenTheSearchIsCleared)
{
    // Choice 1 filters by itself, so a blank search leaves the list filtered; choice 0 depends on
    // the search text.
    EXPECT_TRUE(ListFiltered(StatusFilterExpression(1), QStringLiteral("  ")));
    EXPECT_TRUE(ListFiltered(StatusFilterExpression(0), QStringLiteral("SMI")));
    EXPECT_FALSE(ListFiltered(StatusFilterExpression(0), QString()));
    EXPECT_EQ(StatusFilterExpression(2), QStringLiteral("(TransactionStatus>='T')"));
}

TEST(RegtListRules, PastDeadline)
{
    // A third argument equal to today already counts as past; 11 March does not. Status T or a
    // null second date rules the row out.
    const QDate today(2025, 3, 10);
    EXPECT_TRUE(RowPastDeadline(QStringLiteral("I"), QDate(2025, 3, 1), today, today));
    EXPECT_FALSE(RowPastDeadline(QStringLiteral("I"), QDate(2025, 3, 1), today.addDays(1), today));
    EXPECT_FALSE(RowPastDeadline(QStringLiteral("T"), QDate(2025, 3, 1), today, today));
    EXPECT_FALSE(RowPastDeadline(QStringLiteral("I"), QDate(), today, today));
}

TEST(RegtListRules, DealTypeChangeRowByRow)
{
    const auto oneStep = DealTypeChange(ttTitleRegOneStep, QStringLiteral("I"), QStringLiteral("N"));
    // A refused change yields an empty result, so this must hold before the dereferences below.
    ASSERT_TRUE(oneStep);
    EXPECT_EQ(oneStep->value(QStringLiteral("TransactionStatus")), QStringLiteral("J"));
    EXPECT_EQ(oneStep->value(QStringLiteral("VehColor")), QStringLiteral("TR1"));
    EXPECT_FALSE(oneStep->contains(QStringLiteral("TradeVIN")));

    const auto transit = DealTypeChange(ttInTransit, QString(), QStringLiteral("L"));
    ASSERT_TRUE(transit);
    EXPECT_EQ(transit->value(QStringLiteral("PlateTagCode")), QStringLiteral("NR"));
    EXPECT_EQ(transit->value(QStringLiteral("Lien2Chg")), QStringLiteral("E"));
    EXPECT_TRUE(transit->contains(QStringLiteral("TradeVIN")));
    EXPECT_FALSE(transit->contains(QStringLiteral("Own1MiddleName"))); // no invented date of birth

    EXPECT_FALSE(DealTypeChange(ttTitleOnly, QStringLiteral("T"), QStringLiteral("N")));  // complete
    EXPECT_FALSE(DealTypeChange(ttTitleRegOneStep, QStringLiteral("J"), QStringLiteral("NR"))); // in transit
    EXPECT_FALSE(DealTypeChange(ttRegi, QStringLiteral("I"), QStringLiteral("N")));       // not offered
}
