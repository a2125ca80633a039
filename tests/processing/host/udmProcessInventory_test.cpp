// The inventory confirmation after an accepted preliminary record, against the simulated host's inventory:
// what the dialog is offered, how the clerk's choice and names reach the row, and the list file's format.
#include "ProcessHostFixture.h"
#include "processing/udmProcessInventory.h"
#include "processing/udmProcessRegt.h"

#include <gtest/gtest.h>

using namespace kyx;

namespace
{

using InventoryTest = kyxtest::ProcessHostTest;

TEST(InventoryList, ItemsEndWithAColon)
{
    const std::pair<const char*, QStringList> cases[] = {
        {"A1:B2:", {QStringLiteral("A1"), QStringLiteral("B2")}},
        {"A1:B2:tail", {QStringLiteral("A1"), QStringLiteral("B2")}},
        {"", {}},
        {"only", {}},
        {"::", {QString(), QString()}},
    };
    for (const auto& [bytes, items] : cases)
        EXPECT_EQ(ParseInventoryList(QByteArray(bytes)), items) << bytes;
}

TEST(InventoryRules, PlateChoiceAndAcceptFollowTheDeal)
{
    for (const char* kept : {"O", "TO", "WO", "TS", "W", "T", "S", "GT", "GW"})
        EXPECT_FALSE(InventoryRules::PlateChoiceEnabled(QString::fromLatin1(kept), true)) << kept;
    EXPECT_TRUE(InventoryRules::PlateChoiceEnabled(QStringLiteral("N"), true));
    EXPECT_FALSE(InventoryRules::PlateChoiceEnabled(QStringLiteral("N"), false)) << "nothing to choose from";

    using C = InventoryRules::TChoice;
    const struct {
        const char* name;
        C plate, sticker, wsticker;
        bool stickersUsed;
        bool accept;
    } cases[] = {
        {"all filled", {true, QStringLiteral("P1")}, {true, QStringLiteral("S1")}, {true, QStringLiteral("W1")}, true, true},
        {"plate empty", {true, {}}, {true, QStringLiteral("S1")}, {false, {}}, true, false},
        {"disabled plate may be empty", {false, {}}, {true, QStringLiteral("S1")}, {false, {}}, true, true},
        {"sticker empty", {true, QStringLiteral("P1")}, {true, {}}, {false, {}}, true, false},
        {"sticker ignored when not used", {true, QStringLiteral("P1")}, {true, {}}, {false, {}}, false, true},
        {"weight sticker empty", {true, QStringLiteral("P1")}, {false, {}}, {true, {}}, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InventoryRules::AcceptEnabled(c.plate, c.sticker, c.wsticker, c.stickersUsed), c.accept) << c.name;

    for (const char* code : {"L", "PA", "PM", "PK", "PE", "T"})
        EXPECT_TRUE(InventoryRules::AcceptsAtOnce(QString::fromLatin1(code))) << code;
    EXPECT_FALSE(InventoryRules::AcceptsAtOnce(QStringLiteral("N")));

    const QStringList offered{QStringLiteral("S1"), QStringLiteral("S2")};
    EXPECT_TRUE(InventoryRules::StickerNotOffered(true, offered, QStringLiteral("S9")));
    EXPECT_FALSE(InventoryRules::StickerNotOffered(true, offered, QStringLiteral("S2")));
    EXPECT_FALSE(InventoryRules::StickerNotOffered(true, {QStringLiteral("S1")}, QStringLiteral("S9"))) << "one entry";
    EXPECT_FALSE(InventoryRules::StickerNotOffered(false, offered, QStringLiteral("S9")));
    EXPECT_EQ(InventoryRules::PromptText({}), QStringLiteral("N/A"));
    EXPECT_EQ(InventoryRules::PromptText(QStringLiteral("P1")), QStringLiteral("P1"));
}

TEST_F(InventoryTest, ClerkPicksAnotherPlateFromTheHostsInventory)
{
    addDeal(QStringLiteral("1HGCM82633A004352"), QStringLiteral("PRLM"), {QStringLiteral("PlateTagCode=N")});
    QStringList messages;
    ASSERT_EQ(process->execTransmit(row(), rtTitle, messages), TTransmitResult::Accepted);
    QStringList preBuf{QStringLiteral("Own1FirstName=JOHN"), QStringLiteral("Own1LastName=PUBLIC")};
    TInventoryOffer shown;
    TInventoryDialogs dialogs;
    dialogs.Confirm = [&](TInventoryOffer& offer) {
        shown = offer;
        offer.Plate = QStringLiteral("KYX1003");
        return 1;
    };
    EXPECT_EQ(ConfirmUser(*process, row(), preBuf, dialogs), 1);
    EXPECT_TRUE(shown.PlateShown);
    ASSERT_GE(shown.Plates.size(), 2);
    EXPECT_EQ(shown.Plates.first(), QStringLiteral("KYX1000")) << "the reserved plate comes first";
    EXPECT_TRUE(shown.Plates.contains(QStringLiteral("KYX1003")));
    EXPECT_FALSE(shown.Plates.mid(1).contains(QStringLiteral("KYX1000"))) << "reserved is not available";
    EXPECT_EQ(shown.OwnerName, QStringLiteral("JOHN PUBLIC"));
    EXPECT_TRUE(shown.Notes.isEmpty());
    EXPECT_EQ(shown.PlateTagCode, QStringLiteral("N"));
    EXPECT_EQ(shown.Row, &row());
    ASSERT_EQ(shown.Nmvtis.size(), 2) << "the NMVTIS answer of the preliminary record";
    EXPECT_TRUE(shown.Nmvtis[0].startsWith(QStringLiteral("NMVTIS CHECK OF VIN 1HGCM82633A004352")));
    EXPECT_EQ(field("Plate"), QStringLiteral("KYX1003"));
}

TEST_F(InventoryTest, NameChangeAnswerAsksWhichNamesToKeep)
{
    // The state has this vehicle on record for another owner: the preliminary answer is class 4.
    addDeal(QStringLiteral("1FTFW1ET5DFC10312"));
    QStringList messages;
    ASSERT_EQ(process->execTransmit(row(), rtTitle, messages), TTransmitResult::Accepted);
    ASSERT_TRUE(field("TransStat").startsWith(u'4'));
    const struct {
        const char* name;
        int answer;
        bool takeState;
        int expected;
        bool stateNameKept;
    } cases[] = {
        {"cancelled", 2, false, 2, true},
        {"entered names", 1, false, 1, false},
        {"state's names", 1, true, 1, true},
    };
    const QString stateLast = field("Own1LastName");
    ASSERT_NE(stateLast, QStringLiteral("PUBLIC"));
    for (const auto& c : cases) {
        row().Edit();
        TDatasetFields(row()).setEditText(QStringLiteral("Own1LastName"), stateLast);
        row().Post();
        QStringList preBuf{QStringLiteral("Own1FirstName=JOHN"), QStringLiteral("Own1LastName=PUBLIC")};
        TInventoryDialogs dialogs;
        TNameChoice asked;
        dialogs.NameChange = [&](const TNameChoice& names, bool& takeState) {
            asked = names;
            takeState = c.takeState;
            return c.answer;
        };
        dialogs.Confirm = [](TInventoryOffer&) { return 1; };
        EXPECT_EQ(ConfirmUser(*process, row(), preBuf, dialogs), c.expected) << c.name;
        EXPECT_EQ(asked.Entered1, QStringLiteral("JOHN PUBLIC")) << c.name;
        EXPECT_TRUE(asked.State1.endsWith(stateLast)) << c.name;
        EXPECT_EQ(field("Own1LastName"), c.stateNameKept ? stateLast : QStringLiteral("PUBLIC")) << c.name;
        EXPECT_EQ(preBuf.contains(QStringLiteral("Own1LastName=PUBLIC")), !c.takeState) << c.name;
    }
}

} // namespace
