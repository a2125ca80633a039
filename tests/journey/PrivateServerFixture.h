#pragma once
// The journeys on a database server of their own: each test starts a private cluster afresh, skips where the
// machine has no server and none is required, and fails where the server would not start.
#include "support/PgTestCluster.h"

#include <gtest/gtest.h>

namespace journey
{

class PrivateServerJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        if (!cluster.Start(&why)) {
            if (cluster.Missing() && !kyxtest::PgTestCluster::Required())
                GTEST_SKIP() << "no private PostgreSQL server: " << why.toStdString();
            FAIL() << "the private PostgreSQL server did not start: " << why.toStdString();
        }
    }

    kyxtest::PgTestCluster cluster;
};

} // namespace journey
