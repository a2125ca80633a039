#pragma once
// Money as an exact fixed-point number: a 64-bit count of ten-thousandths, the range and precision of the
// original platform's currency type. No binary floating point takes part in its arithmetic.
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

namespace kyx
{

class Currency
{
public:
    static constexpr std::int64_t kScale = 10000; // units per whole currency unit

    constexpr Currency() = default;

    static constexpr Currency fromRaw(std::int64_t tenThousandths) { return Currency(tenThousandths); }
    static Currency fromCents(std::int64_t cents);
    static Currency fromWhole(std::int64_t units);
    // Decimal text: optional blanks, optional sign, digits with an optional "." and fraction. More than four
    // fraction digits round half away from zero. Anything else (also an empty text) gives nullopt.
    static std::optional<Currency> fromString(QStringView text);

    constexpr std::int64_t raw() const { return m_value; }
    // Whole cents, rounded half away from zero.
    std::int64_t toCents() const;
    // The shortest exact text: "12.5", "-0.0001", "3".
    QString toString() const;
    // Text with exactly `decimals` fraction digits (0 to 4), rounded half away from zero: toString(2) = "12.50".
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
