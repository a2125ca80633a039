// One registration row's round trip with the simulated host: what the row, its status and the recovery list
// hold after an accepted, refused, locked or lost exchange, and the wire form of the split values.
#include "ProcessHostFixture.h"

#include <gtest/gtest.h>

using namespace kyx;
using kyx::db::Session;

namespace
{

using TransmitTest = kyxtest::ProcessHostTest;
using kyxtest::kInsurer;

TEST(TransmitClasses, ResultCodesFallIntoTheirClasses)
{
    const std::pair<const char*, quint8> cases[] = {{"0", 0}, {"0P", 0}, {"4", 4}, {"2", 2}, {"1", 1},
                                                    {"1F", 1}, {"3", 1},  {"R", 1}, {"", 1}};
    for (const auto& [code, cls] : cases)
        EXPECT_EQ(TransStatus(QString::fromLatin1(code)), cls) << code;
}

TEST_F(TransmitTest, WireFormSplitsLongValuesAndTheAnswerJoinsThem)
{
    QStringList wire{QStringLiteral("InsAgent=") + QStringLiteral("A").repeated(29) + QStringLiteral(" ABCDE"),
                     QStringLiteral("TradeYear=2019"), QStringLiteral("OwnLocState=SA"),
                     QStringLiteral("Lien1LastName=SHORT"), QStringLiteral("Msg1=OLD")};
    process->PrepBeforeSend(rtTitle, wire, false);
    TNameValueFields w(wire);
    EXPECT_EQ(w.text(QStringLiteral("InsCo")), QStringLiteral("A").repeated(29) + u'*');
    EXPECT_EQ(w.text(QStringLiteral("InsAgent")), QStringLiteral("ABCDE"));
    EXPECT_EQ(w.text(QStringLiteral("TradeYear")), QStringLiteral("19"));
    EXPECT_EQ(w.text(QStringLiteral("Lease1Character")), QStringLiteral("00SA000000"));
    EXPECT_EQ(w.text(QStringLiteral("Lien1MiddleName")), QStringLiteral("SHORT"));
    EXPECT_EQ(w.text(QStringLiteral("Dealer")), QStringLiteral("D1234"));
    EXPECT_FALSE(w.hasField(QStringLiteral("Msg1")));
    process->PrepAfterReceive(wire, rtTitle, false);
    EXPECT_EQ(w.text(QStringLiteral("InsAgent")), QStringLiteral("A").repeated(29) + QStringLiteral(" ABCDE"));
    EXPECT_EQ(w.text(QStringLiteral("TradeYear")).size(), 4);
    EXPECT_EQ(w.text(QStringLiteral("OwnLocState")), QStringLiteral("SA"));
}

TEST_F(TransmitTest, AcceptedPreliminaryWritesTheAnswerAndKeepsWholeValues)
{
    addDeal(QStringLiteral("1HGCM82633A004352"));
    QStringList messages;
    EXPECT_EQ(process->execTransmit(row(), rtTitle, messages), TTransmitResult::Accepted);
    EXPECT_EQ(field("TransStat"), QStringLiteral("0"));
    EXPECT_EQ(field("TransactionStatus"), QStringLiteral("N"));
    EXPECT_EQ(field("InsAgent"), kInsurer);
    EXPECT_EQ(field("Lien1LastName"), QStringLiteral("FIRST NATIONAL BANK"));
    EXPECT_EQ(field("TradeYear"), QStringLiteral("2019"));
    EXPECT_EQ(field("Own1LastName"), QStringLiteral("PUBLIC"));
    EXPECT_DOUBLE_EQ(field("Fee1").toDouble(), 39.0);
    EXPECT_TRUE(field("Plate").startsWith(QStringLiteral("KYX10"))) << "a plate was reserved";
    EXPECT_TRUE(recoverList().isEmpty());
}

TEST_F(TransmitTest, RefusedOrLostExchangesKeepTheStoredValues)
{
    const struct {
        const char* name;
        const char* vin;
        const char* fault;
        TTransmitResult result;
        bool queued;
        bool messages;
    } cases[] = {
        {"refused with messages", "BADVIN", nullptr, TTransmitResult::Refused, false, true},
        {"DEFY", "3VWFE21C04M000001", nullptr, TTransmitResult::Refused, false, true},
        {"dropped after the send", "1HGCM82633A004352", "drop", TTransmitResult::Unknown, true, true},
        {"answer for another control", "1HGCM82633A004352", "othercontrol", TTransmitResult::Unknown, true, true},
    };
    for (const auto& c : cases) {
        QFile::remove(dir.path() + QStringLiteral("/Recover.txt"));
        if (!row().IsEmpty())
            row().Delete();
        addDeal(QString::fromLatin1(c.vin));
        if (c.fault != nullptr)
            sim.fault(QString::fromLatin1(c.fault));
        QStringList messages;
        EXPECT_EQ(process->execTransmit(row(), rtTitle, messages), c.result) << c.name;
        EXPECT_EQ(field("TransactionStatus"), QStringLiteral("N")) << c.name;
        EXPECT_EQ(field("InsAgent"), kInsurer) << c.name;
        EXPECT_EQ(field("Lien1LastName"), QStringLiteral("FIRST NATIONAL BANK")) << c.name;
        EXPECT_EQ(field("TradeYear"), QStringLiteral("2019")) << c.name;
        EXPECT_EQ(recoverList().contains("10000001"), c.queued) << c.name;
        EXPECT_EQ(!messages.isEmpty(), c.messages) << c.name;
        if (c.fault != nullptr) { // a reconnect for the next case
            ASSERT_EQ(host->InitCommSession(QStringLiteral("DEMO01"), smOriginateAttended), vtSuccess);
        }
    }
    EXPECT_TRUE(process->ISDEFYErrorExists(row()) == false); // the last row was never answered
}

TEST_F(TransmitTest, DefyRefusalIsRecognised)
{
    addDeal(QStringLiteral("3VWFE21C04M000001"));
    QStringList messages;
    EXPECT_EQ(process->execTransmit(row(), rtTitle, messages), TTransmitResult::Refused);
    EXPECT_TRUE(process->ISDEFYErrorExists(row()));
    EXPECT_EQ(field("TransStat"), QStringLiteral("1"));
}

TEST_F(TransmitTest, DroppedWidLocksTheDealAndTellsTheClerkOnce)
{
    addDeal(QStringLiteral("5YJSA1E26HF000002"));
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("dropped WID"));
    QStringList messages;
    EXPECT_EQ(process->execTransmit(row(), rtTitle, messages), TTransmitResult::Refused);
    EXPECT_EQ(field("OwnChg1"), QStringLiteral("L"));
    EXPECT_EQ(locks, 1);
    EXPECT_EQ(TDialogService::Instance().Shown().size(), 1);
    EXPECT_TRUE(process->IsFirstStep(row()));
}

} // namespace
