/*
 * Decodes a VIN through the web decoder and copies the answer into the published fields. The
 * decoder may answer from its cache, and a failed call arrives as an error text with empty vehicle
 * fields, so both take the same path.
 */
#include "Lib/vehicle/VinExpXoq.h"

#include "Lib/vehicle/Vincheck.h"

TXoqVINExplosion::TXoqVINExplosion()
{
    m_decoder.TranslateError = true;
    ModelNamePath = DefaultModelNamePath();
}

void TXoqVINExplosion::SetVIN(const QString& value)
{
    // FullModel must be emptied here, because ReadFullModel leaves it alone when the make is
    // unknown.
    for (QString* s : {&GVW, &BaseWeight, &DrivingWheels, &Doors, &Cycles, &TonRating, &Wheels, &RimSize,
                       &WeightVariance, &Carburetion, &TireSize, &ListVariance, &FullModel})
        s->clear();
    // Set before GetInfo, which passes it on as the VIN to decode.
    m_decoder.VehVIN = value;
    const TXoqVINInfo info = m_decoder.GetInfo();
    VINError = info.VINError;
    CheckSumValid = VINCheckSumValid(info.VIN);
    CompletelyValid = VINError == VINNoError;
    Body = info.BodyStyle;
    Fuel = info.FuelCode;
    Make = info.Make.trimmed();
    Model = info.Model.trimmed();
    ReadFullModel(info.Make, info.VehType, info.Series, info.Model);
    Weight = WeightOf(info.BaseWeight.trimmed(), 0);
    VehType = info.VehType;
    m_VIN = info.VIN;
    Year = info.Year;
    Doors = info.Doors;
    Cylinders = info.Cylinders;
    DrivingWheels = info.DrivingWheels;
    WheelsDriven = info.DrivingWheels;
    Price = info.BaseList;
    Displacement = info.Displacement;
    GVW = info.GVW;
    BaseWeight = info.BaseWeight;
    TonRating = info.TonRating;
}
