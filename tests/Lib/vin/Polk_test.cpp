// Unpacking the vendor decoder's answer buffer into TVINInfo, from hand-made buffers.
#include "Lib/vehicle/Polk.h"

#include <gtest/gtest.h>

using kyx::vin::TOutBuf;

namespace
{

// A blank buffer with text placed at byte positions.
TOutBuf Buffer(std::initializer_list<std::pair<int, const char*>> parts)
{
    TOutBuf out;
    out.fill(' ');
    // Each text is copied up to its terminating zero, without the zero, so the bytes after it stay
    // blank. The position plus the length must stay within the buffer, as nothing here checks it.
    // Where parts overlap, the later one wins.
    for (const auto& [at, text] : parts)
        for (int i = 0; text[i]; ++i)
            out[static_cast<size_t>(at + i)] = text[i];
    return out;
}

// The type character at 0 is none of P, T and M. The test that uses these parts picks them by
// index, so a part added here must be added there as well.
const std::pair<int, const char*> Head[] = {{0, "?"},  {1, "CHEVR"}, {6, "03"}, {8, "1GNEK13ZX3R298984"},
                                             {25, "00000000000000000000"}, {46, "1GNEK13ZX3R******"}, {63, "B"}};

} // namespace

TEST(Polk, UnpacksAPassengerAnswer)
{
    // The type character at 0 decides how the bytes from 64 on are read. Here 64 starts the
    // series, which is also used as the model; for a truck it starts the body style and for a
    // motorcycle the model.
    TOutBuf out = Buffer({{0, "P"}, {1, "HONDA"}, {6, "03"}, {8, "1HGCM82633A004352"},
                          {25, "00000000000000000000"}, {63, "x"}, {64, "ACC"}, {67, "21500"}, {72, "3285"},
                          {76, "16"}, {78, "2055"}, {82, "1085"}, {86, "1090"}, {90, "2D"}, {92, "183"},
                          {95, "06"}, {97, "F"}, {98, "G"}});
    TVINInfo info;
    UnpackVINInfo(out, info);
    EXPECT_EQ(info.VehType, "P");
    EXPECT_EQ(info.Make, "HONDA");
    EXPECT_EQ(info.Series, "ACC");
    EXPECT_EQ(info.Model, "ACC");
    EXPECT_EQ(info.BaseList, "21500");
    EXPECT_EQ(info.BaseWeight, "3285");
    // The last of the four digits is a tenth, so 1085 becomes 108.5, and the trailing zero of 1090
    // is kept as 109.0.
    EXPECT_EQ(info.WheelBase, "108.5");
    EXPECT_EQ(info.MaxWheelBase, "109.0");
    EXPECT_EQ(info.BodyStyle, "2D");
    EXPECT_EQ(info.Displacement, "183");
    EXPECT_EQ(info.Cylinders, "06");
    EXPECT_EQ(info.Carburetion, "F");
    EXPECT_EQ(info.FuelCode, "G");
    EXPECT_EQ(info.RimSize, "16");
    EXPECT_EQ(info.TireSize, "2055");
    EXPECT_EQ(info.ReturnInfo, riIfNoErrors); // a lower-case return character counts
}

TEST(Polk, UnpacksATruckAnswerWithItsOwnSeriesAndModel)
{
    // The same positions mean other things than for a passenger car: 67 holds the driving wheels
    // and not the list price, and series and model have places of their own at 78 and 81.
    TOutBuf out = Buffer({{0, "T"}, {64, "PK"}, {66, "4"}, {67, "2"}, {68, "0302"}, {72, "08"}, {74, "D"},
                          {75, "2"}, {76, "12"}, {78, "XLT"}, {81, "F15"}, {84, "32000"}, {89, "05"},
                          {91, "05000"}, {96, "10"}, {98, "1450"}, {102, "1570"}});
    TVINInfo info;
    UnpackVINInfo(out, info);
    EXPECT_EQ(info.BodyStyle, "PK");
    EXPECT_EQ(info.Wheels, "4");
    EXPECT_EQ(info.DrivingWheels, "2");
    EXPECT_EQ(info.Displacement, "0302");
    EXPECT_EQ(info.FuelCode, "D");
    EXPECT_EQ(info.GVW, "2");
    EXPECT_EQ(info.TonRating, "12");
    EXPECT_EQ(info.Series, "XLT");
    EXPECT_EQ(info.Model, "F15");
    EXPECT_EQ(info.ListVariance, "05");
    EXPECT_EQ(info.BaseWeight, "05000");
    EXPECT_EQ(info.WeightVariance, "10");
    EXPECT_EQ(info.WheelBase, "145.0");
    EXPECT_EQ(info.MaxWheelBase, "157.0");
}

TEST(Polk, MotorcycleDefaultsFuelAndWheelBase)
{
    // No fuel or wheel base is placed in this buffer. The G and the 999.9 expected below are
    // supplied by the unpacking, and MC at 80 serves as both series and body style.
    TOutBuf out = Buffer({{0, "M"}, {64, "FLH"}, {72, "0750"}, {76, "1450"}, {80, "MC"}, {82, "02"}, {84, "4"}});
    TVINInfo info;
    UnpackVINInfo(out, info);
    EXPECT_EQ(info.Model, "FLH");
    EXPECT_EQ(info.Series, "MC");
    EXPECT_EQ(info.BodyStyle, "MC");
    EXPECT_EQ(info.Cycles, "4");
    EXPECT_EQ(info.FuelCode, "G");
    EXPECT_EQ(info.WheelBase, "999.9");
    EXPECT_EQ(info.MaxWheelBase, "999.9");
}

TEST(Polk, OtherVehicleTypesKeepOnlyTheHead)
{
    TOutBuf out = Buffer({Head[0], Head[1], Head[2], Head[3], Head[4], Head[5], Head[6], {64, "XYZ12345"}});
    TVINInfo info;
    // Starting from another value shows that the B at 63 really sets riAlways.
    info.ReturnInfo = riNever;
    UnpackVINInfo(out, info);
    EXPECT_EQ(info.VIN, "1GNEK13ZX3R298984");
    // The twenty zeros at 25 are what reads as no error.
    EXPECT_EQ(info.VINError, VINNoError);
    EXPECT_EQ(info.VINPattern, "1GNEK13ZX3R******");
    EXPECT_EQ(info.ReturnInfo, riAlways);
    // Make and Year stay empty although the head holds CHEVR and 03, and the text at 64 is
    // ignored, since no layout applies to this type.
    for (const QString* s : {&info.Make, &info.Year, &info.Series, &info.Model, &info.BaseList, &info.BaseWeight,
                             &info.BodyStyle, &info.FuelCode, &info.WheelBase})
        EXPECT_TRUE(s->isEmpty());
}

TEST(Polk, RequestCarriesTheFirstSeventeenCharactersOfTheVin)
{
    const kyx::vin::TInBuf in = PackVINRequest(QStringLiteral("T"), QStringLiteral("FORD"), QStringLiteral("13"),
                                               QStringLiteral("1FTFW1ET9DFC10312XYZ"));
    // The string is built with an explicit size because the buffer has no terminating zero. Type
    // takes byte 0, the make is padded to five, the year follows at 6 and the VIN at 8. Its 17
    // characters end at byte 24, so XYZ is dropped and the last byte stays blank.
    EXPECT_EQ(std::string(in.data(), in.size()), "TFORD 131FTFW1ET9DFC10312 ");
    // These letters match the return character at byte 63 of an answer, where x gives riIfNoErrors
    // and B gives riAlways.
    EXPECT_EQ(ReturnInfoMode(riIfNoErrors), 'X');
    EXPECT_EQ(ReturnInfoMode(riNever), 'N');
    EXPECT_EQ(ReturnInfoMode(riAlways), 'B');
}
