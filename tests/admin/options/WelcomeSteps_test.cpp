// Where the welcome wizard's Next and Back lead, through the options frame's walked pages.
#include "admin/options/WelcomeSteps.h"

#include <gtest/gtest.h>

namespace
{

using kyx::options::TWelcomeSteps;

TEST(WelcomeSteps, NextWalksTheFramesPagesThenFinishes)
{
    TWelcomeSteps s(3);
    EXPECT_FALSE(s.BackEnabled());
    ASSERT_TRUE(s.Next());
    EXPECT_EQ(s.page(), TWelcomeSteps::Company);
    EXPECT_FALSE(s.NextEnabled(false));
    EXPECT_TRUE(s.NextEnabled(true));
    s.Next();
    EXPECT_EQ(s.page(), TWelcomeSteps::Options);
    EXPECT_EQ(s.framePage(), 0);
    s.Next();
    s.Next();
    EXPECT_EQ(s.framePage(), 2);
    s.Next();
    EXPECT_EQ(s.page(), TWelcomeSteps::Finish);
    EXPECT_TRUE(s.OnLastPage());
    EXPECT_FALSE(s.Next());
}

TEST(WelcomeSteps, BackMirrorsNextAndLeavesTheFrameAtItsFirstPage)
{
    TWelcomeSteps s(3);
    s.Next();
    s.Next();
    s.Next();
    s.Back();
    EXPECT_EQ(s.page(), TWelcomeSteps::Options);
    EXPECT_EQ(s.framePage(), 0);
    s.Back();
    EXPECT_EQ(s.page(), TWelcomeSteps::Company);
    // A page the wizard does not walk goes back to the first walked one, both ways.
    s.Next();
    s.SetFramePage(5);
    s.Next();
    EXPECT_EQ(s.page(), TWelcomeSteps::Options);
    EXPECT_EQ(s.framePage(), 0);
    s.SetFramePage(5);
    s.Back();
    EXPECT_EQ(s.page(), TWelcomeSteps::Options);
    EXPECT_EQ(s.framePage(), 0);
}

} // namespace
