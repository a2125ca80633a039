#pragma once
// The check digit of a vehicle identification number.
#include "platform/vindecoder/VinCheck.h"

#include <QString>

// True when the first 17 characters of VIN are exactly 17 VIN characters (digits and capitals without I, O
// and Q; lower case fails) whose position 9 holds the check character the others call for.
bool VINCheckSumValid(const QString& VIN);
