// A posting to the dealer's ADP system ended at an answer of the DMS (the process killed, as a crash, a power cut
// or a kill leaves it), then the next pass's posting of the day: the dealer's books hold the day once, whole, and
// the day's row names that entry. The DMS is the simulated ADP peer of a host process that outlives the posting.
#include "AcctFixture.h"
#include "hostsim/HostSimProcess.h"
#include "hostsim/RecordText.h"
#include "integration/AIAcctgTrans.h"
#include "integration/AIDmsConversation.h"
#include "platform/text/Cp1252.h"
#include "platform/vantrel/Vantrel.h"
#include "support/QStringPrinter.h"
#include "support/ServerTestDatabase.h"
#include "support/TestClock.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

using accttest::AcctFixture;

namespace
{

// The day's one deal, completed with the host, which the day's posting carries as its one line.
void CompleteADeal(const kyxtest::HostSimProcess& sim)
{
    using kyxtest::record;
    using kyxtest::section;
    kyx::Vantrel library;
    library.configure(sim.config());
    ASSERT_EQ(library.VantrelCompXoqHostOpen(kyx::smOriginateAttended, QStringLiteral("CLERK1"),
                                             QStringLiteral("1.0.0.1"), QStringLiteral("DEMO01")),
              kyx::vtSuccess);
    const QString deal = record({section({{1, "PA01"}, {2, "DEMO01"}, {4, "CLERK1"}, {6, "REGT"}}),
                                 section({{2, "JOHN"}, {4, "PUBLIC"}, {5, "I"}}),
                                 {},
                                 {},
                                 section({{3, "10000001"}, {15, "500000"}, {20, "2000000"}}),
                                 section({{5, "1HGCM82633A004352"}}),
                                 section({{2, "20320531"}, {14, "PC"}}),
                                 {},
                                 QStringLiteral("~~~~A;O1|||~")});
    library.VantrelXoqHostSendRcv(kyx::toCp1252(deal), QStringLiteral("DEMO01"), QStringLiteral("T01"));
    library.VantrelXoqHostClose();
}

// A company posting to the simulated peer during the daily pass, and the peer's books.
struct PostingCompany : AcctFixture {
    kyxtest::ScratchDir scratch;
    kyxtest::HostSimProcess sim{{QStringLiteral("--adp-port-file"), scratch.file(QStringLiteral("adp.port")),
                                 QStringLiteral("--adp-books"), scratch.file(QStringLiteral("books"))}};
    std::unique_ptr<TdmdAI> data;
    QString day = kyx::Today().toString(QStringLiteral("MM/dd/yyyy"));

    PostingCompany()
    {
        today = kyx::Today();
        kyx::vantrel().configure(sim.config(10000));
        const QString port = kyxtest::HostSimProcess::waitForPortFile(scratch.file(QStringLiteral("adp.port")));
        data = std::make_unique<TdmdAI>(env());
        data->OpenTables();
        data->Update(TdmdAI::AdpAcctgIntrfc, data->Rows(TdmdAI::AdpAcctgIntrfc).first().RowId,
                     {{QStringLiteral("Enabled"), true},
                      {QStringLiteral("UserID"), QStringLiteral("CLERK")},
                      {QStringLiteral("LoginPassword"), QStringLiteral("pa55word")},
                      {QStringLiteral("HostDmsIpAddress"), QStringLiteral("127.0.0.1")},
                      {QStringLiteral("PortNumber"), port},
                      {QStringLiteral("TimeOut"), 10}});
        data->Append(TdmdAI::AIPostTmpltDtl,
                     {{QStringLiteral("Amount1"), QStringLiteral("7|8")}, {QStringLiteral("AccountNo"), 11}});
        GiveTemplate(*data);
    }
    ~PostingCompany() { kyx::vantrel().configure({}); }

    QString exchange() const { return dir.path() + QLatin1Char('/'); }

    // The posting in a process of its own, killed at the given point; false when it ended otherwise.
    bool PostKilledAt(const QString& point)
    {
        QProcess runner;
        runner.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/kyx_posting_runner"));
        runner.setArguments({dir.path(), exchange(), QString::number(sim.port()), day, point});
        runner.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& setting : kyxtest::ServerTestDatabaseEnvironment())
            environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        runner.setProcessEnvironment(environment);
        runner.start();
        if (!runner.waitForFinished(120000))
            return false;
        return runner.exitStatus() == QProcess::CrashExit;
    }

    // The next pass's posting of the day, here.
    void Post()
    {
        TVantrelDmsSocket socket;
        TDmsConversation dms(socket, {});
        TVantrelAcctHost library;
        TAIRunContext context;
        context.Data = data.get();
        context.Host = &library;
        context.Dms = &dms;
        context.CompanyName = cmf;
        context.ExchangePath = exchange();
        context.Log = [this](TLogType type, TMsgDlgType, const QString& line) {
            (type == ltError ? errors : this->daily) << line;
        };
        TAIAcctgTrans run(context);
        run.AcctInterfaceProcessType = aiPost;
        run.bIsOvernight = true;
        run.CompleteDate = day;
        run.DoAICommTransactions();
    }

    QStringList books() const
    {
        return QString::fromUtf8(scratch.read(QStringLiteral("books"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString row(const char* column)
    {
        return scalar(
            QStringLiteral("select %1 from AIPostStatus where VoucherDate = '%2'").arg(QLatin1String(column), day));
    }
};

} // namespace

TEST(PostingKill, APostingEndedAtAnAnswerOfTheDmsIsPostedOnce)
{
    const kyxtest::FixedClock clock;
    const struct {
        const char* point;     // the answers read before the end, or "end": after the posting returned
        const char* booksThen; // what the peer holds of the day's entry when the posting ended
    } cases[] = {
        {"2", "details=0 lines=0"}, // the header's answer: the DMS opened the entry
        {"3", "details=1 lines=1"}, // the detail's answer: the entry holds the day
        {"end", "details=1 lines=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        PostingCompany company;
        CompleteADeal(company.sim);
        ASSERT_TRUE(company.PostKilledAt(QLatin1String(c.point))) << "the posting ended before the chosen point";
        const QStringList then = company.books();
        ASSERT_EQ(then.size(), 1) << then.join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(then.first().contains(QLatin1String(c.booksThen))) << then.first().toStdString();

        company.Post();
        const QStringList books = company.books();
        const std::string said = books.join(QLatin1Char('|')).toStdString();
        const QStringList entry = books.value(0).split(QLatin1Char(' '));
        if (books.size() != 1 || entry.size() != 6) {
            ADD_FAILURE() << "the dealer's books do not hold the day once: " << said;
            continue;
        }
        EXPECT_EQ(entry.at(3), QStringLiteral("details=1")) << said;
        EXPECT_EQ(entry.at(4), QStringLiteral("lines=1")) << "the day's deal is its one line: " << said;
        EXPECT_EQ(company.row("Status"), QStringLiteral("Posted to WIP"))
            << company.row("ErrorMessage").toStdString() << company.errors.join(u'\n').toStdString();
        EXPECT_EQ(company.row("TransactionID"), entry.at(0));
        EXPECT_EQ(QStringLiteral("debit=") + QString(company.row("DebitAmount")).remove(QLatin1Char('.')), entry.at(5));
    }
}
