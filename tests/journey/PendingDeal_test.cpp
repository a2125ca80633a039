// A two-step deal whose lien the clerk verified before sending, sent twice from the screen it stays open on:
// after the host's first answer the screen shows what the deal's rules give for it (ready, Transmit enabled),
// so the clerk sends the pending deal on without closing and reopening it.
#include "JourneyDeal.h"

#include <QPointer>
#include <QToolButton>
#include <iostream>

namespace
{

using namespace journey;

// The message panel's line on a pending deal that only its unverified lien holds back.
constexpr const char* kLienHold = "Lien - Lien Verified: not checked. The deal stays pending, and Transmit is not "
                                  "offered, until its lien is verified.";

// A snapshot held by value, so the expectations can read it after Run has returned. A control that
// StateOf does not find leaves its flag false, which reads as not offered or not marked.
struct ScreenState {
    QString status;
    bool transmit = false;
    bool marked = false;
    QStringList panel;
};

// Looks the controls up afresh on each call, so it can be polled while the screen changes. The
// entry screen must still be open, because the pointer is used without a check.
ScreenState StateOf(QWidget* entry)
{
    ScreenState s;
    s.status = DealDesk::Status(entry);
    s.panel = DealDesk::Errors(entry);
    if (auto* a = entry->findChild<QAction*>(QStringLiteral("MaintTransmit")))
        s.transmit = a->isEnabled();
    // Only the first row of the edit list is read. The count is tested first because item(0) of an
    // empty list is null.
    if (auto* form = dynamic_cast<TCustomEntryForm*>(entry); form != nullptr && form->clbControls()->count() > 0)
        s.marked = form->clbControls()->item(0)->checkState() == Qt::Checked;
    return s;
}

TEST(PendingDeal, SentTwiceFromTheOpenScreen)
{
    Workstation ws;
    // Results live outside the lambda because a failed ASSERT leaves only the lambda: the
    // expectations after Run are still evaluated, then against these initial values.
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
        // Space toggles the box, so this relies on it starting unchecked. Tab then moves the focus
        // on as a clerk would, and the state is read only after that.
        Key(lienVerified, Qt::Key_Space);
        Key(lienVerified, Qt::Key_Tab);
        verified = lienVerified->isChecked();
        // The save counts as done when the deal's row holds LienCheck = Y, so the check mark has
        // been stored before the deal is sent.
        DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S,
                          [&] { return desk.Row(control).value(QStringLiteral("LienCheck")) == QLatin1String("Y"); });
        // These answers are set up once, ahead of the first Transmit, and nothing is set up again
        // before the second.
        ws.Modals().Expect(QStringLiteral("dlgInvConfirm"), {}, Press(QStringLiteral("Accept")), -1);
        ws.Modals().Expect({}, QStringLiteral("?"), Press(QStringLiteral("Yes")), -1);
        ws.Modals().Expect({}, {}, Press(QStringLiteral("OK")), -1);
        statuses << desk.StatusOf(control);
        DealDesk::Command(entry, QStringLiteral("MaintTransmit"), Qt::Key_T,
                          [&] { return desk.StatusOf(control) == QLatin1String("P"); });
        statuses << desk.StatusOf(control);
        // The row can turn to P before the screen has caught up, so the second send waits until
        // status, Transmit and the mark all agree in one snapshot. The result of the wait is not
        // tested: the expectations on afterAnswer show which of the three was missing.
        WaitForRest([&] {
            const ScreenState now = StateOf(entry);
            return now.status == QLatin1String("Ready") && now.transmit && now.marked;
        });
        afterAnswer = StateOf(entry);
        Shot(entry, QStringLiteral("pending-answered"), true);
        DealDesk::Command(entry, QStringLiteral("MaintTransmit"), Qt::Key_T,
                          [&] { return desk.StatusOf(control) == QLatin1String("T"); });
        statuses << desk.StatusOf(control);
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(verified) << "Lien Verified could not be checked";
    // One string checks both values and order: N once saved, P after the first send, T after the
    // second. A deal still pending after the second send would give "N P P".
    EXPECT_EQ(statuses.join(QLatin1Char(' ')).toStdString(), "N P T");
    EXPECT_EQ(afterAnswer.status, QStringLiteral("Ready")) << "the screen after the host's first answer";
    EXPECT_TRUE(afterAnswer.transmit) << "Transmit stays disabled after the host's first answer";
    EXPECT_TRUE(afterAnswer.marked) << "the deal is not marked ready in the edit list";
    // Searches the joined panel text for the field's name, so a differently worded line about Lien
    // Verified fails here too.
    EXPECT_FALSE(afterAnswer.panel.join(u'\n').contains(QStringLiteral("Lien Verified")))
        << "a verified lien holds nothing: " << afterAnswer.panel.join(u'|').toStdString();
}

// A deal pending at the host, its lien not verified, is sent again with Correction: the host takes it, the deal
// stays pending, and the clerk is told so in a box (no host message appears under the pages for an acceptance).
// Meanwhile the message panel says why Transmit is not offered: the lien is not verified.
TEST(PendingDeal, ACorrectionSaysWhatTheHostAnswered)
{
    Workstation ws;
    QStringList statuses;
    QStringList panel;
    // Both flags start at the value that fails their expectation, so a run that stops early cannot
    // pass on them.
    bool transmitOffered = true;
    bool offered = false;
    const QString told = QStringLiteral("The host accepted the correction of control %1").arg(QLatin1String(kControl));
    ws.Run([&](TfrmParent& main) {
        DealDesk desk(ws, main);
        const QString control = QLatin1String(kControl);
        const QPointer<QWidget> entry = desk.NewDeal(control);
        ASSERT_NE(entry, nullptr) << "the entry screen did not open";
        DealDesk::TypeDeal(entry);
        // The lien box is left alone here. Any non-empty status shows that the deal now has a row.
        DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S,
                          [&] { return !desk.StatusOf(control).isEmpty(); });
        ws.Modals().Expect(QStringLiteral("dlgInvConfirm"), {}, Press(QStringLiteral("Accept")), -1);
        ws.Modals().Expect({}, QStringLiteral("?"), Press(QStringLiteral("Yes")), -1);
        ws.Modals().Expect({}, told, Press(QStringLiteral("OK")));
        ws.Modals().Expect({}, {}, Press(QStringLiteral("OK")), -1);
        DealDesk::Command(entry, QStringLiteral("MaintTransmit"), Qt::Key_T,
                          [&] { return desk.StatusOf(control) == QLatin1String("P"); });
        statuses << desk.StatusOf(control);
        // The match is on a whole panel line, not part of one. If the line does not come within 5
        // seconds the test goes on, and the expectation on the panel prints what was there
        // instead.
        WaitFor([&] { return DealDesk::Errors(entry).contains(QLatin1String(kLienHold)); }, 5000);
        panel = DealDesk::Errors(entry);
        transmitOffered = entry->findChild<QAction*>(QStringLiteral("MaintTransmit"))->isEnabled();
        Shot(entry, QStringLiteral("pending-lien-not-verified"), true);
        auto* correction = entry->findChild<QAction*>(QStringLiteral("tlbCorrection"));
        ASSERT_NE(correction, nullptr);
        WaitForRest([&] { return correction->isEnabled(); });
        offered = correction->isEnabled();
        // Correction is pressed through a visible button that carries the action, not by
        // triggering the action, so the test also needs the button to be on the screen.
        for (QToolButton* b : entry->findChildren<QToolButton*>())
            if (b->defaultAction() == correction && b->isVisible())
                Click(b);
        // The deal is P both before and after the correction, so its status cannot show that the
        // answer has come. The box is what to wait for, and the second status is read after it.
        EXPECT_TRUE(WaitFor([&] { return ws.Modals().CountShown(told) > 0; }, 20000)) << "no word of the answer";
        statuses << desk.StatusOf(control);
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    EXPECT_TRUE(offered) << "Correction is not offered for the pending deal";
    EXPECT_FALSE(transmitOffered);
    EXPECT_TRUE(panel.contains(QLatin1String(kLienHold))) << "the panel says: " << panel.join(u'|').toStdString();
    EXPECT_EQ(statuses.join(QLatin1Char(' ')).toStdString(), "P P");
    // The wait above is met by one box or more; this also rules out the clerk being told twice.
    EXPECT_EQ(ws.Modals().CountShown(told), 1);
}

} // namespace
