#pragma once
// The answer a VIN explosion handler gives the validation engine, beyond the decoded "name=value" lines.
#include <QString>

// Added to the answer when this workstation cannot decode any VIN (its VIN data are missing): the fields the
// decoded values go to then keep what the clerk typed in them.
inline const QString kVinDecodingUnavailable = QStringLiteral("DECODING=UNAVAILABLE");
