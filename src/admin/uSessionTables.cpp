/*
 * Switches database connections and the transaction datasets that depend on them on or off with a
 * single flag. Registrations and inquiries go through the same company database, so closing either
 * pair also disconnects the database the other one uses.
 */
#include "admin/uSessionTables.h"

#include "platform/db/Dataset.h"
#include "platform/db/Session.h"
#include "processing/udmdXoqProcess.h"

namespace
{

void Connect(kyx::db::Session& session, const QString& companyFolder, bool open)
{
    using kyx::db::Session;
    if (open)
        session.OpenDatabase(Session::dbCompany, companyFolder); // re-points it when it is on another folder
    else if (session.IsOpen(Session::dbCompany))
        session.CloseDatabase(Session::dbCompany);
}

// A dataset the module does not supply is passed over.
void SetActive(kyx::db::Dataset* archive, kyx::db::Dataset* live, bool open)
{
    for (kyx::db::Dataset* d : {archive, live})
        if (d != nullptr)
            d->SetActive(open);
}

} // namespace

void OpenRegTable(TdmdXoqProcess& process, kyx::db::Session& session, const QString& companyFolder, bool open)
{
    // The connection comes first, because the datasets can only be activated on an open database.
    Connect(session, companyFolder, open);
    SetActive(process.RegPgTable(), process.RegTable(), open);
}

void OpenInqTable(TdmdXoqProcess& process, kyx::db::Session& session, const QString& companyFolder, bool open)
{
    Connect(session, companyFolder, open);
    SetActive(process.InqArchTable(), process.InqTable(), open);
}

void OpenDataTable(kyx::db::Session& session, const QString& dataFolder, bool open)
{
    using kyx::db::Session;
    if (open)
        session.OpenDatabase(Session::dbData, dataFolder);
    else if (session.IsOpen(Session::dbData))
        session.CloseDatabase(Session::dbData);
}
