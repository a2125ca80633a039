/*
 * Decodes a VIN with the local decoder and publishes the result by vehicle type. Fields common to
 * all vehicles are copied first; the passenger, truck and motorcycle groups are then filled only
 * for their own type.
 */
#include "Lib/vehicle/Vinexp.h"

#include "Lib/vehicle/Vincheck.h"

namespace
{

QString TrimRight(const QString& s)
{
    // Only trailing blanks go; leading ones stay, unlike with trimmed().
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

} // namespace

TVINExplosion::TVINExplosion(const QString& dataPath) : m_decoder(dataPath)
{
    ModelNamePath = DefaultModelNamePath();
}

void TVINExplosion::SetVIN(const QString& value)
{
    // These belong to single vehicle types, so the branches below may leave them unset; clearing
    // them keeps a truck's GVW from showing on the next passenger car.
    for (QString* s : {&GVW, &DrivingWheels, &Cycles, &TonRating, &Wheels, &RimSize, &WeightVariance, &Carburetion,
                       &TireSize, &ListVariance})
        s->clear();
    m_decoder.VehVIN = value.left(17);
    const TVINInfo t = m_decoder.Info();
    VINError = t.VINError;
    CheckSumValid = VINCheckSumValid(value);
    CompletelyValid = VINError == VINNoError;
    Body = t.BodyStyle;
    Fuel = t.FuelCode;
    Make = TrimRight(t.Make);
    Model = TrimRight(t.Model);
    // Gets the untrimmed codes, since the table keys are built from fixed-width columns.
    ReadFullModel(t.Make, t.VehType, t.Series, t.Model);
    // An unreadable weight becomes 9999 here, where the web explosion gives 0.
    Weight = WeightOf(TrimRight(t.BaseWeight), 9999);
    VehType = t.VehType;
    m_VIN = t.VIN;
    Year = t.Year;
    Cylinders = t.Cylinders;
    // Empty for anything but a truck.
    WheelsDriven = t.VehType == QLatin1String("T") ? t.DrivingWheels : QString();
    Price = t.BaseList;
    if (t.VehType == QLatin1String("M"))
        Displacement = t.Displacement;
    if (t.VehType == QLatin1String("P")) {
        RimSize = t.RimSize;
        TireSize = t.TireSize;
        Carburetion = t.Carburetion;
    } else if (t.VehType == QLatin1String("T")) {
        Wheels = t.Wheels;
        DrivingWheels = t.DrivingWheels;
        GVW = t.GVW;
        TonRating = t.TonRating;
        ListVariance = t.ListVariance;
        WeightVariance = t.WeightVariance;
    } else if (t.VehType == QLatin1String("M"))
        Cycles = t.Cycles;
}
