// The inventory confirmation after an accepted preliminary record, against the simulated host's inventory:
// what the dialog is offered, how the clerk's choice and names reach the row, and the list file's format.
#include "ProcessHostFixture.h"
#include "processing/records/udmProcessInventory.h"
#include "processing/records/udmProcessRegt.h"

#include <gtest/gtest.h>

using namespace kyx;

namespace
{

using InventoryTest = kyxtest::ProcessHostTest;

// An item counts only once its colon is read, so whatever follows the last colon is dropped:
// "A1:B2:tail" gives A1 and B2, and "only", having no colon, gives an empty list. Empty items are
// kept rather than skipped, which is why "::" yields two empty strings.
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
    // The second argument is true throughout this loop, so the refusal can come only from the
    // code. N is then tried with both values, showing that the choice needs a suitable code and
    // something to choose from.
    for (const char* kept : {"O", "TO", "WO", "TS", "W", "T", "S", "GT", "GW"})
        EXPECT_FALSE(InventoryRules::PlateChoiceEnabled(QString::fromLatin1(kept), true)) << kept;
    EXPECT_TRUE(InventoryRules::PlateChoiceEnabled(QStringLiteral("N"), true));
    EXPECT_FALSE(InventoryRules::PlateChoiceEnabled(QStringLiteral("N"), false)) << "nothing to choose from";

    using C = InventoryRules::TChoice;
    // Each choice pairs an enabled flag with its current text. An enabled choice with empty text
    // blocks acceptance and a disabled one doesn't. stickersUsed lifts the requirement for the
    // sticker alone: in the last row it is false, yet the empty weight sticker still refuses.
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

    // T is also in the list above that disables the plate choice, while N is in neither list, so
    // the two rules overlap without being the same set.
    for (const char* code : {"L", "PA", "PM", "PK", "PE", "T"})
        EXPECT_TRUE(InventoryRules::AcceptsAtOnce(QString::fromLatin1(code))) << code;
    EXPECT_FALSE(InventoryRules::AcceptsAtOnce(QStringLiteral("N")));

    // The warning needs three things together: the flag set, more than one entry offered, and a
    // text that isn't among them. S9 against S1 and S2 meets all three; each of the following
    // lines takes one away.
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
    // N is the code for which the plate choice is enabled, so the dialog can offer other plates
    // here.
    addDeal(QStringLiteral("1HGCM82633A004352"), QStringLiteral("PRLM"), {QStringLiteral("PlateTagCode=N")});
    QStringList messages;
    ASSERT_EQ(process->execTransmit(row(), rtTitle, messages), TTransmitResult::Accepted);
    QStringList preBuf{QStringLiteral("Own1FirstName=JOHN"), QStringLiteral("Own1LastName=PUBLIC")};
    TInventoryOffer shown;
    TInventoryDialogs dialogs;
    // The offer is passed by reference, and writing to it is how the clerk's choice gets back to
    // ConfirmUser. The copy is taken before the plate is changed, so the checks below see the
    // offer as it was made, with KYX1000 still first.
    dialogs.Confirm = [&](TInventoryOffer& offer) {
        shown = offer;
        offer.Plate = QStringLiteral("KYX1003");
        return 1;
    };
    EXPECT_EQ(ConfirmUser(*process, row(), preBuf, dialogs), 1);
    EXPECT_TRUE(shown.PlateShown);
    // Stops the test before first() is called on a list that might be empty.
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
    // The name question depends on this class of answer, so the test stops here if the host gave
    // another one.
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
    // Read before the loop because the "entered names" case overwrites the row with PUBLIC; each
    // pass puts this value back first. It must differ from PUBLIC, or the row couldn't show which
    // name was kept.
    const QString stateLast = field("Own1LastName");
    ASSERT_NE(stateLast, QStringLiteral("PUBLIC"));
    for (const auto& c : cases) {
        row().Edit();
        TDatasetFields(row()).setEditText(QStringLiteral("Own1LastName"), stateLast);
        row().Post();
        QStringList preBuf{QStringLiteral("Own1FirstName=JOHN"), QStringLiteral("Own1LastName=PUBLIC")};
        TInventoryDialogs dialogs;
        // Starts out blank on each pass, so if the question is never asked the name comparisons
        // below fail instead of passing on an earlier case's answer.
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
        // Cancelling leaves both sides alone: the row keeps the state's name and the buffer still
        // holds the entered one. Only taking the state's names removes the entered line from the
        // buffer.
        EXPECT_EQ(preBuf.contains(QStringLiteral("Own1LastName=PUBLIC")), !c.takeState) << c.name;
    }

    // The state's names keep their kinds (person or company) through the restore: the owners' for a deal, the
    // lessees' for a lease. An empty kind of the state's stays empty rather than keeping the entered one.
    const struct {
        const char* name;
        bool lease;
        bool takeState;
        QStringList kindsAfter;
    } kinds[] = {
        {"owners, state's", false, true, {QStringLiteral("Own1Type=C"), QStringLiteral("Own2Type=")}},
        {"owners, entered", false, false, {QStringLiteral("Own1Type=I"), QStringLiteral("Own2Type=I")}},
        {"lessees, state's", true, true, {QStringLiteral("LeaseNameType=C"), QStringLiteral("Lease2NameType=")}},
        {"lessees, entered", true, false, {QStringLiteral("LeaseNameType=I"), QStringLiteral("Lease2NameType=I")}},
    };
    for (const auto& k : kinds) {
        const QString first = k.lease ? QStringLiteral("LeaseNameType") : QStringLiteral("Own1Type");
        const QString second = k.lease ? QStringLiteral("Lease2NameType") : QStringLiteral("Own2Type");
        row().Edit();
        TDatasetFields state(row());
        // For a deal this is the same field as the next line sets, so both write C. For a lease
        // the L here marks the row as one, and the kinds under test are in the lessee fields.
        state.setText(QStringLiteral("Own1Type"), k.lease ? QStringLiteral("L") : QStringLiteral("C"));
        state.setText(first, QStringLiteral("C"));
        state.setText(second, QString());
        row().Post();
        QStringList preBuf{first + QStringLiteral("=I"), second + QStringLiteral("=I")};
        // Added only for a lease, since for a deal the buffer already has an Own1Type line and a
        // second would contradict it.
        if (k.lease)
            preBuf << QStringLiteral("Own1Type=L");
        TInventoryDialogs dialogs;
        dialogs.NameChange = [&](const TNameChoice&, bool& takeState) {
            takeState = k.takeState;
            return 1;
        };
        dialogs.Confirm = [](TInventoryOffer&) { return 1; };
        ASSERT_EQ(ConfirmUser(*process, row(), preBuf, dialogs), 1) << k.name;
        // The kinds are checked in the buffer, not the row. With the state's names taken, the
        // second line must read "Own2Type=" with nothing after the sign; a missing line would fail
        // as well.
        for (const QString& line : k.kindsAfter)
            EXPECT_TRUE(preBuf.contains(line))
                << k.name << ": " << line.toStdString() << " in " << preBuf.join(u'|').toStdString();
    }
}

} // namespace
