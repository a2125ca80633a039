// "Test Printer" prints from the one-row test table: the registrations are never touched, the test row is the
// only one while the certificate prints (the test source chosen), and afterwards the table is empty and the
// source back on the current registrations, also when the print fails by an exception.
#include "../AdminFixture.h"
#include "admin/options/TestCertificate.h"
#include "framework/cServices.h"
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
    explicit TSeeingReports(Session& session) : m_session(session) {}
    void setReportSource(TReportSource s) override { source = s; }
    TReportReturnStatus executeReport(TReportType type, const QStringList& keys, const QStringList*,
                                      TReportDestination destination, int, int, int, QWidget*) override
    {
        ++runs;
        seen = QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(type == rtpCertificate && destination == rdsPrinter && source == rscTest)
                   .arg(keys.join(QLatin1Char(',')))
                   .arg(value("select group_concat(Control || '/' || TransactionStatus) from RegtTest"))
                   .arg(value("select group_concat(Control) from Regt"))
                   .arg(RegistrationReportSourceName[rscTest]);
        if (fails)
            throw std::runtime_error("printer gone");
        return rsSuccessful;
    }
    TDealerInfo dealerInfo() const override { return {}; }
    QString value(const char* sql) { return m_session.SelectValue(QLatin1String(sql), {}, Session::dbCompany).toString(); }

    TReportSource source = rscCurrent;
    QString seen;
    int runs = 0;
    bool fails = false;

private:
    Session& m_session;
};

class TestCertificateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.write(QStringLiteral("Company 1/x"), "");
        admintest::exec(dir.file(QStringLiteral("Company 1/Tables.sqlite")),
                        QStringLiteral("CREATE TABLE Regt(ID INTEGER PRIMARY KEY, Control TEXT, TransactionStatus TEXT);"
                                       "INSERT INTO Regt(Control, TransactionStatus) VALUES ('K100', 'P');"
                                       "CREATE TABLE RegtTest(ID INTEGER PRIMARY KEY, Control TEXT, TransactionStatus TEXT);"
                                       "INSERT INTO RegtTest(Control, TransactionStatus) VALUES ('OLD', 'T');"));
        session.OpenDatabase(Session::dbCompany, dir.file(QStringLiteral("Company 1")));
        RegistrationReportSourceName[rscTest] = QStringLiteral("RegtTest.db");
    }
    void TearDown() override { RegistrationReportSourceName[rscTest].clear(); }

    kyxtest::ScratchDir dir;
    Session session{QStringLiteral("testcert")};
    TSeeingReports reports{session};
};

TEST_F(TestCertificateTest, PrintsTheOneTestRowAndLeavesTheRegistrationsAlone)
{
    EXPECT_EQ(kyx::options::PrintTestCertificate(session, reports), rsSuccessful);
    EXPECT_EQ(reports.seen, QStringLiteral("1 TEST TEST/T K100 RegtTest.db"));
    EXPECT_EQ(reports.source, rscCurrent);
    EXPECT_EQ(reports.value("select count(*) from RegtTest"), QStringLiteral("0"));
    EXPECT_EQ(reports.value("select group_concat(Control || '/' || TransactionStatus) from Regt"), QStringLiteral("K100/P"));
}

TEST_F(TestCertificateTest, AFailedPrintStillEmptiesTheTableAndRestoresTheSource)
{
    reports.fails = true;
    EXPECT_THROW(kyx::options::PrintTestCertificate(session, reports), std::runtime_error);
    EXPECT_EQ(reports.source, rscCurrent);
    EXPECT_EQ(reports.value("select count(*) from RegtTest"), QStringLiteral("0"));
    EXPECT_EQ(reports.value("select count(*) from Regt"), QStringLiteral("1"));
}

TEST_F(TestCertificateTest, WithoutTheTestTableNothingPrintsAndNothingIsWritten)
{
    session.ExecSQL(QStringLiteral("drop table RegtTest"), {}, Session::dbCompany);
    EXPECT_EQ(kyx::options::PrintTestCertificate(session, reports), rsFailed);
    EXPECT_EQ(reports.runs, 0);
    EXPECT_EQ(reports.value("select group_concat(Control) from Regt"), QStringLiteral("K100"));
}

} // namespace
