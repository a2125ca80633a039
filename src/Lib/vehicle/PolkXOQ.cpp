#include "Lib/vehicle/PolkXOQ.h"

const TXoqVINInfo& TXoqPolkVIN::GetVINInfoUsing(const QString&, const QString&, const QString&, const QString& vin,
                                                bool force)
{
    if ((m_info.VIN != vin.trimmed() || m_lastFailed || force) && OnGetVinInfo)
        OnGetVinInfo(*this);
    return m_info;
}

void TXoqPolkVIN::PopulateVinInfoBasedOn(bool use, const TVinReply& r)
{
    m_lastFailed = !use;
    if (!use) {
        const QString ticketStatus = r.TicketStatus.trimmed();
        const QString ticketError = r.TicketErrorMessage.trimmed();
        const QString version = r.VINVersion.trimmed();
        m_info = TXoqVINInfo{};
        m_info.VIN = VehVIN.trimmed();
        m_info.TicketStatus = ticketStatus;
        m_info.TicketError = ticketError;
        m_info.VINVersion = version;
        m_info.ErrorMessage = QStringLiteral("ERROR");
        m_info.VINError = QStringLiteral("Unable to collect VIN information");
        return;
    }
    m_info.VIN = r.VIN.trimmed();
    m_info.VehType = r.VehicleType.trimmed();
    m_info.Make = r.Make.trimmed();
    m_info.Model = r.Model.trimmed();
    m_info.Series = r.Series.trimmed();
    m_info.BodyStyle = r.Body.trimmed();
    m_info.Doors = r.Doors.trimmed();
    m_info.Year = r.ModelYear.trimmed();
    m_info.FuelCode = r.Fuel.trimmed();
    m_info.Cylinders = r.Cylinders.trimmed();
    m_info.Displacement = r.Displacement.trimmed();
    m_info.BaseList = r.BaseListPrice.trimmed();
    m_info.BaseWeight = r.BaseWeight.trimmed();
    m_info.GVW = r.GVW.trimmed();
    m_info.DrivingWheels = r.Wheels.trimmed();
    m_info.TonRating = r.TonRating.trimmed();
    m_info.CID = r.CID.trimmed();
    m_info.SeriesName = r.SeriesName.trimmed();
    m_info.ElapsedTime = r.ElapsedTime.trimmed();
    m_info.TicketStatus = r.TicketStatus.trimmed();
    m_info.TicketError = r.TicketErrorMessage.trimmed();
    m_info.VINVersion = r.VINVersion.trimmed();
    m_info.ErrorMessage = r.VINErrorMessage.trimmed();
    m_info.VINError = r.VINError.trimmed();
    if (m_info.VINError.isEmpty() && TranslateError)
        m_info.VINError = VINNoError;
}
