/*
 * Checks two jobs of the overnight run: deleting old temporary files by their names, and fetching
 * back transactions that the host holds but the local tables lack. The recovery tests work against
 * a simulated host process. The fixture first builds a company, starts the application and
 * connects TdmHost; hostHolds then transmits a deal and deletes its local row.
 * TProgramOvernightSteps opens a host session, asks for the list, recovers the numbers and closes
 * the session, in that order. Results are read from the Regt table and from Recover.txt in the
 * company folder.
 */
#include "admin/OvernightProgram.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

// Only the program's temporary names whose stem has a digit next to last go; everything else stays.
TEST(OvernightCleanup, DeletesOnlyNumberedTemporaryFiles)
{
    struct Case {
        const char* name;
        bool deleted;
    };
    // The stem ends at the first dot: Del9x.a.b has the stem Del9x, whose next to last character
    // is 9, so it goes. In D1.db that character is D, so the file stays although its stem ends in
    // a digit. The last character may be a letter, as in ~debit3a.txt.
    const Case cases[] = {
        {"_QSQL12.db", true}, {"Del01.tmp", true},   {"~debit3a.txt", true}, {"Delivery.db", false},
        {"_QX.db", false},     {"Regt.db", false},    {"D1.db", false},       {"Del1", false},
        {"Del9x.a.b", true},   {"~debit.txt", false},
    };
    kyxtest::ScratchDir dir;
    for (const Case& c : cases)
        dir.write(QString::fromLatin1(c.name), "x");
    // This stem also has a digit next to last, but the file lies in a subfolder, which the cleanup
    // must leave alone.
    dir.write(QStringLiteral("sub/_Q12.db"), "x");
    // Counted from the table, here 4, so a new case needs no second change.
    int expected = 0;
    for (const Case& c : cases)
        expected += c.deleted ? 1 : 0;
    EXPECT_EQ(DeleteOldTemporaryFiles(dir.path()), expected);
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(dir.file(QString::fromLatin1(c.name))), !c.deleted) << c.name;
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("sub/_Q12.db"))));
}

// ---- the daily pass's host recovery, against the simulated host

#include "Lib/encryption/CDVEncBase.h"
#include "hostsim/HostSimProcess.h"
#include "framework/cCompany.h"
#include "processing/DatasetFields.h"
#include "processing/records/RecordTables.h"
#include "processing/uDMHost.h"
#include "processing/udmProcess.h"
#include "support/CompanyFixture.h"
#include "processing/records/ProcessModule.h"

#include <QFile>

namespace
{

using kyx::db::Session;

class OvernightRecovery : public kyxtest::ProgramFolderTest
{
protected:
    // The order matters: the ini files and the company row must exist before the application
    // starts, because it picks its active company from them. The inner block closes the data
    // session before that start.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        scratch.write(QStringLiteral("prog/PAKYXSR.ini"), "[Strings]\r\n19002=KYX 1.0a\r\n19003=KYX 1.0.0.1\r\n19007=1\r\n");
        // An unexpected dialog fails the test with its text.
        TDialogService::Instance().SetUnansweredHandler([](const QString& d) { ADD_FAILURE() << d.toStdString(); });
        {
            Session data0;
            data0.OpenDatabase(Session::dbData, data);
            kyxtest::CreateCompanyTable(data0);
            data0.ExecSQL(QStringLiteral("insert into Company.db (Id, Name1, DMVCode, XOQCode, CompType) "
                                         "values (1, 'Demo Motors', '12345678', 'DEMO01', 'D')"),
                          {}, Session::dbData);
        }
        // The id matches the row inserted above; HasCompany below depends on it.
        scratch.write(QStringLiteral("common/XOQKYX/XOCONFIG.INI"), "[APPLICATION]\r\nActiveCompanyId=1\r\n");
        app = std::make_unique<TCustomKYXApplication>();
        ASSERT_EQ(StartDeclining(*app), TCustomKYXApplication::TStartResult::Started);
        ASSERT_TRUE(app->HasCompany());
        folder = app->Company()->CompanyPath();
        session.OpenDatabase(Session::dbCompany, folder);
        kyxtest::createProcessTables(session);
        process = kyxtest::openProcess(session, encryptor);
        library = std::make_unique<kyx::Vantrel>(sim.config());
        host = std::make_unique<TdmHost>(library.get());
        host->SetErrorLog([](const QString&, const QString&) {});
        host->SetClerkMessage([](const QString&) {});
    }
    // The host goes first because it was given a bare pointer to the library. The dialog service
    // is a singleton that outlives the test, so its handler is taken out again.
    void TearDown() override
    {
        host.reset();
        process.reset();
        app.reset();
        TDialogService::Instance().SetUnansweredHandler({});
        ProgramFolderTest::TearDown();
    }

    // A complete deal the host holds; the local row is gone.
    void hostHolds(const QString& control)
    {
        kyx::db::Dataset& row = *process->tblRegT;
        row.Append();
        kyx::TDatasetFields f(row);
        const std::pair<const char*, QString> values[] = {
            {"StateCode", QStringLiteral("PA01")},  {"CompanyCode", QStringLiteral("DEMO01")},
            {"TransType", QStringLiteral("REGT")},  {"Own1LastName", QStringLiteral("PUBLIC")},
            {"Own1Type", QStringLiteral("I")},      {"Control", control},
            {"VehVIN", QStringLiteral("1HGCM82633A004352")}};
        for (const auto& [name, value] : values)
            f.setEditText(QString::fromLatin1(name), value);
        row.Post();
        QStringList messages;
        // The row must be posted and accepted before it is deleted; from then on the host has the
        // only copy, and a later local row can only come from recovery.
        ASSERT_EQ(process->execTransmit(row, kyx::rtTitle, messages), TTransmitResult::Accepted);
        row.Delete();
    }
    QByteArray recoverFile() const
    {
        // The marker tells a missing file from an empty one.
        QFile f(folder + QStringLiteral("/Recover.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    // Members are destroyed in reverse order, so the simulator outlives the library configured
    // from it, and the session outlives the process module opened on it.
    std::unique_ptr<TCustomKYXApplication> app;
    QString folder;
    Session session;
    TCDVEncBase encryptor;
    kyxtest::HostSimProcess sim;
    std::unique_ptr<TdmProcess> process;
    std::unique_ptr<kyx::Vantrel> library;
    std::unique_ptr<TdmHost> host;
};

TEST_F(OvernightRecovery, TheHostsListIsRecoveredAndFailuresStayQueued)
{
    TProgramOvernightSteps steps(QDateTime::currentDateTime());
    ASSERT_TRUE(steps.OpenHostSession({1, QStringLiteral("Demo Motors"), folder}));
    hostHolds(QStringLiteral("40000001"));
    const std::optional<QStringList> list =
        steps.RecoverList(QDate::currentDate().addDays(-1), QDate::currentDate(), QLatin1Char('A'));
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, QStringList{QStringLiteral("40000001")});

    // 49999999 was never sent to the host, so this one call has a number that succeeds and a
    // number that fails.
    steps.Recover(*list + QStringList{QStringLiteral("49999999")}, false);
    steps.CloseHostSession();
    EXPECT_EQ(session.SelectValue(QStringLiteral("select TransactionStatus from Regt where Control = '40000001'"), {},
                                  Session::dbCompany)
                  .toString(),
              QStringLiteral("T"));
    // The failed number must not leave a partly filled row behind.
    EXPECT_EQ(session.SelectValue(QStringLiteral("select count(*) from Regt where Control = '49999999'"), {},
                                  Session::dbCompany)
                  .toLongLong(),
              0);
    EXPECT_EQ(recoverFile(), QByteArray("49999999\r\n")) << "the failed number waits for the next run";
}

TEST_F(OvernightRecovery, NoListWithoutAnAnswer)
{
    TProgramOvernightSteps steps(QDateTime::currentDateTime());
    ASSERT_TRUE(steps.OpenHostSession({1, QStringLiteral("Demo Motors"), folder}));
    // Set after the session is open, so the fault meets the list request and not the opening. The
    // missing value differs from an empty list, which would mean that the host answered and had
    // nothing.
    sim.fault(QStringLiteral("drop"));
    EXPECT_FALSE(steps.RecoverList(QDate::currentDate(), QDate::currentDate(), QLatin1Char('A')).has_value());
    steps.CloseHostSession();
}

} // namespace
