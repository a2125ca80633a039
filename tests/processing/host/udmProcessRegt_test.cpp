// The marked registrations' run against the simulated host: per scenario, the row's status, what the host's
// inventory holds, the certificates printed, the list of complete controls and what the clerk was told.
#include "ProcessHostFixture.h"
#include "processing/records/udmProcessRegt.h"
#include "support/CountingReports.h"

#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace kyx;

namespace
{

// Each test follows one pattern: addDeal puts a deal in the local table, run() hands a list of
// controls to processRegt, and the checks then compare the row, the host's items, the printed
// reports and the texts in told. The hooks stand in for the clerk's side of the run, so a test
// changes the outcome through a hook, a simulated fault or a table event set before run().
class RegtRunTest : public kyxtest::ProcessHostTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the tests use the process, table and simulated host
        // that it provides.
        ProcessHostTest::SetUp();
        // The empty handler lets a box without a queued answer pass quietly. A test that cares
        // about a box has to check Shown() or PendingAnswers() itself.
        TDialogService::Instance().SetUnansweredHandler([](const QString&) {});
        // The hooks hold a plain pointer to the fixture's own counter, so a test that swaps in
        // another service must keep that object alive until the run is over.
        hooks.Reports = &reports;
        hooks.Certificates = TCertificateSettings{false, 1, false, 1};
    }

    // The list is both input and output: processRegt takes out the controls that did not complete,
    // so what remains afterwards is the list of complete ones. The result is a separate matter, as
    // one missing control makes it false even when another deal completes.
    bool run(QStringList& controls)
    {
        return processRegt(*process, controls, hooks, &told);
    }

    kyxtest::CountingReports reports;
    TRegtRunHooks hooks;
    QStringList told;
};

const QString kVinRegt = QStringLiteral("1HGCM82633A004352");

TEST_F(RegtRunTest, OneStepDealWithoutInventoryCompletesAndPrints)
{
    // No control is given here. The tests rely on addDeal assigning 10000001, also when an earlier
    // row was deleted first.
    addDeal(kVinRegt, QStringLiteral("PRLM"),
            {QStringLiteral("TransactionStatus=O"), QStringLiteral("PlateTagCode=MA"), QStringLiteral("Own1Sex=Y")});
    QStringList controls{QStringLiteral("10000001")};
    EXPECT_TRUE(run(controls)) << told.join(u'\n').toStdString();
    EXPECT_EQ(field("TransactionStatus"), QStringLiteral("T"));
    EXPECT_EQ(field("TransType"), QStringLiteral("REGT"));
    EXPECT_EQ(controls, QStringList{QStringLiteral("10000001")});
    // Comparing the whole list proves that exactly one report was printed and that it was the
    // certificate.
    EXPECT_EQ(reports.printed, QList<TReportType>{rtpCertificate});
}

// The fees the clerk confirmed with the host's reserved items are the fees the completed deal holds.
TEST_F(RegtRunTest, CompletedDealHoldsTheFeesTheClerkConfirmed)
{
    // EFTAmount starts at 0, so the total checked below has to come from the run and not from the
    // test's own data.
    addDeal(kVinRegt, QStringLiteral("PRLM"),
            {QStringLiteral("TransactionStatus=O"), QStringLiteral("LeaseChg1=N"), QStringLiteral("Own1Sex=Y"),
             QStringLiteral("Warranty=8995"), QStringLiteral("EFTAmount=0")});
    const QStringList fees{QStringLiteral("LocalTax"), QStringLiteral("Fee1"), QStringLiteral("Fee2"),
                           QStringLiteral("RegFee"), QStringLiteral("EFTAmount")};
    QStringList confirmed;
    // The fees are read inside the hook, at the moment the clerk would see them. Reading them
    // after the run would compare the stored values with themselves. Returning 1 lets the deal go
    // on.
    hooks.ConfirmUser = [&](db::Dataset& row, QStringList&) {
        for (const QString& fee : fees)
            confirmed << TDatasetFields(row).text(fee);
        return 1;
    };
    QStringList controls{QStringLiteral("10000001")};
    EXPECT_TRUE(run(controls)) << told.join(u'\n').toStdString();
    EXPECT_EQ(field("TransactionStatus"), QStringLiteral("T"));
    // The amounts fit together: 539.7 is 6 percent of the 8995 in Warranty, and 539.7 + 39 + 58 +
    // 5 gives the 641.7 expected in EFTAmount.
    EXPECT_EQ(confirmed, (QStringList{QStringLiteral("539.7"), QStringLiteral("39"), QStringLiteral("58"),
                                      QStringLiteral("5"), QStringLiteral("641.7")}));
    // The stored fees are read through the same text accessor as the confirmed ones, so a
    // difference in number formatting cannot cause a mismatch.
    QStringList stored;
    for (const QString& fee : fees)
        stored << TDatasetFields(row()).text(fee);
    EXPECT_EQ(stored, confirmed);
}

TEST_F(RegtRunTest, TwoStepDealKeepsTheReservedPlateAndGoesPending)
{
    addDeal(kVinRegt);
    int confirmations = 0;
    // The comma operator counts the call and then returns 1, the answer that continues the deal.
    hooks.ConfirmUser = [&](db::Dataset&, QStringList&) { return ++confirmations, 1; };
    QStringList controls{QStringLiteral("10000001")};
    run(controls);
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(field("TransactionStatus"), QStringLiteral("P"));
    EXPECT_EQ(field("Plate"), QStringLiteral("KYX1000"));
    EXPECT_EQ(field("InsAgent"), kyxtest::kInsurer);
    EXPECT_TRUE(controls.isEmpty()) << "pending is not complete";
    // The host must still list the plate as reserved, since a pending deal has not given it up.
    // The row alone would not show whether the plate had been sent back.
    EXPECT_TRUE(hostItems(QStringLiteral("PC"), QStringLiteral("R")).contains(QStringLiteral("KYX1000")));
    EXPECT_TRUE(reports.printed.size() == 1);
}

TEST_F(RegtRunTest, AnotherPlateChosenSendsTheReservedOneBack)
{
    addDeal(kVinRegt);
    // The clerk's change is made as a real edit of the row. It has to be posted before the hook
    // returns, so that the run carries on with KYX1005 in place of the reserved KYX1000.
    hooks.ConfirmUser = [](db::Dataset& row, QStringList&) {
        row.Edit();
        row.FieldByName(QStringLiteral("Plate"))->SetAsString(QStringLiteral("KYX1005"));
        row.Post();
        return 1;
    };
    QStringList controls{QStringLiteral("10000001")};
    run(controls);
    EXPECT_EQ(field("Plate"), QStringLiteral("KYX1005"));
    EXPECT_EQ(field("TransactionStatus"), QStringLiteral("P"));
    // Both directions are checked at the host: the plate that was turned down is available again,
    // and the chosen one no longer is.
    const QStringList available = hostItems(QStringLiteral("PC"), QStringLiteral("V"));
    EXPECT_TRUE(available.contains(QStringLiteral("KYX1000")));
    EXPECT_FALSE(available.contains(QStringLiteral("KYX1005")));
}

TEST_F(RegtRunTest, AbandonedOrRefusedDealsReturnTheirItemsAndKeepTheirRow)
{
    // The three deals fail in different ways: the clerk answers 2, the run meets the DEFY case
    // although the clerk answers 1, or the host refuses the VIN. All must end with status N, type
    // PRLM and no plate.
    const struct {
        const char* name;
        const char* vin;
        int answer;
        const char* dealType;
        const char* repPlateType;
        const char* leaseChg2;
    } cases[] = {
        {"abandoned", "1HGCM82633A004352", 2, "TR1", "", ""},
        {"DEFY on RO", "3VWFE21C04M000001", 1, "RO", "G", "R"},
        {"refused", "BADVIN", 1, "TR1", "", ""},
    };
    for (const auto& c : cases) {
        // The next deal gets the same control, so the previous row has to go first.
        if (!row().IsEmpty())
            row().Delete();
        // The deal type travels in the VehColor column.
        addDeal(QString::fromLatin1(c.vin), QStringLiteral("PRLM"), {QStringLiteral("VehColor=") + QLatin1String(c.dealType)});
        hooks.ConfirmUser = [&](db::Dataset&, QStringList&) { return c.answer; };
        QStringList controls{QStringLiteral("10000001")};
        run(controls);
        EXPECT_EQ(field("TransactionStatus"), QStringLiteral("N")) << c.name;
        EXPECT_EQ(field("TransType"), QStringLiteral("PRLM")) << c.name;
        EXPECT_EQ(field("Plate"), QString()) << c.name;
        EXPECT_EQ(field("InsAgent"), kyxtest::kInsurer) << c.name;
        // Only the RO case expects marks in the row, G here and R in LeaseChg2. The other two
        // expect both columns empty.
        EXPECT_EQ(field("RepPlateType"), QString::fromLatin1(c.repPlateType)) << c.name;
        EXPECT_EQ(field("LeaseChg2"), QString::fromLatin1(c.leaseChg2)) << c.name;
        EXPECT_TRUE(controls.isEmpty()) << c.name;
        // The simulated host lives through all the cases, so an item left reserved by an earlier
        // deal would show up here too.
        EXPECT_TRUE(hostItems(QStringLiteral("PC"), QStringLiteral("R")).isEmpty()) << c.name;
    }
}

// A refused registration is told in the host's words: the control, the host's text and the answer's code.
TEST_F(RegtRunTest, ARefusalIsToldInTheHostsWords)
{
    addDeal(QStringLiteral("1HGCM82633A004352"), QStringLiteral("PRLM"), {QStringLiteral("VehColor=TR1")});
    hooks.ConfirmUser = [](db::Dataset&, QStringList&) { return 1; };
    sim.fault(QStringLiteral("refused"));
    // The queued answer is tied to part of the box's text. The check for zero pending answers then
    // proves that this box really opened.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("REGISTRATION REFUSED"));
    QStringList controls{QStringLiteral("10000001")};
    EXPECT_FALSE(run(controls));
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    // value(0) yields an empty record when no box was shown, so the test fails on the comparison
    // instead of reading past the end. 9001 belongs to the host's text, while the code in brackets
    // is the answer's own.
    EXPECT_EQ(TDialogService::Instance().Shown().value(0).text,
              QStringLiteral("Control 10000001: 9001 REGISTRATION REFUSED BY THE SIMULATED HOST FOR 1HGCM82633A004352 "
                             "(code 1)"));
}

TEST_F(RegtRunTest, ConnectionLostAfterTheMainSendKeepsTheRowAndQueuesTheControl)
{
    addDeal(kVinRegt, QStringLiteral("PRLM"),
            {QStringLiteral("TransactionStatus=O"), QStringLiteral("PlateTagCode=MA"), QStringLiteral("Own1Sex=Y")});
    // The connection drops before the answer, so the program cannot tell whether the host
    // registered the deal. That is why the row must stay untouched and the control must go to the
    // recovery list.
    sim.fault(QStringLiteral("drop"));
    QStringList controls{QStringLiteral("10000001")};
    EXPECT_FALSE(run(controls));
    EXPECT_EQ(field("TransactionStatus"), QStringLiteral("O")) << "the row stays as it was before the send";
    EXPECT_EQ(field("TransType"), QStringLiteral("PRLM"));
    EXPECT_TRUE(recoverList().contains("10000001")) << told.join(u'|').toStdString();
    EXPECT_TRUE(reports.printed.isEmpty());
    EXPECT_TRUE(controls.isEmpty());
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.join(u' ').contains(QStringLiteral("not known")));
    EXPECT_EQ(TDialogService::Instance().Shown().size(), 1) << "the clerk is told";
}

TEST_F(RegtRunTest, MissingControlIsReportedAndLeavesTheList)
{
    addDeal(kVinRegt, QStringLiteral("PRLM"),
            {QStringLiteral("TransactionStatus=R"), QStringLiteral("PlateTagCode=MA"), QStringLiteral("Own1Sex=Y")});
    // The missing control stands first, which shows that the run carries on after it: 10000001
    // still completes and stays in the list, though the result is false.
    QStringList controls{QStringLiteral("99999999"), QStringLiteral("10000001")};
    EXPECT_FALSE(run(controls));
    EXPECT_EQ(controls, QStringList{QStringLiteral("10000001")});
    EXPECT_TRUE(told.join(u' ').contains(QStringLiteral("99999999")));
}

TEST_F(RegtRunTest, AnswerThatCannotBeWrittenKeepsTheRowAndTheItemsAndQueuesTheControl)
{
    const struct {
        const char* name;
        const char* status;
        const char* tagCode;
        const char* sent; // the record whose answer cannot be written
    } cases[] = {
        {"preliminary of a two-step deal", "N", "N", "PRLM"},
        {"completing record of a one-step deal", "O", "MA", "REGT"},
    };
    // The post of the host's answer (the only post that carries a result code) is refused.
    const auto beforePost = process->tblRegT->BeforePost;
    // Posts without a result code go on to the fixture's own handler, so adding the deal and
    // saving it before the send still work. The exception leaves the handler before the answer is
    // stored.
    process->tblRegT->BeforePost = [beforePost](db::Dataset& d) {
        if (!d.FieldByName(QStringLiteral("TransStat"))->AsString().isEmpty())
            throw std::runtime_error("the company database is locked");
        beforePost(d);
    };
    for (const auto& c : cases) {
        // The recovery file outlasts a case. Without its removal the second case could pass on the
        // entry written by the first.
        QFile::remove(dir.path() + QStringLiteral("/Recover.txt"));
        if (!row().IsEmpty())
            row().Delete();
        addDeal(kVinRegt, QStringLiteral("PRLM"),
                {QStringLiteral("TransactionStatus=") + QLatin1String(c.status),
                 QStringLiteral("PlateTagCode=") + QLatin1String(c.tagCode), QStringLiteral("Own1Sex=Y")});
        int confirmations = 0;
        hooks.ConfirmUser = [&](db::Dataset&, QStringList&) { return ++confirmations, 1; };
        // The first case leaves its plate reserved at the host, so the second does not start from
        // an empty list. Comparing before and after keeps the two apart.
        const QStringList reservedBefore = hostItems(QStringLiteral("PC"), QStringLiteral("R"));
        QStringList controls{QStringLiteral("10000001")};
        EXPECT_FALSE(run(controls)) << c.name;
        // The row is as it was before the send: the record type and status of the send came with the answer.
        EXPECT_EQ(field("TransType"), QStringLiteral("PRLM")) << c.name;
        EXPECT_EQ(field("TransStat"), QString()) << "no answer reached the row: " << c.name;
        EXPECT_EQ(field("TransactionStatus"), QLatin1String(c.status)) << c.name;
        EXPECT_EQ(field("InsAgent"), kyxtest::kInsurer) << c.name;
        // The run must stop at the unsaved answer, before the clerk is asked to confirm anything.
        EXPECT_EQ(confirmations, 0) << c.name;
        EXPECT_TRUE(controls.isEmpty()) << c.name;
        EXPECT_TRUE(reports.printed.isEmpty()) << c.name;
        EXPECT_TRUE(recoverList().contains("10000001")) << c.name;
        EXPECT_TRUE(told.join(u' ').contains(QStringLiteral("not known"))) << c.name;
        // Nothing the host reserved for the deal went back to inventory.
        const QStringList reservedAfter = hostItems(QStringLiteral("PC"), QStringLiteral("R"));
        for (const QString& item : reservedBefore)
            EXPECT_TRUE(reservedAfter.contains(item)) << c.name;
        // Only the preliminary record makes the host reserve a plate, so a longer list is expected
        // in that case alone.
        if (QLatin1String(c.sent) == QLatin1String("PRLM")) {
            EXPECT_GT(reservedAfter.size(), reservedBefore.size()) << "the host reserved a plate: " << c.name;
        }
    }
}

// A report module whose printing fails as a broken printer driver would.
class FailingReports : public kyxtest::CountingReports
{
public:
    // The override throws before anything is counted, while the rest of the counting service is
    // inherited unchanged.
    TReportReturnStatus executeReport(TReportType, const QStringList&, const QStringList*, TReportDestination, int, int,
                                      int, QWidget*) override
    {
        throw std::runtime_error("the printer driver failed");
    }
};

// An error ends the run after a control already collected a message: the error goes on to the caller (which
// shows it), and the clerk is still told what was collected before it.
TEST_F(RegtRunTest, ErrorMidRunStillHandsOverTheCollectedMessages)
{
    const struct {
        const char* name;
        bool reportFails;
        bool postFails;
    } cases[] = {
        {"certificate printing throws", true, false},
        {"database refuses the row before the completing record", false, true},
    };
    const auto beforePost = process->tblRegT->BeforePost;
    // It is declared outside the loop because the hooks keep a pointer to it during the run.
    FailingReports failing;
    for (const auto& c : cases) {
        if (!row().IsEmpty())
            row().Delete();
        // The boxes and told must start empty, or the second case would find 99999999 left over
        // from the first.
        TDialogService::Instance().Reset();
        TDialogService::Instance().SetUnansweredHandler([](const QString&) {});
        told.clear();
        // The deal is added before the refusing handler is installed, since that handler would
        // reject this post as well.
        addDeal(
            kVinRegt, QStringLiteral("PRLM"),
            {QStringLiteral("TransactionStatus=O"), QStringLiteral("PlateTagCode=MA"), QStringLiteral("Own1Sex=Y")});
        hooks.Reports = c.reportFails ? static_cast<IReportService*>(&failing) : &reports;
        process->tblRegT->BeforePost = [&](db::Dataset& d) {
            if (c.postFails)
                throw std::runtime_error("the company database is locked");
            beforePost(d);
        };
        // The missing control comes first so that a message is already collected when the second
        // control raises the error.
        QStringList controls{QStringLiteral("99999999"), QStringLiteral("10000001")};
        EXPECT_THROW(run(controls), std::runtime_error) << c.name;
        EXPECT_TRUE(told.join(u' ').contains(QStringLiteral("99999999"))) << c.name;
        bool shown = false;
        for (const TDialogRecord& box : TDialogService::Instance().Shown())
            shown = shown || box.text.contains(QStringLiteral("99999999"));
        EXPECT_TRUE(shown) << c.name << ": the clerk saw the collected messages";
        // The handler above refers to this case's data and may refuse every post, so the original
        // must be back before the next deal is added.
        process->tblRegT->BeforePost = beforePost;
        // A refused post can leave the row in edit state. Cancelling returns it to browsing before
        // the next case deletes it.
        if (row().State() != db::dsBrowse)
            row().Cancel();
    }
}

TEST_F(RegtRunTest, DuplicateTitleAddressIsNotSentAndComesBackOnARefusal)
{
    addDeal(QStringLiteral("BADVIN"), QStringLiteral("PRLM"),
            {QStringLiteral("VehColor=DT"), QStringLiteral("TransactionStatus=R"), QStringLiteral("PlateTagCode=LR"),
             QStringLiteral("Lien2Address=12 MAIN ST"), QStringLiteral("Lien2City=YORK"),
             QStringLiteral("Lien2ZIP=17401")});
    QStringList atSend, shown;
    // The hook is called with false when the address is cleared and with true when it is put back.
    // Reading the row at the clearing call shows that the address was already gone by then.
    hooks.UpdateDuplicateTitleUI = [&](db::Dataset& r, bool show) {
        shown << (show ? QStringLiteral("show") : QStringLiteral("clear"));
        if (!show)
            atSend << r.FieldByName(QStringLiteral("Lien2Address"))->AsString()
                   << r.FieldByName(QStringLiteral("Lien2ZIP"))->AsString();
    };
    QStringList controls{QStringLiteral("10000001")};
    EXPECT_FALSE(run(controls));
    EXPECT_EQ(atSend, (QStringList{QString(), QString()}));
    // The order matters: one clearing, then one showing after the refusal, with no further calls.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("clear"), QStringLiteral("show")}));
    EXPECT_EQ(field("TransactionStatus"), QStringLiteral("R"));
    EXPECT_EQ(field("Lien2Address"), QStringLiteral("12 MAIN ST"));
    EXPECT_EQ(field("Lien2City"), QStringLiteral("YORK"));
    EXPECT_EQ(field("Lien2ZIP"), QStringLiteral("17401"));
    EXPECT_FALSE(field("Msg1").isEmpty()) << "the refusal's messages stay";
}

} // namespace
