// The state's record of a vehicle: the title on record (the seeded data), brought up to date by every deal the
// host completed for the vehicle, oldest first. A deal the host backs out leaves the record as it was before it,
// for the record is read from the complete deals each time.
#include "SimLayouts.h"
#include "SimRules.h"

namespace hostsim
{
namespace
{

using namespace reg;

// A value the deal carries replaces the record's; an empty one leaves it.
void keepOrTake(QString& onRecord, const QString& fromDeal)
{
    if (!fromDeal.trimmed().isEmpty())
        onRecord = fromDeal.trimmed();
}

void keepOrTake(int& onRecord, const QString& fromDeal)
{
    bool ok = false;
    const int value = fromDeal.trimmed().toInt(&ok);
    if (ok && value > 0)
        onRecord = value;
}

// The plate the vehicle carries after the deal: the plate issued, else the one transferred or replaced.
QString plateOf(const SimRecord& d)
{
    return d.get(Plate).trimmed().isEmpty() ? d.get(veh::RepPlate) : d.get(Plate);
}

void takeVehicle(TitleOnRecord& t, const SimRecord& d)
{
    keepOrTake(t.titleNum, d.get(TitleNum));
    // A registration alone or a temporary in-transit registration issues no title.
    const QString dealType = d.get(VehColor).trimmed();
    if (dealType != QLatin1String("RO") && dealType != QLatin1String("NR"))
        keepOrTake(t.titleDate, d.get(EmisInsExpDate));
    keepOrTake(t.plate, plateOf(d));
    keepOrTake(t.plateType, d.get(PlateType));
    keepOrTake(t.expDate, d.get(PlateExpDate));
    keepOrTake(t.make, d.get(veh::VehMake));
    keepOrTake(t.body, d.get(veh::VehBody));
    keepOrTake(t.fuel, d.get(veh::VehFuel));
    keepOrTake(t.axles, d.get(veh::VehAxle));
    keepOrTake(t.seats, d.get(veh::TradePlateType));
    keepOrTake(t.modelYear, d.get(veh::VehYear));
    keepOrTake(t.odometer, d.get(veh::VehOdom));
    keepOrTake(t.emptyWeight, d.get(veh::VehEmptyWeight));
    keepOrTake(t.gvwr, d.get(veh::EmisOdom));
    keepOrTake(t.gvw, d.get(veh::VehGVW));
    keepOrTake(t.grossWeight, d.get(veh::VehGrossWeight));
    keepOrTake(t.grossCombWeight, d.get(veh::VehGrossCombWeight));
}

// A deal that names an owner replaces both owners and their address as a whole: a second owner left off is gone.
void takeOwners(TitleOnRecord& t, const SimRecord& d)
{
    const bool lease = d.get(Own1Type) == QLatin1String("L");
    const QString last = d.get(Own1LastName).trimmed();
    const QString name = last.isEmpty() && lease ? d.get(LeaseName).trimmed() : last;
    if (name.isEmpty())
        return;
    t.owner1Type = d.get(Own1Type).trimmed();
    t.owner1First = d.get(Own1FirstName).trimmed();
    t.owner1Middle = d.get(OwnA1MiddleName).trimmed();
    t.owner1Last = name;
    t.owner2Type = d.get(Own2Type).trimmed();
    t.owner2First = d.get(Own2FirstName).trimmed();
    t.owner2Middle = d.get(OwnA2MiddleName).trimmed();
    t.owner2Last = d.get(Own2LastName).trimmed();
    t.jointCode = d.get(veh::OwnConnect).trimmed();
    t.address = d.get(fix::OwnAddress1).trimmed();
    t.city = d.get(fix::OwnCity).trimmed();
    t.state = d.get(fix::OwnState).trimmed();
    t.zip = d.get(fix::OwnZIP).trimmed();
}

// A deal that names a first lienholder records it; one that names none leaves the lien on record.
void takeLien(TitleOnRecord& t, const SimRecord& d)
{
    const QString name = d.get(veh::Lien1LastName).trimmed();
    if (name.isEmpty())
        return;
    t.lienName = name;
    t.lienAddress = d.get(veh::Lien1Address).trimmed();
    t.lienCityStateZip = QStringList{d.get(veh::Lien1City), d.get(veh::Lien1State), d.get(veh::Lien1ZIP)}
                             .join(QLatin1Char(' '))
                             .simplified();
    t.lienDate = d.get(veh::Lien1Date).trimmed();
}

bool dealNames(const SimRecord& d, SimState::TitleKey key, const QString& value)
{
    const auto same = [&](const QString& text) { return text.trimmed().compare(value, Qt::CaseInsensitive) == 0; };
    switch (key) {
    case SimState::TitleKey::Vin:
        return same(d.get(VehVIN));
    case SimState::TitleKey::TitleNumber:
        return same(d.get(TitleNum));
    case SimState::TitleKey::Plate:
        return same(d.get(Plate)) || same(d.get(veh::RepPlate));
    }
    return false;
}

} // namespace

std::optional<TitleOnRecord> SimRules::vehicleOnRecord(SimState::TitleKey key, const QString& value) const
{
    const QString wanted = value.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    QList<SimRecord> deals;
    for (const QString& text : m_state.completeRecords())
        deals << SimRecord::fromText(text, Memo);
    QString vin;
    for (auto it = deals.crbegin(); it != deals.crend() && vin.isEmpty(); ++it) {
        if (dealNames(*it, key, wanted))
            vin = it->get(VehVIN).trimmed();
    }
    std::optional<TitleOnRecord> record =
        vin.isEmpty() ? m_state.title(key, wanted) : m_state.title(SimState::TitleKey::Vin, vin);
    if (!record && vin.isEmpty())
        return std::nullopt;
    TitleOnRecord t = record.value_or(TitleOnRecord{});
    t.vin = vin.isEmpty() ? t.vin : vin;
    for (const SimRecord& d : std::as_const(deals)) {
        if (d.get(VehVIN).trimmed().compare(t.vin, Qt::CaseInsensitive) != 0)
            continue;
        takeVehicle(t, d);
        takeOwners(t, d);
        takeLien(t, d);
    }
    return t;
}

// A correction of name and address keeps the vehicle's registration: a record that names no plate is answered
// with the plate, its type and its expiry on record, which the corrected owner's credential prints.
void SimRules::writeKeptRegistration(SimRecord& r) const
{
    if (!r.get(Plate).trimmed().isEmpty())
        return;
    const std::optional<TitleOnRecord> v = vehicleOnRecord(SimState::TitleKey::Vin, r.get(VehVIN));
    if (!v || v->plate.isEmpty())
        return;
    r.set(Plate, v->plate);
    r.set(PlateType, v->plateType);
    if (r.get(PlateExpDate).trimmed().isEmpty())
        r.set(PlateExpDate, v->expDate);
}

} // namespace hostsim
