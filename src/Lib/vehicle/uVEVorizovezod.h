#pragma once
// The VIN decoder facade: decodes through the web service first and moves, once and for good, to the local
// decoder when the service answers that it is not in effect (status "3") or the web call fails. The web service
// is reached through IVinWebService, which whoever makes the facade hands it (transaction processing owns the
// gateway and the credentials); without one the local decoder is the only one.
#include "Lib/vehicle/PolkXOQ.h"
#include "Lib/vehicle/VinExpXoq.h"
#include "Lib/vehicle/Vinexp.h"

#include <QString>
#include <stdexcept>

// A web decode as the gateway answers it: Status "0" success, "3" the service is not in effect, any other value
// a failure.
struct TVinWebAnswer {
    QString Status;
    TVinReply Reply;
};

class IVinWebService
{
public:
    virtual ~IVinWebService() = default;
    // Throws when the request cannot be made at all.
    virtual TVinWebAnswer GetVinInfo(const QString& vin, bool showXML, bool logEvent) = 0;
};

enum TVINExploder { vePolk, veVevorizovezod };

class TActiveVinExplosion
{
public:
    // Neither the components nor the web service is owned; the web service (nullptr: local decoding only)
    // outlives the facade. No probe decode is made: the web service is active when one is given.
    TActiveVinExplosion(TVINExplosion* polk, TXoqVINExplosion* vevorizovezod, IVinWebService* webService);
    ~TActiveVinExplosion();
    TActiveVinExplosion(const TActiveVinExplosion&) = delete;
    TActiveVinExplosion& operator=(const TActiveVinExplosion&) = delete;

    // Decodes the trimmed VIN with the active component. When the web decode makes the facade switch, the
    // same VIN is decoded again by the local decoder, so the getters never answer another VIN's data.
    void SetVIN(const QString& value);

    QString Body() const { return Active().Body; }
    bool CheckSumValid() const { return Active().CheckSumValid; }
    bool CompletelyValid() const { return Active().CompletelyValid; }
    QString Fuel() const { return Active().Fuel; }
    QString Make() const { return Active().Make; }
    QString VehicleType() const { return Active().VehType; }
    quint16 Weight() const { return Active().Weight; }
    QString Year() const { return Active().Year; }
    QString Model() const { return Active().Model; }

    TVINExploder ActiveExploder() const { return m_active; }
    QString getVinExplosionPoweredBy() const;

    // The web decoder's handler: one request through the web service.
    void DoVINExplosionGetVinInfo(TXoqPolkVIN& sender);

private:
    const TVINExplosionBase& Active() const;

    TVINExplosion* m_polk;
    TXoqVINExplosion* m_web;
    IVinWebService* m_webService;
    TVINExploder m_active;
};
