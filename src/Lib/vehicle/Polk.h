#pragma once
// The vendor VIN decoder: fills the decoder library's 26-character request, calls it and unpacks its
// 108-character answer into TVINInfo. The library is the vPIC-based layer of platform/vindecoder; it is made
// on the first decode (never at start-up), so a workstation without the VIN data starts normally and its
// decodes report "unavailable" through the error flags.
#include "platform/vindecoder/VinDecoderLibrary.h"

#include <QString>
#include <memory>

enum TReturnInfo { riAlways, riIfNoErrors, riNever };

// One decoded vehicle. Each text holds at most its field's width (given after it).
struct TVINInfo {
    QString VehType;      // 1: "P", "T", "M" or another code
    QString Make;         // 5: the decoder's make code
    QString Year;         // 2: model year, two digits
    QString VIN;          // 17
    QString VINError;     // 20: all "0" = no error
    QString VINPattern;   // 17
    TReturnInfo ReturnInfo = riAlways;
    QString Displacement; // 4
    QString Cylinders;    // 2
    QString FuelCode;     // 1
    QString Series;       // 3
    QString Model;        // 3
    QString BaseList;     // 5
    QString BaseWeight;   // 5
    QString WheelBase;    // 5: three digits, a point, one digit
    QString MaxWheelBase; // 5
    QString BodyStyle;    // 2
    // Passenger
    QString RimSize, TireSize, Carburetion;
    // Truck
    QString Wheels, DrivingWheels, GVW, TonRating, ListVariance, WeightVariance;
    // Motorcycle
    QString Cycles;
};

// The twenty "0" flags of a decode without error.
inline const QString VINNoError = QStringLiteral("00000000000000000000");

// Unpacks an answer buffer into info (info.ReturnInfo changes only for a known return character).
void UnpackVINInfo(const kyx::vin::TOutBuf& out, TVINInfo& info);
// The request buffer for a decode.
kyx::vin::TInBuf PackVINRequest(const QString& vehType, const QString& vehMake, const QString& vehYear,
                                const QString& vehVIN);
char ReturnInfoMode(TReturnInfo value);

class TPolkVIN
{
public:
    // dataPath: the VIN data file; empty: the default place (see VpicDatabase::defaultPath).
    explicit TPolkVIN(const QString& dataPath = {});
    ~TPolkVIN();

    QString VehType, VehMake, VehYear, VehVIN;
    TReturnInfo ReturnInfo = riAlways;
    bool AllowFixup = false;

    // One decode (only the first 17 characters of vehVIN reach the library).
    TVINInfo GetVINInfo(const QString& vehType, const QString& vehMake, const QString& vehYear,
                        const QString& vehVIN, TReturnInfo returnInfo);
    TVINInfo Info() { return GetVINInfo(VehType, VehMake, VehYear, VehVIN, ReturnInfo); }

    // Whether the decoder's data are there (loads the library when needed), and why not.
    bool Available();
    QString UnavailableReason();

private:
    kyx::vin::VinDecoderLibrary& Library();

    QString m_dataPath;
    std::unique_ptr<kyx::vin::VinDecoderLibrary> m_library;
};
