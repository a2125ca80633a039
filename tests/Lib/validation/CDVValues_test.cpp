// Values as the rules see them, and the typed range check.
#include "Lib/validation/CDVValues.h"

#include <gtest/gtest.h>

namespace {

using T = CDVFieldType;

// Both bounds are text, as in a rule, and are read according to the field type. An empty bound
// leaves that side open.
struct RangeCase {
    T type;
    QVariant value;
    const char* min;
    const char* max;
    bool inRange;
};

class RangeCheck : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeCheck, ComparesByFieldType)
{
    const RangeCase& c = GetParam();
    EXPECT_EQ(CDVIsInRange(c.type, c.value, QString::fromUtf8(c.min), QString::fromUtf8(c.max)), c.inRange)
        << int(c.type) << " " << qPrintable(CDVVarToStr(c.value)) << " in [" << c.min << ", " << c.max << "]";
}

// Text is compared by character code: a is 97 and Z is 90, so a lies above the range A to Z.
INSTANTIATE_TEST_SUITE_P(
    Text, RangeCheck,
    ::testing::Values(RangeCase{T::String, "B", "A", "C", true}, RangeCase{T::String, "A", "A", "", true},
                      RangeCase{T::String, "", "A", "", false}, // the empty text lies below A
                      RangeCase{T::String, "a", "A", "Z", false}, // letter case counts
                      RangeCase{T::String, "Z", "", "Y", false}, RangeCase{T::String, "x", "", "", true}));

// Numbers are compared by value and not as text: 9 passes a maximum of 10, although the text 9
// sorts after the text 10. Since abc reads as 0 it lies between -1 and 1, while an empty Word,
// also 0, falls below a minimum of 1.
INSTANTIATE_TEST_SUITE_P(
    Integers, RangeCheck,
    ::testing::Values(RangeCase{T::Integer, "5", "5", "10", true}, RangeCase{T::Integer, "7", "5", "10", true},
                      RangeCase{T::Integer, "10", "5", "10", true}, RangeCase{T::Integer, "4", "5", "10", false},
                      RangeCase{T::Integer, "11", "5", "10", false}, RangeCase{T::Integer, "11", "", "10", false},
                      RangeCase{T::Integer, "9", "", "10", true}, RangeCase{T::Integer, 42, "40", "50", true},
                      RangeCase{T::SmallInt, "abc", "-1", "1", true}, // not a number reads as 0
                      RangeCase{T::Word, "", "1", "", false},         // so does the empty text
                      RangeCase{T::Integer, "5", "x", "", false},     // a bound that is no number fails
                      RangeCase{T::Integer, "5", "", "ten", false}));

// Unlike the integer types, these do not turn bad text into 0: abc fails, and only the empty text
// passes as no value. The exponent form is read too, so 1e1 counts as 10 and lies between 5 and
// 20.
INSTANTIATE_TEST_SUITE_P(
    FloatingPoint, RangeCheck,
    ::testing::Values(RangeCase{T::Float, "1.5", "1", "2", true}, RangeCase{T::Float, "2.01", "1", "2", false},
                      RangeCase{T::Float, 1.5, "1.5", "1.5", true}, RangeCase{T::Float, "1e1", "5", "20", true},
                      RangeCase{T::Float, "", "1", "2", true}, // empty is no value
                      RangeCase{T::Float, "abc", "1", "2", false}, RangeCase{T::Float, "1", "x", "", false}));

// A bound is rounded to four decimals but the value is not. If the value were rounded as well,
// 20.00001 would become 20.0000 and pass its maximum, and 1.23455 would become 1.2346 and meet its
// minimum. The text 1,000 is not read as a number: it passes without bounds because nothing is
// compared, and fails as soon as there is one.
INSTANTIATE_TEST_SUITE_P(
    Money, RangeCheck,
    ::testing::Values(RangeCase{T::Currency, "10.00", "10", "20", true},
                      RangeCase{T::Currency, "9.99", "10", "20", false},
                      RangeCase{T::Currency, "10.00005", "", "10.0000", false}, // the value is exact
                      RangeCase{T::Currency, "20.00001", "", "20", false},
                      RangeCase{T::Currency, "-5", "-10", "0", true},
                      RangeCase{T::Currency, "1.23455", "1.23456", "", false}, // the bound rounds to 1.2346
                      RangeCase{T::Currency, "1.2346", "1.23456", "", true},
                      RangeCase{T::Currency, "", "1", "2", true}, RangeCase{T::Currency, "1,000", "", "", true},
                      RangeCase{T::Currency, "1,000", "1", "", false}, RangeCase{T::Currency, "5", "five", "", false}));

// A date bound means midnight at the start of that day. Ten o'clock on 12/31/2024 is therefore
// past a maximum of 12/31/2024, while the plain date equals it and passes. Text that is no date,
// such as 13/40/2024, fails and is not treated like an empty value.
INSTANTIATE_TEST_SUITE_P(
    Dates, RangeCheck,
    ::testing::Values(RangeCase{T::Date, QDate(2024, 1, 15), "01/01/2024", "12/31/2024", true},
                      RangeCase{T::Date, "1/15/2024", "01/01/2024", "12/31/2024", true},
                      RangeCase{T::Date, QDate(2023, 12, 31), "01/01/2024", "", false},
                      RangeCase{T::Date, QDate(2024, 12, 31), "", "12/31/2024", true},
                      RangeCase{T::DateTime, QDateTime(QDate(2024, 12, 31), QTime(10, 0)), "", "12/31/2024", false},
                      RangeCase{T::Date, "", "01/01/2024", "", true}, // an empty optional date is no value
                      RangeCase{T::Date, "13/40/2024", "01/01/2024", "", false},
                      RangeCase{T::Date, QDate(2024, 1, 15), "garbage", "", false}));

// These types have no range rule, so every case passes, even zzz against a to b.
INSTANTIATE_TEST_SUITE_P(
    OtherTypes, RangeCheck,
    ::testing::Values(RangeCase{T::Memo, "zzz", "a", "b", true}, RangeCase{T::Boolean, true, "x", "y", true},
                      RangeCase{T::Other, "1", "5", "", true}));

TEST(TextToDateTime, ReadsTheSystemDateFormat)
{
    EXPECT_EQ(CDVTextToDateTime(QStringLiteral("12/31/2024")), QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
    // The time may leave out its seconds and is read on a twelve-hour clock, so 1:05 PM is 13:05
    // and 12:30:15 am is half an hour after midnight.
    EXPECT_EQ(CDVTextToDateTime(QStringLiteral("1/2/2024 1:05 PM")), QDateTime(QDate(2024, 1, 2), QTime(13, 5)));
    EXPECT_EQ(CDVTextToDateTime(QStringLiteral("1/2/2024 12:30:15 am")), QDateTime(QDate(2024, 1, 2), QTime(0, 30, 15)));
    // Only the last two digits are compared, which leaves the century open.
    EXPECT_EQ(CDVTextToDateTime(QStringLiteral("01/02/24"))->date().year() % 100, 24);
    // A day that does not exist, year-first order, a missing year and an hour of 25 are all
    // refused as a whole. No part of such text is kept.
    for (const char* bad : {"", "02/30/2024", "2024-01-01", "12/31", "12/31/2024 25:00", "x"})
        EXPECT_FALSE(CDVTextToDateTime(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST(VarToStr, WritesValuesAsTheRulesCompareThem)
{
    EXPECT_EQ(CDVVarToStr(QVariant()), QString());
    EXPECT_EQ(CDVVarToStr(QDate(2024, 1, 2)), QStringLiteral("01/02/2024"));
    // A time of midnight is left out, so a date and a date-time at the start of that day give the
    // same text and compare equal.
    EXPECT_EQ(CDVVarToStr(QDateTime(QDate(2024, 1, 2), QTime(0, 0))), QStringLiteral("01/02/2024"));
    EXPECT_EQ(CDVVarToStr(QDateTime(QDate(2024, 1, 2), QTime(9, 5, 7))), QStringLiteral("01/02/2024 09:05:07"));
    EXPECT_EQ(CDVVarToStr(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(CDVVarToStr(1999), QStringLiteral("1999"));
    // The capital letter matters where rules compare text, as Qt's own conversion of a true
    // QVariant gives true in lower case.
    EXPECT_EQ(CDVVarToStr(true), QStringLiteral("True"));
    EXPECT_TRUE(CDVIsEmptyValue(QString()));
    EXPECT_TRUE(CDVIsEmptyValue(QVariant()));
    // A space and the number 0 count as values. Only a null value or text of length zero is empty.
    EXPECT_FALSE(CDVIsEmptyValue(QStringLiteral(" ")));
    EXPECT_FALSE(CDVIsEmptyValue(0));
}

} // namespace
