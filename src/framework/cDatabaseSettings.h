#pragma once
// Which database engine the workstation works on, as its workstation INI names it:
//   - no [Database] section: the embedded files in the data folders (one workstation; nothing to set up);
//   - a [Database] section: the database server that every workstation of the installation shares, with
//     Host, Port (5432 when not set), Database, User, and Password, which is kept sealed with the installation's
//     field key like the INI's other secrets (see cSecretSettings.h): a password written in clear is sealed in
//     place at the first read once the key is loaded.
#include "platform/db/pg/PgEngine.h"

#include <memory>
#include <optional>

class TXOQIniFile;

namespace kyx::db
{
class Session;
}

inline const QString kDatabaseIniSection = QStringLiteral("Database");

// The server the section names; nullopt without the section. Throws kyx::db::DbError for a section that names no
// database or no user, or whose port is not a number from 1 to 65535.
std::optional<kyx::db::PgConnectionOptions> ReadDatabaseServer(TXOQIniFile& ini);
// Writes the section ReadDatabaseServer reads, the password sealed. Throws kyx::IniError, with nothing written,
// when no sealer is registered (the password could only be stored in clear).
void WriteDatabaseServer(TXOQIniFile& ini, const kyx::db::PgConnectionOptions& server);
// A session on the engine the INI names (nothing is opened yet).
std::unique_ptr<kyx::db::Session> NewWorkstationSession(TXOQIniFile& ini);
