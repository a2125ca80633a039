// The environment's choice of the engine the engine-neutral suites run on: a choice the suites cannot honour is
// refused with its reason, never taken for the embedded files.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(TestEngineChoice, TheEnvironmentNamesTheEngineAndTheServer)
{
    const struct {
        const char* engine;   // null: unset
        const char* conninfo; // null: unset
        bool usable;
        const char* name;
    } cases[] = {
        {nullptr, nullptr, true, "sqlite"},
        {"sqlite", "host=/tmp", true, "sqlite"},
        {"PG", "host=/tmp port=5999", true, "pg"},
        {"pg", nullptr, false, ""},
        {"pg", "  ", false, ""},
        {"oracle", nullptr, false, ""},
    };
    const QByteArray savedEngine = qgetenv("KYX_TEST_ENGINE");
    const QByteArray savedConninfo = qgetenv("KYX_TEST_PG_CONNINFO");
    for (const auto& c : cases) {
        c.engine ? qputenv("KYX_TEST_ENGINE", c.engine) : qunsetenv("KYX_TEST_ENGINE");
        c.conninfo ? qputenv("KYX_TEST_PG_CONNINFO", c.conninfo) : qunsetenv("KYX_TEST_PG_CONNINFO");
        kyxtest::TestEngine engine;
        QString why;
        const bool usable = kyxtest::SelectedTestEngine(engine, &why);
        EXPECT_EQ(usable, c.usable) << (c.engine ? c.engine : "(unset)");
        if (usable) {
            EXPECT_EQ(engine.Name.toStdString(), c.name);
            EXPECT_EQ(engine.Conninfo.isEmpty(), engine.Name == u"sqlite");
        } else {
            EXPECT_FALSE(why.isEmpty());
        }
    }
    qputenv("KYX_TEST_ENGINE", savedEngine);
    qputenv("KYX_TEST_PG_CONNINFO", savedConninfo);
}
