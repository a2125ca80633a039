/*
 * Sends each VIN to the web component or the local one and answers the getters from whichever is
 * active. A web decode calls back into the facade, which asks the service and gives the reply to
 * the decoder; that callback may change the active component while SetVIN is still running.
 * Nothing here changes it back to the web.
 */
#include "Lib/vehicle/uVEVorizovezod.h"

#include <exception>

// The web starts active only when both the service and its component are given; the local
// component must always be there, as Active() falls back on it.
TActiveVinExplosion::TActiveVinExplosion(TVINExplosion* polk, TXoqVINExplosion* vevorizovezod,
                                         IVinWebService* webService)
    : m_polk(polk), m_web(vevorizovezod), m_webService(webService),
      m_active(webService && vevorizovezod ? veVevorizovezod : vePolk)
{
    if (m_web)
        m_web->SetOnGetVinInfo([this](TXoqPolkVIN& sender) { DoVINExplosionGetVinInfo(sender); });
}

// The web component outlives a facade of an earlier login: it must not call back into a freed one.
TActiveVinExplosion::~TActiveVinExplosion()
{
    if (m_web)
        m_web->SetOnGetVinInfo(nullptr);
}

const TVINExplosionBase& TActiveVinExplosion::Active() const
{
    if (m_active == veVevorizovezod && m_web)
        return *m_web;
    return *m_polk;
}

void TActiveVinExplosion::SetVIN(const QString& value)
{
    const QString vin = value.trimmed();
    if (m_active == veVevorizovezod && m_web) {
        m_web->SetVIN(vin);
        // The handler may have switched during the call above; if so, the same VIN goes on to the
        // local decoder.
        if (m_active == veVevorizovezod)
            return;
    }
    m_polk->SetVIN(vin);
}

QString TActiveVinExplosion::getVinExplosionPoweredBy() const
{
    return QStringLiteral("VIN Explosion powered by") + u' ' +
           (m_active == veVevorizovezod ? QStringLiteral("Vevorizovezod") : QStringLiteral("Polk"));
}

void TActiveVinExplosion::DoVINExplosionGetVinInfo(TXoqPolkVIN& sender)
{
    bool doSwitch = false;
    try {
        // Caught just below, so a missing service is handled like a failed call.
        if (!m_webService)
            throw std::runtime_error("No VIN web service is given");
        const TVinWebAnswer answer = m_webService->GetVinInfo(sender.VehVIN.trimmed(), sender.ShowXML, sender.LogEvent);
        // Status "3" both records a failure and switches; another failure, say "1", is recorded
        // but leaves the web active for the next VIN.
        doSwitch = answer.Status == QLatin1String("3");
        sender.PopulateVinInfoBasedOn(answer.Status == QLatin1String("0"), answer.Reply);
    } catch (const std::exception&) {
        doSwitch = true;
        // Records the failure even without a reply, so the decoder does not go on showing the
        // previous vehicle as its answer.
        sender.PopulateVinInfoBasedOn(false, TVinReply{});
    }
    if (doSwitch)
        m_active = vePolk;
}
