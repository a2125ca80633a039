/*
 * Keeps the last web decode and asks for a new one only when the cached answer cannot serve. A
 * lookup runs the handler, which reads the request from the sender and must hand its outcome to
 * PopulateVinInfoBasedOn before it returns; the lookup then gives back whatever is stored. Without
 * a handler the stored answer comes back unchanged.
 */
#include "Lib/vehicle/PolkXOQ.h"

// Only vin and force decide whether to ask; the handler takes its VIN from VehVIN, so that must be
// set first. The returned reference is to the cache itself, which the next decode overwrites.
const TXoqVINInfo& TXoqPolkVIN::GetVINInfoUsing(const QString&, const QString&, const QString&, const QString& vin,
                                                bool force)
{
    if ((m_info.VIN != vin.trimmed() || m_lastFailed || force) && OnGetVinInfo)
        OnGetVinInfo(*this);
    return m_info;
}

namespace
{

// Where each field of a web decode's reply is kept.
struct PolkReplyField {
    QString TXoqVINInfo::*info;
    QString TVinReply::*reply;
};
// A new field needs a row here: the cache is overwritten in place, so a field left out would keep
// the previous vehicle's text.
constexpr PolkReplyField kPolkReplyFields[] = {
    {&TXoqVINInfo::VIN, &TVinReply::VIN},
    {&TXoqVINInfo::VehType, &TVinReply::VehicleType},
    {&TXoqVINInfo::Make, &TVinReply::Make},
    {&TXoqVINInfo::Model, &TVinReply::Model},
    {&TXoqVINInfo::Series, &TVinReply::Series},
    {&TXoqVINInfo::BodyStyle, &TVinReply::Body},
    {&TXoqVINInfo::Doors, &TVinReply::Doors},
    {&TXoqVINInfo::Year, &TVinReply::ModelYear},
    {&TXoqVINInfo::FuelCode, &TVinReply::Fuel},
    {&TXoqVINInfo::Cylinders, &TVinReply::Cylinders},
    {&TXoqVINInfo::Displacement, &TVinReply::Displacement},
    {&TXoqVINInfo::BaseList, &TVinReply::BaseListPrice},
    {&TXoqVINInfo::BaseWeight, &TVinReply::BaseWeight},
    {&TXoqVINInfo::GVW, &TVinReply::GVW},
    {&TXoqVINInfo::DrivingWheels, &TVinReply::Wheels},
    {&TXoqVINInfo::TonRating, &TVinReply::TonRating},
    {&TXoqVINInfo::CID, &TVinReply::CID},
    {&TXoqVINInfo::SeriesName, &TVinReply::SeriesName},
    {&TXoqVINInfo::ElapsedTime, &TVinReply::ElapsedTime},
    {&TXoqVINInfo::TicketStatus, &TVinReply::TicketStatus},
    {&TXoqVINInfo::TicketError, &TVinReply::TicketErrorMessage},
    {&TXoqVINInfo::VINVersion, &TVinReply::VINVersion},
    {&TXoqVINInfo::ErrorMessage, &TVinReply::VINErrorMessage},
    {&TXoqVINInfo::VINError, &TVinReply::VINError},
};

// A failed call: the VIN asked for and the ticket's word on it, nothing decoded.
TXoqVINInfo failedPolkInfo(const QString& vin, const TVinReply& r)
{
    TXoqVINInfo info;
    info.VIN = vin.trimmed();
    info.TicketStatus = r.TicketStatus.trimmed();
    info.TicketError = r.TicketErrorMessage.trimmed();
    info.VINVersion = r.VINVersion.trimmed();
    info.ErrorMessage = QStringLiteral("ERROR");
    info.VINError = QStringLiteral("Unable to collect VIN information");
    return info;
}

} // namespace

void TXoqPolkVIN::PopulateVinInfoBasedOn(bool use, const TVinReply& r)
{
    // A failure stores the requested VIN too, so without this flag a repeat of that VIN would look
    // like a cache hit.
    m_lastFailed = !use;
    if (!use) {
        m_info = failedPolkInfo(VehVIN, r);
        return;
    }
    for (const PolkReplyField& field : kPolkReplyFields)
        m_info.*field.info = (r.*field.reply).trimmed();
    // Callers compare the error with VINNoError, so an empty one would otherwise count as an
    // invalid VIN.
    if (m_info.VINError.isEmpty() && TranslateError)
        m_info.VINError = VINNoError;
}
