// A two-step deal whose lien the clerk verified before sending, sent twice from the screen it stays open on:
// after the host's first answer the screen shows what the deal's rules give for it (ready, Transmit enabled),
// so the clerk sends the pending deal on without closing and reopening it.
#include "JourneyDeal.h"

#include <QPointer>
#include <iostream>

namespace
{

using namespace journey;

struct ScreenState {
    QString status;
    bool transmit = false;
    bool marked = false;
};

ScreenState StateOf(QWidget* entry)
{
    ScreenState s;
    s.status = DealDesk::Status(entry);
    if (auto* a = entry->findChild<QAction*>(QStringLiteral("MaintTransmit")))
        s.transmit = a->isEnabled();
    if (auto* form = dynamic_cast<TCustomEntryForm*>(entry); form != nullptr && form->clbControls()->count() > 0)
        s.marked = form->clbControls()->item(0)->checkState() == Qt::Checked;
    return s;
}

TEST(PendingDeal, SentTwiceFromTheOpenScreen)
{
    Workstation ws;
    ScreenState afterAnswer;
    QStringList statuses;
    bool verified = false;
    ws.Run([&](TfrmParent& main) {
        DealDesk desk(ws, main);
        const QString control = QLatin1String(kControl);
        const QPointer<QWidget> entry = desk.NewDeal(control);
        ASSERT_NE(entry, nullptr) << "the entry screen did not open";
        DealDesk::TypeDeal(entry);
        DealDesk::Page(entry, QStringLiteral("Lien"));
        auto* lienVerified = entry->findChild<QAbstractButton*>(QStringLiteral("chkLienVerified"));
        ASSERT_NE(lienVerified, nullptr);
        Focus(lienVerified);
        Key(lienVerified, Qt::Key_Space);
        Key(lienVerified, Qt::Key_Tab);
        verified = lienVerified->isChecked();
        DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S,
                          [&] { return desk.Row(control).value(QStringLiteral("LienCheck")) == QLatin1String("Y"); });
        ws.Modals().Expect(QStringLiteral("dlgInvConfirm"), {}, Press(QStringLiteral("Accept")), -1);
        ws.Modals().Expect({}, QStringLiteral("?"), Press(QStringLiteral("Yes")), -1);
        ws.Modals().Expect({}, {}, Press(QStringLiteral("OK")), -1);
        statuses << desk.StatusOf(control);
        DealDesk::Command(entry, QStringLiteral("MaintTransmit"), Qt::Key_T,
                          [&] { return desk.StatusOf(control) == QLatin1String("P"); });
        statuses << desk.StatusOf(control);
        QTest::qWait(300);
        afterAnswer = StateOf(entry);
        Shot(entry, QStringLiteral("pending-answered"), true);
        DealDesk::Command(entry, QStringLiteral("MaintTransmit"), Qt::Key_T,
                          [&] { return desk.StatusOf(control) == QLatin1String("T"); });
        statuses << desk.StatusOf(control);
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(verified) << "Lien Verified could not be checked";
    EXPECT_EQ(statuses.join(QLatin1Char(' ')).toStdString(), "N P T");
    EXPECT_EQ(afterAnswer.status, QStringLiteral("Ready")) << "the screen after the host's first answer";
    EXPECT_TRUE(afterAnswer.transmit) << "Transmit stays disabled after the host's first answer";
    EXPECT_TRUE(afterAnswer.marked) << "the deal is not marked ready in the edit list";
}

} // namespace
