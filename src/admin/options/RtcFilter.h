#pragma once
// The Remote Title Clerk filter stored in "RTCFilter": four rows of owner type, vehicle status, transaction
// type, exclude-make flag and make, written as 20 comma-separated fields ("TRUE"/"FALSE" for the flags).
#include <QString>
#include <array>

namespace kyx::options
{

struct TRtcFilterRow {
    QString ownerType, vehicleStatus, transType;
    bool excludeMake = false;
    QString make;
};

struct TRtcFilter {
    std::array<TRtcFilterRow, 4> rows;

    // Reads a stored text: field k fills position k, missing fields stay empty, empty fields count.
    static TRtcFilter FromText(const QString& text);
    QString ToText() const;
    // True when none of the 16 codes is given.
    bool IsEmpty() const;
    // The first code holding a comma (which would shift every later field), empty when there is none.
    QString CodeWithComma() const;
};

inline const QString kRtcFilterEmptyQuestion =
    QStringLiteral("Remote Title Clerk should define at least one filter.\r\nWould you like to define a filter?");

} // namespace kyx::options
