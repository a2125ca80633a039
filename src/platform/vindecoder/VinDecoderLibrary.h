#pragma once
// The VIN decoder library in place of the outside vendor's: the same two entries (microvin, csub) over the same
// fixed-width text buffers, a 26-character request and a 108-character answer, decoding from the public vPIC
// data (VpicDatabase). The codes it writes are this layer's own (the vendor's code lists cannot be had):
//   vehicle type  P passenger car or low-speed vehicle; T truck, multipurpose vehicle, bus or incomplete
//                 vehicle; M motorcycle; L trailer; O off-road vehicle; blank unknown
//   make          the vPIC make name in capitals, letters and digits only, cut to 5 ("HONDA", "CHEVR")
//   body          2 characters from the vPIC body class (makeBodyCode)
//   fuel          G gasoline, D diesel, E electric, F flexible fuel or ethanol, N natural gas, P propane,
//                 H hydrogen or fuel cell, M methanol, blank unknown
//   error flags   20 characters, "0" each when fine; "1" at 1 wrong length, 2 a character that is no VIN
//                 character, 3 wrong check digit, 4 unknown maker, 5 no model year, 6 no model data,
//                 20 no VIN data on this workstation
// Without the data file every answer carries flag 20 and nothing else: nothing is invented.
#include "platform/vindecoder/VpicDatabase.h"

#include <array>
#include <memory>

namespace kyx::vin
{

constexpr int InBufSize = 26;
constexpr int OutBufSize = 108;
using TInBuf = std::array<char, InBufSize>;
using TOutBuf = std::array<char, OutBufSize>;

// Error-flag positions (1-based) of the answer's 20 flag characters.
enum ErrorFlag { efLength = 1, efCharacter = 2, efCheckDigit = 3, efMaker = 4, efYear = 5, efModel = 6,
                 efNoData = 20 };

class VinDecoderLibrary
{
public:
    // dataPath: the vPIC file; empty: VpicDatabase::defaultPath().
    explicit VinDecoderLibrary(const QString& dataPath = {});
    ~VinDecoderLibrary();

    bool available() const;
    QString unavailableReason() const;

    // Decodes the VIN of bytes 8-24 of `in` into `out` (blanked first); mode is echoed in byte 63.
    void microvin(const TInBuf& in, TOutBuf& out, char mode) const;
    // The fix-up entry: the vPIC data hold no fix-ups, so it decodes as microvin does.
    void csub(const TInBuf& in, TOutBuf& out, char mode) const;

    static QString makeCode(const QString& makeName);
    static char vehicleTypeCode(int vpicVehicleTypeId);
    static QString makeBodyCode(const VpicVehicle& v);
    static char fuelCode(int vpicFuelTypeId);

private:
    std::unique_ptr<VpicDatabase> m_db;
};

} // namespace kyx::vin
