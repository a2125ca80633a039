/*
 * Checks money held as a 64-bit count of ten-thousandths, so that 12.34 is raw 123400. Text,
 * cents, whole numbers and doubles are turned into amounts, and amounts into text, cents and other
 * scales; where digits are dropped, the nearest value wins and an exact half goes to the even
 * neighbour. Many cases go through fromRaw() and raw(), so that an error in one conversion is not
 * hidden by its inverse. The tables dwell on halves, signs and the ends of the range, where
 * rounding, carrying and overflow meet.
 */
#include "platform/text/Currency.h"
#include "support/MoneyHalves.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

using kyx::Currency;

TEST(Currency, ParsesDecimalText)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> raw;
    };
    // The fifth decimal is half a raw unit: 0.00005 is 0.5 and goes to 0, 0.00015 is 1.5 and goes
    // to 2. Later digits still count, as 0.000050001 lies above the half and gives 1, while the
    // zeros of 0.00025000 leave 2.5 a tie that gives 2. The last amount would need raw
    // 9223372036854780000, beyond INT64_MAX, and is refused.
    const Case cases[] = {
        {"12.34", 123400},     {"-12.34", -123400},  {"+1", 10000},         {" 7.5 ", 75000},
        {"0.0001", 1},         {".5", 5000},         {"5.", 50000},         {"0.00005", 0},
        {"-0.00005", 0},       {"0.00004", 0},       {"1.99995", 20000},    {"922337203685477.5807", INT64_MAX},
        {"0.00015", 2},        {"0.000050001", 1},   {"-0.00015", -2},      {"0.00025000", 2},
        {"", std::nullopt},    {".", std::nullopt},  {"1,5", std::nullopt}, {"12.3.4", std::nullopt},
        {"1e3", std::nullopt}, {"$5", std::nullopt}, {"--1", std::nullopt}, {"922337203685478", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto value = Currency::fromString(QString::fromUtf8(c.text));
        // ASSERT, not EXPECT: a mismatch must stop the test before the empty side is dereferenced
        // below.
        ASSERT_EQ(value.has_value(), c.raw.has_value()) << c.text;
        if (c.raw) {
            EXPECT_EQ(value->raw(), *c.raw) << c.text;
        }
    }
}

TEST(Currency, FormatsExactly)
{
    struct Case {
        std::int64_t raw;
        const char* shortest;
        const char* twoDecimals;
    };
    // Raw 50 is half a cent and rounds to 0.00, raw 150 is one and a half and rounds to 0.02. A
    // negative amount that rounds to zero loses its minus sign. INT64_MIN has no positive
    // counterpart in 64 bits, so its digits cannot come from plain negation.
    const Case cases[] = {
        {123400, "12.34", "12.34"},
        {125000, "12.5", "12.50"},
        {30000, "3", "3.00"},
        {1, "0.0001", "0.00"},
        {-1, "-0.0001", "0.00"},
        {50, "0.005", "0.00"},
        {-50, "-0.005", "0.00"},
        {150, "0.015", "0.02"},
        {-150, "-0.015", "-0.02"},
        {0, "0", "0.00"},
        {INT64_MIN, "-922337203685477.5808", "-922337203685477.58"},
    };
    for (const Case& c : cases) {
        const Currency v = Currency::fromRaw(c.raw);
        EXPECT_EQ(v.toString(), QString::fromUtf8(c.shortest)) << c.raw;
        EXPECT_EQ(v.toString(2), QString::fromUtf8(c.twoDecimals)) << c.raw;
    }
    EXPECT_EQ(Currency::fromRaw(125000).toString(0), QStringLiteral("12"));
    EXPECT_EQ(Currency::fromRaw(135000).toString(0), QStringLiteral("14"));
    EXPECT_EQ(Currency::fromRaw(12345).toString(4), QStringLiteral("1.2345"));
}

// Digit runs at the limits of the range and around the point, in every fraction width.
TEST(Currency, FormatsEveryWidthAtTheEdges)
{
    struct Case {
        std::int64_t raw;
        const char* text[6]; // toString(), then toString(0) .. toString(4)
    };
    // INT64_MAX to no decimals gives 922337203685478, an amount too large for the type itself, so
    // the rounded value cannot pass through a Currency on its way to text. Raw 99999 carries
    // through every digit, 9.9999 to 10.000, and gains a place before the point.
    const Case cases[] = {
        {INT64_MAX,
         {"922337203685477.5807", "922337203685478", "922337203685477.6", "922337203685477.58", "922337203685477.581",
          "922337203685477.5807"}},
        {INT64_MIN + 1,
         {"-922337203685477.5807", "-922337203685478", "-922337203685477.6", "-922337203685477.58",
          "-922337203685477.581", "-922337203685477.5807"}},
        {10000000000000000, {"1000000000000", "1000000000000", "1000000000000.0", "1000000000000.00",
                              "1000000000000.000", "1000000000000.0000"}},
        {99999, {"9.9999", "10", "10.0", "10.00", "10.000", "9.9999"}},
        {-99999, {"-9.9999", "-10", "-10.0", "-10.00", "-10.000", "-9.9999"}},
        {5000, {"0.5", "0", "0.5", "0.50", "0.500", "0.5000"}},
        {-15000, {"-1.5", "-2", "-1.5", "-1.50", "-1.500", "-1.5000"}},
        {-4999, {"-0.4999", "0", "-0.5", "-0.50", "-0.500", "-0.4999"}},
        {10, {"0.001", "0", "0.0", "0.00", "0.001", "0.0010"}},
        {100000, {"10", "10", "10.0", "10.00", "10.000", "10.0000"}},
        {-120, {"-0.012", "0", "0.0", "-0.01", "-0.012", "-0.0120"}},
    };
    for (const Case& c : cases) {
        const Currency v = Currency::fromRaw(c.raw);
        EXPECT_EQ(v.toString(), QString::fromUtf8(c.text[0])) << c.raw;
        for (int decimals = 0; decimals <= 4; ++decimals)
            EXPECT_EQ(v.toString(decimals), QString::fromUtf8(c.text[decimals + 1])) << c.raw << " " << decimals;
    }
}

TEST(Currency, CentsRoundHalvesToEven)
{
    EXPECT_EQ(Currency::fromCents(1234).raw(), 123400);
    // A cent is 100 raw units, so 50 and 150 are ties, going to 0 and 2, while 49 and 51 are
    // decided by the nearer cent.
    EXPECT_EQ(Currency::fromRaw(50).toCents(), 0);
    EXPECT_EQ(Currency::fromRaw(150).toCents(), 2);
    EXPECT_EQ(Currency::fromRaw(51).toCents(), 1);
    EXPECT_EQ(Currency::fromRaw(49).toCents(), 0);
    EXPECT_EQ(Currency::fromRaw(-50).toCents(), 0);
    EXPECT_EQ(Currency::fromRaw(-150).toCents(), -2);
    EXPECT_EQ(Currency::fromRaw(-51).toCents(), -1);
    // The remainders here are 8 and 7 of 100, well under half, so the nearest cent is what
    // truncating division gives.
    EXPECT_EQ(Currency::fromRaw(INT64_MIN).toCents(), INT64_MIN / 100); // the ends of the range round inwards
    EXPECT_EQ(Currency::fromRaw(INT64_MAX).toCents(), INT64_MAX / 100);
}

// The one rounding rule, at the halves, through every conversion of the money type itself.
TEST(Currency, EveryConversionRoundsHalvesToEven)
{
    for (const kyxtest::MoneyHalf& h : kyxtest::kMoneyHalves) {
        SCOPED_TRACE(h.amount);
        const auto amount = Currency::fromString(QString::fromLatin1(h.amount));
        ASSERT_TRUE(amount.has_value());
        EXPECT_EQ(amount->toCents(), h.cents);
        EXPECT_EQ(amount->toScaled(2), h.cents);
        EXPECT_EQ(amount->toScaled(0), h.whole);
        EXPECT_EQ(amount->toScaled(3), h.thousandths);
        // The text has already been rounded to whole cents; reading it back must not round a
        // second time.
        EXPECT_EQ(Currency::fromString(amount->toString(2))->toCents(), h.cents);
        EXPECT_EQ(amount->toString(0), QString::number(h.whole));
        // The same amount given as a binary floating-point number.
        EXPECT_EQ(Currency::fromDouble(std::strtod(h.amount, nullptr)), amount);
    }
    // Beyond four places the text itself is rounded the same way.
    EXPECT_EQ(Currency::fromString(u"1.06245")->raw(), 10624);
    EXPECT_EQ(Currency::fromString(u"1.06255")->raw(), 10626);
    // Neither 0.00005 nor 0.00015 is exact in binary, yet both must be treated as the decimal ties
    // they are written as.
    EXPECT_EQ(Currency::fromDouble(0.00005)->raw(), 0);
    EXPECT_EQ(Currency::fromDouble(0.00015)->raw(), 2);
    // Infinity, NaN and amounts out of range give no value, since converting them to an integer
    // would be undefined.
    EXPECT_FALSE(Currency::fromDouble(std::numeric_limits<double>::infinity()).has_value());
    EXPECT_FALSE(Currency::fromDouble(std::nan("")).has_value());
    EXPECT_FALSE(Currency::fromDouble(1e300).has_value());
}

TEST(Currency, RoundHalfEvenIsSymmetricAndExact)
{
    struct Case {
        std::int64_t value, divisor, result;
    };
    // INT64_MAX / 2 ends in 903.5, and its even neighbour is the one above, hence the + 1.
    const Case cases[] = {
        {5, 10, 0},   {15, 10, 2},   {25, 10, 2},   {-5, 10, 0},  {-15, 10, -2}, {-25, 10, -2}, {14, 10, 1},
        {16, 10, 2},  {-14, 10, -1}, {-16, 10, -2}, {7, 1, 7},    {-7, 1, -7},   {0, 100, 0},
        {INT64_MAX, 2, INT64_MAX / 2 + 1}, {INT64_MIN, 2, INT64_MIN / 2}, {INT64_MIN + 1, INT64_MAX, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kyx::roundHalfEven(c.value, c.divisor), c.result) << c.value << " / " << c.divisor;
}

TEST(Currency, ArithmeticIsExact)
{
    // Ten times 0.1 is exactly 1, as it would not be in binary floating point.
    Currency sum;
    for (int i = 0; i < 10; ++i)
        sum += *Currency::fromString(QStringLiteral("0.1"));
    EXPECT_EQ(sum, Currency::fromWhole(1));
    EXPECT_EQ(Currency::fromCents(150) - Currency::fromCents(200), Currency::fromCents(-50));
    EXPECT_EQ(Currency::fromCents(333) * 3, Currency::fromCents(999));
    EXPECT_EQ(-Currency::fromCents(5), Currency::fromCents(-5));
    EXPECT_LT(Currency::fromCents(-1), Currency());
    EXPECT_GT(Currency::fromCents(2), Currency::fromCents(1));
}

TEST(Currency, OverflowThrowsInsteadOfWrapping)
{
    const Currency max = Currency::fromRaw(std::numeric_limits<std::int64_t>::max());
    EXPECT_THROW((void)(max + Currency::fromRaw(1)), std::overflow_error);
    EXPECT_THROW((void)(Currency::fromRaw(INT64_MIN) - Currency::fromRaw(1)), std::overflow_error);
    EXPECT_THROW((void)(max * 2), std::overflow_error);
    // Cents are multiplied by 100 to become raw units, so this is about ten times the limit.
    EXPECT_THROW((void)Currency::fromCents(INT64_MAX / 10), std::overflow_error);
}
