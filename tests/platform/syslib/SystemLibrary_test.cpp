// A system library loaded on first use: a library that is there gives its functions; one that is not says why,
// both as a sentence and in the loader's own words, which the server's client library words its message with.
#include "platform/syslib/SystemLibrary.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(SystemLibrary, ALibraryThatIsThereGivesItsFunctions)
{
    const kyx::SystemLibrary c("libc.so.6");
    const auto length = c.Resolve<std::size_t (*)(const char*)>("strlen");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
    EXPECT_EQ(c.Resolve<void (*)()>("kyx_no_such_function"), nullptr);
    EXPECT_TRUE(c.Problem().empty());
    EXPECT_TRUE(c.Reason().empty());
}

TEST(SystemLibrary, ALibraryThatIsNotThereSaysWhyAndGivesNoFunction)
{
    const kyx::SystemLibrary missing("libkyx-not-installed.so.1");
    EXPECT_EQ(missing.Resolve<void (*)()>("anything"), nullptr);
    // The loader's reason names the file; the sentence wraps that reason, once.
    EXPECT_NE(missing.Reason().find("libkyx-not-installed.so.1"), std::string::npos) << missing.Reason();
    EXPECT_EQ(missing.Problem(),
              "The system library libkyx-not-installed.so.1 cannot be loaded: " + missing.Reason() + ".");
}
