// The direct road against the simulated dealer service of hostsim: the request, the gateway call with a ticket
// from the simulated host, the field map, the staging and the copy of this request's deals only.
#include "ImportFixture.h"
#include "hostsim/HostSimProcess.h"
#include "integration/StagedImport.h"
#include "platform/pelkrin/Pelkrin.h"
#include "processing/webservice/HostCredentials.h"
#include "processing/webservice/upmAuthenticationWS.h"
#include "support/ShownBoxes.h"

using namespace kyxtest;

namespace
{

const QByteArray kIniDirectImportSim =
    "; the simulated dealer service's names\n[FieldMap]\nControlNumber=Control\n"
    "BuyerLastName=Own1LastName\nBuyerFirstName=Own1FirstName\nBuyerAddress=OwnAddress1\n"
    "BuyerCity=OwnCity\nVIN=VehVIN\nModelYear=VehYear\nOdometer=VehOdom\nOwnerCount=OwnNames\n"
    "OwnerType=Own1Type\nInsAgentNumber=InsAgentNo\nSource=\n[LeaseOwner]\nLessorName=LeaseName\n"
    "[CoOwner1]\nCoBuyerLastName=Own2LastName\n[CoOwner2]\n[CalcFields]\nOwnZIP=FormatZip,BuyerZip\n"
    "TradeAmount=ComputeTradeAmount,TradeAllowance|TradePayoff\n"
    "Lien1Date=ConvertDateSTD,SaleDate|YYYY-MM-DD|MM/DD/YYYY\n";

// Types the numbers into the request and presses Import, as the window would.
struct RequestWindow : IStagedImportUi {
    QString memo;
    QString checkError;
    bool ran = false, runResult = false;
    QList<std::pair<int, int>> progress;
    QStringList copied;
    // Runs as the copy of a deal is about to begin (what another workstation does meanwhile).
    std::function<void(const QString&)> beforeCopy;
    QStringList PickStaged(const QList<TStagedDeal>&) override { return {}; }
    bool RunDirectRequest(TDirectImportRequest& request,
                          const std::function<bool(std::function<void(int, int)>)>& run) override
    {
        checkError = request.Check(memo);
        if (!checkError.isEmpty())
            return false;
        ran = true;
        runResult = run([this](int n, int total) { progress.append({n, total}); });
        return true;
    }
    void CopyShow(int) override {}
    void CopyStep(int, int, const QString& control) override
    {
        copied << control;
        if (beforeCopy)
            beforeCopy(control);
    }
    void CopyHide() override {}
};

class DirectSim : public ImportTest
{
protected:
    DirectSim()
        : sim({QStringLiteral("--web-port-file"), scratch.file(QStringLiteral("web.port"))}), host(sim.config()),
          credentials(host)
    {
        baseUrl = QStringLiteral("http://127.0.0.1:") +
                  HostSimProcess::waitForPortFile(scratch.file(QStringLiteral("web.port")));
        web.configure({baseUrl, 5000});
    }
    void SetUp() override
    {
        ImportTest::SetUp();
        EXPECT_TRUE(host.VantrelPreAuthenticate(QStringLiteral("DEMO01"), QStringLiteral("CLERK1"),
                                                QStringLiteral("demo"), QStringLiteral("1.0.0.1"), {}));
        cache.ResetValues(QStringLiteral("1.0.0.1"), QStringLiteral("CLERK1"), QStringLiteral("PA"),
                          QStringLiteral("DEMO01"), {}, 0, {}, QStringLiteral("demo"), {});
        settings.DUQImportType = QStringLiteral("D");
        settings.ProgramPath = dir.file(QStringLiteral("prog")) + QStringLiteral("/");
        dir.write(QStringLiteral("prog/DUQImport.ini"), kIniDirectImportSim);
        import->WebServices = &webServices;
        import->SetStagedUi(Borrowed(window));
        // A deal the XML road staged and the clerk did not pick.
        session.ExecSQL(QStringLiteral("insert into RegtImport (Id, Control, Own1LastName) values (9, 'OLD1', 'X')"), {},
                        kyx::db::Session::dbCompany);
    }
    void fault(const QString& mode)
    {
        kyx::Pelkrin control({baseUrl, 2000});
        ASSERT_TRUE(control
                        .post(QStringLiteral("control/fault"),
                              {{QStringLiteral("Mode"), mode}, {QStringLiteral("Count"), QStringLiteral("1")}},
                              kyx::TWebHead{})
                        .result.ok);
    }

    ScratchDir scratch;
    HostSimProcess sim;
    kyx::Vantrel host;
    VantrelCredentials credentials;
    QString baseUrl;
    kyx::Pelkrin web;
    TWebServiceGateway webServices{web, credentials};
    TCacheValues& cache = webServices.Cache();
    RequestWindow window;
};

} // namespace

TEST_F(DirectSim, RetailAndLeaseDealsArriveTheMissingOneIsReported)
{
    window.memo = QStringLiteral("D100\nL200,X300");
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("These deals were not imported:\r\nDeal X300: DEAL NOT FOUND (SIMULATED)"));
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("2 deals imported successfully"));
    EXPECT_EQ(import->ImportDUQ(), 2);
    EXPECT_TRUE(window.runResult);
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    EXPECT_EQ(window.progress, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(import->SelectedList, (QStringList{"D100=FALSE", "L200=FALSE"}));
    EXPECT_EQ(column("D100", "Own1LastName"), "BUYER");
    EXPECT_EQ(column("D100", "Own2LastName"), "COBUYER");
    EXPECT_EQ(column("D100", "LeaseName"), "");
    EXPECT_EQ(column("D100", "TradeAmount"), "17503500"); // 1500.10 + 250.25, in ten-thousandths
    EXPECT_EQ(column("D100", "OwnZIP"), "17101");
    EXPECT_EQ(column("D100", "OwnState"), "PA");
    EXPECT_EQ(column("D100", "Lien1Date"), QDate(2026, 1, 15).toString(Qt::ISODate));
    EXPECT_EQ(column("L200", "LeaseName"), "SIM LEASING TRUST");
    EXPECT_EQ(column("L200", "LeaseNames"), "2");
    EXPECT_EQ(column("L200", "OwnNames"), "1");
    EXPECT_EQ(column("L200", "Own2LastName"), ""); // CoOwner1 is not read for a lease
    EXPECT_EQ(column("L200", "InsAgentNo"), "AG1007");
    EXPECT_EQ(column("L200", "Lease1Sex"), "N");
    EXPECT_EQ(column("X300", "Control"), "<none>");
    // The deal another road staged is neither copied nor dropped.
    EXPECT_EQ(column("OLD1", "Control"), "<none>");
    EXPECT_EQ(rowCount("RegtImport"), 1);
}

// With "retain deals" off, the request removes what it staged and did not copy, and nothing else: the deal the XML
// road staged stays for its pick.
TEST_F(DirectSim, RetainDealsOffKeepsTheDealAnotherRoadStaged)
{
    settings.ImportFlushAfter = true;
    window.memo = QStringLiteral("D100");
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("1 deal imported successfully"));
    EXPECT_EQ(import->ImportDUQ(), 1);
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    EXPECT_EQ(column("D100", "Own1LastName"), "BUYER");
    EXPECT_EQ(column("OLD1", "Own1LastName", "RegtImport"), "X");
    EXPECT_EQ(rowCount("RegtImport"), 1);
}

// Another workstation has staged the same deal for its own copy: this request stores the deal from the row it
// staged itself and leaves the other workstation's row, with "retain deals" on and off.
TEST_F(DirectSim, TheRowAnotherWorkstationStagedForTheSameDealStays)
{
    for (const bool flush : {false, true}) {
        SCOPED_TRACE(flush ? "retain deals off" : "retain deals on");
        session.ExecSQL(QStringLiteral("delete from Regt"), {}, kyx::db::Session::dbCompany);
        session.ExecSQL(QStringLiteral("delete from RegtImport where Control = 'D100'"), {}, kyx::db::Session::dbCompany);
        session.ExecSQL(QStringLiteral("insert into RegtImport (Id, Control, Own1LastName) values (8, 'D100', 'OTHER')"),
                        {}, kyx::db::Session::dbCompany);
        settings.ImportFlushAfter = flush;
        window.memo = QStringLiteral("D100");
        TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("1 deal imported successfully"));
        EXPECT_EQ(import->ImportDUQ(), 1);
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
        EXPECT_EQ(column("D100", "Own1LastName"), "BUYER");
        EXPECT_EQ(column("D100", "Own1LastName", "RegtImport"), "OTHER");
        EXPECT_EQ(rowCount("RegtImport"), 2); // with the deal the XML road staged
    }
}

TEST_F(DirectSim, AFailedGatewayCallCopiesNothing)
{
    fault(QStringLiteral("down"));
    window.memo = QStringLiteral("D100");
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("SERVICE IS DOWN"));
    EXPECT_EQ(import->ImportDUQ(), 0);
    EXPECT_TRUE(window.ran);
    EXPECT_FALSE(window.runResult);
    EXPECT_TRUE(window.copied.isEmpty());
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(rowCount("RegtImport"), 1);
    EXPECT_TRUE(import->SelectedList.isEmpty());
}

TEST_F(DirectSim, AnInvalidRequestNeverCallsTheGateway)
{
    window.memo = QStringLiteral("12-34");
    EXPECT_EQ(import->ImportDUQ(), 0);
    EXPECT_TRUE(window.checkError.startsWith("Stock/Deal Number(s) entered not valid. Line 1 holds \"-\""))
        << window.checkError.toStdString();
    EXPECT_FALSE(window.ran);
}

// A deal whose copy fails (an owner's id, and no field encryptor to store it enciphered) leaves the staging table,
// and its clerk is told to request it again: nothing else would take the row up, and a request made again adds no
// second row.
TEST_F(DirectSim, ACopyThatFailsLeavesNoStagedRowAndTheDealIsToBeRequestedAgain)
{
    dir.write(QStringLiteral("prog/DUQImport.ini"),
              QByteArray(kIniDirectImportSim).replace("BuyerFirstName=Own1FirstName", "BuyerFirstName=Own1Id"));
    import->tblRegt->SetEncBase(nullptr);
    ShownBoxes boxes;
    for (const int request : {1, 2}) {
        SCOPED_TRACE("request " + std::to_string(request));
        boxes.Clear();
        window.memo = QStringLiteral("D100");
        EXPECT_EQ(import->ImportDUQ(), 0);
        EXPECT_EQ(boxes.Texts(),
                  QStringList{"These deals were not stored in the registrations:\n\nControl D100: no field encryptor "
                              "is set up for Own1Id; the value is not stored in clear. The deal must be requested "
                              "again."});
        EXPECT_EQ(column("D100", "Control"), "<none>");
        EXPECT_EQ(column("D100", "Control", "RegtImport"), "<none>") << "the deal stays staged for nothing";
        EXPECT_EQ(rowCount("RegtImport"), 1); // the deal the XML road staged
    }
}

// The row this request staged is taken away before its copy (another workstation copied it) and the deal is
// staged again under the same id, the highest plus one once more: the request copies only a row it staged itself,
// and leaves the other one, with "retain deals" on and off.
TEST_F(DirectSim, TheCopyTakesOnlyTheRowThisRequestStagedNotOneStagedSinceUnderItsId)
{
    ShownBoxes boxes;
    window.beforeCopy = [this](const QString& control) {
        const QVariant id = session.SelectValue(QStringLiteral("select Id from RegtImport where Control = :c"),
                                                {control}, kyx::db::Session::dbCompany);
        session.ExecSQL(QStringLiteral("delete from RegtImport where Control = :c"), {control},
                        kyx::db::Session::dbCompany);
        session.ExecSQL(QStringLiteral("insert into RegtImport (Id, Control, Own1LastName) values (:i, :c, 'OTHER')"),
                        {id, control}, kyx::db::Session::dbCompany);
    };
    for (const bool flush : {false, true}) {
        SCOPED_TRACE(flush ? "retain deals off" : "retain deals on");
        session.ExecSQL(QStringLiteral("delete from RegtImport where Control = 'D100'"), {},
                        kyx::db::Session::dbCompany);
        settings.ImportFlushAfter = flush;
        window.memo = QStringLiteral("D100");
        EXPECT_EQ(import->ImportDUQ(), 0);
        EXPECT_EQ(column("D100", "Control"), "<none>") << "another workstation's staged row was copied";
        EXPECT_EQ(column("D100", "Own1LastName", "RegtImport"), "OTHER");
        EXPECT_EQ(rowCount("RegtImport"), 2);
    }
}
