/*
 * Compares the ninth character, index 8, with the computed one, unless that is '\0'.
 */
#include "Lib/vehicle/Vincheck.h"

bool VINCheckSumValid(const QString& VIN)
{
    const QString first17 = VIN.left(17);
    const char expected = kyx::vin::checkCharacter(first17);
    return expected != '\0' && first17.at(8) == QLatin1Char(expected);
}
