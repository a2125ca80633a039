// The workstation INI names the database engine: the embedded files without a [Database] section, the server
// with one; the server's password is kept sealed.
#include "WorkstationFixture.h"
#include "framework/cDatabaseSettings.h"
#include "framework/cSecretSettings.h"
#include "platform/db/DbError.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/ini/IniError.h"

namespace
{

// Seals by writing the UTF-8 bytes in hex behind the mark "m|", so "secret" becomes
// "m|736563726574" and the clear text is no longer found in the file. open answers nullopt for a
// text without the mark, which lets a test present a password that this sealer cannot open.
kyx::secrets::Sealer Marked()
{
    kyx::secrets::Sealer s;
    s.seal = [](const QString& plain) { return QStringLiteral("m|") + QString::fromLatin1(plain.toUtf8().toHex()); };
    s.open = [](const QString& sealed) -> std::optional<QString> {
        if (!sealed.startsWith(QStringLiteral("m|")))
            return std::nullopt;
        return QString::fromUtf8(QByteArray::fromHex(sealed.mid(2).toLatin1()));
    };
    return s;
}

class DatabaseSettingsTest : public WorkstationFixture
{
protected:
    void TearDown() override
    {
        // The sealer is shared by the whole process. Left in place, it would still be there for
        // WithoutTheFieldKeyNothingOfTheSectionIsWritten, which needs a password that cannot be
        // sealed.
        kyx::secrets::SetSealer({});
        WorkstationFixture::TearDown();
    }
};

} // namespace

TEST_F(DatabaseSettingsTest, WithoutTheSectionTheWorkstationKeepsItsEmbeddedFiles)
{
    writeIni("[APPLICATION]\nCompany=1\n");
    // A missing section is no error: the empty optional tells the caller to stay with the embedded
    // files, while a section with missing parts throws.
    EXPECT_FALSE(ReadDatabaseServer(ConfigINI()).has_value());
    // The suites on the server put the server in the embedded files' place for a session without an engine.
    if (!kyxtest::OnServerEngine()) {
        EXPECT_EQ(NewWorkstationSession(ConfigINI())->GetEngine().EngineKind(), kyx::db::Engine::Kind::Sqlite);
    }
}

TEST_F(DatabaseSettingsTest, TheSectionNamesTheServerAndAPasswordInClearIsSealedAtOnce)
{
    kyx::secrets::SetSealer(Marked());
    writeIni("[Database]\nHost=db.office\nDatabase=kyx\nUser=clerk\nPassword=Plain-1\n");
    const auto server = ReadDatabaseServer(ConfigINI());
    ASSERT_TRUE(server.has_value());
    EXPECT_EQ(server->Host, QStringLiteral("db.office"));
    // The section has no Port line, so this is the default.
    EXPECT_EQ(server->Port, 5432);
    EXPECT_EQ(server->Database, QStringLiteral("kyx"));
    EXPECT_EQ(server->User, QStringLiteral("clerk"));
    EXPECT_EQ(server->Password, QStringLiteral("Plain-1"));
    // The first read hands the password back in clear and seals it in the file in the same call.
    // The next read has to open the sealed text to give the same answer.
    EXPECT_FALSE(iniBytes().contains("Plain-1")) << iniBytes().toStdString();
    EXPECT_EQ(ReadDatabaseServer(ConfigINI())->Password, QStringLiteral("Plain-1"));
    EXPECT_EQ(NewWorkstationSession(ConfigINI())->GetEngine().EngineKind(), kyx::db::Engine::Kind::Postgres);
}

TEST_F(DatabaseSettingsTest, AnotherInstallationsSealedPasswordIsNotUsed)
{
    kyx::secrets::SetSealer(Marked());
    // The value is marked as sealed but lacks the "m|" that open looks for. The section still
    // counts, with its port and user, and the password comes back empty instead of as the sealed
    // text.
    writeIni("[Database]\nHost=db\nPort=6543\nDatabase=kyx\nUser=clerk\nPassword=sealed:other|7365637265\n");
    const auto server = ReadDatabaseServer(ConfigINI());
    ASSERT_TRUE(server.has_value());
    EXPECT_EQ(server->Port, 6543);
    EXPECT_EQ(server->Password, QString());
}

TEST_F(DatabaseSettingsTest, ASectionThatNamesNoServerIsRefused)
{
    // Each section names a host and spoils one other thing: the user without a database, the
    // database without a user, a port that is no number, and 70000, which is above 65535, the
    // highest TCP port.
    const char* const sections[] = {
        "[Database]\nHost=db\nUser=clerk\n",
        "[Database]\nHost=db\nDatabase=kyx\n",
        "[Database]\nHost=db\nDatabase=kyx\nUser=clerk\nPort=http\n",
        "[Database]\nHost=db\nDatabase=kyx\nUser=clerk\nPort=70000\n",
    };
    for (const char* ini : sections) {
        writeIni(ini);
        ReleaseConfigINI();
        EXPECT_THROW(ReadDatabaseServer(ConfigINI()), kyx::db::DbError) << ini;
    }
}

TEST_F(DatabaseSettingsTest, TheWrittenSectionReadsBackWithThePasswordSealed)
{
    kyx::secrets::SetSealer(Marked());
    writeIni("[APPLICATION]\nCompany=1\n");
    const kyx::db::PgConnectionOptions written{QStringLiteral("db.office"), 6543, QStringLiteral("kyx"),
                                               QStringLiteral("clerk"), QStringLiteral("Pass:w0rd")};
    WriteDatabaseServer(ConfigINI(), written);
    EXPECT_FALSE(iniBytes().contains("Pass:w0rd")) << iniBytes().toStdString();
    const auto read = ReadDatabaseServer(ConfigINI());
    ASSERT_TRUE(read.has_value());
    // Comparing the connection strings checks the section as a whole instead of field by field.
    EXPECT_EQ(read->Conninfo(), written.Conninfo());
}

TEST_F(DatabaseSettingsTest, WithoutTheFieldKeyNothingOfTheSectionIsWritten)
{
    writeIni("[APPLICATION]\nCompany=1\n");
    const kyx::db::PgConnectionOptions server{QStringLiteral("db"), 5432, QStringLiteral("kyx"),
                                              QStringLiteral("clerk"), QStringLiteral("secret")};
    // This test sets no sealer, so the password cannot be stored and the write throws. It has to
    // fail before the first key is written, because a section left half done would no longer read
    // as "no server" and would take the workstation off its embedded files.
    EXPECT_THROW(WriteDatabaseServer(ConfigINI(), server), kyx::IniError);
    EXPECT_FALSE(ReadDatabaseServer(ConfigINI()).has_value()) << iniBytes().toStdString();
    EXPECT_FALSE(iniBytes().contains("secret"));
}

// How long a silent server is waited on: keepalives and the statement time-out from the section, with their
// defaults when missing or not a number of seconds, and what the connection asks the system for.
TEST_F(DatabaseSettingsTest, TheServersSilenceIsWaitedOnForTheSecondsTheSectionSets)
{
    struct Case {
        const char* lines;
        int keepalive;
        int statement;
    };
    // Unusable values, here -3 and "soon", give the same defaults as missing ones, 15 and 300.
    // Zero is a value of its own and is kept.
    const Case cases[] = {
        {"", 15, 300},
        {"KeepaliveSeconds=6\nStatementTimeoutSeconds=45\n", 6, 45},
        {"KeepaliveSeconds=0\nStatementTimeoutSeconds=0\n", 0, 0},
        {"KeepaliveSeconds=-3\nStatementTimeoutSeconds=soon\n", 15, 300},
    };
    for (const Case& c : cases) {
        // The section has no Password line either, and the read accepts that.
        writeIni(QByteArray("[Database]\nHost=db.office\nDatabase=kyx\nUser=clerk\n") + c.lines);
        const auto server = ReadDatabaseServer(ConfigINI());
        ASSERT_TRUE(server.has_value()) << c.lines;
        EXPECT_EQ(server->KeepaliveSeconds, c.keepalive) << c.lines;
        EXPECT_EQ(server->StatementTimeoutSeconds, c.statement) << c.lines;
    }
    // The parts follow from the 6 seconds: the first probe goes out after 6 idle seconds, then
    // three at 2 seconds each, 6 + 3 * 2 = 12 seconds. tcp_user_timeout is the same span in
    // milliseconds, 12000.
    kyx::db::PgConnectionOptions options;
    options.KeepaliveSeconds = 6;
    const QString conninfo = options.Conninfo();
    for (const char* part : {"keepalives=1", "keepalives_idle=6", "keepalives_interval=2", "keepalives_count=3",
                             "tcp_user_timeout=12000"})
        EXPECT_TRUE(conninfo.contains(QLatin1String(part))) << part << " in " << conninfo.toStdString();
    options.KeepaliveSeconds = 0;
    // The searched word also begins the _idle, _interval and _count options, so this one check
    // shows that zero leaves out the whole group.
    EXPECT_FALSE(options.Conninfo().contains(QStringLiteral("keepalives")));
}
