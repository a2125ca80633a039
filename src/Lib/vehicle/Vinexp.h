#pragma once
// VIN explosion over the vendor decoder (TPolkVIN): writing VIN decodes it and publishes the vehicle.
#include "Lib/vehicle/Polk.h"
#include "Lib/vehicle/VinExplosionBase.h"

class TVINExplosion : public TVINExplosionBase
{
public:
    // dataPath: the decoder's VIN data file (empty: the default place).
    explicit TVINExplosion(const QString& dataPath = {});

    void SetVIN(const QString& value) override;

    TReturnInfo ReturnInfo() const { return m_decoder.ReturnInfo; }
    void SetReturnInfo(TReturnInfo value) { m_decoder.ReturnInfo = value; }
    bool AllowFixup() const { return m_decoder.AllowFixup; }
    void SetAllowFixup(bool value) { m_decoder.AllowFixup = value; }
    TPolkVIN& Decoder() { return m_decoder; }

private:
    TPolkVIN m_decoder;
};
