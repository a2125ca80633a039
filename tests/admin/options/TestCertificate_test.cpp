// "Test Printer" prints from the one-row test table: the registrations are never touched, the test row is the
// only one while the certificate prints (the test source chosen), and afterwards the table is empty and the
// source back on the current registrations, also when the print fails by an exception.
#include "../AdminFixture.h"
#include "admin/options/TestCertificate.h"
#include "framework/cServices.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace
{
using kyx::db::Session;

// Looks at the tables while the certificate "prints".
class TSeeingReports : public IReportService
{
public:
    // Keeps only a reference, so the session must outlive this object, which queries it in the
    // middle of a print.
    explicit TSeeingReports(Session& session) : m_session(session) {}
    void setReportSource(TReportSource s) override { source = s; }
    TReportReturnStatus executeReport(TReportType type, const QStringList& keys, const QStringList*,
                                      TReportDestination destination, int, int, int, QWidget*) override
    {
        ++runs;
        // Records the state during the print as one text: 1 if type, destination and source all
        // fit, then the keys, the test table's rows, the registrations and the test source's table
        // name. It has to be taken here, because the test table is empty again when the call under
        // test returns.
        seen = QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(type == rtpCertificate && destination == rdsPrinter && source == rscTest)
                   .arg(keys.join(QLatin1Char(',')))
                   .arg(joined("select Control || '/' || TransactionStatus from RegtTest"))
                   .arg(joined("select Control from Regt"))
                   .arg(RegistrationReportSourceName[rscTest]);
        // Thrown after the count and the record are made, so a failing print has still looked at
        // the tables.
        if (fails)
            throw std::runtime_error("printer gone");
        return rsSuccessful;
    }
    TDealerInfo dealerInfo() const override { return {}; }
    QString value(const char* sql) { return m_session.SelectValue(QLatin1String(sql), {}, Session::dbCompany).toString(); }
    QString joined(const char* sql) { return admintest::joined(m_session, QLatin1String(sql), Session::dbCompany); }

    // Holds the last source set. It starts as the current one, so its end value alone does not
    // show that it was ever switched; the record in seen does.
    TReportSource source = rscCurrent;
    QString seen;
    int runs = 0;
    bool fails = false;

private:
    Session& m_session;
};

// Gives each test a company database with the registrations table and its test twin, one row in
// each, and one session shared by the code under test and the reports object.
class TestCertificateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file's content does not matter; writing it makes the folder in which the database is
        // opened next.
        dir.write(QStringLiteral("Company 1/x"), "");
        using namespace kyx::db;
        session.OpenDatabase(Session::dbCompany, dir.file(QStringLiteral("Company 1")));
        // Both tables get the same columns and key, so a statement aimed at the wrong one would
        // run and show up in the row checks.
        const FieldDefList fields{FieldDef{QStringLiteral("ID"), ftAutoInc, 0, false},
                                  FieldDef{QStringLiteral("Control"), ftString, 20, false},
                                  FieldDef{QStringLiteral("TransactionStatus"), ftString, 1, false}};
        const IndexDefList byId{IndexDef{QString(), QStringLiteral("ID"), ixPrimary | ixUnique}};
        CreateTable(session, Session::dbCompany, QStringLiteral("Regt"), fields, byId);
        CreateTable(session, Session::dbCompany, QStringLiteral("RegtTest"), fields, byId);
        session.ExecSQL(QStringLiteral("INSERT INTO Regt(ID, Control, TransactionStatus) VALUES (1, 'K100', 'P')"), {},
                        Session::dbCompany);
        // A leftover row that must be gone by the time the certificate prints; it also occupies ID
        // 1.
        session.ExecSQL(QStringLiteral("INSERT INTO RegtTest(ID, Control, TransactionStatus) VALUES (1, 'OLD', 'T')"), {},
                        Session::dbCompany);
    }

    // Members are destroyed in reverse order: first reports, which refers to the session, then the
    // session, then the folder holding its database.
    kyxtest::ScratchDir dir;
    Session session{QStringLiteral("testcert")};
    TSeeingReports reports{session};
};

TEST_F(TestCertificateTest, PrintsTheOneTestRowAndLeavesTheRegistrationsAlone)
{
    EXPECT_EQ(kyx::options::PrintTestCertificate(session, reports), rsSuccessful);
    // From the left: type, destination and source fit, the key is TEST, the test table holds
    // TEST/T alone with OLD gone, K100 is still registered, and the test source is RegtTest.db.
    EXPECT_EQ(reports.seen, QStringLiteral("1 TEST TEST/T K100 RegtTest.db"));
    EXPECT_EQ(reports.source, rscCurrent);
    EXPECT_EQ(reports.value("select count(*) from RegtTest"), QStringLiteral("0"));
    EXPECT_EQ(reports.joined("select Control || '/' || TransactionStatus from Regt"), QStringLiteral("K100/P"));
}

TEST_F(TestCertificateTest, AFailedPrintStillEmptiesTheTableAndRestoresTheSource)
{
    reports.fails = true;
    // The exception must reach the caller with its type intact, and the clearing and restoring
    // have to happen on its way out.
    EXPECT_THROW(kyx::options::PrintTestCertificate(session, reports), std::runtime_error);
    EXPECT_EQ(reports.source, rscCurrent);
    EXPECT_EQ(reports.value("select count(*) from RegtTest"), QStringLiteral("0"));
    EXPECT_EQ(reports.value("select count(*) from Regt"), QStringLiteral("1"));
}

TEST_F(TestCertificateTest, WithoutTheTestTableNothingPrintsAndNothingIsWritten)
{
    session.ExecSQL(QStringLiteral("drop table RegtTest"), {}, Session::dbCompany);
    EXPECT_EQ(kyx::options::PrintTestCertificate(session, reports), rsFailed);
    // A report that ran could also have returned rsFailed; the count shows that none was started.
    EXPECT_EQ(reports.runs, 0);
    // With the test table gone, a test row written to the registrations instead would appear
    // beside K100.
    EXPECT_EQ(reports.joined("select Control from Regt"), QStringLiteral("K100"));
}

} // namespace
