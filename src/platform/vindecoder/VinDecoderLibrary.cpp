/*
 * Turns a fixed-width request holding a VIN into a fixed-width answer of codes. microvin blanks
 * the answer, has VpicDatabase decode the VIN and writes the error flags, then fills in whatever
 * is known. The vehicle type letter in byte 0 chooses among three layouts for the bytes from 64
 * on, which use the same offsets for different fields, so a reader must look at that letter first.
 * The text helpers return an empty string for an unknown value, and put then leaves the blanks
 * standing. Offsets count from 0.
 */
#include "platform/vindecoder/VinDecoderLibrary.h"

#include "platform/vindecoder/VinCheck.h"

#include <QHash>
#include <cmath>

namespace kyx::vin
{
namespace
{

// Writes text left-aligned into out[at, at+width), cut to the width (the rest stays blank).
void put(TOutBuf& out, int at, int width, const QString& text)
{
    // This cut is also what bounds the write: at + i is not checked, so at + width must stay
    // within the 108 bytes. The furthest field ends at byte 105.
    const QByteArray bytes = text.toLatin1().left(width);
    for (int i = 0; i < bytes.size(); ++i)
        out[static_cast<size_t>(at + i)] = bytes[i];
}

// A whole number right-aligned in width digits, or blank when it is no number or does not fit.
QString digits(const QString& number, int width, double scale = 1.0)
{
    // Empty text is not a number, so a value missing from the data stays blank instead of becoming
    // zeros.
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || value < 0)
        return {};
    // Padding never cuts: 4 in width 2 gives "04", while 1000 in width 3 stays four characters
    // long and is blanked below rather than losing a digit.
    const QString text = QString::number(qRound64(value * scale)).rightJustified(width, u'0');
    return text.size() == width ? text : QString();
}

// The GVWR class digit of texts like "Class 2E: 6,001 - 7,000 lb (2,722 - 3,175 kg)".
QString gvwClass(const QString& gvwr)
{
    return gvwr.startsWith(QLatin1String("Class ")) && gvwr.size() > 6 && gvwr.at(6).isDigit() ? gvwr.mid(6, 1)
                                                                                               : QString();
}

// Punctuation goes before the cut, so "F-150" gives "F15", not "F-1".
QString modelCode(const QString& name)
{
    QString code;
    for (QChar c : name.toUpper())
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            code += c;
    return code.left(3);
}

// The 20 error-flag characters of an answer: "1" at each flag's position, "0" elsewhere.
QByteArray vinErrorFlags(VpicFailure failure, const QString& vin)
{
    static constexpr struct {
        VpicFailure failure;
        int flag;
    } flagOf[] = {
        {VpicFailure::NotAvailable, efNoData}, {VpicFailure::WrongLength, efLength},
        {VpicFailure::BadCharacter, efCharacter}, {VpicFailure::UnknownMaker, efMaker},
        {VpicFailure::NoModelYear, efYear}, {VpicFailure::NoModelData, efModel},
    };
    QByteArray flags(20, '0');
    for (const auto& f : flagOf)
        if (f.failure == failure)
            flags[f.flag - 1] = '1';
    // The check digit means something only of a VIN made of VIN characters at its full length.
    const bool checkable = failure != VpicFailure::NotAvailable && failure != VpicFailure::WrongLength &&
                           failure != VpicFailure::BadCharacter;
    // Position 9 holds the check character. Seventeen ones sum to 89, which leaves 1 modulo 11 and
    // so matches. This flag can stand beside an unknown maker, year or model.
    if (checkable && checkCharacter(vin) != vin.at(8).toLatin1())
        flags[efCheckDigit - 1] = '1';
    return flags;
}

// The field is in tenths: 106.3 is written "1063" and 98 is written "0980".
QString wheelBaseText(const VpicVehicle& v)
{
    return digits(v.wheelBaseShort, 4, 10.0);
}

// Without a long wheelbase the short one is repeated, so both fields agree.
QString maxWheelBaseText(const VpicVehicle& v)
{
    return digits(v.wheelBaseLong.isEmpty() ? v.wheelBaseShort : v.wheelBaseLong, 4, 10.0);
}

QString fuelText(const VpicVehicle& v)
{
    return QString(QLatin1Char(VinDecoderLibrary::fuelCode(v.fuelTypeId)));
}

void putPassengerBlock(TOutBuf& out, const VpicVehicle& v)
{
    put(out, 64, 3, modelCode(v.model));
    put(out, 72, 4, digits(v.curbWeightLB, 4));
    put(out, 82, 4, wheelBaseText(v));
    put(out, 86, 4, maxWheelBaseText(v));
    put(out, 90, 2, VinDecoderLibrary::makeBodyCode(v));
    put(out, 92, 3, digits(v.displacementCI, 3));
    put(out, 95, 2, digits(v.cylinders, 2));
    put(out, 98, 1, fuelText(v));
}

// Curb weight has five digits here, against four in the other blocks, where 10,000 or more would
// come out blank.
void putTruckBlock(TOutBuf& out, const VpicVehicle& v)
{
    put(out, 64, 2, VinDecoderLibrary::makeBodyCode(v));
    put(out, 66, 1, digits(v.wheels, 1));
    put(out, 68, 4, digits(v.displacementCI, 4));
    put(out, 72, 2, digits(v.cylinders, 2));
    put(out, 74, 1, fuelText(v));
    put(out, 75, 1, gvwClass(v.gvwr));
    put(out, 78, 3, modelCode(v.series));
    put(out, 81, 3, modelCode(v.model));
    put(out, 91, 5, digits(v.curbWeightLB, 5));
    put(out, 98, 4, wheelBaseText(v));
    put(out, 102, 4, maxWheelBaseText(v));
}

// Displacement is in cubic centimetres here, and the body code is fixed, so it appears even when
// the data give no body class.
void putMotorcycleBlock(TOutBuf& out, const VpicVehicle& v)
{
    put(out, 64, 3, modelCode(v.model));
    put(out, 72, 4, digits(v.curbWeightLB, 4));
    put(out, 76, 4, digits(v.displacementCC, 4));
    put(out, 80, 2, QStringLiteral("MC"));
    put(out, 82, 2, digits(v.cylinders, 2));
    put(out, 84, 1, digits(v.engineCycles, 1));
}

} // namespace

// The data file is opened once, here. If that fails the object can still be used, and each decode
// answers with flag 20.
VinDecoderLibrary::VinDecoderLibrary(const QString& dataPath) : m_db(std::make_unique<VpicDatabase>(dataPath)) {}

VinDecoderLibrary::~VinDecoderLibrary() = default;

bool VinDecoderLibrary::available() const
{
    return m_db->available();
}

QString VinDecoderLibrary::unavailableReason() const
{
    return m_db->unavailableReason();
}

// "Mercedes-Benz" gives "MERCE"; shorter names are not padded here.
QString VinDecoderLibrary::makeCode(const QString& makeName)
{
    QString code;
    for (QChar c : makeName.toUpper())
        if (c.unicode() < 0x80 && c.isLetterOrNumber())
            code += c;
    return code.left(5);
}

// The letter also selects the layout in microvin, so moving an id to another letter changes which
// fields follow.
char VinDecoderLibrary::vehicleTypeCode(int id)
{
    switch (id) {
    case 2:
    case 9:
        return 'P';
    case 3:
    case 5:
    case 7:
    case 10:
        return 'T';
    case 1:
        return 'M';
    case 6:
        return 'L';
    case 13:
        return 'O';
    default:
        return ' ';
    }
}

QString VinDecoderLibrary::makeBodyCode(const VpicVehicle& v)
{
    static const QHash<int, QString> byClass = {
        {1, QStringLiteral("CV")},  {2, QStringLiteral("VN")},  {3, QStringLiteral("2D")},
        {4, QStringLiteral("LS")},  {5, QStringLiteral("HB")},  {7, QStringLiteral("UT")},
        {8, QStringLiteral("UT")},  {9, QStringLiteral("VN")},  {10, QStringLiteral("RD")},
        {11, QStringLiteral("TK")}, {15, QStringLiteral("SW")}, {16, QStringLiteral("BU")},
        {60, QStringLiteral("PK")}, {61, QStringLiteral("TL")}, {66, QStringLiteral("TT")},
        {73, QStringLiteral("BU")}, {95, QStringLiteral("VN")}, {108, QStringLiteral("MH")},
        {111, QStringLiteral("VN")}, {117, QStringLiteral("LM")}, {119, QStringLiteral("PK")},
    };
    // A sedan with an unknown number of doors counts as four-door.
    if (v.bodyClassId == 13) // sedan: by its doors
        return v.doors == QLatin1String("2") ? QStringLiteral("2D") : QStringLiteral("4D");
    // Matched by the start of the name, ahead of the table, so these classes need no entry by id.
    if (v.bodyClass.startsWith(QLatin1String("Motorcycle")))
        return QStringLiteral("MC");
    if (v.bodyClass.startsWith(QLatin1String("Incomplete")))
        return QStringLiteral("IN");
    // An id not in the table gives an empty string, which leaves the field blank.
    return byClass.value(v.bodyClassId);
}

// A vehicle without a fuel element arrives as id 0 and gets the blank.
char VinDecoderLibrary::fuelCode(int id)
{
    switch (id) {
    case 4:
        return 'G';
    case 1:
        return 'D';
    case 2:
        return 'E';
    case 10:
    case 11:
    case 15:
        return 'F';
    case 6:
    case 7:
    case 17:
        return 'N';
    case 9:
        return 'P';
    case 8:
    case 18:
        return 'H';
    case 13:
    case 14:
        return 'M';
    default:
        return ' ';
    }
}

void VinDecoderLibrary::csub(const TInBuf& in, TOutBuf& out, char mode) const
{
    microvin(in, out, mode);
}

// Though const, this runs SQLite statements kept by the database on a connection opened without a
// mutex, so two threads must not use one object at once.
void VinDecoderLibrary::microvin(const TInBuf& in, TOutBuf& out, char mode) const
{
    out.fill(' ');
    // Trimming lets the length check see the real length: 11 characters and six blanks are decoded
    // as 11 and flagged as wrong length.
    const QString vin = QString::fromLatin1(in.data() + 8, 17).trimmed();
    put(out, 8, 17, vin);
    out[63] = mode;
    const VpicResult result = m_db->decode(vin);
    put(out, 25, 20, QString::fromLatin1(vinErrorFlags(result.failure, vin)));
    const VpicVehicle& v = result.vehicle;
    // A missing year or model does not stop here: the make is already known, so the fields below
    // are filled as far as the data go.
    if (v.make.isEmpty())
        return; // nothing known beyond the VIN itself
    // Keeps positions 1-11 and masks the last six; the VIN is known to be 17 long by now.
    put(out, 46, 17, vin.left(11) + QStringLiteral("******"));
    const char type = vehicleTypeCode(v.vehicleTypeId);
    out[0] = type;
    put(out, 1, 5, makeCode(v.make));
    // 2005 is written "05"; an unknown year stays blank.
    if (v.modelYear > 0)
        put(out, 6, 2, QString::number(v.modelYear % 100).rightJustified(2, u'0'));
    // Trailers, off-road vehicles and unknown types have no block, so their bytes from 64 on stay
    // blank.
    if (type == 'P')
        putPassengerBlock(out, v);
    else if (type == 'T')
        putTruckBlock(out, v);
    else if (type == 'M')
        putMotorcycleBlock(out, v);
}

} // namespace kyx::vin
