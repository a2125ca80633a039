// The Remote Title Clerk filter text: 20 fields, five per row, read back field by field.
#include "admin/options/RtcFilter.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace
{

using kyx::options::TRtcFilter;

// Turns filter rows into comma-separated text and back, checking fields by their position. Counted
// from zero, field k of row r lies at 5*r+k, so the third row's flag and make land at 13 and 14.
// Further cases cover short input, a filter without codes and a code that would break the format.
TEST(RtcFilter, OnlyRowThreesExcludedMakeIsStoredInFieldsFourteenAndFifteen)
{
    TRtcFilter f;
    f.rows[2].excludeMake = true;
    f.rows[2].make = QStringLiteral("FORD");
    const QString text = f.ToText();
    const QStringList fields = text.split(QLatin1Char(','));
    ASSERT_EQ(fields.size(), 20);
    EXPECT_EQ(fields[13], QStringLiteral("TRUE"));
    EXPECT_EQ(fields[14], QStringLiteral("FORD"));
    // The flags of the other rows, at 5*r+3 for r = 0, 1 and 3.
    for (int k : {3, 8, 18})
        EXPECT_EQ(fields[k], QStringLiteral("FALSE"));
    EXPECT_FALSE(f.IsEmpty());
    const TRtcFilter back = TRtcFilter::FromText(text);
    EXPECT_EQ(back.ToText(), text);
    EXPECT_TRUE(back.rows[2].excludeMake);
    EXPECT_EQ(back.rows[2].make, QStringLiteral("FORD"));
}

TEST(RtcFilter, ReadingCountsEmptyFieldsAndFillsMissingOnesWithNothing)
{
    // Six fields are given and the empty ones keep their place, so OW2, the sixth, opens the
    // second row.
    const TRtcFilter f = TRtcFilter::FromText(QStringLiteral(",VS,,true,,OW2"));
    EXPECT_EQ(f.rows[0].ownerType, QString());
    EXPECT_EQ(f.rows[0].vehicleStatus, QStringLiteral("VS"));
    EXPECT_FALSE(f.rows[0].excludeMake); // only "TRUE" checks the box
    EXPECT_EQ(f.rows[1].ownerType, QStringLiteral("OW2"));
    EXPECT_EQ(f.rows[3].make, QString());
}

TEST(RtcFilter, AnEmptyFilterIsNineteenCommasAndFourFalse)
{
    const TRtcFilter f;
    EXPECT_TRUE(f.IsEmpty());
    EXPECT_EQ(f.ToText(), QStringLiteral(",,,FALSE,,,,,FALSE,,,,,FALSE,,,,,FALSE,"));
    TRtcFilter flagsOnly;
    // A checked box without a code still counts as an empty filter.
    flagsOnly.rows[1].excludeMake = true;
    EXPECT_TRUE(flagsOnly.IsEmpty());
}

TEST(RtcFilter, ACodeHoldingACommaIsFound)
{
    TRtcFilter f;
    // Written out, this comma would split the code in two and shift the fields after it on
    // reading.
    f.rows[3].make = QStringLiteral("A,B");
    EXPECT_EQ(f.CodeWithComma(), QStringLiteral("A,B"));
    EXPECT_EQ(TRtcFilter().CodeWithComma(), QString());
}

} // namespace
