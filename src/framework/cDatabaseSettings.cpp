/*
 * Turns the INI's database section into connection options and those into a session, and writes
 * such a section back. NewWorkstationSession asks ReadDatabaseServer first: no section gives a
 * session without a server engine, a complete one gives a session on a PgEngine, and a refused one
 * throws a DbError that passes through to the caller. The caller's TXOQIniFile is the only state,
 * read again on each call.
 */
#include "framework/cDatabaseSettings.h"

#include "framework/cIniFiles.h"
#include "framework/cKyxSettingsTable.h"
#include "framework/cSecretSettings.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"

using kyx::db::DbError;

namespace
{

// The keys of the section, read and written alike.
const QString kHostKey = QStringLiteral("Host");
const QString kPortKey = QStringLiteral("Port");
const QString kDatabaseKey = QStringLiteral("Database");
const QString kUserKey = QStringLiteral("User");
const QString kPasswordKey = QStringLiteral("Password");

[[noreturn]] void Refuse(const TXOQIniFile& ini, const QString& why)
{
    // The three values go in through one arg call, so a percent sign in the file name or the port
    // text is not taken for a place marker.
    throw DbError(DbError::Kind::General,
                  QStringLiteral("The [%1] section of %2 %3").arg(kDatabaseIniSection, ini.IniFileName(), why));
}

// A number of seconds of the section; one that is not a number, or below 0, reads as the row's default.
int SecondsSetting(TXOQIniFile& ini, const kyx::settings::Spec<int>& row)
{
    const int def = kyx::settings::defaultValue(row);
    const int seconds = ini.ReadInteger(row.key.toString(), def, kDatabaseIniSection);
    // 0 passes and is kept; -5 gives the default.
    return seconds >= 0 ? seconds : def;
}

} // namespace

std::optional<kyx::db::PgConnectionOptions> ReadDatabaseServer(TXOQIniFile& ini)
{
    // Only a missing section means the embedded files; one without Database or User is refused
    // below.
    if (!ini.INISectionExists(kDatabaseIniSection))
        return std::nullopt;
    kyx::db::PgConnectionOptions options;
    options.Host = ini.ReadString(kHostKey, {}, kDatabaseIniSection).trimmed();
    options.Database = ini.ReadString(kDatabaseKey, {}, kDatabaseIniSection).trimmed();
    options.User = ini.ReadString(kUserKey, {}, kDatabaseIniSection).trimmed();
    const QString port = ini.ReadString(kPortKey, QStringLiteral("5432"), kDatabaseIniSection).trimmed();
    bool ok = false;
    options.Port = port.toInt(&ok);
    // 5432 stands in for a missing key only: "abc" clears ok and 70000 is out of range, so both
    // are refused.
    if (!ok || options.Port < 1 || options.Port > 65535)
        Refuse(ini, QStringLiteral("has the port \"%1\"; a number from 1 to 65535 is needed").arg(port));
    if (options.Database.isEmpty())
        Refuse(ini, QStringLiteral("names no Database"));
    if (options.User.isEmpty())
        Refuse(ini, QStringLiteral("names no User"));
    // Read after the checks, because reading can seal a clear password in place; a refused section
    // is left as it was.
    options.Password = kyx::secrets::ReadSecret(ini, kPasswordKey, {}, kDatabaseIniSection);
    options.KeepaliveSeconds = SecondsSetting(ini, kyx::settings::DatabaseRows::DbKeepaliveSeconds);
    options.StatementTimeoutSeconds = SecondsSetting(ini, kyx::settings::DatabaseRows::DbStatementTimeout);
    return options;
}

// Keepalive and statement timeout are not written, so the file keeps what it has for them.
void WriteDatabaseServer(TXOQIniFile& ini, const kyx::db::PgConnectionOptions& server)
{
    // The password first: without the installation's sealer it cannot be written, and then nothing is.
    kyx::secrets::WriteSecret(ini, kPasswordKey, server.Password, kDatabaseIniSection);
    ini.WriteString(kHostKey, server.Host, kDatabaseIniSection);
    ini.WriteInteger(kPortKey, server.Port, kDatabaseIniSection);
    ini.WriteString(kDatabaseKey, server.Database, kDatabaseIniSection);
    ini.WriteString(kUserKey, server.User, kDatabaseIniSection);
}

std::unique_ptr<kyx::db::Session> NewWorkstationSession(TXOQIniFile& ini)
{
    std::optional<kyx::db::PgConnectionOptions> server = ReadDatabaseServer(ini);
    if (!server)
        return std::make_unique<kyx::db::Session>();
    return std::make_unique<kyx::db::Session>(std::make_unique<kyx::db::PgEngine>(std::move(*server)));
}
