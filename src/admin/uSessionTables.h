#pragma once
// Opening and closing the company's transaction tables around exclusive work: first the company database is
// connected (re-pointed at the company's folder) or disconnected, then the live and archive tables of the
// transaction module follow. Disconnecting closes every dataset of the company database.
#include <QString>

class TdmdXoqProcess;
namespace kyx::db
{
class Session;
}

// Registrations: RegPgTable and RegTable.
void OpenRegTable(TdmdXoqProcess& process, kyx::db::Session& session, const QString& companyFolder, bool open);
// Inquiries: InqArchTable and InqTable.
void OpenInqTable(TdmdXoqProcess& process, kyx::db::Session& session, const QString& companyFolder, bool open);
// The data folder's database (the companies, owners, lienholders and insurers): open on dataFolder, or closed with
// its datasets so that its file is free (a restore replaces it); the other databases and their datasets stay
// open either way.
void OpenDataTable(kyx::db::Session& session, const QString& dataFolder, bool open);
