#pragma once
// A child program that a test starts (a drawer, an import it kills) works on the server when the test runs there:
// the test names its server database in the environment, and the child opens a session on it.

#include "platform/db/Session.h"
#include "platform/db/pg/PgEngine.h"

#include <QtGlobal>
#include <memory>

namespace kyxtest
{

// The server session the environment names, or none when the test runs on the embedded files.
inline std::unique_ptr<kyx::db::Session> ServerSessionFromEnvironment()
{
    const QString database = qEnvironmentVariable("KYX_TEST_PG_DATABASE");
    if (database.isEmpty())
        return nullptr;
    kyx::db::PgConnectionOptions o;
    o.Host = qEnvironmentVariable("KYX_TEST_PG_HOST");
    o.Port = qEnvironmentVariableIntValue("KYX_TEST_PG_PORT");
    o.User = qEnvironmentVariable("KYX_TEST_PG_USER");
    o.Database = database;
    return std::make_unique<kyx::db::Session>(std::make_unique<kyx::db::PgEngine>(o));
}

} // namespace kyxtest
