// The web decoder's answer as the VIN explosion reads it: every reply field lands, trimmed, in its own place,
// and a failed call leaves only what says why.
#include "Lib/vehicle/PolkXOQ.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace
{

// Every reply field with a value of its own, padded as the gateway may send it.
TVinReply paddedReply()
{
    TVinReply r;
    r.VIN = QStringLiteral(" 1HGCM82633A004352 ");
    r.VehicleType = QStringLiteral(" P ");
    r.Make = QStringLiteral(" HONDA ");
    r.Model = QStringLiteral(" ACC ");
    r.Series = QStringLiteral(" EX ");
    r.Body = QStringLiteral(" 2D ");
    r.Doors = QStringLiteral(" 2 ");
    r.ModelYear = QStringLiteral(" 2003 ");
    r.Fuel = QStringLiteral(" G ");
    r.Cylinders = QStringLiteral(" 06 ");
    // Displacement and CID get neighbouring numbers, 183 and 182, so that a mix-up of the two
    // shows.
    r.Displacement = QStringLiteral(" 183 ");
    r.BaseListPrice = QStringLiteral(" 21500 ");
    r.BaseWeight = QStringLiteral(" 3285 ");
    r.GVW = QStringLiteral(" 4100 ");
    r.Wheels = QStringLiteral(" 4 ");
    r.TonRating = QStringLiteral(" 12 ");
    r.CID = QStringLiteral(" 182 ");
    r.SeriesName = QStringLiteral(" ACCORD EX ");
    r.ElapsedTime = QStringLiteral(" 0.2 ");
    r.TicketStatus = QStringLiteral(" OK ");
    r.TicketErrorMessage = QStringLiteral(" none ");
    r.VINVersion = QStringLiteral(" 7 ");
    r.VINErrorMessage = QStringLiteral(" fine ");
    r.VINError = QStringLiteral(" 0001 ");
    return r;
}

} // namespace

// Several values change their name on the way: Body lands in BodyStyle, Wheels in DrivingWheels,
// BaseListPrice in BaseList and VINErrorMessage in ErrorMessage. The table below pairs each target
// with the text of its source, without the padding.
TEST(PolkXOQ, AnAnswerFillsEveryFieldTrimmed)
{
    TXoqPolkVIN polk;
    polk.PopulateVinInfoBasedOn(true, paddedReply());
    const TXoqVINInfo& info = polk.VinInfo();
    const struct {
        const char* what;
        // This is a reference, so the table must not outlive the record it points into.
        const QString& value;
        const char* expected;
    } fields[] = {
        {"VIN", info.VIN, "1HGCM82633A004352"},
        {"VehType", info.VehType, "P"},
        {"Make", info.Make, "HONDA"},
        {"Model", info.Model, "ACC"},
        {"Series", info.Series, "EX"},
        {"BodyStyle", info.BodyStyle, "2D"},
        {"Doors", info.Doors, "2"},
        {"Year", info.Year, "2003"},
        {"FuelCode", info.FuelCode, "G"},
        {"Cylinders", info.Cylinders, "06"},
        {"Displacement", info.Displacement, "183"},
        {"BaseList", info.BaseList, "21500"},
        {"BaseWeight", info.BaseWeight, "3285"},
        {"GVW", info.GVW, "4100"},
        {"DrivingWheels", info.DrivingWheels, "4"},
        {"TonRating", info.TonRating, "12"},
        {"CID", info.CID, "182"},
        {"SeriesName", info.SeriesName, "ACCORD EX"},
        {"ElapsedTime", info.ElapsedTime, "0.2"},
        {"TicketStatus", info.TicketStatus, "OK"},
        {"TicketError", info.TicketError, "none"},
        {"VINVersion", info.VINVersion, "7"},
        {"ErrorMessage", info.ErrorMessage, "fine"},
        {"VINError", info.VINError, "0001"},
    };
    // EXPECT lets the loop go on after a mismatch, so one run names every field that is wrong.
    for (const auto& f : fields)
        EXPECT_EQ(f.value, QString::fromLatin1(f.expected)) << f.what;
}

TEST(PolkXOQ, AnEmptyErrorIsNoErrorOnlyWhenTranslated)
{
    TVinReply reply = paddedReply();
    // Two blanks are trimmed to empty text before the error is judged, so a padded blank counts as
    // no error.
    reply.VINError = QStringLiteral("  ");
    TXoqPolkVIN polk;
    polk.PopulateVinInfoBasedOn(true, reply);
    EXPECT_EQ(polk.VinInfo().VINError, QString());
    polk.TranslateError = true;
    // The same reply is applied a second time, because the translation happens while the record is
    // filled. Without TranslateError the empty text is kept, with it the text becomes VINNoError.
    polk.PopulateVinInfoBasedOn(true, reply);
    EXPECT_EQ(polk.VinInfo().VINError, VINNoError);
}

TEST(PolkXOQ, AFailedCallKeepsOnlyTheTicketAndTheAskedVin)
{
    TXoqPolkVIN polk;
    // The record is filled by a good answer first. The empty Make and Year further down then prove
    // that a failure clears old values and does not merely skip them.
    polk.PopulateVinInfoBasedOn(true, paddedReply());
    // This VIN differs from the one in the reply in its first and last characters, so the check
    // below shows that a failed call takes the VIN from here, trimmed, and not from the reply.
    polk.VehVIN = QStringLiteral(" 2HGCM82633A004353 ");
    polk.PopulateVinInfoBasedOn(false, paddedReply());
    const TXoqVINInfo& info = polk.VinInfo();
    EXPECT_EQ(info.VIN, QStringLiteral("2HGCM82633A004353"));
    EXPECT_EQ(info.TicketStatus, QStringLiteral("OK"));
    EXPECT_EQ(info.TicketError, QStringLiteral("none"));
    EXPECT_EQ(info.VINVersion, QStringLiteral("7"));
    // The reply carries fine and 0001 in its two error fields. On a failed call both are replaced
    // by fixed texts, while the ticket fields and the version are still taken from the reply.
    EXPECT_EQ(info.ErrorMessage, QStringLiteral("ERROR"));
    EXPECT_EQ(info.VINError, QStringLiteral("Unable to collect VIN information"));
    EXPECT_EQ(info.Make, QString());
    EXPECT_EQ(info.Year, QString());
    // A failure is never kept as the answer: the next look-up asks again.
    int asked = 0;
    // The callback only counts and fills in no answer. It holds a reference to the local counter,
    // so it may be called only while this test runs.
    polk.OnGetVinInfo = [&](TXoqPolkVIN&) { ++asked; };
    // The VIN is the one already in the failed record. A look-up that compared nothing but the VIN
    // would take that record as its answer and leave the count at 0.
    polk.GetVINInfoUsing({}, {}, {}, QStringLiteral("2HGCM82633A004353"), false);
    EXPECT_EQ(asked, 1);
}
