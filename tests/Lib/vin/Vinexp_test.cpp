// VIN explosion over the local (vPIC) decoder, and the full model name from the model-name tables.
#include "Lib/vehicle/Vinexp.h"

#include "Lib/vehicle/VinExpXoq.h"
#include "VinFakes.h"

#include <gtest/gtest.h>

TEST(Vinexp, DecodesARealVinCompletely)
{
    TVINExplosion e(vintest::VpicFile());
    e.SetVIN(QStringLiteral("4T1BF1FK2CU500000"));
    EXPECT_TRUE(e.CompletelyValid);
    // The weighted sum of this VIN is 222, which leaves 2 when divided by 11, and 2 is its ninth
    // character.
    EXPECT_TRUE(e.CheckSumValid);
    EXPECT_EQ(e.Make, "TOYOT");
    EXPECT_EQ(e.Year, "12");
    EXPECT_EQ(e.Body, "4D");
    EXPECT_EQ(e.Fuel, "G");
    EXPECT_EQ(e.VehType, "P");
    EXPECT_FALSE(e.MakeMapped || e.BodyMapped || e.FuelMapped || e.ModelMapped || e.VehTypeMapped);
}

TEST(Vinexp, FlagsTellWhatIsWrong)
{
    TVINExplosion e(vintest::VpicFile());
    const struct {
        const char* vin;
        bool checkSum, complete;
    } cases[] = {
        {"1FTFW1ET5DFC10312", false, false}, // data found, check digit wrong
        {"124379N123456", false, false},     // pre-1981 serial number
        {"1FTFW1ET9DFC10312XX", true, true}, // 19 characters: the decoder gets the first 17
    };
    // One object decodes the three VINs in turn, so the last case also shows that flags left false
    // by the earlier ones do not stick.
    for (const auto& c : cases) {
        e.SetVIN(QString::fromLatin1(c.vin));
        EXPECT_EQ(e.CheckSumValid, c.checkSum) << c.vin;
        EXPECT_EQ(e.CompletelyValid, c.complete) << c.vin;
    }
}

TEST(Vinexp, WithoutDataNothingIsDecodedOrInvented)
{
    kyxtest::ScratchDir dir;
    TVINExplosion e(dir.file(QStringLiteral("missing.db")));
    e.SetVIN(QStringLiteral("4T1BF1FK2CU500000"));
    EXPECT_FALSE(e.CompletelyValid);
    EXPECT_TRUE(e.CheckSumValid); // the check digit needs no data
    EXPECT_TRUE(e.Make.isEmpty());
    EXPECT_TRUE(e.Year.isEmpty());
    // With no data the weight is 9999 and not 0, so it must not be taken for a decoded one.
    EXPECT_EQ(e.Weight, 9999);
    EXPECT_FALSE(e.Decoder().Available());
}

TEST(Vinexp, FullModelNameFromTheModelNameTables)
{
    kyxtest::ScratchDir dir;
    // The make is on the last line: every line is examined.
    dir.write(QStringLiteral("Polk/SPELL2ND.2ND"), "CHEVRCHEV\nFORD FORD");
    // The third row lines up with the answer below: type T, make FORD, F15 twice for series and
    // model, then the name. F-150 PICKUP comes out as F150, without the dash and the second word.
    dir.write(QStringLiteral("Polk/SPELL.TAB"), "PHOND    x  ACCORD\nPTOYOCAM   CAMRY LE\n"
                                                "TFORDF15F15F-150 PICKUP\n");
    TXoqVINExplosion e;
    e.ModelNamePath = dir.file(QStringLiteral("Polk"));
    vintest::ScriptedVinService service;
    auto answer = vintest::ScriptedVinService::Decoded(QStringLiteral("FORD "), QStringLiteral("2013"),
                                                       QStringLiteral("PK"));
    answer.Reply.VehicleType = QStringLiteral("T");
    answer.Reply.Series = QStringLiteral("F15");
    answer.Reply.Model = QStringLiteral("F15");
    service.answers.push_back(answer);
    TVINExplosion local(vintest::VpicFile());
    // The facade uses these pointers in its later calls, so the three objects are declared first
    // and outlive it.
    TActiveVinExplosion facade(&local, &e, &service);
    facade.SetVIN(QStringLiteral("1FTFW1ET9DFC10312"));
    EXPECT_EQ(e.FullModel, "F150");
    // Without the tables there is no full model name and no error.
    e.ModelNamePath = dir.file(QStringLiteral("nowhere"));
    // This VIN is already answered, and a repeat alone would not reach the service. The forced
    // refresh takes the second queued answer, now with the tables out of reach.
    e.Decoder().ForceVinRefresh = true;
    service.answers.push_back(answer);
    facade.SetVIN(QStringLiteral("1FTFW1ET9DFC10312"));
    EXPECT_TRUE(e.FullModel.isEmpty());
    EXPECT_TRUE(e.CompletelyValid);
}

// The second argument comes back when the text is no usable number: 32A5 is refused as a whole,
// not read as 32, and 70000 is refused as too large.
TEST(Vinexp, WeightOfTheTwoDecoders)
{
    EXPECT_EQ(WeightOf(QStringLiteral("3285"), 9999), 3285);
    EXPECT_EQ(WeightOf(QStringLiteral("32A5"), 9999), 9999);
    EXPECT_EQ(WeightOf(QString(), 0), 0);
    EXPECT_EQ(WeightOf(QStringLiteral("70000"), 0), 0);
}
