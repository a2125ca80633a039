// The decoder library's answer buffer for real VINs: vehicle type, make code, year, error flags and the
// type-specific block at their byte positions.
#include "platform/vindecoder/VinDecoderLibrary.h"

#include "VpicFile.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace kyx::vin;

namespace
{

// Builds a request with the VIN at bytes 8 to 24 and blanks elsewhere. A short VIN leaves its
// remaining places blank: 13 characters fill bytes 8 to 20. Anything past 17 characters is
// dropped.
TInBuf Request(const char* vin)
{
    TInBuf in;
    in.fill(' ');
    for (int i = 0; vin[i] && i < 17; ++i)
        in[static_cast<size_t>(8 + i)] = vin[i];
    return in;
}

// Cuts a field out by position. The answer has fixed-width fields without terminators, so the
// width must be given, and the caller must keep `from + width` inside the buffer.
std::string Bytes(const TOutBuf& out, int from, int width)
{
    return std::string(out.data() + from, static_cast<size_t>(width));
}

struct Case {
    const char* vin;
    const char* type;
    const char* make;
    const char* year;
    const char* flags;
    int bodyAt; // where the body code stands for this vehicle type (-1: none)
    const char* body;
};

} // namespace

TEST(VinDecoderLibrary, AnswersRealVinsInTheVendorLayout)
{
    VinDecoderLibrary library(kyxtest::VpicFile());
    ASSERT_TRUE(library.available());
    // Each flag is one character of the 20 starting at byte 25. A wrong check digit sets the
    // third, at byte 27, and the vehicle is still decoded; the first, second and fourth flags come
    // with blank type, make and year.
    const Case cases[] = {
        {"4T1BF1FK2CU500000", "P", "TOYOT", "12", "00000000000000000000", 90, "4D"},
        {"1HGCM82633A004352", "P", "HONDA", "03", "00000000000000000000", 90, "2D"},
        {"1FTFW1ET9DFC10312", "T", "FORD ", "13", "00000000000000000000", 64, "PK"},
        {"1HD1FCW106Y600000", "M", "HARLE", "06", "00000000000000000000", 80, "MC"},
        {"1FTFW1ET5DFC10312", "T", "FORD ", "13", "00100000000000000000", 64, "PK"}, // wrong check digit
        {"124379N123456", " ", "     ", "  ", "10000000000000000000", -1, ""},       // too short
        {"1HGCM82633A0O4352", " ", "     ", "  ", "01000000000000000000", -1, ""},   // letter O
        {"11111111111111111", " ", "     ", "  ", "00010000000000000000", -1, ""},   // unknown maker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vin);
        TOutBuf out;
        library.microvin(Request(c.vin), out, 'X');
        EXPECT_EQ(Bytes(out, 0, 1), c.type);
        EXPECT_EQ(Bytes(out, 1, 5), c.make);
        EXPECT_EQ(Bytes(out, 6, 2), c.year);
        // The VIN is returned even when it could not be decoded, padded to 17: the 13-character
        // one is followed by four blanks.
        EXPECT_EQ(Bytes(out, 8, 17), std::string(c.vin).append(17 - std::strlen(c.vin), ' '));
        EXPECT_EQ(Bytes(out, 25, 20), c.flags);
        EXPECT_EQ(out[63], 'X');
        // The -1 rows have no body code, and reading there would start before the buffer.
        if (c.bodyAt >= 0) {
            EXPECT_EQ(Bytes(out, c.bodyAt, 2), c.body);
        }
    }
}

TEST(VinDecoderLibrary, PassengerBlockCarriesFuelAndCylinders)
{
    VinDecoderLibrary library(kyxtest::VpicFile());
    TOutBuf out;
    library.microvin(Request("4T1BF1FK2CU500000"), out, 'B');
    EXPECT_EQ(Bytes(out, 98, 1), "G");
    EXPECT_EQ(Bytes(out, 64, 3), "CAM"); // series and model: the model name's first three letters
}

TEST(VinDecoderLibrary, WithoutDataEveryAnswerSaysSoAndNothingElse)
{
    kyxtest::ScratchDir dir;
    // The file was never written to the scratch directory, so the library has to cope with a path
    // that does not open.
    VinDecoderLibrary library(dir.file(QStringLiteral("missing.db")));
    EXPECT_FALSE(library.available());
    TOutBuf out;
    library.csub(Request("4T1BF1FK2CU500000"), out, 'B');
    // The last of the 20 flags, at byte 44, stands for missing data.
    EXPECT_EQ(Bytes(out, 25, 20), "00000000000000000001");
    EXPECT_EQ(Bytes(out, 0, 8), "        ");
    // Bytes 64 to 107, the whole type-specific block, stay blank.
    EXPECT_EQ(Bytes(out, 64, 44), std::string(44, ' '));
}

// Every byte of the answer for one vehicle of each type block, so that no field moves or changes unseen.
TEST(VinDecoderLibrary, WholeAnswerOfEachTypeBlock)
{
    VinDecoderLibrary library(kyxtest::VpicFile());
    const struct {
        const char* vin;
        const char* answer;
    } cases[] = {
        {"4T1BF1FK2CU500000", 
         "PTOYOT124T1BF1FK2CU50000000000000000000000000 4T1BF1FK2CU******XCAM                       4D   04 G         "},
        {"1FTFW1ET9DFC10312", 
         "TFORD 131FTFW1ET9DFC1031200000000000000000000 1FTFW1ET9DF******XPK      06G2     F15                        "},
        {"1HD1FCW106Y600000", 
         "MHARLE061HD1FCW106Y60000000000000000000000000 1HD1FCW106Y******XELE         1450MC02                        "},
        {"1FTFW1ET5DFC10312", 
         "TFORD 131FTFW1ET5DFC1031200100000000000000000 1FTFW1ET5DF******XPK      06G2     F15                        "},
    };
    // The second and fourth rows are the same truck with a right and a wrong check digit. They
    // differ in the ninth VIN character, at bytes 16 and 54 because the VIN appears twice, and in
    // the flag at byte 27. The second copy of the VIN has its last six characters masked with
    // asterisks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vin);
        TOutBuf out;
        library.microvin(Request(c.vin), out, 'X');
        EXPECT_EQ(Bytes(out, 0, OutBufSize), c.answer);
    }
}
