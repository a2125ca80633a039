// The VIN check digit.
#include "Lib/vehicle/Vincheck.h"

#include <gtest/gtest.h>

TEST(Vincheck, JudgesTheCheckCharacter)
{
    const struct {
        const char* vin;
        bool valid;
    } cases[] = {
        {"1HGCM82633A004352", true},   // Honda, check digit 3
        {"1M8GDM9AXKP042788", true},   // remainder 10: "X"
        {"1GNEK13ZX3R298984", true},   // "X" again
        {"11111111111111111", true},
        {"1HGCM82643A004352", false},  // any other character at position 9
        {"1HGCM826X3A004352", false},
        {"1M8GDM9A0KP042788", false},  // remainder 10 needs "X", not "0"
        {"1hgcm82633a004352", false},  // lower case is not folded
        {"1HGCM82633A0O4352", false},  // I, O and Q are no VIN characters
        {"1HGCM8I633A004352", false},
        {"QHGCM82633A004352", false},
        {"1HGCM82633A00435", false},   // 16 characters
        {"124379N123456", false},      // an older, shorter serial number
        {"", false},
        {"1HGCM82633A00435 ", false},  // a blank
        {"1HGCM82633A004352EXTRA", true}, // only the first 17 characters count
        {"1HGCM82633A-04352", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VINCheckSumValid(QString::fromLatin1(c.vin)), c.valid) << c.vin;
}
