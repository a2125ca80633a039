// The rules that move a state inquiry's answer into a registration: the product INI's copy maps, the owner
// names carried as "|"-separated parts, the vehicle data in fixed positions, the rules of the "RO" deal type
// and the lienholder's city, state and ZIP.
#include "framework/cCustomKyxApplHelpers.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DialogService.h"
#include "processing/inquiries/udmProcessInquiry.h"
#include "processing/records/udmProcess.h"

#include <exception>

using namespace kyx;

namespace
{

// Membership in AllFields(), compared without regard to case, decides whether a field is handled
// through its edit text or its plain text. Every read and write of the rules below depends on it.
bool isEnciphered(const QString& name)
{
    return AllFields().contains(name, Qt::CaseInsensitive);
}

// Owner fields are read and written in clear; the table enciphers them on post.
QString get(const IRecordFields& f, const char* name)
{
    // A field the record lacks reads as empty text, so the rules can name columns without checking
    // for them first. Only reading is guarded this way; put hands the name on unchecked.
    const QString n = QString::fromLatin1(name);
    if (!f.hasField(n))
        return {};
    return isEnciphered(n) ? f.editText(n) : f.text(n);
}

void put(IRecordFields& f, const QString& name, const QString& value)
{
    if (isEnciphered(name))
        f.setEditText(name, value);
    else
        f.setText(name, value);
}

void put(IRecordFields& f, const char* name, const QString& value)
{
    put(f, QString::fromLatin1(name), value);
}

// Characters first..last (counted from 1) of a text; shorter texts give what they have.
QString chars(const QString& text, int first, int last)
{
    // chars("ABCDEFGH", 2, 4) becomes mid(1, 3) and gives "BCD". With "AB" the same call gives
    // "B", and with "A" it gives empty text, so a short answer blanks its target field.
    return text.mid(first - 1, last - first + 1);
}

// A whole number read from text; 0 for anything that is not one.
QString integer(const QString& text)
{
    bool ok = false;
    // " 01234 " becomes "1234"; empty text, "12.5" and a number beyond 64 bits all become "0".
    // Numeric targets therefore receive a zero, never a blank.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return QString::number(ok ? value : 0);
}

bool oneOf(const QString& value, std::initializer_list<const char16_t*> list)
{
    for (const char16_t* item : list) {
        if (value == QStringView(item))
            return true;
    }
    return false;
}

} // namespace

QStringList PreloadCopyMap(TPreloadType aPreloadType)
{
    // A type other than ptBoth or ptOwner reads the vehicle section. A failure while reading the
    // INI counts as an empty map, so the transfer goes on with its fixed rules alone.
    if (aPreloadType == TPreloadType::ptBoth)
        return {};
    try {
        const std::unique_ptr<IniFile> ini = CreateAppIni();
        if (!ini)
            return {};
        return ini->readSectionValues(aPreloadType == TPreloadType::ptOwner ? u"OWNER PRELOAD" : u"VEHICLE PRELOAD");
    } catch (const std::exception&) {
        return {};
    }
}

void DoTransfer(const IRecordFields& FromData, IRecordFields& ToData, TPreloadType aPreloadType,
                const QStringList& copyMap)
{
    // This stands before the ptBoth exit and so applies to every preload type. It also stands
    // before the copy map, so a map line that writes PlateTagCode has the last word.
    if (oneOf(get(ToData, "VehColor"), {u"TR1", u"TR2"}))
        put(ToData, "PlateTagCode", QStringLiteral("T"));
    if (aPreloadType == TPreloadType::ptBoth)
        return;
    for (const QString& line : copyMap) {
        // The first "=" divides the line, so "VehVIN = VIN" copies VIN into VehVIN once both sides
        // are trimmed. A line without "=" is skipped without a message.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString to = line.left(eq).trimmed(), from = line.mid(eq + 1).trimmed();
        if (!ToData.hasField(to)) {
            MessageDlg(QStringLiteral("To field is not found: ") + to, mtCustom, TMsgDlgButtons{mbOK});
            continue;
        }
        if (!FromData.hasField(from)) {
            MessageDlg(QStringLiteral("From field is not found: ") + from, mtCustom, TMsgDlgButtons{mbOK});
            continue;
        }
        try {
            // Each side is judged by its own name: the read follows the inquiry field, the write
            // follows the registration field. An enciphered field may thus be paired with a plain
            // one in either direction.
            put(ToData, to, isEnciphered(from) ? FromData.editText(from) : FromData.text(from));
        } catch (const std::exception& e) {
            MessageDlg(QString::fromUtf8(e.what()) + u'\r' + QStringLiteral("From:") + from + QStringLiteral(" To:") + to,
                       mtCustom, TMsgDlgButtons{mbOK});
        }
    }
}

void DoOwnerTransfer(const IRecordFields& FromData, IRecordFields& ToData, const QStringList& copyMap)
{
    // The copy map runs first, so the fixed rules below overwrite what it put into the same
    // fields.
    DoTransfer(FromData, ToData, TPreloadType::ptOwner, copyMap);
    // Split on "|" itself: a quote in the host's text is part of a name, not a delimiter.
    const QString owners = get(FromData, "OwnLine6") + get(FromData, "Lien2Status");
    if (!owners.isEmpty()) {
        const QStringList parts = owners.split(u'|');
        const char* const targets[] = {"Own1Type", "Own1FirstName", "OwnA1MiddleName", "Own1LastName",
                                       "Own2Type", "Own2FirstName", "OwnA2MiddleName", "Own2LastName"};
        // value(i) gives empty text past the last part, so a text with four parts fills the first
        // four targets and blanks the other four. When both source fields are empty the block is
        // skipped and the targets keep their values.
        for (int i = 0; i < 8; ++i)
            put(ToData, targets[i], parts.value(i).trimmed());
        const QString owner2 = get(ToData, "Own2Type") + get(ToData, "Own2FirstName") + get(ToData, "Own2MiddleName") +
                               get(ToData, "Own2LastName");
        if (!owner2.trimmed().isEmpty())
            put(ToData, "OwnNames", QStringLiteral("2"));
    }
    put(ToData, "OwnConnect", chars(get(FromData, "OwnType2"), 1, 1));
    // OwnLine7 packs two one-character codes: "RD" gives RetiredCode "R" and DisabledCode "D".
    // These writes are unconditional, so a source that is too short clears the code in the
    // registration.
    put(ToData, "DisabledCode", chars(get(FromData, "OwnLine7"), 2, 2));
    put(ToData, "RetiredCode", chars(get(FromData, "OwnLine7"), 1, 1));
    put(ToData, "OwnCheck", chars(get(FromData, "Color"), 10, 10));
}

void ParseZip(const IRecordFields& FromData, IRecordFields& ToData)
{
    // Lien1Line3 is consulted only when Lien4Line1 is empty; a filled Lien4Line1 with too few
    // words does not fall back to it.
    QString line = get(FromData, "Lien4Line1");
    if (line.isEmpty())
        line = get(FromData, "Lien1Line3");
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    // The line is read from its end, because a city may have several words: "NEW HOPE PA 18938"
    // gives ZIP "18938", state "PA" and city "NEW HOPE". With fewer than three words the
    // lienholder fields stay as they were.
    if (words.size() < 3)
        return;
    put(ToData, "Lien1ZIP", words.last());
    put(ToData, "Lien1State", words.at(words.size() - 2));
    put(ToData, "Lien1City", words.mid(0, words.size() - 2).join(u' '));
}

namespace
{

// A dealer or salvage title ("DT", "ST"): the title number as the lien and out-of-state title, no vehicle lines;
// a dealer title takes the owner's address for the owner and the second lien. True for a dealer title.
bool transferDealerTitleLines(const IRecordFields& FromData, IRecordFields& ToData, const QString& dealType,
                              const QString& title)
{
    put(ToData, "Lien1Id", title);
    put(ToData, "OutOfStateTitle", title);
    // The copy map has already run, so this also removes vehicle values that it brought over.
    for (const char* name : {"VehVIN", "VehFuel", "VehOdomStatus"})
        put(ToData, name, QString());
    if (dealType != u"DT")
        return false;
    const std::pair<const char*, const char*> address[] = {{"OwnLine2", "OwnAddress1"}, {"OwnLine2", "Lien2Address"},
                                                           {"Ownership", "OwnZip"},     {"Ownership", "Lien2Zip"},
                                                           {"OwnLine4", "OwnCity"},     {"OwnLine4", "Lien2City"},
                                                           {"OwnLine5", "OwnState"},    {"OwnLine5", "Lien2State"}};
    for (const auto& [from, to] : address)
        put(ToData, to, get(FromData, from));
    return true;
}

// Any other deal: the vehicle's description, and its weights (all but the empty and combined ones for "NR").
void transferVehicleDescription(const IRecordFields& FromData, IRecordFields& ToData, const QString& dealType,
                                const QString& title)
{
    // Both texts have fixed columns, so they must not be trimmed before slicing. "CHEV    SEDAN"
    // gives "CHEV " from characters 1 to 5 and "SEDAN" from 9 to 13; characters 6 to 8 are not
    // used.
    const QString makeBody = get(FromData, "MakeBody"), weight = get(FromData, "Weight");
    put(ToData, "OutOfStateTitle", title);
    put(ToData, "VehMake", chars(makeBody, 1, 5));
    put(ToData, "VehYear", integer(get(FromData, "ModelYear")));
    put(ToData, "VehBody", chars(makeBody, 9, 13));
    put(ToData, "VehFuel", get(FromData, "Power"));
    put(ToData, "VehOdomStatus", get(FromData, "CurOdometer"));
    // For "NR" these four fields keep what they held, and only characters 11 to 19 of the weight
    // text are used. Otherwise a text starting "0320005000" gives EmisOdom "3200" and VehGVW
    // "5000".
    if (dealType != u"NR") {
        put(ToData, "VehEmptyWeight", integer(get(FromData, "DecalYearNum")));
        put(ToData, "EmisOdom", integer(chars(weight, 1, 5)));
        put(ToData, "VehGVW", integer(chars(weight, 6, 10)));
        put(ToData, "VehGrossCombWeight", integer(chars(weight, 20, 28)));
    }
    put(ToData, "VehGrossWeight", integer(chars(weight, 11, 19)));
    put(ToData, "VehAxle", chars(get(FromData, "VehInsCode"), 7, 14));
    put(ToData, "TradePlateType", chars(get(FromData, "EmisStatus"), 3, 7));
    put(ToData, "VehPrevTitleNum", QStringLiteral("PA"));
    put(ToData, "VehicleStatus", QStringLiteral("U"));
}

} // namespace

bool DoVehicleTransfer(const IRecordFields& FromData, IRecordFields& ToData, const QStringList& copyMap)
{
    // The map must run before VehColor is read, since a map line may set it and its value picks
    // the branch below. The branch writes last and so wins over both the map and ParseZip.
    DoTransfer(FromData, ToData, TPreloadType::ptVehicle, copyMap);
    ParseZip(FromData, ToData);
    const QString dealType = get(ToData, "VehColor");
    const QString title = chars(get(FromData, "Title"), 1, 8);
    if (dealType == u"DT" || dealType == u"ST")
        return transferDealerTitleLines(FromData, ToData, dealType, title);
    transferVehicleDescription(FromData, ToData, dealType, title);
    return false;
}

void DoROTransfer(const IRecordFields& FromData, IRecordFields& ToData, const QString& RegDest, bool registrationPreload)
{
    const QString tag = get(ToData, "PlateTagCode");
    const QString plate = get(FromData, "LicenseReq"), vin = get(FromData, "VIN");
    const QString plateType = chars(get(FromData, "PreOdometer"), 1, 2);
    // This group is treated differently by destination: "O" gives it the plate and plate type but
    // no VIN, "V" gives it the VIN alone.
    const bool general = oneOf(tag, {u"GT", u"GW", u"GR", u"GP", u"GX", u"GE"});
    if (RegDest == u"O") {
        if (tag == u"S") {
            put(ToData, "Plate", plate);
            put(ToData, "VehVIN", vin);
            put(ToData, "PlateType", plateType);
        } else if (tag == u"DR" || tag == u"DW") {
            put(ToData, "RepPlate", plate);
            put(ToData, "VehVIN", vin);
            put(ToData, "PlateType", plateType);
        } else if (general) {
            put(ToData, "RepPlate", plate);
            put(ToData, "PlateType", plateType);
        }
    } else if (RegDest == u"V") {
        if (tag == u"GN") {
            put(ToData, "VehVIN", vin);
            put(ToData, "PlateType", plateType);
        } else if (general) {
            put(ToData, "VehVIN", vin);
        }
    }
    // PlateId depends on the flag only, so it is set even when the destination and tag matched no
    // branch above.
    if (registrationPreload)
        put(ToData, "PlateId", QStringLiteral("1"));
}
