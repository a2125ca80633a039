#pragma once
// The web VIN decoder: asks for a decode through its OnGetVinInfo handler (the decoder facade, which calls the
// web-service gateway) and keeps the last answer as a one-entry cache keyed by the VIN.
#include "Lib/vehicle/Polk.h"

#include <QString>
#include <functional>

// The last decode of the web service; all texts.
struct TXoqVINInfo {
    QString VehType, Make, Year, VIN, VINError, Displacement, Cylinders, FuelCode, Series, Model, BaseList,
        BaseWeight, BodyStyle, Doors, DrivingWheels, GVW, TonRating, CID, SeriesName, ElapsedTime, TicketStatus,
        TicketError, ErrorMessage, VINVersion;
};

// The reply fields of a web decode, as the gateway hands them over.
struct TVinReply {
    QString VIN, VehicleType, Make, Model, Series, Body, Doors, ModelYear, Fuel, Cylinders, Displacement,
        BaseListPrice, BaseWeight, GVW, Wheels, TonRating, CID, SeriesName, ElapsedTime, TicketStatus,
        TicketErrorMessage, VINVersion, VINErrorMessage, VINError;
};

class TXoqPolkVIN
{
public:
    using TOnGetVinInfoEvent = std::function<void(TXoqPolkVIN& sender)>;

    TReturnInfo ReturnInfo = riAlways; // not sent to the service
    bool AllowFixup = false;           // not sent to the service
    QString VehType, VehMake, VehYear, VehVIN;
    bool ForceVinRefresh = false;
    bool ShowXML = false;
    bool LogEvent = false;
    TOnGetVinInfoEvent OnGetVinInfo;
    // An empty error from the service means "no error" (set by the explosion component that owns it).
    bool TranslateError = false;

    const TXoqVINInfo& VinInfo() const { return m_info; }
    // Asks the handler when vin (trimmed) is not the VIN answered last, when the last answer was a failure (a
    // failure is never kept as the answer for that VIN), or when force is set.
    const TXoqVINInfo& GetVINInfoUsing(const QString& vehType, const QString& make, const QString& year,
                                       const QString& vin, bool force);
    const TXoqVINInfo& GetInfo() { return GetVINInfoUsing(VehType, VehMake, VehYear, VehVIN, ForceVinRefresh); }
    // Fills VinInfo from a reply (use: the service succeeded) or records a failure.
    void PopulateVinInfoBasedOn(bool use, const TVinReply& reply);

private:
    TXoqVINInfo m_info;
    bool m_lastFailed = false;
};
