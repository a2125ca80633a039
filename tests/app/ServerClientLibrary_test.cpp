// The database server's client library (and the score of libraries it brings) is not loaded when the program
// starts: most workstations never reach a server. It is loaded by the first connection to one, and a failed
// connection still reports the client library's own reason.
#include "platform/db/DbError.h"
#include "platform/db/pg/PgEngine.h"

#include <QDir>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace
{

bool ClientLibraryLoaded()
{
    void* handle = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace

TEST(ServerClientLibrary, LoadedByTheFirstConnectionNotBefore)
{
    ASSERT_FALSE(ClientLibraryLoaded()) << "linked into the program: every start would load it";

    // A server socket folder that holds no server: the connection fails at once, in the client library.
    const QTemporaryDir noServer;
    kyx::db::PgConnectionOptions options;
    options.Host = noServer.path();
    options.Database = QStringLiteral("kyx");
    options.User = QStringLiteral("clerk");
    kyx::db::PgEngine engine(options);
    try {
        engine.Open(QStringLiteral("data"), QDir::tempPath(), QStringLiteral("DATA"));
        FAIL() << "a connection to no server was reported as made";
    } catch (const kyx::db::DbError& error) {
        const QString message = QString::fromUtf8(error.what());
        EXPECT_TRUE(message.startsWith(QLatin1String("Cannot connect to the database server"))) << error.what();
        // The client library's own reason: it ran, and looked for the server's socket in that folder.
        EXPECT_TRUE(message.contains(noServer.path())) << error.what();
        EXPECT_FALSE(message.contains(QLatin1String("cannot be loaded"))) << error.what();
    }
    EXPECT_FALSE(engine.Connected());
    EXPECT_TRUE(ClientLibraryLoaded());
}
