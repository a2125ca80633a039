#pragma once
// The check character of a vehicle identification number (the US federal VIN standard, 49 CFR Part 565).
#include <QString>

namespace kyx::vin
{

// The characters a VIN may hold: digits and capitals without I, O and Q.
inline constexpr char ValidVINChars[] = "0123456789ABCDEFGHJKLMNPRSTUVWXYZ";

// The check character ('0'-'9' or 'X') that positions 1-17 of vin call for; '\0' when vin is not exactly 17
// characters of ValidVINChars (compared as given: lower case is not valid).
char checkCharacter(const QString& vin);

} // namespace kyx::vin
