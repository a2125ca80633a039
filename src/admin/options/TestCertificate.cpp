/*
 * Prints one certificate from a row made just for it: the table is emptied, given that row, read
 * while the report service points at the test source, and emptied again on both ways out of the
 * print.
 */
#include "admin/options/TestCertificate.h"

#include "framework/cServices.h"
#include "platform/db/Session.h"

namespace kyx::options
{

namespace
{

void Empty(kyx::db::Session& session)
{
    session.ExecSQL(QStringLiteral("delete from \"%1\"").arg(kTestTable), {}, kyx::db::Session::dbCompany);
}

} // namespace

TReportReturnStatus PrintTestCertificate(kyx::db::Session& session, IReportService& reports)
{
    if (!session.TableExists(kyx::db::Session::dbCompany, kTestTable))
        return rsFailed;
    // A row left by an interrupted run would otherwise still be there beside the new one, under
    // the same Id.
    Empty(session);
    // The emptied table's one row is row 1: the database server draws no id for a plain insert.
    session.ExecSQL(QStringLiteral("insert into \"%1\" (Id, Control, TransactionStatus) values (1, ?, 'T')").arg(kTestTable),
                    {kTestControl}, kyx::db::Session::dbCompany);
    reports.setReportSource(rscTest);
    TReportReturnStatus status = rsFailed;
    try {
        status = reports.executeReport(rtpCertificate, {kTestControl}, nullptr, rdsPrinter, 1, 1, 1);
    } catch (...) {
        reports.setReportSource(rscCurrent);
        Empty(session);
        throw;
    }
    reports.setReportSource(rscCurrent);
    Empty(session);
    return status;
}

} // namespace kyx::options
