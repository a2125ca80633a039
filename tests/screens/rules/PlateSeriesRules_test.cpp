// The plate-series rule as a table: plate letter x transaction type x mandate x mode -> colours, reason,
// refusal.
#include "processing/codec/RecordFields.h"
#include "screens/rules/PlateSeriesRules.h"

#include <gtest/gtest.h>

namespace
{
// Holds one record as "name=value" lines with the field access the rules work on, and reads a
// field back by name after a rule has changed it.
struct Row {
    // Members are initialised in the order they are declared, and the fields are built from the
    // lines, so the lines have to come first.
    QStringList lines;
    kyx::TNameValueFields fields{lines};
    explicit Row(const QStringList& values) : lines(values) {}
    QString operator[](const char* name) const { return fields.text(QString::fromLatin1(name)); }
};
} // namespace

TEST(PlateSeriesRules, NormalModeSetsColoursAndReason)
{
    struct Case {
        const char* name;
        const char* plate;
        const char* type;
        bool mandate;
        const char* dealType;
        const char* leaseChg2;
        const char* colour;
        const char* vehReason; // VehTransmissionType
        const char* roReason;  // RepPlateType
    } cases[] = {
        {"E replates without mandate", "E12345", "T", false, "TR1", "R", "N", "G", ""},
        {"E is D-series under mandate", "E12345", "T", true, "TR1", "C", "C", "", ""},
        {"G replates under mandate", "GAB123", "TR", true, "TR1", "R", "N", "G", ""},
        {"G exchange", "GAB123", "TX", true, "TR1", "N", "N", "X", ""},
        {"registration only keeps the reason in RepPlateType", "H11111", "DR", false, "RO", "R", "N", "X", "G"},
        {"D transfer", "D00001", "W", false, "TR1", "C", "C", "", ""},
        {"D exchange", "D00001", "GX", false, "TR1", "N", "N", "", ""},
        {"D other type clears only the reason", "D00001", "N", false, "TR1", "keep", "keep", "", ""},
        {"A plate", "A00001", "T", false, "TR1", "", "N", "X", ""},
        {"no plate", "", "T", false, "TR1", "", "N", "X", ""},
        {"replate letter, other type", "Y12345", "N", false, "TR1", "keep", "keep", "X", ""},
    };
    for (const Case& c : cases) {
        // "keep" is no real value: a field that still holds it afterwards was not written by the
        // rule. The deal type travels in VehColor, and RepPlateType is not given, so it reads as
        // empty unless the rule sets it.
        Row row({QStringLiteral("Plate=") + QString::fromLatin1(c.plate), QStringLiteral("PlateTagCode=") + QString::fromLatin1(c.type),
                 QStringLiteral("VehColor=") + QString::fromLatin1(c.dealType), "LeaseChg2=keep", "PlateEmissionCode=keep",
                 "VehTransmissionType=X"});
        // The transaction type is left empty in the argument, so the one in the row's PlateTagCode
        // applies. The last value is the mode, false for normal and true for transmit.
        const TPlateSeriesResult r = CheckDEFYPlate(row.fields, {QString(), QString(), QString(), c.mandate, false});
        EXPECT_FALSE(r.Refused) << c.name;
        EXPECT_EQ(row["LeaseChg2"], QString::fromLatin1(c.leaseChg2)) << c.name;
        EXPECT_EQ(row["PlateEmissionCode"], QString::fromLatin1(c.colour)) << c.name;
        EXPECT_EQ(row["VehTransmissionType"], QString::fromLatin1(c.vehReason)) << c.name;
        EXPECT_EQ(row["RepPlateType"], QString::fromLatin1(c.roReason)) << c.name;
    }
}

// Refused only for a D-series letter AND a transfer type: a D plate on a plain renewal goes through.
TEST(PlateSeriesRules, TransmitModeRefusesOnlyDSeriesTransfers)
{
    struct Case {
        const char* name;
        const char* rep;
        const char* type;
        const char* material;
        bool mandate;
        bool refused;
    } cases[] = {
        {"D transfer with replacement", "D12345", "TR", "", false, true},
        {"D on GR under mandate", "D12345", "GR", "", true, true},
        {"E on GP under mandate", "E12345", "GP", "", true, true},
        {"E on GP without mandate", "E12345", "GP", "", false, false},
        {"D on DR with material 1", "D12345", "DR", "1", false, true},
        {"D on DR without material", "D12345", "DR", "", false, false},
        {"D on a standard renewal", "D12345", "S", "", false, false},
        {"D on a plain transfer", "D12345", "T", "", true, false},
        {"G transfer", "G12345", "TR", "", true, false},
    };
    for (const Case& c : cases) {
        Row row({QStringLiteral("RepPlate=") + QString::fromLatin1(c.rep), QStringLiteral("PlateTagCode=") + QString::fromLatin1(c.type),
                 QStringLiteral("VehRecallInd=") + QString::fromLatin1(c.material), "LeaseChg2=keep"});
        // The replacement plate is given twice: the argument supplies the letter, and the row
        // holds the field that a refusal empties.
        const TPlateSeriesResult r = CheckDEFYPlate(row.fields, {QString(), QString::fromLatin1(c.rep), QString(), c.mandate, true});
        EXPECT_EQ(r.Refused, c.refused) << c.name;
        // RepPlate is filled at the start of all these rows, so an empty field afterwards means
        // that the rule cleared it, which must happen on a refusal and at no other time.
        EXPECT_EQ(row["RepPlate"].isEmpty(), c.refused) << c.name << ": the replacement plate goes with a refusal";
        EXPECT_EQ(row["LeaseChg2"], "keep") << c.name << ": transmit mode changes no colours";
    }
}

TEST(PlateSeriesRules, LetterComesFromPlateThenReplacementThenTransferText)
{
    // No text at all gives a null character, not a blank or a default letter.
    EXPECT_EQ(PlateLetter("", "", ""), QChar());
    // Blanks in front are skipped and the letter is raised to upper case, so " g1" gives G. A
    // replacement plate of blanks counts as missing, and the search goes on to the transfer text.
    EXPECT_EQ(PlateLetter(" g1", "D1", "E1"), QChar(u'G'));
    EXPECT_EQ(PlateLetter("", "D1", "E1"), QChar(u'D'));
    EXPECT_EQ(PlateLetter("", " ", "e1"), QChar(u'E'));
    // The argument's transaction type wins over the row's.
    Row row({"PlateTagCode=N", "Plate=E1", "LeaseChg2=keep"});
    // The row's own type "N" would leave LeaseChg2 at "keep" for this letter. The "T" of the
    // argument replates it, and "R" proves which of the two was used.
    CheckDEFYPlate(row.fields, {"T", QString(), QString(), false, false});
    EXPECT_EQ(row["LeaseChg2"], "R");
}

TEST(PlateSeriesRules, ReissueMaterialOnDrOrDw)
{
    struct Case {
        const char* name;
        const char* rep;
        const char* type;
        const char* material;
        const char* leaseChg2;
        const char* reason;
    } cases[] = {
        {"material 1", "K12345", "DR", "1", "R", "G"},
        {"other material", "K12345", "DW", "2", "N", ""},
        {"not a replate letter", "A12345", "DR", "1", "keep", "X"},
        {"not DR/DW", "K12345", "TR", "1", "keep", "X"},
    };
    for (const Case& c : cases) {
        Row row({QStringLiteral("RepPlate=") + QString::fromLatin1(c.rep), QStringLiteral("PlateTagCode=") + QString::fromLatin1(c.type),
                 QStringLiteral("VehRecallInd=") + QString::fromLatin1(c.material), "LeaseChg2=keep", "VehTransmissionType=X"});
        ReissueMaterialExit(row.fields);
        EXPECT_EQ(row["LeaseChg2"], QString::fromLatin1(c.leaseChg2)) << c.name;
        EXPECT_EQ(row["VehTransmissionType"], QString::fromLatin1(c.reason)) << c.name;
    }
}

TEST(PlateSeriesRules, PreloadedPlateDataGoesWithANewRenewalType)
{
    // The PlateId marks the plate data as loaded from a stored plate. With it present all five
    // fields are emptied, the VIN among them, and the call returns true.
    Row preloaded({"PlateId=1", "Plate=ABC1234", "VehVIN=1HGCM82633A004352", "RepPlate=X1", "PlateType=PC"});
    EXPECT_TRUE(ClearPreloadedPlate(preloaded.fields));
    for (const char* c : {"PlateId", "Plate", "VehVIN", "RepPlate", "PlateType"})
        EXPECT_TRUE(preloaded[c].isEmpty()) << c;
    // A plate typed by hand has no PlateId, so the call returns false and the clerk's entry stays.
    Row typed({"Plate=ABC1234"});
    EXPECT_FALSE(ClearPreloadedPlate(typed.fields));
    EXPECT_EQ(typed["Plate"], "ABC1234");
}
