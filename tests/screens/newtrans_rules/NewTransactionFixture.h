/*
 * Sets up one company row with a control counter, scratch databases and an open transaction data
 * module on a single session, and separately binds the shipped rule files to a session it is lent.
 * Setup runs in a fixed order: databases open before tables are created, the company row exists
 * before the company loads it by Id, and the process tables exist before the module opens on them.
 * The counter helpers go to the database directly, so a test sees what is stored.
 */
#pragma once
// A company with automatic control numbers and the transaction data module on scratch tables of the shipped
// dictionary, for the new-transaction suites.
#include "Lib/encryption/CDVEncBase.h"
#include "Lib/validation/CDVComboItems.h"
#include "Lib/validation/CDVErrorLog.h"
#include "Lib/validation/CDVScheme.h"
#include "Lib/validation/CDVSessionQueryRunner.h"
#include "framework/cCompany.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "processing/lookups/LookupTables.h"
#include "processing/records/ProcessModule.h"
#include "processing/records/udmProcess.h"
#include "support/CompanyFixture.h"
#include "support/FakeCompanyHost.h"
#include "support/TestClock.h"
#include "processing/records/ProcessModule.h"

#include <QDate>
#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace kyxtest
{

// The rule profile and lookup lists that ship beside the program, their queries run on `session` (whose
// reference tables are made empty when it has none). The validation error log goes to a scratch folder.
struct ShippedRules {
    explicit ShippedRules(kyx::db::Session& session) : runner(&session)
    {
        // Comes first, so that errors from loading the lists and the profile below land in the
        // scratch folder.
        CDVErrorLog::Instance().Reset(logDir.path(), kyxtest::kSetMoment.date());
        // A session with dbTbls already open keeps its tables and rows, so a suite that needs
        // Lookup or Make filled does that before constructing this.
        if (!session.IsOpen(kyx::db::Session::dbTbls)) {
            session.OpenDatabase(kyx::db::Session::dbTbls, tbls.path());
            createTables(session, kyx::db::Session::dbTbls,
                         {{QStringLiteral("Lookup"), QStringLiteral("Lookup.db")},
                          {QStringLiteral("Make"), QStringLiteral("Make.db")}});
        }
        lists.SetQueryRunner(&runner);
        lists.SetQueryFileName(programDir() + QStringLiteral("/CDVQuery.Txt"));
        scheme.SetProfileName(programDir() + QStringLiteral("/CDV_Profile.txt"));
    }
    // Members are destroyed in reverse order: the lists go before the runner they point to.
    ScratchDir logDir, tbls;
    CDVSessionQueryRunner runner;
    TCDVComboItemList lists;
    TCDVScheme scheme;
};

class NewTransactionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dialog service is shared by the whole test program, so it is reset before and after
        // each test.
        TDialogService::Instance().Reset();
        host.dataPath = dir.path() + QStringLiteral("/DATA/");
        QDir().mkpath(host.dataPath);
        QDir().mkpath(dir.path() + QStringLiteral("/COMPANY"));
        session.SetBusyTimeout(2000);
        session.OpenDatabase(kyx::db::Session::dbData, host.dataPath);
        session.OpenDatabase(kyx::db::Session::dbCompany, dir.path() + QStringLiteral("/COMPANY"));
        CreateCompanyTable(session);
        // CompM1 is the control counter, starting at 100, and UseAutoControl 1 turns automatic
        // numbering on.
        session.ExecSQL(QStringLiteral("insert into Company.db (Id, Name1, XOQCode, CompType, CompM1, UseAutoControl) "
                                       "values (1, 'Keystone Auto', 'KEY00001', 'D', '100', 1)"),
                        {}, kyx::db::Session::dbData);
        company = std::make_unique<TCompany>(host, &session);
        // A failure here ends SetUp with process still null; googletest then skips the test body.
        ASSERT_TRUE(company->SetId(1));
        createProcessTables(session);
        process = kyxtest::openProcess(session, encryptor);
        process->tblInq->Open();
    }
    void TearDown() override { TDialogService::Instance().Reset(); }

    QString storedCounter()
    {
        return session.SelectValue(QStringLiteral("select CompM1 from Company where Id = 1"), {},
                                   kyx::db::Session::dbData)
            .toString();
    }
    // Reloads the company after the update, so that its copy of the row matches the table.
    void setCounter(const QString& value, bool automatic = true)
    {
        session.ExecSQL(QStringLiteral("update Company.db set CompM1 = ?, UseAutoControl = ? where Id = 1"),
                        {value, automatic ? 1 : 0}, kyx::db::Session::dbData);
        ASSERT_TRUE(company->SetId(1));
    }
    int count(const QString& table)
    {
        // A table name cannot be a bound parameter, so it is spliced into the SQL text.
        return session.SelectValue(QStringLiteral("select count(*) from %1").arg(table), {},
                                   kyx::db::Session::dbCompany)
            .toInt();
    }
    // A registration with the control number, posted.
    void addDeal(const QString& control)
    {
        kyx::db::Dataset& t = *process->tblRegT;
        t.Append();
        t.FieldByName(QStringLiteral("Control"))->SetAsString(control);
        // VehColor is the column that carries the deal type.
        t.FieldByName(QStringLiteral("VehColor"))->SetAsString(QStringLiteral("TR1"));
        process->PostNewReg();
    }

    // Declared first and so destroyed last, after the session and everything opened on it.
    ScratchDir dir;
    FakeCompanyHost host;
    kyx::db::Session session;
    std::unique_ptr<TCompany> company;
    TCDVEncBase encryptor;
    std::unique_ptr<TdmProcess> process;
};

} // namespace kyxtest
