// Two workstations on one data folder confirm registration control numbers, each through its own database
// connection and company object: a number the other took is refused, and the shared counter, read under the
// write lock, ends past every number handed out and never moves back.
#include "Lib/encryption/CDVEncBase.h"
#include "framework/cCompany.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "processing/records/ProcessModule.h"
#include "processing/records/RecordTables.h"
#include "processing/records/udmProcess.h"
#include "screens/rules/ControlNumberCheck.h"
#include "support/CompanyFixture.h"
#include "support/FakeCompanyHost.h"

#include <QDir>
#include <gtest/gtest.h>

using kyx::db::Session;

namespace
{
struct Workstation {
    Workstation(const QString& root, bool first)
    {
        host.dataPath = root + QStringLiteral("/DATA/");
        session.SetBusyTimeout(2000);
        session.OpenDatabase(Session::dbData, host.dataPath);
        session.OpenDatabase(Session::dbCompany, root + QStringLiteral("/COMPANY"));
        if (first) {
            kyxtest::CreateCompanyTable(session);
            session.ExecSQL(
                QStringLiteral("insert into Company.db (Id, Name1, XOQCode, CompType, CompM1, UseAutoControl) "
                               "values (1, 'Keystone Auto', 'KEY00001', 'D', '00000500', 1)"),
                {}, Session::dbData);
            kyxtest::createProcessTables(session);
        }
        company = std::make_unique<TCompany>(host, &session);
        EXPECT_TRUE(company->SetId(1));
        process = kyxtest::openProcess(session, encryptor);
    }
    // A new deal on screen, numbered with the close check, then posted.
    bool Confirm(const QString& number)
    {
        kyx::db::Dataset& deal = *process->tblRegT;
        if (deal.State() != kyx::db::dsInsert) {
            deal.Append();
            deal.FieldByName(QStringLiteral("VehColor"))->SetAsString(QStringLiteral("TR1"));
        }
        if (!ConfirmControlNumber(RegistrationNumberStore(*process, company.get(), session), number))
            return false;
        deal.Post();
        return true;
    }

    kyxtest::FakeCompanyHost host;
    Session session;
    TCDVEncBase encryptor;
    std::unique_ptr<TCompany> company;
    std::unique_ptr<TdmProcess> process;
};
} // namespace

TEST(ControlNumberWorkstations, NumbersTakenOnOneAreRefusedOnTheOtherAndTheCounterEndsPastBoth)
{
    kyxtest::ScratchDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/DATA"));
    QDir().mkpath(dir.path() + QStringLiteral("/COMPANY"));
    Workstation a(dir.path(), true);
    Workstation b(dir.path(), false);
    const auto counter = [&] {
        return a.session.SelectValue(QStringLiteral("select CompM1 from Company where Id = 1"), {}, Session::dbData)
            .toString();
    };
    // Both were offered 00000500; the first to confirm takes it.
    EXPECT_TRUE(a.Confirm(QStringLiteral("00000500")));
    EXPECT_EQ(counter(), QStringLiteral("00000501"));
    EXPECT_FALSE(b.Confirm(QStringLiteral("00000500"))) << "taken on the other workstation";
    EXPECT_EQ(counter(), QStringLiteral("00000501"));
    EXPECT_TRUE(b.Confirm(QStringLiteral("00000510")));
    EXPECT_EQ(counter(), QStringLiteral("00000511"));
    // A free number below the counter, on the workstation whose company object last saw 00000501.
    EXPECT_TRUE(a.Confirm(QStringLiteral("00000505")));
    EXPECT_EQ(counter(), QStringLiteral("00000511")) << "the counter never moves back";
    EXPECT_FALSE(a.Confirm(QStringLiteral("00000510"))) << "taken on the other workstation";
    EXPECT_EQ(b.session.SelectValue(QStringLiteral("select group_concat(Control) from (select Control from Regt "
                                                   "order by Control)"),
                                    {}, Session::dbCompany),
              QStringLiteral("00000500,00000505,00000510"));
}
