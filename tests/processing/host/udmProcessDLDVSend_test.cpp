// A verification from the verification window against the simulated host, among another workstation's
// verification rows; and the support company's recovery by WID that must not lose the local deal.
#include "ProcessHostFixture.h"
#include "processing/inquiries/udmProcessDLDVSend.h"
#include "processing/inquiries/udmProcessInquiry.h"
#include "processing/recovery/udmProcessSupport.h"

#include <gtest/gtest.h>

using namespace kyx;
using kyx::db::Session;

namespace
{

// Sends verifications through SendDLDV while rows of another workstation stand in the same tables.
// othersRows plants them, request builds the input and count reads the tables afterwards, so a
// test can tell its own rows from the foreign ones by their reference.
class DldvSendTest : public kyxtest::ProcessHostTest
{
protected:
    qlonglong count(const QString& sql)
    {
        return session.SelectValue(sql, {}, Session::dbCompany).toLongLong();
    }
    // Another workstation's verification, waiting in the shared tables, and an archived one.
    void othersRows()
    {
        // Both tables get the same row under a fixed reference that no test sends, so the counts
        // can single it out or leave it out.
        for (const char* table : {"Inquiry", "InquiryArch"})
            session.ExecSQL(QStringLiteral("INSERT INTO %1 (Id, Reference, TranType, MakeReq) "
                                           "VALUES (900, '55555555', 'DLDV', 'OTHER')")
                                .arg(QString::fromLatin1(table)),
                            {}, Session::dbCompany);
    }
    // Only the licence number varies, and it decides the simulator's answer: 12345678 is verified,
    // 99999999 is refused. The expiry is given with slashes and the birth date without; both are
    // month first.
    static TDldvRequest request(const QString& licence)
    {
        TDldvRequest r;
        r.state = QStringLiteral("PA");
        r.number = licence;
        r.expires = QStringLiteral("12/31/2099");
        r.firstName = QStringLiteral("JOHN");
        r.lastName = QStringLiteral("PUBLIC");
        r.dob = QStringLiteral("05141980");
        r.force = true;
        return r;
    }
};

TEST_F(DldvSendTest, VerifiedSendTouchesOnlyItsOwnRow)
{
    othersRows();
    QString sentReference;
    QStringList rowSeen;
    // The callback runs when the row is stored but not yet sent. This is the moment to look at the
    // row, because it is gone when SendDLDV returns. Returning true lets the send go ahead.
    const TDldvOutcome outcome =
        SendDLDV(*process, request(QStringLiteral("12345678")), QString(), [&](const QString& reference) {
            sentReference = reference;
            // Joins four columns so that one comparison covers them all. A null in any of them
            // makes the whole result null in SQL, so an unset column fails as well. Both dates are
            // stored year first.
            rowSeen << session.SelectValue(QStringLiteral("select Power || RegClassCode || DealerReq || LicenseReq "
                                                          "from Inquiry where Reference = ?"),
                                           {reference}, Session::dbCompany)
                           .toString();
            return true;
        });
    EXPECT_EQ(outcome.status, QStringLiteral("S")) << outcome.messages.join(u'\n').toStdString();
    EXPECT_EQ(process->DLDVStatus(), QStringLiteral("S"));
    EXPECT_TRUE(outcome.sent);
    EXPECT_EQ(rowSeen, QStringList{QStringLiteral("DI1980051420991231")});
    // A fresh inquiry number, not the licence number.
    EXPECT_EQ(outcome.reference, sentReference);
    EXPECT_EQ(outcome.reference.size(), 8);
    EXPECT_NE(outcome.reference, QStringLiteral("12345678"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Inquiry where Reference = '55555555'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from InquiryArch where Reference = '55555555'")), 1);
    // The verification leaves neither its own row nor an archive copy. Its result lives on only in
    // the returned outcome and in DLDVStatus.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Inquiry where Reference <> '55555555'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from InquiryArch where Reference <> '55555555'")), 0);
}

TEST_F(DldvSendTest, DeclinedOrRefusedSendsLeaveNoRowAndNoSuccess)
{
    othersRows();
    // An earlier verification succeeded: its state must not carry over to the next one.
    ASSERT_EQ(SendDLDV(*process, request(QStringLiteral("12345678")), QString(), [](const QString&) { return true; })
                  .status,
              QStringLiteral("S"));
    // False from the callback stops the send: sent stays false and the status is empty, not the S
    // of the run before.
    const TDldvOutcome declined =
        SendDLDV(*process, request(QStringLiteral("12345678")), QString(), [](const QString&) { return false; });
    EXPECT_FALSE(declined.sent);
    EXPECT_TRUE(declined.status.isEmpty());
    // The refusal is offered for printing; the clerk declines.
    TDialogService::Instance().QueueAnswer(mrCancel, QStringLiteral("NO DRIVER RECORD"));
    const TDldvOutcome refused =
        SendDLDV(*process, request(QStringLiteral("99999999")), QStringLiteral("10000001"),
                 [](const QString&) { return true; });
    EXPECT_EQ(refused.reference, QStringLiteral("10000001")) << "a caller's reference is kept";
    // A refusal still counts as sent, because the exchange took place. Success must be read from
    // the status.
    EXPECT_TRUE(refused.sent);
    EXPECT_NE(refused.status, QStringLiteral("S"));
    // The one row left in each table is the foreign one; the rows of all three runs are gone.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Inquiry")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from InquiryArch")), 1);
}

class SupportTest : public DldvSendTest
{
};

TEST_F(SupportTest, FailingRecoveryKeepsTheLocalDeal)
{
    addDeal(QStringLiteral("1HGCM82633A004352"), QStringLiteral("REGT"),
            {QStringLiteral("Certificate=W3333333"), QStringLiteral("Control=20000009")});
    // The host does not hold the WID: the recovery fails, the deal on file stays.
    const TWidRun run = RecoverWIDs(*process, {QStringLiteral("W3333333")}, QStringLiteral("DEMO01"));
    EXPECT_TRUE(run.failed);
    // The single message begins with the WID that it concerns.
    ASSERT_EQ(run.messages.size(), 1);
    EXPECT_TRUE(run.messages.first().startsWith(QStringLiteral("W3333333: ")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Regt where Certificate = 'W3333333'")), 1);
    // Finds the deal by its certificate. An unknown one gives an empty optional, as the last check
    // shows, so the result must be tested before it is read.
    const std::optional<TAmendDeal> deal = AmendDealOf(*process, QStringLiteral("W3333333"));
    ASSERT_TRUE(deal);
    EXPECT_EQ(deal->control, QStringLiteral("20000009"));
    EXPECT_EQ(deal->lastName, QStringLiteral("PUBLIC"));
    EXPECT_FALSE(AmendDealOf(*process, QStringLiteral("W0000000")));
}

} // namespace
