/*
 * Checks the functions that turn a transaction row into the owner and plate text of the activity
 * reports. Each case builds a row holding only the fields it names, so fields left out show the
 * fallbacks.
 */
#include "reports/uActivityReport.h"

#include <gtest/gtest.h>

namespace
{

TMapRow Owner(std::initializer_list<std::pair<const char*, const char*>> values)
{
    TMapRow row;
    for (const auto& [k, v] : values)
        row.Set(QString::fromLatin1(k), QString::fromLatin1(v));
    return row;
}

} // namespace

TEST(ActivityCells, LeaseOwnerName)
{
    // The third case has no lease name, so the two address lines are joined instead. The last is
    // cut from 23 characters to 20, which drops "INC".
    const struct {
        TMapRow row;
        const char* expected;
    } cases[] = {
        {Owner({{"LeaseName", "SMITH"}, {"LeaseFirstName", "ANN"}, {"LeaseMiddleName", "B"}}), "SMITH, ANN B"},
        {Owner({{"LeaseName", "SMITH"}}), "SMITH"},
        {Owner({{"OwnLocAddress1", "KEYSTONE "}, {"OwnLocAddress2", "LEASING"}}), "KEYSTONE LEASING"},
        {Owner({{"LeaseName", "AVERYLONGCOMPANYNAMEINC"}}), "AVERYLONGCOMPANYNAME"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(activity::LeaseOwnerName(c.row), QString::fromLatin1(c.expected));
}

TEST(ActivityCells, CompleteOwnerName)
{
    // A last name with bars is taken apart: "X| JANE |M|ROE" gives first name, middle name and
    // last name from the second, third and fourth parts, trimmed. "X|JANE" has no fourth part, so
    // the text starts with the comma.
    const struct {
        TMapRow row;
        const char* expected;
    } cases[] = {
        {Owner({{"Own1LastName", "DOE"}, {"Own1FirstName", "JOHN"}, {"OwnA1MiddleName", "Q"}}), "DOE, JOHN Q"},
        {Owner({{"Own1LastName", "ACME CORP"}}), "ACME CORP"},
        {Owner({{"Own1LastName", "X| JANE |M|ROE"}}), "ROE, JANE M"},
        {Owner({{"Own1LastName", "X|JANE"}}), ", JANE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(activity::CompleteOwnerName(c.row), QString::fromLatin1(c.expected));
}

TEST(ActivityCells, NewPlateFallsBackToTheReplacedPlate)
{
    EXPECT_EQ(activity::NewPlate(Owner({{"Plate", "ABC1234"}, {"RepPlate", "OLD"}})), QStringLiteral("ABC1234"));
    EXPECT_EQ(activity::NewPlate(Owner({{"RepPlate", "OLD"}})), QStringLiteral("OLD"));
}
