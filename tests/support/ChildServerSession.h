#pragma once
// A child program that a test starts (a drawer, an import it kills) works on the server when the test runs there:
// the test names its server database in the environment, and the child opens a session on it.

#include "platform/db/Session.h"
#include "platform/db/pg/PgEngine.h"

#include <QCoreApplication>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <memory>
#include <optional>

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

// The arguments a child program was started with (its name left out); nullopt, with the usage said on stderr, when
// there are not count of them.
inline std::optional<QStringList> ChildArguments(qsizetype count, const char* usage)
{
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == count)
        return args;
    std::fputs(usage, stderr);
    return std::nullopt;
}

// The company database of a child program, on the server the environment names or else on the embedded files, with
// a workstation's wait for a lock.
class ChildCompanySession
{
public:
    explicit ChildCompanySession(const QString& companyFolder)
    {
        Get().SetBusyTimeout(10000);
        Get().OpenDatabase(kyx::db::Session::dbCompany, companyFolder);
    }
    kyx::db::Session& Get() { return m_server ? *m_server : m_embedded; }

private:
    std::unique_ptr<kyx::db::Session> m_server = ServerSessionFromEnvironment();
    kyx::db::Session m_embedded;
};

} // namespace kyxtest
