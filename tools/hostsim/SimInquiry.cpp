// Answers to inquiry records: title, plate or VIN inquiry (TINQ), driver's licence verification (DLDV) and
// inquiry recovery (ICVR).
#include "SimLayouts.h"
#include "SimRules.h"

namespace hostsim
{
namespace
{

// Pads with zeros and keeps the last digits, so the text has exactly the given width and the
// packed values after it stay in place: number(6500, 5) gives "06500", number(123456, 5) gives
// "23456".
QString number(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')).right(width);
}

// Wants eight characters and a real calendar day: "20240229" passes, "20230229" and an empty text
// do not.
bool validDate(const QString& yyyymmdd)
{
    return yyyymmdd.size() == 8 && QDate::fromString(yyyymmdd, QStringLiteral("yyyyMMdd")).isValid();
}

} // namespace

// Chooses the handler by record type. An unknown type goes through neither refused() nor
// accepted(); its answer is the bare message.
SimAnswer SimRules::inquiry(SimRecord& r)
{
    const QString type = r.get(TransType);
    if (type == QLatin1String("TINQ"))
        return titleInquiry(r);
    if (type == QLatin1String("DLDV"))
        return licenceVerification(r);
    if (type == QLatin1String("ICVR"))
        return inquiryRecovery(r);
    return {true, QStringLiteral("UNKNOWN TRANSACTION TYPE %1").arg(type)};
}

// The vehicle, owner and lien data of a title in the packed positions the program reads.
void SimRules::writeVehicle(SimRecord& r, const TitleOnRecord& t) const
{
    r.set(inq::Title, t.titleNum);
    r.set(inq::TitleDate, t.titleDate);
    r.set(inq::License, t.plate);
    // Zero or less means there is no reading, and the field is left empty rather than "0". Model
    // year and empty weight follow the same rule.
    r.set(inq::Odometer, t.odometer > 0 ? QString::number(t.odometer) : QString());
    r.set(inq::PreOdometer, t.plateType.left(2));
    r.set(inq::ModelYear, t.modelYear > 0 ? QString::number(t.modelYear) : QString());
    // "TOYOTA" is cut to "TOYOT" and padded to eight characters, so the body starts at position 9
    // whatever the length of the make.
    r.set(inq::MakeBody, t.make.left(5).leftJustified(8, QLatin1Char(' ')) + t.body.left(5)); // make 1-5, body 9-13
    r.set(inq::VIN, t.vin);
    // GVWR 1-5, gross vehicle weight rating 6-10, gross weight 11-19, gross combination weight 20-28
    r.set(inq::Weight, number(t.gvwr, 5) + number(t.gvw, 5) + number(t.grossWeight, 9) + number(t.grossCombWeight, 9));
    r.set(inq::Power, t.fuel);
    r.set(inq::ExpDate, t.expDate);
    // Padding to nine keeps the flag at position 10: "RED", six blanks, "N".
    r.set(inq::Color, t.color.left(9).leftJustified(9, QLatin1Char(' ')) + QLatin1Char('N')); // 10: dealer-owned
    r.set(inq::DecalYearNum, t.emptyWeight > 0 ? QString::number(t.emptyWeight) : QString());
    r.set(inq::VehInsCode, QString(6, QLatin1Char(' ')) + t.axles.left(8)); // axles 7-14
    r.set(inq::EmisStatus, QStringLiteral("  ") + t.seats.left(5));         // seats 3-7
    r.set(inq::OwnType2, t.jointCode);
    // simplified() closes the gap a missing middle name leaves: "ANN", "" and "LEE" give "ANN
    // LEE".
    r.set(inq::OwnLine1, QStringList{t.owner1First, t.owner1Middle, t.owner1Last}.join(QLatin1Char(' ')).simplified());
    r.set(inq::OwnLine2, t.address);
    r.set(inq::OwnLine4, t.city);
    r.set(inq::OwnLine5, t.state);
    r.set(inq::Ownership, t.zip);
    // Owners as eight "|"-separated parts, carried by two fields.
    r.set(inq::OwnLine6,
          QStringList{t.owner1Type, t.owner1First, t.owner1Middle, t.owner1Last, QString()}.join(QLatin1Char('|')));
    // The empty fifth element of OwnLine6 leaves a "|" at its end, so that field followed by this
    // one splits into exactly eight parts. Without it the first owner's last name would run into
    // the second owner's type.
    r.set(inq::Lien2Status,
          QStringList{t.owner2Type, t.owner2First, t.owner2Middle, t.owner2Last}.join(QLatin1Char('|')));
    r.set(inq::Lien1Date, t.lienDate);
    r.set(inq::Lien1Line1, t.lienName);
    r.set(inq::Lien1Line2, t.lienAddress);
    r.set(inq::Lien1Line3, t.lienCityStateZip);
    if (t.hold == QLatin1String("STOP"))
        r.set(inq::Cond1, QStringLiteral("STOP - VEHICLE HAS A STOP ON RECORD"));
}

// Looks for the vehicle by VIN, then by title number, then by plate. The first hit wins, and the
// remaining keys are not compared with it. Both refusals return before saveInquiry(), so they
// leave nothing for a later ICVR to find.
SimAnswer SimRules::titleInquiry(SimRecord& r)
{
    const QString reference = r.get(inq::Reference);
    const QString titleReq = r.get(inq::TitleReq);
    // Tested before any lookup, so a title number starting with "99" brings this refusal even when
    // the VIN is on record.
    if (titleReq.startsWith(QLatin1String("99")))
        return refused(r, QStringLiteral("1"), {QStringLiteral("TITLE %1 IS NOT ON FILE").arg(titleReq)});
    auto title = vehicleOnRecord(SimState::TitleKey::Vin, r.get(inq::VINReq));
    if (!title)
        title = vehicleOnRecord(SimState::TitleKey::TitleNumber, titleReq);
    if (!title)
        title = vehicleOnRecord(SimState::TitleKey::Plate, r.get(inq::LicenseReq));
    if (!title)
        return refused(r, QStringLiteral("1"), {QStringLiteral("NO RECORD FOUND")});
    writeVehicle(r, *title);
    r.set(inq::DMVDate, rules::today());
    // The date and the stamp must be in place before accepted(), because the text it returns is
    // what gets saved for a later ICVR.
    stamp(r, inq::Section9, QStringLiteral("TINQ"), reference);
    SimAnswer answer = accepted(r, QStringLiteral("0"));
    m_state.saveInquiry(m_company, reference, QStringLiteral("TINQ"), answer.text);
    return answer;
}

namespace
{

// The values a licence verification must carry, each missing one with its message.
QStringList missingLicenceValues(const SimRecord& r)
{
    struct Required {
        Pos pos;
        const char* name;
    };
    // The licence values travel in the request fields of a title inquiry, so the position names do
    // not fit their content: the licence number is in MakeReq, the first name in VINReq, the date
    // of birth in DealerReq.
    const Required required[] = {{inq::MakeReq, "DL NUMBER"},
                                 {inq::NameReq, "LAST NAME"},
                                 {inq::VINReq, "FIRST NAME"},
                                 {inq::DealerReq, "DATE OF BIRTH"},
                                 {inq::LicenseReq, "DL EXPIRATION DATE"},
                                 {inq::PlateReq, "DL STATE"}};
    QStringList messages;
    for (const Required& f : required) {
        if (r.get(f.pos).trimmed().isEmpty())
            messages << QStringLiteral("0101E%1 IS REQUIRED").arg(QLatin1String(f.name));
    }
    // The help text comes once, after all the errors. The list stays empty when nothing is
    // missing, which the caller takes as a pass.
    if (!messages.isEmpty())
        messages << QStringLiteral("0101GENTER EVERY VALUE AS SHOWN ON THE LICENSE");
    return messages;
}

} // namespace

// Messages are "nnnn" + "E" (error) or "G" (help text) + the text.
SimAnswer SimRules::licenceVerification(SimRecord& r)
{
    // Checks run in three rounds, and a failed round ends the answer: missing values, then numbers
    // starting with "99", then the two dates, which can both be reported together.
    QStringList messages = missingLicenceValues(r);
    if (!messages.isEmpty())
        return refused(r, QStringLiteral("1"), messages);
    const QString licence = r.get(inq::MakeReq);
    if (licence.startsWith(QLatin1String("99")))
        return refused(r, QStringLiteral("1F"),
                       {QStringLiteral("0104ENO DRIVER RECORD FOUND FOR %1").arg(licence),
                        QStringLiteral("0104GCHECK THE NUMBER AND THE STATE OF THE LICENSE")});
    if (!validDate(r.get(inq::DealerReq)))
        messages << QStringLiteral("0102EDATE OF BIRTH IS NOT VALID");
    const QString expires = r.get(inq::LicenseReq);
    // The dates are compared as texts, which follows calendar order only while both have the form
    // yyyymmdd; validDate() therefore comes first. A licence that expires today still passes.
    if (!validDate(expires) || expires < rules::today())
        messages << QStringLiteral("0103EDRIVER LICENSE IS EXPIRED")
                 << QStringLiteral("0103GASK FOR A CURRENT LICENSE OR ID CARD");
    if (!messages.isEmpty())
        return refused(r, QStringLiteral("1"), messages);
    const QString reference = r.get(inq::Reference);
    r.set(inq::DMVDate, rules::today());
    stamp(r, inq::Section9, QStringLiteral("DLDV"), reference);
    SimAnswer answer = accepted(r, QStringLiteral("0"), {QStringLiteral("0000 IDENTITY VERIFIED")});
    m_state.saveInquiry(m_company, reference, QStringLiteral("DLDV"), answer.text);
    return answer;
}

// Sends back the saved answer of an earlier inquiry, found by company and reference. The request
// supplies only the reference and, when nothing is found, the record for the refusal.
SimAnswer SimRules::inquiryRecovery(SimRecord& r)
{
    const QString reference = r.get(inq::Reference);
    const auto stored = m_state.inquiryRecord(m_company, reference);
    if (!stored)
        return refused(r, QStringLiteral("1"), {QStringLiteral("REFERENCE %1 IS NOT ON FILE").arg(reference)});
    SimRecord copy = SimRecord::fromText(*stored, inq::Memo);
    // The saved text still carries the type of the first inquiry, TINQ or DLDV, and the answer
    // must name the type now asked for.
    copy.set(TransType, QStringLiteral("ICVR"));
    return accepted(copy, QStringLiteral("0"));
}

} // namespace hostsim
