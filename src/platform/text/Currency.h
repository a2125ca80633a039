#pragma once
// Money as an exact fixed-point number: a 64-bit count of ten-thousandths, the range and precision of the
// original platform's currency type. No binary floating point takes part in its arithmetic.
//
// Rounding money is done in one way throughout the program: to the nearest unit, halves to the even
// neighbour, on the exact decimal amount (0.125 gives 12 cents, 0.135 gives 14, -2.5 gives -2 whole units).
// Every conversion that drops decimal places -- cents for the host, the screens' formats, whole units,
// amounts read with more than four decimals -- goes through roundHalfEven below.
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

namespace kyx
{

// value / divisor rounded to the nearest integer, halves to the even neighbour (divisor > 0; negative values
// round symmetrically).
std::int64_t roundHalfEven(std::int64_t value, std::int64_t divisor);

class Currency
{
public:
    static constexpr std::int64_t kScale = 10000; // units per whole currency unit

    constexpr Currency() = default;

    static constexpr Currency fromRaw(std::int64_t tenThousandths) { return Currency(tenThousandths); }
    static Currency fromCents(std::int64_t cents);
    static Currency fromWhole(std::int64_t units);
    // Decimal text: optional blanks, optional sign, digits with an optional "." and fraction. More than four
    // fraction digits are rounded to four, halves to even on the exact digits given. Anything else (also an
    // empty text) gives nullopt.
    static std::optional<Currency> fromString(QStringView text);
    // The decimal amount a binary floating-point number stands for (its shortest decimal text), rounded as
    // fromString rounds; nullopt for infinities, NaN and amounts beyond the range.
    static std::optional<Currency> fromDouble(double value);

    constexpr std::int64_t raw() const { return m_value; }
    // Whole cents, halves to even.
    std::int64_t toCents() const;
    // The amount times 10^places as an integer (places 0 to 4), halves to even: toScaled(3) of 1.0625 is 1062.
    std::int64_t toScaled(int places) const;
    // The shortest exact text: "12.5", "-0.0001", "3".
    QString toString() const;
    // Text with exactly `decimals` fraction digits (0 to 4), halves to even: toString(2) = "12.50".
    QString toString(int decimals) const;

    Currency operator-() const;
    Currency operator+(Currency other) const;
    Currency operator-(Currency other) const;
    Currency operator*(std::int64_t factor) const;
    Currency& operator+=(Currency other) { return *this = *this + other; }
    Currency& operator-=(Currency other) { return *this = *this - other; }
    Currency& operator*=(std::int64_t factor) { return *this = *this * factor; }

    constexpr bool operator==(const Currency&) const = default;
    constexpr auto operator<=>(const Currency&) const = default;

private:
    constexpr explicit Currency(std::int64_t value) : m_value(value) {}
    std::int64_t m_value = 0;
};

} // namespace kyx
