#pragma once
// The engine-neutral suites on the database server (KYX_TEST_ENGINE=pg): every session a test makes without an
// engine of its own is on the server named by KYX_TEST_PG_CONNINFO, in a database of the test process's own
// ("kyx_t_<pid>_<random>"), made when the first session asks for it and dropped when the process ends. Before each
// test the schemas the previous one left there are dropped, so that the tests stay independent of their order and
// test processes running side by side never see each other's tables. A database that a crashed test process left
// behind is dropped by the next process that makes one on the same server.
#include "support/TestSupport.h"

#include <QString>
#include <QStringList>

namespace kyxtest {

// Installs the chosen engine as the engine of the sessions the suites make (the embedded files need nothing); the
// server database is dropped at exit. False with the reason when the server's connection string cannot be read.
bool InstallTestEngine(const TestEngine& engine, QString* why);
// Drops the process's server database, ending its connections, and puts the embedded engine back; harmless when
// none was made.
void RemoveTestEngine();
// Drops every schema of the process's server database (the databases of the system the last test made); nothing
// when no database was made yet. Throws kyx::db::DbError when the server refuses (a lock held too long).
void ClearServerTestDatabase();
// Has gtest clear the server database before every test (a no-op on the embedded files).
void ClearServerTestDatabaseBeforeEachTest();

// The server database of this process, made on first use; empty when the suites run on the embedded files.
// Throws kyx::db::DbError when it cannot be made.
QString ServerTestDatabaseName();

// For a helper program the test starts as a second workstation: the environment that puts its session on this
// process's server database (KYX_TEST_PG_HOST, _PORT, _USER, _DATABASE); empty on the embedded files.
QStringList ServerTestDatabaseEnvironment();

} // namespace kyxtest
