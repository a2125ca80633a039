// The accounting interface against the simulated host: the template exchange through the host library, and
// the daily pass over three companies whose posting runs talk to the host.
#include "integration/AIAcctgTrans.h"

#include "AcctFixture.h"
#include "admin/daily/Overnight.h"
#include "hostsim/HostSimProcess.h"
#include "platform/vantrel/Vantrel.h"
#include "support/QuietOvernightSteps.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>
#include <memory>

using accttest::AcctFixture;

namespace
{
// The program and the host stand on the same set day.
struct HostFixture {
    kyxtest::FixedClock clock;
    kyxtest::HostSimProcess sim;
    HostFixture() { kyx::vantrel().configure(sim.config()); }
    ~HostFixture() { kyx::vantrel().configure({}); }
};

struct Company {
    std::unique_ptr<AcctFixture> f = std::make_unique<AcctFixture>();
    std::unique_ptr<TdmdAI> data;
};

void Configure(Company& c, const QString& cmf, int acctInterface)
{
    c.f->cmf = cmf;
    c.f->acctInterface = acctInterface;
    c.f->today = kyxtest::kSetMoment.date();
    c.data = std::make_unique<TdmdAI>(c.f->env());
    c.data->OpenTables();
    if (acctInterface == aiADP) {
        const qint64 id = c.data->Rows(TdmdAI::AdpAcctgIntrfc).first().RowId;
        c.data->Update(TdmdAI::AdpAcctgIntrfc, id,
                       {{QStringLiteral("Enabled"), true},
                        {QStringLiteral("UserID"), QStringLiteral("CLERK")},
                        {QStringLiteral("LoginPassword"), QStringLiteral("pa55word")}});
    }
    AcctFixture::GiveTemplate(*c.data);
    c.data->Append(TdmdAI::AIPostTmpltDtl, {{QStringLiteral("Amount1"), QStringLiteral("7|8")},
                                            {QStringLiteral("AccountNo"), 11}});
}

std::unique_ptr<TAIAcctgTrans> MakeRun(Company& c, IAcctHost& host, TAcctInterfaceProcessType job)
{
    TAIRunContext context;
    context.Data = c.data.get();
    context.Host = &host;
    context.CompanyName = c.f->cmf;
    context.ExchangePath = c.f->dir.path();
    context.Log = [&c](TLogType type, TMsgDlgType, const QString& line) {
        (type == ltError ? c.f->errors : c.f->daily) << line;
    };
    auto run = std::make_unique<TAIAcctgTrans>(context);
    run->AcctInterfaceProcessType = job;
    run->bIsOvernight = true;
    return run;
}
} // namespace

// What the host was sent comes back as it was: every table, the passwords too (still enciphered at rest).
TEST(AcctHostSim, SendThenRestoreGivesIdenticalTables)
{
    HostFixture host;
    TVantrelAcctHost library;
    Company c;
    Configure(c, QStringLiteral("DEMO01"), aiADP);
    const QStringList tables = {TdmdAI::AdpAcctgIntrfc, TdmdAI::AIPostTmpltDef, TdmdAI::AIPostTmpltHdr,
                                TdmdAI::AIPostTmpltDtl};
    auto send = MakeRun(c, library, aiSend);
    send->bForceResync = true;
    ASSERT_TRUE(send->DoAICommTransactions());
    ASSERT_TRUE(c.f->errors.isEmpty()) << c.f->errors.join(QLatin1Char('\n')).toStdString();
    QHash<QString, QList<QStringList>> before;
    for (const QString& table : tables)
        before.insert(table, c.f->texts(*c.data, table));

    for (const QString& table : tables)
        c.f->exec(QStringLiteral("delete from %1").arg(table));
    ASSERT_TRUE(MakeRun(c, library, aiRestore)->DoAICommTransactions());
    ASSERT_TRUE(c.f->errors.isEmpty()) << c.f->errors.join(QLatin1Char('\n')).toStdString();
    for (const QString& table : tables)
        EXPECT_EQ(c.f->texts(*c.data, table), before.value(table)) << table.toStdString();
    const QString stored = c.f->scalar(QStringLiteral("select LoginPassword from AdpAcctgIntrfc"));
    EXPECT_TRUE(c.f->encryptor.IsEncrypted(stored));
    EXPECT_FALSE(QFileInfo::exists(send->RecoverFilePath(QStringLiteral("ADP"))));

    // A table the host never had fails its restore and stays as it is.
    Company other;
    Configure(other, QStringLiteral("DEMO02"), aiADP);
    const QList<QStringList> kept = other.f->texts(*other.data, TdmdAI::AIPostTmpltDtl);
    EXPECT_FALSE(MakeRun(other, library, aiRestore)->GetAIDefTable(TdmdAI::AIPostTmpltDtl, QStringLiteral("DTL")));
    EXPECT_EQ(other.f->texts(*other.data, TdmdAI::AIPostTmpltDtl), kept);
}

namespace
{
// The pass's steps over three scratch companies: the accounting steps are the real ones against the host;
// backup, repair and the other purges stand in as done (their own suites test them).
struct AccountingPassSteps : kyxtest::QuietOvernightSteps {
    QList<Company*> companies;
    IAcctHost* host = nullptr;
    int current = 0;
    QStringList posted;

    int Index(int id) const { return id - 1; }
    Company& Current() { return *companies.at(Index(current)); }

    QList<TOvernightCompany> Companies() override
    {
        QList<TOvernightCompany> list;
        for (int i = 0; i < companies.size(); ++i)
            list << TOvernightCompany{i + 1, companies.at(i)->f->cmf, companies.at(i)->f->dir.path()};
        return list;
    }
    int CurrentCompanyId() override { return current; }
    void MakeCurrent(int id) override { current = id; }
    bool RegistrationComplete(const QString&) override { return false; }
    void DataMaintenance(const QString& job) override
    {
        if (job == QLatin1String("PurgeAcct"))
            Current().data->PurgeAcct(Current().f->dir.path(), 30, kyx::Now());
    }
    bool PostingWanted() override { return Current().data->GetEnabled() && Current().data->GetOvernightPosting(); }
    bool Post(const QString& completeDate) override
    {
        auto run = MakeRun(Current(), *host, aiPost);
        run->CompleteDate = completeDate;
        run->DoAICommTransactions();
        posted << Current().f->cmf;
        return run->Posted();
    }
};
} // namespace

// Three companies: one posts through the host (the DMS step is not there yet, so its day is recorded as not
// posted and the mark is red), one has no interface, one the host does not know (its templates cannot go, so
// nothing is generated). Postings never flag a company; old status rows are purged everywhere.
TEST(AcctHostSim, DailyPassOverThreeCompanies)
{
    HostFixture hostsim;
    TVantrelAcctHost library;
    Company a, b, c;
    Configure(a, QStringLiteral("DEMO01"), aiADP);
    Configure(b, QStringLiteral("DEMO02"), aiNone);
    Configure(c, QStringLiteral("NOPE99"), aiADP);
    for (Company* company : {&a, &b, &c}) {
        company->data->Open(TdmdAI::AIPostStatus);
        company->f->exec(QStringLiteral("insert into AIPostStatus (VoucherSeqDate, VoucherDate, TransactionDate) "
                                        "values ('20200101', '01/01/2020', '01/01/2020')"));
    }
    AccountingPassSteps steps;
    steps.companies = {&a, &b, &c};
    steps.host = &library;
    TOvernightSettings settings;
    settings.Station = stSingle;
    settings.StateName = QStringLiteral("Pennsylvania");
    settings.Now = hostsim.clock.now();
    settings.LastDateProcessed = QDateTime(settings.Now.date().addDays(-1), QTime(0, 0));
    settings.NextRun = QDateTime(settings.Now.date(), QTime(1, 30));
    QStringList errors;
    TOvernight pass(steps, nullptr, settings,
                    [&errors](TLogType type, TMsgDlgType, const QString& line) {
                        if (type == ltError)
                            errors << line;
                    });
    const TOvernightOutcome outcome = pass.Run();

    EXPECT_TRUE(outcome.Ok);
    EXPECT_EQ(outcome.Flags, QStringList(3, QStringLiteral("F")));
    EXPECT_EQ(steps.posted, (QStringList{QStringLiteral("DEMO01"), QStringLiteral("NOPE99")}));
    QList<int> redPostings;
    for (const TOvernightMark& mark : outcome.Marks)
        if (mark.Step == osPosting && mark.Failed)
            redPostings << mark.CompanyIndex;
    EXPECT_EQ(redPostings, (QList<int>{0, 2}));
    EXPECT_TRUE(errors.join(QLatin1Char('\n')).contains(QStringLiteral("Accounting posting failed for DEMO01")));

    const QString day = TOvernight::PostingDate(settings.LastDateProcessed, settings.NextRun);
    auto row = [&day](Company& company, const char* column) {
        return company.f->scalar(QStringLiteral("select %1 from AIPostStatus where VoucherDate = '%2'")
                                     .arg(QLatin1String(column), day));
    };
    EXPECT_EQ(row(a, "Status"), QStringLiteral("Application Error Encountered"));
    EXPECT_TRUE(row(a, "XOQDocRequest").contains(QStringLiteral("simulated host"))) << row(a, "XOQDocRequest").toStdString();
    EXPECT_FALSE(row(a, "StartWIPRequest").contains(QStringLiteral("pa55word")));
    EXPECT_TRUE(row(a, "StartWIPRequest").contains(QStringLiteral("<Echo>StoreNo=DEMO01")));
    EXPECT_EQ(row(c, "Status"), QStringLiteral("Application Error Encountered"));
    EXPECT_TRUE(row(c, "StartWIPRequest").isEmpty());
    for (Company* company : {&a, &b, &c})
        EXPECT_EQ(company->f->scalar(QStringLiteral("select count(*) from AIPostStatus where VoucherDate = "
                                                    "'01/01/2020'")),
                  QStringLiteral("0"));
}
