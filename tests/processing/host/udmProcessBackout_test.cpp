// Back-outs against the simulated host: the record type sent, what the deal holds after an accepted, refused or
// declined back-out, and that the deal named is the one backed out.
#include "ProcessHostFixture.h"
#include "processing/recovery/udmProcessBackout.h"

#include <gtest/gtest.h>

using namespace kyx;

namespace
{

// A plain mapping that needs no host. A complete deal gives BACK whatever was chosen; an
// incomplete one gives BACR for biRetain alone and BACK for biReturn and biNone.
TEST(BackoutRecordType, CompleteDealsAndAvailableInventorySendBack)
{
    const std::tuple<bool, TBackoutInventory, const char*> cases[] = {
        {false, biReturn, "BACK"}, {false, biRetain, "BACR"}, {false, biNone, "BACK"},
        {true, biRetain, "BACK"},  {true, biReturn, "BACK"},  {true, biNone, "BACK"}};
    for (const auto& [complete, disposition, type] : cases)
        EXPECT_EQ(BackoutRecordType(complete, disposition), QLatin1String(type)) << complete << disposition;
}

// Replaces the back-out dialog by a function steered through three fields: chooses set to false
// declines, disposition is the inventory choice, and dialogs counts how often the question came.
// Tests set these before processBack, then check the current registration row and the host's
// inventory.
class BackoutTest : public kyxtest::ProcessHostTest
{
protected:
    void SetUp() override
    {
        ProcessHostTest::SetUp();
        // The function captures the fixture and reads its fields when the dialog is asked, not
        // when it is installed, so a test may change them after SetUp.
        process->Windows.Backout = [this](TBackoutChoice& choice) {
            ++dialogs;
            if (!chooses)
                return false;
            choice.Disposition = disposition;
            choice.ReasonCode = QStringLiteral("Buyer returned vehicle");
            return true;
        };
    }

    // A deal the host holds as pending (status P, record PEND), its items reserved there.
    void pendingDeal(const QString& control, const QString& vin, const QString& tag = QStringLiteral("N"))
    {
        // The deal is transmitted first and marked pending afterwards. The transmission gives the
        // host a record that can be backed out; the status is then set by hand on the local row,
        // which stays the current one.
        addDeal(vin, QStringLiteral("PEND"),
                {QStringLiteral("Control=") + control, QStringLiteral("PlateTagCode=") + tag, QStringLiteral("Plate=KYX1001")});
        QStringList messages;
        ASSERT_EQ(process->execTransmit(row(), rtTitle, messages), TTransmitResult::Accepted) << messages.join(u'\n').toStdString();
        row().Edit();
        TDatasetFields(row()).setText(QStringLiteral("TransactionStatus"), QStringLiteral("P"));
        TDatasetFields(row()).setText(QStringLiteral("TransStatDesc"), QStringLiteral("Pending"));
        row().Post();
    }

    int dialogs = 0;
    bool chooses = true;
    TBackoutInventory disposition = biRetain;
};

TEST_F(BackoutTest, AcceptedBackoutClearsTheItemsAndOffersTheDelete)
{
    pendingDeal(QStringLiteral("10000001"), QStringLiteral("1HGCM82633A004352"));
    // The answer must be queued before processBack, which asks during the call. It also decides
    // the result: after the same accepted back-out, Yes returns true and No returns false.
    TDialogService::Instance().QueueAnswer(mrYes, QStringLiteral("Delete current registration?"));
    EXPECT_TRUE(process->processBack(QStringLiteral("10000001")));
    EXPECT_EQ(field("TransType"), QStringLiteral("BACR"));
    EXPECT_EQ(field("TransactionStatus"), QStringLiteral("J"));
    // An accepted back-out empties the item, fee and date fields of the local row, whereas
    // LienCheck is not emptied but set to N. The row can still be read after the Yes, so
    // processBack has not deleted it itself.
    for (const char* name : {"Plate", "Sticker", "Fee1", "Fee2", "EFTAmount", "PlateExpDate", "LocalTax"})
        EXPECT_TRUE(field(name).isEmpty()) << name;
    EXPECT_EQ(field("LienCheck"), QStringLiteral("N"));
    EXPECT_EQ(dialogs, 1);
}

// Each choice of the dialog reaches the host as its record type, and the host handles the plate accordingly.
TEST_F(BackoutTest, EachInventoryChoiceSendsItsRecordType)
{
    // Each row gives the choice, the record type it must send and the inventory status in which
    // the host must then list the plate.
    const std::tuple<TBackoutInventory, const char*, const char*> cases[] = {
        {biReturn, "BACK", "V"}, // "Set inventory to Available"
        {biRetain, "BACR", "S"}, // "Return to PennDOT"
    };
    int n = 0;
    for (const auto& [choice, type, plateStatus] : cases) {
        // Gives 10000001 and then 10000002, so the second pass does not meet the deal that the
        // first one left on the host.
        const QString control = QStringLiteral("1000000%1").arg(++n);
        disposition = choice;
        if (!host->InTransmit()) { // the back-out closes its session
            ASSERT_EQ(host->InitCommSession(QStringLiteral("DEMO01"), smOriginateAttended), vtSuccess);
        }
        pendingDeal(control, QStringLiteral("1HGCM82633A004352"));
        // The plate is listed as reserved before the back-out, so the status found afterwards is
        // the effect of the back-out and not of the setup.
        ASSERT_TRUE(hostItems(QStringLiteral("PC"), QStringLiteral("R")).contains(QStringLiteral("KYX1001")));
        TDialogService::Instance().QueueAnswer(mrNo, QStringLiteral("Delete current registration?"));
        EXPECT_FALSE(process->processBack(control));
        EXPECT_EQ(field("TransType"), QLatin1String(type)) << choice;
        EXPECT_EQ(field("TransactionStatus"), QStringLiteral("J")) << choice;
        EXPECT_TRUE(hostItems(QStringLiteral("PC"), QLatin1String(plateStatus)).contains(QStringLiteral("KYX1001")))
            << choice << ": the host's plate is " << plateStatus;
        // A retained plate must also be missing from the V list, where the other choice puts it;
        // being listed under S alone would not show that it is no longer available.
        if (std::string(plateStatus) == "S") {
            EXPECT_FALSE(hostItems(QStringLiteral("PC"), QStringLiteral("V")).contains(QStringLiteral("KYX1001")));
        }
    }
}

TEST_F(BackoutTest, AnsweringNoKeepsTheRow)
{
    disposition = biReturn;
    pendingDeal(QStringLiteral("10000001"), QStringLiteral("1HGCM82633A004352"));
    TDialogService::Instance().QueueAnswer(mrNo, QStringLiteral("Delete current registration?"));
    // False does not mean a failed back-out here. It was accepted, as the new record type shows,
    // and only the delete was declined.
    EXPECT_FALSE(process->processBack(QStringLiteral("10000001")));
    EXPECT_EQ(field("TransType"), QStringLiteral("BACK"));
}

// The host refuses: the deal is as before, not stuck in "X".
TEST_F(BackoutTest, RefusedBackoutRestoresStatusAndRecordType)
{
    // The deal is added locally and never transmitted, so the host has no such control number and
    // refuses the back-out.
    addDeal(QStringLiteral("1HGCM82633A004352"), QStringLiteral("PEND"),
            {QStringLiteral("TransactionStatus=P"), QStringLiteral("TransStatDesc=Pending")});
    // The clerk is told in the host's words, with the control and the answer's code.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Control 10000001 was not backed out:\r\n"
                                                                "Control 10000001: CONTROL 10000001 IS NOT ON FILE (code 1)"));
    EXPECT_FALSE(process->processBack(QStringLiteral("10000001")));
    // No answer left over means that the dialog did appear. Its text is then compared in full,
    // since other tests queue only a fragment of the message.
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    EXPECT_EQ(TDialogService::Instance().Shown().value(0).text,
              QStringLiteral("Control 10000001 was not backed out:\r\n"
                             "Control 10000001: CONTROL 10000001 IS NOT ON FILE (code 1)"));
    EXPECT_EQ(field("TransactionStatus"), QStringLiteral("P"));
    EXPECT_EQ(field("TransStatDesc"), QStringLiteral("Pending"));
    EXPECT_EQ(field("TransType"), QStringLiteral("PEND"));
    EXPECT_FALSE(field("Msg1").isEmpty()) << "the host's reason is kept";
    // The restored deal must still qualify, so that the back-out can be tried again.
    EXPECT_TRUE(process->IsBackout(row()));
}

TEST_F(BackoutTest, LostExchangeRestoresTheDeal)
{
    pendingDeal(QStringLiteral("10000001"), QStringLiteral("1HGCM82633A004352"));
    // The fault is set after pendingDeal, whose own transmission has to get through. Only the
    // back-out is lost, and the local row must return to its earlier status and type as after a
    // refusal.
    sim.fault(QStringLiteral("drop"));
    EXPECT_FALSE(process->processBack(QStringLiteral("10000001")));
    EXPECT_EQ(field("TransactionStatus"), QStringLiteral("P"));
    EXPECT_EQ(field("TransType"), QStringLiteral("PEND"));
}

TEST_F(BackoutTest, LeaseTagSendsBackWithoutADialog)
{
    // Tag L skips the dialog. The fixture's choice is still biRetain, which would have sent BACR,
    // so the BACK below proves that the choice was not used.
    pendingDeal(QStringLiteral("10000001"), QStringLiteral("1HGCM82633A004352"), QStringLiteral("L"));
    TDialogService::Instance().QueueAnswer(mrYes, QStringLiteral("Delete current registration?"));
    EXPECT_TRUE(process->processBack(QStringLiteral("10000001")));
    EXPECT_EQ(field("TransType"), QStringLiteral("BACK"));
    EXPECT_EQ(dialogs, 0);
}

TEST_F(BackoutTest, TheNamedDealIsBackedOutWhereverTheCursorStands)
{
    pendingDeal(QStringLiteral("10000001"), QStringLiteral("1HGCM82633A004352"));
    // Adding the second deal moves the cursor onto it, so processBack has to find the named
    // control itself.
    addDeal(QStringLiteral("1FTFW1ET5DFC10312"), QStringLiteral("PRLM"),
            {QStringLiteral("Control=10000002"), QStringLiteral("TransactionStatus=P")});
    TDialogService::Instance().QueueAnswer(mrYes, QStringLiteral("Delete current registration?"));
    EXPECT_TRUE(process->processBack(QStringLiteral("10000001")));
    // The cursor ends on the deal that was backed out. The test must look up the other one again
    // to see that it is still pending.
    EXPECT_EQ(field("Control"), QStringLiteral("10000001"));
    ASSERT_TRUE(row().Locate(QStringLiteral("Control"), QStringLiteral("10000002")));
    EXPECT_EQ(field("TransactionStatus"), QStringLiteral("P"));
    EXPECT_FALSE(process->processBack(QStringLiteral("99999999")));
}

TEST_F(BackoutTest, IneligibleOrDeclinedBackoutsSendNothing)
{
    // One row goes through several refusals. As a complete deal it is refused with a message; with
    // status I, and for an empty control, no answer is queued, so those calls must return false
    // without asking.
    addDeal(QStringLiteral("1HGCM82633A004352"), QStringLiteral("REGT"),
            {QStringLiteral("TransactionStatus=T"), QStringLiteral("NotaryDate=2020-01-02")});
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Complete deals cannot be backed out"));
    EXPECT_FALSE(process->processBack(QStringLiteral("10000001")));
    EXPECT_EQ(field("TransactionStatus"), QStringLiteral("T"));

    row().Edit();
    TDatasetFields(row()).setText(QStringLiteral("TransactionStatus"), QStringLiteral("I"));
    row().Post();
    EXPECT_FALSE(process->processBack(QStringLiteral("10000001")));
    EXPECT_FALSE(process->processBack(QString()));

    row().Edit();
    TDatasetFields(row()).setText(QStringLiteral("TransactionStatus"), QStringLiteral("P"));
    row().Post();
    // The row now qualifies, so the dialog appears and is declined. The final count of one also
    // shows that none of the three earlier calls got as far as the dialog.
    chooses = false;
    EXPECT_FALSE(process->processBack(QStringLiteral("10000001")));
    EXPECT_EQ(field("TransactionStatus"), QStringLiteral("P"));
    EXPECT_EQ(dialogs, 1);
}

} // namespace
