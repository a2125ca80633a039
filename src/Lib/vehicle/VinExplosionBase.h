#pragma once
// What both VIN explosion components publish after a decode, and the full model name read from the vendor's
// model-name tables ("SPELL2ND.2ND", "SPELL.TAB") in the decoder's folder.
//
// Look-up translation of the codes through data sources is not built: the program configures none, so every
// translated value is the decoder's code and every *Mapped flag is false.
#include <QString>
#include <QtGlobal>

class TVINExplosionBase
{
public:
    virtual ~TVINExplosionBase() = default;

    // Writing the VIN decodes it.
    virtual void SetVIN(const QString& value) = 0;
    const QString& VIN() const { return m_VIN; }

    QString Body, Fuel, Make, Model, VehType;
    bool BodyMapped = false, FuelMapped = false, MakeMapped = false, ModelMapped = false, VehTypeMapped = false;
    QString Year, Price, Cylinders, Displacement, FullModel, VINError;
    quint16 Weight = 0;
    bool CheckSumValid = false;
    bool CompletelyValid = false;
    QString WheelsDriven, RimSize, TireSize, Carburetion, DrivingWheels, GVW, TonRating, Wheels, ListVariance,
        WeightVariance, Cycles, Doors, BaseWeight;

    // The folder of the model-name tables (the decoder's "Polk" folder beside the program).
    QString ModelNamePath;

protected:
    // The full model name for a decoded make code, vehicle type, series and model; FullModel keeps its value
    // when the make is not in the tables. A missing or unreadable table means no full model name, not an error.
    void ReadFullModel(const QString& makeCode, const QString& vehType, const QString& series, const QString& model);
    QString m_VIN;
};

// The decoder's folder for the model-name tables: "Polk" beside the program.
QString DefaultModelNamePath();
// A weight text as a 16-bit number; `otherwise` when it is no whole number from 0 to 65535.
quint16 WeightOf(const QString& text, quint16 otherwise);
