/*
 * Joins the web decoder to the common explosion fields; whoever wires it supplies the handler that
 * makes the actual call.
 */
#pragma once
// VIN explosion over the web decoder (TXoqPolkVIN).
#include "Lib/vehicle/PolkXOQ.h"
#include "Lib/vehicle/VinExplosionBase.h"

class TXoqVINExplosion : public TVINExplosionBase
{
public:
    TXoqVINExplosion();

    void SetVIN(const QString& value) override;

    TXoqPolkVIN& Decoder() { return m_decoder; }
    void SetOnGetVinInfo(TXoqPolkVIN::TOnGetVinInfoEvent handler) { m_decoder.OnGetVinInfo = std::move(handler); }

private:
    TXoqPolkVIN m_decoder;
};
