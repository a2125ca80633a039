// The deal meets a host that refuses it, and a connection that drops mid-exchange: nothing typed is lost and
// the clerk is told once.
#include "JourneyDeal.h"

#include <iostream>

namespace
{

using namespace journey;

struct Trouble {
    const char* fault;
    const char* told;    // what the clerk reads, in part
    const char* further; // what else the clerk is told, in part (empty: nothing)
};

class HostTrouble : public ::testing::TestWithParam<Trouble>
{
};

TEST_P(HostTrouble, NothingTypedIsLostAndTheClerkIsToldOnce)
{
    const Trouble trouble = GetParam();
    Workstation ws;
    QVariantMap before, after;
    QStringList panel;
    ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect(QStringLiteral("dlgInvConfirm"), {}, Press(QStringLiteral("Accept")), -1);
        // The chosen plate and sticker are confirmed as shown.
        ws.Modals().Expect(QStringLiteral("dlgInvPrompt"), {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect({}, QStringLiteral("?"), Press(QStringLiteral("Yes")), -1);
        ws.Modals().Expect({}, {}, Press(QStringLiteral("OK")), -1);
        DealDesk desk(ws, main);
        QWidget* entry = desk.EnterDeal(QLatin1String(kControl));
        ASSERT_NE(entry, nullptr);
        before = desk.Row(QLatin1String(kControl));
        ws.Host().fault(QLatin1String(trouble.fault), 1);
        ws.Modals().ClearShown();
        auto* transmit = entry->findChild<QAction*>(QStringLiteral("MaintTransmit"));
        ASSERT_NE(transmit, nullptr);
        // Done when the screen has its Transmit back and no box is open any more.
        DealDesk::Command(entry, QStringLiteral("MaintTransmit"), Qt::Key_T, [&] {
            return !ws.Modals().Shown().isEmpty() && QApplication::activeModalWidget() == nullptr;
        });
        WaitForRest();
        // Half a second with nothing to wait for, in which a second box about the same trouble would show.
        QTest::qWait(500);
        after = desk.Row(QLatin1String(kControl));
        panel = DealDesk::Errors(entry);
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << "\nPanel:\n  "
              << panel.join(QStringLiteral("\n  ")).toStdString() << std::endl;
    ASSERT_FALSE(before.isEmpty());
    for (const Typed& t : TheDeal())
        EXPECT_EQ(Normal(after.value(QLatin1String(t.column)), t.kind), Normal(before.value(QLatin1String(t.column)), t.kind))
            << t.column;
    EXPECT_NE(after.value(QStringLiteral("TransactionStatus")).toString().toStdString(), "P") << "not taken as pending";
    EXPECT_NE(after.value(QStringLiteral("TransactionStatus")).toString().toStdString(), "T") << "not taken as complete";
    // Told once: one box names the trouble (the panel may keep it as well).
    EXPECT_EQ(ws.Modals().CountShown(QLatin1String(trouble.told)), 1)
        << ws.Modals().Shown().join(QLatin1Char('\n')).toStdString();
    // A deal whose outcome at the host is unknown waits in the recovery list.
    if (*trouble.further != 0) {
        EXPECT_EQ(ws.Modals().CountShown(QLatin1String(trouble.further)), 1)
            << ws.Modals().Shown().join(QLatin1Char('\n')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Journey, HostTrouble,
                         ::testing::Values(Trouble{"refused", "REFUSED", ""},
                                           Trouble{"drop", "connection", "was put in the recovery list"}),
                         [](const auto& suiteCase) { return std::string(suiteCase.param.fault); });

} // namespace
