// Answers to a completed correction of name and address (deal type "CT"): beside the owner or lessee as
// corrected, the host answers the one the correction replaces and the transaction that made them the owner, so
// that the amended certificate can set the two side by side.
#include "SimLayouts.h"
#include "SimRules.h"

namespace hostsim
{
namespace
{

using namespace reg::fix;

bool correctsLessee(const SimRecord& r)
{
    return r.get(OwnExempt).trimmed() == QLatin1String("2");
}

QString lesseeName(const SimRecord& r)
{
    return rules::joinName(r.get(reg::LeaseName).trimmed(), r.get(LeaseFirstName).trimmed(),
                           r.get(LeaseMiddleName).trimmed());
}

QString ownerName(const SimRecord& r)
{
    return rules::joinName(r.get(reg::Own1LastName).trimmed(), r.get(reg::Own1FirstName).trimmed(),
                           r.get(reg::OwnA1MiddleName).trimmed());
}

} // namespace

// The latest completed deal of another control for the same vehicle, or else the title on record.
std::optional<SimRules::Earlier> SimRules::earlierRecord(const SimRecord& r) const
{
    const bool lessee = correctsLessee(r);
    if (auto deal = earlierDeal(r, lessee))
        return deal;
    const auto title = m_state.title(SimState::TitleKey::Vin, r.get(reg::VehVIN));
    if (!title)
        return std::nullopt;
    Earlier e;
    // The title on record names owners only; a lessee correction finds no lessee there.
    if (!lessee) {
        e.name = rules::joinName(title->owner1Last, title->owner1First, title->owner1Middle);
        e.line1 = title->address;
        e.city = title->city;
        e.state = title->state;
        e.zip = title->zip;
    }
    e.transaction = QStringLiteral("TITLE ON RECORD");
    e.titleDate = title->titleDate;
    e.processDate = title->titleDate;
    return e;
}

std::optional<SimRules::Earlier> SimRules::earlierDeal(const SimRecord& r, bool lessee) const
{
    const QString vin = r.get(reg::VehVIN), control = r.get(reg::Control);
    const QStringList done = m_state.controls(m_company, {QStringLiteral("T")}, QString(), QString());
    for (auto it = done.crbegin(); it != done.crend(); ++it) {
        const auto t = *it == control ? std::nullopt : m_state.transaction(m_company, *it);
        const SimRecord d = t ? SimRecord::fromText(t->record, reg::Memo) : SimRecord();
        if (!t || d.get(reg::VehVIN) != vin)
            continue;
        Earlier e;
        e.name = lessee ? lesseeName(d) : ownerName(d);
        e.line1 = d.get(lessee ? LeaseAddress : OwnAddress1);
        e.line2 = d.get(lessee ? LeaseMailAddress : OwnAddress2);
        e.city = d.get(lessee ? LeaseCity : OwnCity);
        e.state = d.get(lessee ? LeaseState : OwnState);
        e.county = d.get(lessee ? LeaseCounty : OwnCounty);
        e.zip = d.get(lessee ? LeaseZIP : OwnZIP);
        e.transaction = d.get(reg::OwnDwellAddr1);
        e.wid = d.get(reg::Certificate);
        e.processDate = d.get(reg::EmisInsExpDate);
        e.titleDate = e.processDate;
        e.depositDate = d.get(reg::EFTDate);
        return e;
    }
    return std::nullopt;
}

// The replaced owner's name and code go out in three fields of 15, 15 and 30 characters that the certificate
// prints one after the other; the corrected lessee's name in two fields of 30, as the owner's.
void SimRules::writeCorrection(SimRecord& r) const
{
    const std::optional<Earlier> e = earlierRecord(r);
    if (!e)
        return;
    r.set(Lien1Supp, e->name.left(15));
    r.set(Lien2Supp, e->name.mid(15, 15));
    r.set(TradeToName, e->name.mid(30, 30));
    r.set(OwnDwellAddr2, e->line1);
    r.set(Own1TimeCity, e->line2);
    r.set(OwnDwellCity, e->city);
    r.set(OwnDwellState, e->state);
    r.set(OwnLocCounty, e->county);
    r.set(OwnDwellZIP, e->zip);
    r.set(reg::OwnDwellAddr1, e->transaction);
    r.set(Lease1MiddleName, e->wid);
    r.set(SafetyInspDate, e->titleDate);
    r.set(EmisInspDate, e->processDate);
    r.set(Lien2Date, e->depositDate);
    if (correctsLessee(r)) {
        const auto [first, second] = rules::splitField(lesseeName(r), 30, 30);
        r.set(Own1TimeAddress1, first);
        r.set(Own1TimeAddress2, second);
    }
}

} // namespace hostsim
