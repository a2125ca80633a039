#pragma once
// "Test Printer": a certificate printed from the one-row test table of the company (RegtTest.db), never from
// the registrations, so that a failed or interrupted print leaves no "TEST" deal among the clerk's work.
#include "framework/cKyxTypes.h"

class IReportService;
namespace kyx::db
{
class Session;
}

namespace kyx::options
{

inline const QString kTestControl = QStringLiteral("TEST");
inline const QString kTestTable = QStringLiteral("RegtTest.db");

// Puts the one "TEST" row (status "T") into the test table, prints its certificate on the certificate printer
// through the test report source and empties the table again; the report's answer (rsFailed without the
// table). The report source is back on the current registrations afterwards, also when the print throws.
TReportReturnStatus PrintTestCertificate(kyx::db::Session& session, IReportService& reports);

} // namespace kyx::options
