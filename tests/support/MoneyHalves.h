#pragma once
// Amounts that lie exactly halfway between two results of a money conversion, and what the program's one
// rounding rule (halves to the even neighbour, on the exact decimal amount) makes of them. Every conversion
// that drops decimal places -- cents for the host and the screens, whole units, three places -- is checked
// against this one table, so that no conversion can round an amount one way while another rounds it the other.
#include <QtGlobal>

namespace kyxtest
{

struct MoneyHalf {
    const char* amount;  // the exact decimal amount
    qint64 cents;        // in whole cents
    qint64 whole;        // in whole units
    qint64 thousandths;  // at three places
};

inline constexpr MoneyHalf kMoneyHalves[] = {
    {"0.125", 12, 0, 125},      {"0.375", 38, 0, 375},       {"0.135", 14, 0, 135},    {"0.015", 2, 0, 15},
    {"0.005", 0, 0, 5},         {"2.5", 250, 2, 2500},       {"3.5", 350, 4, 3500},    {"1.0625", 106, 1, 1062},
    {"1.0635", 106, 1, 1064},   {"19.995", 2000, 20, 19995}, {"-0.125", -12, 0, -125}, {"-0.375", -38, 0, -375},
    {"-0.005", 0, 0, -5},       {"-2.5", -250, -2, -2500},   {"-3.5", -350, -4, -3500}, {"-1.0625", -106, -1, -1062},
    {"-1.0635", -106, -1, -1064},
};

} // namespace kyxtest
