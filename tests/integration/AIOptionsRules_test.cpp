// The accounting options frames' rules: choice lists and codes, the user-name suffix, the exchange characters
// and the cash-disbursement clearing on leaving the R&R frame.
#include "integration/AIOptionsRules.h"

#include <gtest/gtest.h>

namespace
{

using namespace kyx::ai;

TEST(AIOptionsRules, StoredCodesChooseTheirTextsAndBack)
{
    struct Case {
        // Each case carries its own pair of functions, so one loop can check three separate choice
        // lists.
        int (*index)(const QString&);
        QString (*code)(int);
        const char* stored;
        // An expected -1 means that no entry matches, as for an empty or unknown code.
        int expected;
    };
    const Case cases[] = {
        {PostingOptionIndex, PostingOptionCode, "P", 1}, {PostingOptionIndex, PostingOptionCode, "V", 2},
        {PostingOptionIndex, PostingOptionCode, "", -1}, {PostingOptionIndex, PostingOptionCode, "X", -1},
        {PostingTriggerIndex, PostingTriggerCode, "M", 1}, {PostingTriggerIndex, PostingTriggerCode, "", -1},
        {TransCodeIndex, TransCodeCode, "CDJ", 1},     {TransCodeIndex, TransCodeCode, "GEJ", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.index(QLatin1String(c.stored)), c.expected) << c.stored;
        // An index of -1 has no entry to turn back into a code, so the way back is checked for
        // found codes only.
        if (c.expected >= 0) {
            // Only the first letters are compared here, so CDJ passes on its C; the full
            // three-letter code is checked separately below.
            EXPECT_EQ(c.code(c.expected).left(1), QLatin1String(c.stored).left(1)) << c.stored;
        }
    }
    EXPECT_EQ(PostingOptionChoices().value(1), QStringLiteral("POST TO ACCOUNTING"));
    EXPECT_EQ(PostingTriggerCode(0), QStringLiteral("O"));
    EXPECT_EQ(TransCodeCode(1), QStringLiteral("CDJ"));
}

TEST(AIOptionsRules, AdpUserNameGetsTheSuffixOnce)
{
    // Leaving the field twice must not add the suffix twice, and an empty name stays empty instead
    // of becoming a bare suffix.
    EXPECT_EQ(AdpLoginNameOnLeave(QStringLiteral("DIVIDO")), QStringLiteral("DIVIDO*XOQ"));
    EXPECT_EQ(AdpLoginNameOnLeave(QStringLiteral("DIVIDO*XOQ")), QStringLiteral("DIVIDO*XOQ"));
    EXPECT_EQ(AdpLoginNameOnLeave(QString()), QString());
}

TEST(AIOptionsRules, ExchangeSeparatorsAreRefused)
{
    EXPECT_TRUE(ExchangeTextAllowed(QStringLiteral("10.0.0.5")));
    EXPECT_FALSE(ExchangeTextAllowed(QStringLiteral("pass@word")));
    EXPECT_FALSE(ExchangeTextAllowed(QStringLiteral("A^B")));
}

TEST(AIOptionsRules, OnlyAChangeAwayFromCdjClearsTheCashDisbursementFields)
{
    // Clearing takes both a true first argument and a code other than CDJ; the two refusals below
    // each break one of these conditions.
    EXPECT_TRUE(ClearsCashDisbursementFields(true, QStringLiteral("GEJ")));
    EXPECT_FALSE(ClearsCashDisbursementFields(true, QStringLiteral("CDJ")));
    EXPECT_FALSE(ClearsCashDisbursementFields(false, QStringLiteral("GEJ")));
}

} // namespace
