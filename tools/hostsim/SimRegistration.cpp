// Answers to registration records: preliminary check (PRLM), pending and completing records (PEND, REGT),
// back-outs (BACK, BACR, BACS), recovery (RCVR) and amendment (UPDT).
#include "SimLayouts.h"
#include "SimRules.h"
#include "platform/text/Clock.h"

#include <QDate>
#include <QHash>
#include <QPair>

namespace hostsim
{
namespace
{

constexpr qint64 MotorVehicleFee = 3900; // Fee1, cents
constexpr qint64 TitleFee = 5800;        // Fee2, cents
constexpr qint64 LocalFee = 500;         // RegFee, cents
constexpr qint64 SalesTaxPercent = 6;

// Zero and negative amounts become an empty field, not "0", so an untaxed deal shows no tax
// amount.
QString centsText(qint64 value)
{
    return value > 0 ? QString::number(value) : QString();
}

// value * percent / 100, rounded to the nearest cent, ties to even.
qint64 percentOf(qint64 value, qint64 percent)
{
    // Expects a value of 0 or more, which writeFees ensures. At 6 percent, 1225 cents scale to
    // 7350: q is 73, r is 50, and the odd q goes up to 74. 1275 cents scale to 7650 and stay at
    // the even 76.
    const qint64 scaled = value * percent;
    const qint64 q = scaled / 100, r = scaled % 100;
    return (r > 50 || (r == 50 && q % 2 != 0)) ? q + 1 : q;
}

} // namespace

// The host's wording of a deal type for the certificate's "Transaction:" line.
QString rules::transactionText(const QString& dealType)
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("TR1"), QStringLiteral("TITLE AND REGISTRATION")},
        {QStringLiteral("TR2"), QStringLiteral("TITLE AND REGISTRATION")},
        {QStringLiteral("TO"), QStringLiteral("TITLE ONLY")},
        {QStringLiteral("RO"), QStringLiteral("REGISTRATION ONLY")},
        {QStringLiteral("NR"), QStringLiteral("TEMPORARY IN-TRANSIT")},
        {QStringLiteral("CT"), QStringLiteral("CORRECT NAME/ADDRESS")},
        {QStringLiteral("DT"), QStringLiteral("DUPLICATE TITLE")},
        {QStringLiteral("ST"), QStringLiteral("SALVAGE TITLE")},
        {QStringLiteral("LM"), QStringLiteral("LIEN MAINTENANCE")},
    };
    // An unlisted or empty deal type still gets a wording, so the certificate line is not left
    // blank.
    return texts.value(dealType.trimmed(), QStringLiteral("REGISTRATION"));
}

namespace
{

struct ItemField {
    Pos pos;
    const char* what;
};
// The order here is the order in which holdItems checks the items and lists their refusals.
constexpr ItemField Items[] = {{reg::Plate, "PLATE"}, {reg::Sticker, "STICKER"}, {reg::Unsticker, "WEIGHT STICKER"}};

} // namespace

// Picks the handler by the record's transaction type. The handlers write into r itself, so after
// the call it no longer holds the plain request. An unknown type is answered with an error packet
// instead of a record.
SimAnswer SimRules::registration(SimRecord& r)
{
    const QString type = r.get(TransType);
    if (type == QLatin1String("PRLM"))
        return preliminary(r);
    if (type == QLatin1String("PEND"))
        return pendOrComplete(r, false);
    if (type == QLatin1String("REGT"))
        return pendOrComplete(r, true);
    // BACK and BACS both put the items back into stock; BACR marks them as returned to the state.
    if (type == QLatin1String("BACK") || type == QLatin1String("BACS"))
        return backout(r, false);
    if (type == QLatin1String("BACR"))
        return backout(r, true);
    if (type == QLatin1String("RCVR"))
        return recover(r);
    if (type == QLatin1String("UPDT"))
        return amend(r);
    return {true, QStringLiteral("UNKNOWN TRANSACTION TYPE %1").arg(type)};
}

// Messages for a deal the host cannot take: no control, bad VIN, no owner, a title number the state does not
// hold, or a hold on the vehicle (DEFY suspension "8617", dropped WID).
QStringList SimRules::checkDeal(const SimRecord& r) const
{
    // All checks run, so one refusal can list several problems. DEFY and WID holds are looked up
    // by the callers, once this list has come back empty.
    QStringList problems;
    if (r.get(reg::Control).isEmpty())
        problems << QStringLiteral("CONTROL NUMBER IS REQUIRED");
    const QString vin = r.get(reg::VehVIN);
    if (!rules::validVin(vin))
        problems << QStringLiteral("VIN %1 IS NOT VALID").arg(vin);
    const bool lease = r.get(reg::Own1Type) == QLatin1String("L");
    // A lease is judged by the lessee's name, so its owner name may stay empty.
    if (r.get(lease ? reg::LeaseName : reg::Own1LastName).trimmed().isEmpty())
        problems << QStringLiteral("OWNER NAME IS REQUIRED");
    const QString titleNum = r.get(reg::TitleNum);
    // The prefix "99" alone decides this; no title is looked up, so a tester can provoke the
    // refusal at will.
    if (titleNum.startsWith(QLatin1String("99")))
        problems << QStringLiteral("TITLE NUMBER %1 IS NOT ON FILE").arg(titleNum);
    // A correction needs an earlier record to correct. The VIN is tested again so that a bad one
    // gets only its own message.
    if (r.get(reg::VehColor).trimmed() == QLatin1String("CT") && rules::validVin(vin) && !earlierRecord(r))
        problems << QStringLiteral("NO RECORD OF VIN %1 TO CORRECT").arg(vin);
    return problems;
}

// Tries the wanted serial, then what this control already holds of the type, then the next free
// item; an empty result means none is left. Because of the second step, repeating a preliminary
// check does not use up another item.
QString SimRules::reserve(const QString& company, const QString& type, const QString& control, const QString& wanted)
{
    if (!wanted.isEmpty()) {
        const auto item = m_state.item(company, type, wanted);
        // An item reserved for the same control counts as free, so a deal can ask again for the
        // plate it was given.
        if (item && (item->status == QLatin1String(inv::Available) ||
                     (item->status == QLatin1String(inv::Reserved) && item->control == control))) {
            m_state.setItem(company, type, wanted, QLatin1String(inv::Reserved), control);
            return wanted;
        }
    }
    if (const auto held = m_state.reservedFor(company, type, control))
        return held->serial;
    if (const auto next = m_state.nextAvailable(company, type)) {
        m_state.setItem(company, type, next->serial, QLatin1String(inv::Reserved), control);
        return next->serial;
    }
    return {};
}

// Overwrites whatever fees the request carried. With Warranty 2000000, DockTax empty and
// TradeAmount 500000, the taxable amount is 1500000 and the tax 90000; EFTAmount becomes 90000 +
// 3900 + 5800 + 500 = 100200. The lower limit of 0 keeps a large trade from giving a negative tax.
void SimRules::writeFees(SimRecord& r) const
{
    const qint64 taxable = std::max<qint64>(0, rules::cents(r.get(reg::Warranty)) - rules::cents(r.get(reg::DockTax)) -
                                                   rules::cents(r.get(reg::TradeAmount)));
    const qint64 tax = percentOf(taxable, SalesTaxPercent);
    r.set(reg::LocalTax, centsText(tax));
    r.set(reg::Fee1, centsText(MotorVehicleFee));
    r.set(reg::Fee2, centsText(TitleFee));
    r.set(reg::RegFee, centsText(LocalFee));
    r.set(reg::EFTAmount, centsText(tax + MotorVehicleFee + TitleFee + LocalFee));
}

// A deal that registers the vehicle and comes without an expiry gets the host's: the last day of the month one
// year after the plate is issued, or two years with "Reg Year" 2. The issue date is the deal's, else today.
void SimRules::writeExpiry(SimRecord& r) const
{
    static const QStringList unregistered = {QStringLiteral("TO"), QStringLiteral("DT"), QStringLiteral("LM"),
                                             QStringLiteral("CT"), QStringLiteral("ST")};
    // An expiry the deal already carries is kept, so calling this again for a later record of the
    // same deal does not move the date.
    if (!r.get(reg::PlateExpDate).trimmed().isEmpty() || unregistered.contains(r.get(reg::VehColor).trimmed()))
        return;
    const QString format = QStringLiteral("yyyyMMdd");
    QDate issued = QDate::fromString(r.get(reg::PlateIssueDate).trimmed(), format);
    // A missing or unreadable issue date is replaced in the record too, so that it agrees with the
    // expiry worked out from it.
    if (!issued.isValid()) {
        issued = kyx::Today();
        r.set(reg::PlateIssueDate, issued.toString(format));
    }
    // Only the year and month of this date are used. An issue date of 20240315 gives 20250331, or
    // 20260331 with two years; 20230210 gives 20240229, since the days are counted in the target
    // year.
    const QDate month = issued.addYears(r.get(reg::RegYears).trimmed() == QLatin1String("2") ? 2 : 1);
    r.set(reg::PlateExpDate, QDate(month.year(), month.month(), month.daysInMonth()).toString(format));
}

// What a completed deal's certificate prints from the host: the WID number (a record that already carries one
// keeps it), the transaction, the owner as the host names it (30 + 30 characters) and who processed it; and the
// day the host processed the deal (its process date) and debits the fees (its debit date), which the
// activity reports select by.
void SimRules::writeCompletion(SimRecord& r) const
{
    r.set(reg::EmisInsExpDate, rules::today());
    r.set(reg::EFTDate, rules::today());
    // The number is drawn from the state's counter only when needed, so a deal that already has
    // one does not use up another.
    if (r.get(reg::Certificate).trimmed().isEmpty())
        r.set(reg::Certificate, m_state.nextCertificate());
    // From here on the owner address fields carry certificate text, and the values the request had
    // in them are overwritten.
    r.set(reg::OwnDwellAddr1, rules::transactionText(r.get(reg::VehColor)));
    const bool lease = r.get(reg::Own1Type) == QLatin1String("L");
    // The last name is passed first on purpose, so the certificate reads last, first, middle;
    // ownerOnRecord joins the names in the usual order.
    const QString owner = lease ? r.get(reg::LeaseName).trimmed()
                                : rules::joinName(r.get(reg::Own1LastName).trimmed(), r.get(reg::Own1FirstName).trimmed(),
                                           r.get(reg::OwnA1MiddleName).trimmed());
    // Names longer than 60 characters lose the rest.
    const auto [first, second] = rules::splitField(owner, 30, 30);
    r.set(reg::OwnLocAddress1, first);
    r.set(reg::OwnLocAddress2, second);
    r.set(reg::OwnLocCity, r.get(reg::UserID).left(20));
}

// NMVTIS data: group 3 lists "offset|length" pairs that cut the lines out of group 4 onwards.
void SimRules::writeNmvtis(SimRecord& r, const QString& vin) const
{
    const auto title = m_state.title(SimState::TitleKey::Vin, vin);
    const QString line1 = QStringLiteral("NMVTIS CHECK OF VIN %1 ON %2").arg(vin, rules::today());
    const QString line2 = title && !title->brand.isEmpty() ? QStringLiteral("BRAND REPORTED: %1").arg(title->brand)
                                                           : QStringLiteral("NO BRANDS REPORTED");
    QStringList groups = r.get(reg::Section9).split(QLatin1Char('~'));
    // Makes sure that groups 3 and 4 exist before they are written; the other groups keep their
    // contents.
    while (groups.size() < 5)
        groups.append(QString());
    // The lengths count the text before escaping, so a reader has to undo the escapes before
    // cutting. For a 17-character VIN without a brand, line1 has 49 characters and line2 has 18,
    // which gives "0|49,49|18".
    groups[2] = QStringLiteral("0|%1,%1|%2").arg(line1.size()).arg(line2.size());
    groups[3] = rules::escapePacked(line1 + line2);
    r.set(reg::Section9, groups.join(QLatin1Char('~')));
}

// All refusals come before reserveItems, so a refused check leaves the inventory as it was. An
// accepted one reserves items but saves no transaction; that is left to pendOrComplete.
SimAnswer SimRules::preliminary(SimRecord& r)
{
    const QString control = r.get(reg::Control);
    const auto done = m_state.transaction(m_company, control);
    // "T" is the status pendOrComplete saves for a completed deal. Pending and backed-out controls
    // pass.
    if (done && done->status == QLatin1String("T"))
        return refused(r, QStringLiteral("1"), {QStringLiteral("CONTROL %1 IS ALREADY COMPLETE").arg(control)});
    const QStringList problems = checkDeal(r);
    if (!problems.isEmpty())
        return refused(r, QStringLiteral("1"), problems);
    const QString vin = r.get(reg::VehVIN);
    const auto title = m_state.title(SimState::TitleKey::Vin, vin);
    if (title && title->hold == QLatin1String("DEFY"))
        return refused(r, QStringLiteral("1"),
                       {QStringLiteral("8617 REGISTRATION SUSPENDED - DEFY HOLD ON %1").arg(vin)});
    // This hold answers "R" instead of "1" and is tested only here; pendOrComplete looks for DEFY
    // alone.
    if (title && title->hold == QLatin1String("WID"))
        return refused(r, QStringLiteral("R"), {QStringLiteral("TRANSACTION HELD - dropped WID FOR %1").arg(vin)});

    QStringList notes = reserveItems(r, control);
    writeFees(r);
    writeNmvtis(r, vin);
    // Replaces only the first group of the packed data, so the lines from writeNmvtis stay.
    stamp(r, reg::Section9, QStringLiteral("PRLM"), control);

    // Must run before accepted, because it may add a note and replace the owner names in r.
    const QString code = title ? ownerOnRecord(r, *title, notes) : QStringLiteral("0");
    return accepted(r, code, notes);
}

// Reserves the plate, the sticker and the weight sticker the record asks for (or the next free ones of their
// types) and writes the plate's expiry; the notes of what was not available.
QStringList SimRules::reserveItems(SimRecord& r, const QString& control)
{
    QStringList notes;
    const QString plateType = r.get(reg::PlateType);
    // A plate of a type the company does not stock is left as the deal sent it.
    if (!plateType.isEmpty() && m_state.hasType(m_company, plateType)) {
        const QString plate = reserve(m_company, plateType, control, r.get(reg::Plate));
        // A missing plate is only a note, not a refusal, and the field is then emptied, even if
        // the deal had asked for a certain serial.
        if (plate.isEmpty())
            notes << QStringLiteral("NO PLATE OF TYPE %1 AVAILABLE").arg(plateType);
        r.set(reg::Plate, plate);
    }
    // Has to come before the sticker, whose type is taken from the expiry date.
    writeExpiry(r);
    const QString exp = r.get(reg::PlateExpDate);
    // Year and month of the expiry name the sticker type: 20250331 gives "2503". Without a full
    // eight-character date no sticker is reserved.
    const QString stickerType = exp.size() == 8 ? exp.mid(2, 2) + exp.mid(4, 2) : QString();
    if (!stickerType.isEmpty() && m_state.hasType(m_company, stickerType))
        r.set(reg::Sticker, reserve(m_company, stickerType, control, r.get(reg::Sticker)));
    // The type is "W" followed by the vehicle class, so a length of 1 below means that the class
    // is empty.
    const QString weightType = QLatin1Char('W') + r.get(reg::VehicleClass);
    if (weightType.size() > 1 && m_state.hasType(m_company, weightType))
        r.set(reg::Unsticker, reserve(m_company, weightType, control, r.get(reg::Unsticker)));
    return notes;
}

// A title on record under another first owner answers "4" with the owners of the record in the names; "0" else.
QString SimRules::ownerOnRecord(SimRecord& r, const TitleOnRecord& title, QStringList& notes) const
{
    const bool lease = r.get(reg::Own1Type) == QLatin1String("L");
    // Only the last name is compared, without regard to case; a different first name still counts
    // as the same owner. Leases are not compared at all.
    if (lease || title.owner1Last.compare(r.get(reg::Own1LastName).trimmed(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    notes
        << QStringLiteral("OWNER ON RECORD: %1").arg(rules::joinName(title.owner1First, title.owner1Middle, title.owner1Last));
    // Both owners are replaced together, so that no second owner from the request remains beside
    // the first owner on record.
    r.set(reg::Own1FirstName, title.owner1First);
    r.set(reg::OwnA1MiddleName, title.owner1Middle);
    r.set(reg::Own1LastName, title.owner1Last);
    r.set(reg::Own2FirstName, title.owner2First);
    r.set(reg::OwnA2MiddleName, title.owner2Middle);
    r.set(reg::Own2LastName, title.owner2Last);
    return QStringLiteral("4");
}

// Refusal messages for inventory items of the record that the host holds for another deal or has retired.
QStringList SimRules::holdItems(const SimRecord& r, const QString& status)
{
    // Works in two passes: the first only collects the items and problems, the second changes the
    // status. One unavailable item therefore leaves the others untouched.
    const QString control = r.get(reg::Control);
    QStringList problems;
    QList<InventoryItem> found;
    for (const ItemField& f : Items) {
        const QString serial = r.get(f.pos);
        if (serial.isEmpty())
            continue;
        const auto item = m_state.itemBySerial(m_company, serial);
        if (!item)
            continue; // not the host's inventory (a transferred plate, for instance)
        const bool free = item->status == QLatin1String(inv::Available);
        // Issued items of the same control count as its own, besides the ones the preliminary
        // check reserved.
        const bool ours =
            (item->status == QLatin1String(inv::Reserved) || item->status == QLatin1String(inv::Issued)) &&
            item->control == control;
        if (free || ours)
            found << *item;
        else if (!item->control.isEmpty() && item->control != control)
            problems
                << QStringLiteral("%1 %2 IS HELD FOR CONTROL %3").arg(QLatin1String(f.what), serial, item->control);
        else
            problems << QStringLiteral("%1 %2 IS NOT AVAILABLE").arg(QLatin1String(f.what), serial);
    }
    if (problems.isEmpty()) {
        for (const InventoryItem& item : found)
            m_state.setItem(m_company, item.type, item.serial, status, control);
    }
    return problems;
}

// Pending and completing share the same checks and fees; completing also issues the items and
// fills in the certificate fields. A deal may be sent here without a preliminary check, since
// holdItems accepts free items as well.
SimAnswer SimRules::pendOrComplete(SimRecord& r, bool complete)
{
    const QString control = r.get(reg::Control);
    const auto done = m_state.transaction(m_company, control);
    if (done && done->status == QLatin1String("T"))
        return refused(r, QStringLiteral("1"), {QStringLiteral("CONTROL %1 IS ALREADY COMPLETE").arg(control)});
    QStringList problems = checkDeal(r);
    const auto title = m_state.title(SimState::TitleKey::Vin, r.get(reg::VehVIN));
    if (problems.isEmpty() && title && title->hold == QLatin1String("DEFY"))
        problems << QStringLiteral("8617 REGISTRATION SUSPENDED - DEFY HOLD ON %1").arg(title->vin);
    // Comes last among the checks because it changes the inventory as soon as it finds no problem.
    if (problems.isEmpty())
        problems = holdItems(r, QLatin1String(complete ? inv::Issued : inv::Reserved));
    if (!problems.isEmpty())
        return refused(r, QStringLiteral("1"), problems);
    const QString kind = complete ? QStringLiteral("REGT") : QStringLiteral("PEND");
    writeFees(r); // the fees charged, as the preliminary answer showed them
    writeExpiry(r);
    if (complete)
        writeCompletion(r);
    // checkDeal has already made sure that an earlier record exists for the correction.
    if (complete && r.get(reg::VehColor).trimmed() == QLatin1String("CT")) {
        writeCorrection(r);
        writeKeptRegistration(r);
    }
    // Drawn only after all refusals, so a refused deal uses up no reference.
    r.set(reg::XOQRef, m_state.nextHostReference());
    stamp(r, reg::Section9, kind, control);
    // The answer is built before saving because its text is what gets stored; recover and amend
    // later start from that text.
    SimAnswer answer = accepted(r, QStringLiteral("0"));
    m_state.saveTransaction({m_company, control, kind, complete ? QStringLiteral("T") : QStringLiteral("P"),
                             answer.text, QString(), r.get(reg::Certificate)});
    return answer;
}

// Works from the saved transaction, not from the request's items: everything the state holds under
// the control is released.
SimAnswer SimRules::backout(SimRecord& r, bool returnToState)
{
    const QString control = r.get(reg::Control);
    auto t = m_state.transaction(m_company, control);
    if (!t || t->status == QLatin1String("X"))
        return refused(r, QStringLiteral("1"), {QStringLiteral("CONTROL %1 IS NOT ON FILE").arg(control)});
    // Only completed deals are bound to their day; a pending one can be backed out later.
    if (t->status == QLatin1String("T") && t->acceptedOn != rules::today())
        return refused(r, QStringLiteral("1"),
                       {QStringLiteral("COMPLETE TRANSACTIONS CAN ONLY BE BACKED OUT ON THE DAY OF PROCESSING")});
    m_state.releaseControl(m_company, control, QLatin1String(returnToState ? inv::ReturnedToState : inv::Available));
    // The transaction stays on file with status "X", which lets recover say that it was backed out
    // and makes a second back-out fail.
    t->status = QStringLiteral("X");
    t->transType = r.get(TransType);
    m_state.saveTransaction(*t);
    stamp(r, reg::Section9, t->transType, control);
    return accepted(r, QStringLiteral("0"));
}

// Finds the deal by control number or, when that is empty, by certificate number. The answer is
// the saved record, not the request, and nothing is saved, so it can be repeated.
SimAnswer SimRules::recover(SimRecord& r)
{
    const QString control = r.get(reg::Control);
    const auto t = control.isEmpty() ? m_state.transactionByCertificate(m_company, r.get(reg::Certificate))
                                     : m_state.transaction(m_company, control);
    if (!t) {
        // A control number the host knows as an inquiry: the answer says so in its packed data.
        if (!control.isEmpty() && m_state.inquiryRecord(m_company, control)) {
            stamp(r, reg::Section9, QStringLiteral("TINQ"), control);
            return accepted(r, QStringLiteral("0"));
        }
        return refused(
            r, QStringLiteral("1"),
            {QStringLiteral("CONTROL %1 IS NOT ON FILE").arg(control.isEmpty() ? r.get(reg::Certificate) : control)});
    }
    if (t->status == QLatin1String("X"))
        return refused(r, QStringLiteral("1"), {QStringLiteral("CONTROL %1 WAS BACKED OUT").arg(t->control)});
    SimRecord copy = SimRecord::fromText(t->record, reg::Memo);
    copy.set(TransType, QStringLiteral("RCVR"));
    // Uses the control of the saved deal, since a request by certificate has none.
    stamp(copy, reg::Section9, QStringLiteral("RCVR"), t->control);
    // The added "P" tells a pending deal from a completed one.
    return accepted(copy, t->status == QLatin1String("P") ? QStringLiteral("0P") : QStringLiteral("0"));
}

// Starts from the saved record and takes over three fields from the request; all other changes in
// the request are ignored, and the fees are not worked out again.
SimAnswer SimRules::amend(SimRecord& r)
{
    const QString control = r.get(reg::Control);
    auto t = m_state.transaction(m_company, control);
    if (!t || t->status != QLatin1String("T"))
        return refused(r, QStringLiteral("1"),
                       {QStringLiteral("CONTROL %1 IS NOT ELIGIBLE FOR AMENDMENT").arg(control)});
    SimRecord copy = SimRecord::fromText(t->record, reg::Memo);
    for (Pos p : {reg::VehVIN, reg::Certificate, reg::EFTAmount}) {
        // An empty field means no change, so an amendment cannot blank a value.
        if (!r.get(p).isEmpty())
            copy.set(p, r.get(p));
    }
    // Tested after merging and before saving, so a bad VIN leaves the saved deal as it was.
    if (!rules::validVin(copy.get(reg::VehVIN)))
        return refused(r, QStringLiteral("1"), {QStringLiteral("VIN %1 IS NOT VALID").arg(copy.get(reg::VehVIN))});
    copy.set(TransType, QStringLiteral("UPDT"));
    stamp(copy, reg::Section9, QStringLiteral("UPDT"), control);
    SimAnswer answer = accepted(copy, QStringLiteral("0"));
    // The amended text becomes the base for later recoveries and amendments. The status stays "T",
    // so the deal can be amended again.
    t->record = answer.text;
    // Kept in step with the record text because recover can look a deal up by this number.
    t->certificate = copy.get(reg::Certificate);
    m_state.saveTransaction(*t);
    return answer;
}

} // namespace hostsim
