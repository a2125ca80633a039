/*
 * Translates between the program's vehicle fields and the fixed-width character records of the VIN
 * decoder library. A request is packed into blanks at fixed offsets, decoded, and the answer is
 * cut apart by the same kind of offsets, with a layout from position 64 on that depends on the
 * vehicle type. The library object is made on first use and then kept for later calls.
 */
#include "Lib/vehicle/Polk.h"

using kyx::vin::TInBuf;
using kyx::vin::TOutBuf;

namespace
{

QString field(const TOutBuf& out, int from, int width)
{
    // Latin-1 gives one character per byte, so offsets and widths hold exactly. Padding blanks
    // stay in the result, and the caller must keep the range inside the record.
    return QString::fromLatin1(out.data() + from, width);
}

// Four digits become three digits, a point and one digit ("1085" -> "108.5").
QString withPoint(const QString& four)
{
    return four.left(3) + u'.' + four.mid(3);
}

void place(TInBuf& in, int at, int width, const QString& text)
{
    // Longer text is cut so that it cannot run into the next field. Shorter text leaves the rest
    // as it was, so the record must be filled with blanks beforehand.
    const QByteArray bytes = text.toLatin1().left(width);
    for (int i = 0; i < bytes.size(); ++i)
        in[static_cast<size_t>(at + i)] = bytes[i];
}

void unpackPassenger(const TOutBuf& out, TVINInfo& info)
{
    info.Series = field(out, 64, 3);
    // This layout has no model field of its own, so the series stands for both.
    info.Model = info.Series;
    info.BaseList = field(out, 67, 5);
    info.BaseWeight = field(out, 72, 4);
    info.RimSize = field(out, 76, 2);
    info.TireSize = field(out, 78, 4);
    info.WheelBase = withPoint(field(out, 82, 4));
    info.MaxWheelBase = withPoint(field(out, 86, 4));
    info.BodyStyle = field(out, 90, 2);
    info.Displacement = field(out, 92, 3);
    info.Cylinders = field(out, 95, 2);
    info.Carburetion = field(out, 97, 1);
    info.FuelCode = field(out, 98, 1);
}

void unpackTruck(const TOutBuf& out, TVINInfo& info)
{
    // The truck layout starts at the same position as the passenger one but differs in order and
    // widths; displacement has four characters here and three there. A change to one layout must
    // not be carried over to the other.
    info.BodyStyle = field(out, 64, 2);
    info.Wheels = field(out, 66, 1);
    info.DrivingWheels = field(out, 67, 1);
    info.Displacement = field(out, 68, 4);
    info.Cylinders = field(out, 72, 2);
    info.FuelCode = field(out, 74, 1);
    info.GVW = field(out, 75, 1);
    info.TonRating = field(out, 76, 2);
    info.Series = field(out, 78, 3);
    info.Model = field(out, 81, 3);
    info.BaseList = field(out, 84, 5);
    info.ListVariance = field(out, 89, 2);
    info.BaseWeight = field(out, 91, 5);
    info.WeightVariance = field(out, 96, 2);
    info.WheelBase = withPoint(field(out, 98, 4));
    info.MaxWheelBase = withPoint(field(out, 102, 4));
}

void unpackMotorcycle(const TOutBuf& out, TVINInfo& info)
{
    info.Model = field(out, 64, 3);
    info.BaseList = field(out, 67, 5);
    info.BaseWeight = field(out, 72, 4);
    info.Displacement = field(out, 76, 4);
    info.BodyStyle = field(out, 80, 2);
    // The body style doubles as the series, and the fuel code and both wheel bases below are
    // constants rather than parts of the record.
    info.Series = info.BodyStyle;
    info.Cylinders = field(out, 82, 2);
    info.Cycles = field(out, 84, 1);
    info.FuelCode = QStringLiteral("G");
    info.WheelBase = QStringLiteral("999.9");
    info.MaxWheelBase = QStringLiteral("999.9");
}

} // namespace

char ReturnInfoMode(TReturnInfo value)
{
    // UnpackVINInfo reads these letters back, so both places must change together.
    return value == riIfNoErrors ? 'X' : value == riNever ? 'N' : 'B';
}

void UnpackVINInfo(const TOutBuf& out, TVINInfo& info)
{
    // This part is common to all vehicle types. The fields follow one another, as the VIN at 8
    // with 17 characters ends where the error text begins at 25; only position 45 between error
    // text and pattern is not read.
    info.VehType = field(out, 0, 1);
    info.Make = field(out, 1, 5);
    info.Year = field(out, 6, 2);
    info.VIN = field(out, 8, 17);
    info.VINError = field(out, 25, 20);
    info.VINPattern = field(out, 46, 17);
    // Letter case is ignored. An unknown letter leaves ReturnInfo as the caller set it, which is
    // why GetVINInfo stores the requested value first.
    switch (QChar::toUpper(char16_t(out[63]))) {
    case u'B':
        info.ReturnInfo = riAlways;
        break;
    case u'X':
        info.ReturnInfo = riIfNoErrors;
        break;
    case u'N':
        info.ReturnInfo = riNever;
        break;
    default:
        break;
    }
    if (info.VehType == QLatin1String("P"))
        unpackPassenger(out, info);
    else if (info.VehType == QLatin1String("T"))
        unpackTruck(out, info);
    else if (info.VehType == QLatin1String("M"))
        unpackMotorcycle(out, info);
    else {
        // For any other type the make and year read above are cleared again, while the type, VIN,
        // error text and pattern stay for the caller to see.
        for (QString* s : {&info.Make, &info.Year, &info.Displacement, &info.Cylinders, &info.FuelCode, &info.Series,
                           &info.Model, &info.BaseList, &info.BaseWeight, &info.WheelBase, &info.MaxWheelBase,
                           &info.BodyStyle})
            s->clear();
    }
}

TInBuf PackVINRequest(const QString& vehType, const QString& vehMake, const QString& vehYear, const QString& vehVIN)
{
    TInBuf in;
    in.fill(' ');
    place(in, 0, 1, vehType);
    place(in, 1, 5, vehMake);
    // Only two characters fit: "1998" would be cut to "19", so the year must come as its last two
    // digits.
    place(in, 6, 2, vehYear);
    place(in, 8, 17, vehVIN);
    return in;
}

TPolkVIN::TPolkVIN(const QString& dataPath) : m_dataPath(dataPath) {}

TPolkVIN::~TPolkVIN() = default;

kyx::vin::VinDecoderLibrary& TPolkVIN::Library()
{
    // The constructor only stores the path; the first call that needs the library creates it, and
    // that may be a mere question about availability.
    if (!m_library)
        m_library = std::make_unique<kyx::vin::VinDecoderLibrary>(m_dataPath);
    return *m_library;
}

bool TPolkVIN::Available()
{
    return Library().available();
}

QString TPolkVIN::UnavailableReason()
{
    return Library().unavailableReason();
}

TVINInfo TPolkVIN::GetVINInfo(const QString& vehType, const QString& vehMake, const QString& vehYear,
                              const QString& vehVIN, TReturnInfo returnInfo)
{
    const TInBuf in = PackVINRequest(vehType, vehMake, vehYear, vehVIN);
    TOutBuf out;
    // Positions that the decoder leaves untouched then read as blanks rather than as leftover
    // memory.
    out.fill(' ');
    // Our library needs no change of the current folder: it finds its data by absolute path.
    if (AllowFixup)
        Library().csub(in, out, ReturnInfoMode(returnInfo));
    else
        Library().microvin(in, out, ReturnInfoMode(returnInfo));
    // A fresh record is needed, since unpacking sets only the fields of the vehicle type found and
    // would leave old values in the others.
    TVINInfo info;
    info.ReturnInfo = returnInfo;
    UnpackVINInfo(out, info);
    return info;
}
