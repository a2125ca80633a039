// The "Commit/Abandon" dialog and its confirmation prompt, offscreen: what is shown for a deal, when Accept is
// offered, which deals skip the prompt, a sticker the list does not hold, and the choice read back.
#include "processing/gui/udlgInvConfirm.h"
#include "processing/gui/udlgInvPrompt.h"
#include "support/DialogServiceFixture.h"
#include "support/GuiTestSupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Adds a ready-made offer to the dialog service fixture. The tests vary the tag code and a few
// fields of that offer, then either drive a dialog built from it or let RunInventoryConfirm show
// one.
class InvConfirmTest : public kyxtest::DialogServiceFixture
{
protected:
    // The proposed plate and sticker are the first entries of their lists, so a dialog built from
    // this offer starts with both filled and Accept enabled. Without stickers both the proposal
    // and the list are empty. Fees, vehicle class and notes keep their defaults until a test sets
    // them.
    static TInventoryOffer offer(const QString& tagCode, bool stickersUsed = true)
    {
        TInventoryOffer o;
        o.Control = QStringLiteral("10000001");
        o.PlateTagCode = tagCode;
        o.Plate = QStringLiteral("KYX1000");
        o.Plates = {QStringLiteral("KYX1000"), QStringLiteral("KYX1001")};
        o.StickersUsed = stickersUsed;
        o.Sticker = stickersUsed ? QStringLiteral("S100") : QString();
        o.Stickers = stickersUsed ? QStringList{QStringLiteral("S100"), QStringLiteral("S101")} : QStringList();
        o.Nmvtis = {QStringLiteral("NMVTIS CHECK"), QStringLiteral("NO BRANDS REPORTED")};
        return o;
    }
};

TEST_F(InvConfirmTest, ShowsTheDealAndHidesWhatDoesNotApply)
{
    TInventoryOffer o = offer(QStringLiteral("N"), false);
    o.VehicleClass = QStringLiteral("3");
    TdlgInvConfirm dialog(o);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Commit/Abandon"));
    // The dialog has not been shown here, so isVisible would be false for every child. isHidden
    // tells which controls were hidden on purpose.
    EXPECT_TRUE(dialog.dcSticker->isHidden()) << "stickers no longer used";
    EXPECT_TRUE(dialog.lblSticker->isHidden());
    EXPECT_TRUE(dialog.pnlFee2->isHidden()) << "fee changes not allowed";
    EXPECT_FALSE(dialog.lblWClass->isHidden());
    EXPECT_EQ(dialog.lblWClass->text(), QStringLiteral("WEIGHT CLASS: 3"));
    EXPECT_EQ(dialog.memNMVTIS->toPlainText(), QStringLiteral("NMVTIS CHECK\nNO BRANDS REPORTED"));
    EXPECT_EQ(dialog.dcPlate->currentText(), QStringLiteral("KYX1000"));
    EXPECT_TRUE(dialog.dcPlate->isEnabled());
    // The sticker is empty in this offer, yet Accept is enabled: a drop-down that does not apply
    // must not hold it back.
    EXPECT_TRUE(dialog.btnAccept->isEnabled());

    // The same offer is changed and a second dialog built from it, which turns both conditions
    // round: the fee panel appears, and without a vehicle class the weight class label goes.
    o.FeesEditable = true;
    o.VehicleClass.clear();
    TdlgInvConfirm editable(o);
    EXPECT_FALSE(editable.pnlFee2->isHidden());
    EXPECT_TRUE(editable.lblWClass->isHidden());

    TdlgInvPrompt prompt(QStringLiteral("KYX1000"), {}, {}, false);
    EXPECT_TRUE(prompt.grpSticker->isHidden());
    EXPECT_EQ(prompt.lblWSticker->text(), QStringLiteral("N/A"));
}

// Enter and Tab are swallowed wherever the focus stands: neither commits the plate and stickers nor moves the
// focus on; the dialog stays open until the clerk clicks Accept or Cancel.
TEST_F(InvConfirmTest, EnterAndTabAreSwallowed)
{
    const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Backtab};
    // Five places for the focus times four keys make twenty passes. Each pass builds its own
    // dialog, so one that closed or moved its focus cannot disturb the next.
    for (const char* focused : {"dcPlate", "dcSticker", "btnAccept", "btnCancel", "dlgInvConfirm"}) {
        for (const Qt::Key key : keys) {
            SCOPED_TRACE(std::string(focused) + " key " + std::to_string(key));
            TdlgInvConfirm dialog(offer(QStringLiteral("T")));
            // The window has to be active before a child can hold the application's focus;
            // otherwise focusWidget below would give null.
            guitest::ShowActive(dialog);
            // findChild searches the descendants and not the dialog itself, so the dialog's own
            // name is compared first.
            QWidget* target = dialog.objectName() == QLatin1String(focused)
                                  ? static_cast<QWidget*>(&dialog)
                                  : dialog.findChild<QWidget*>(QLatin1String(focused));
            ASSERT_NE(target, nullptr);
            target->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            // The key goes to the widget that really holds the focus, which need not be the
            // target: a widget may pass the focus on to another.
            QWidget* before = QApplication::focusWidget();
            ASSERT_NE(before, nullptr);
            QTest::keyClick(before, key);
            // QDialog::Rejected is 0 as well, so this check alone would miss a rejected dialog;
            // the visibility check after it catches that case.
            EXPECT_EQ(dialog.result(), 0) << "the key closed the dialog";
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), before) << "the key moved the focus";
        }
    }
    // The clerk's click still commits.
    TdlgInvConfirm dialog(offer(QStringLiteral("T")));
    dialog.show();
    // A T deal skips the prompt, so the click closes the dialog at once and no answer has to be
    // queued.
    dialog.btnAccept->click();
    EXPECT_EQ(dialog.result(), int(mrOk));
}

// Accept follows the text of the drop-downs as it is edited: emptying the sticker disables it, and
// typing S101 enables it again without the dialog being rebuilt.
TEST_F(InvConfirmTest, AcceptNeedsEveryEnabledDropDownFilled)
{
    TdlgInvConfirm dialog(offer(QStringLiteral("N")));
    EXPECT_TRUE(dialog.btnAccept->isEnabled());
    dialog.dcSticker->setEditText(QString());
    EXPECT_FALSE(dialog.btnAccept->isEnabled());
    dialog.dcSticker->setEditText(QStringLiteral("S101"));
    EXPECT_TRUE(dialog.btnAccept->isEnabled());

    // A deal that keeps its plate: the plate cannot be picked, and an empty one does not hold Accept back.
    TInventoryOffer kept = offer(QStringLiteral("TO"));
    // The plate is emptied to show that a disabled drop-down is left out of the rule. With tag
    // code N the same empty field would be an enabled one.
    kept.Plate.clear();
    TdlgInvConfirm keeps(kept);
    EXPECT_FALSE(keeps.dcPlate->isEnabled());
    EXPECT_FALSE(keeps.lblPlate->isEnabled());
    EXPECT_TRUE(keeps.btnAccept->isEnabled());
}

// The sticker is checked before the prompt: S999 is not in the list, so the warning appears, no
// prompt follows and the dialog stays open. With a listed sticker, N asks first and T closes
// directly.
TEST_F(InvConfirmTest, AcceptConfirmsUnlessTheDealSkipsThePrompt)
{
    const struct {
        const char* name;
        const char* tagCode;
        const char* sticker;
        int promptAnswer; // -1: no prompt expected
        int result;
        const char* warning;
    } cases[] = {
        {"confirmed", "N", "S101", mrOk, mrOk, nullptr},
        {"prompt cancelled: stays open", "N", "S101", mrCancel, 0, nullptr},
        {"T deal closes at once", "T", "S101", -1, mrOk, nullptr},
        {"sticker not offered", "N", "S999", -1, 0, "Registration sticker not available"},
    };
    for (const auto& c : cases) {
        // The records of the previous row are dropped here; the count of shown dialogs below is
        // meant for one row.
        svc.Reset();
        TdlgInvConfirm dialog(offer(QString::fromLatin1(c.tagCode)));
        dialog.dcSticker->setEditText(QString::fromLatin1(c.sticker));
        QStringList promptShows;
        if (c.promptAnswer >= 0)
            svc.QueueDialog(
                [&](QDialog& d) {
                    auto& prompt = dynamic_cast<TdlgInvPrompt&>(d);
                    promptShows << prompt.lblPlate->text() << prompt.lblSticker->text();
                    // This value becomes the prompt's result. mrOk lets the confirm dialog close
                    // with mrOk, while mrCancel leaves its result at 0.
                    return c.promptAnswer;
                },
                QStringLiteral("dlgInvPrompt"));
        if (c.warning != nullptr)
            svc.QueueAnswer(mrOk, QString::fromLatin1(c.warning));
        dialog.btnAcceptClick();
        EXPECT_EQ(dialog.result(), c.result) << c.name;
        EXPECT_EQ(svc.PendingAnswers(), 0) << c.name;
        // The condition reads as (prompt or warning) ? 1 : 0. The T row expects 0, so a prompt
        // that appeared there would be noticed.
        EXPECT_EQ(svc.Shown().size(), c.promptAnswer >= 0 || c.warning != nullptr ? 1 : 0) << c.name;
        if (c.promptAnswer >= 0) {
            EXPECT_EQ(promptShows, (QStringList{QStringLiteral("KYX1000"), QString::fromLatin1(c.sticker)})) << c.name;
        }
    }
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'\n').toStdString();
}

// RunInventoryConfirm writes into the offer it is given. The dialog is changed in the same way in
// both passes, so the plate that comes back depends on the answer alone: KYX1001 after mrOk, still
// KYX1000 after mrCancel.
TEST_F(InvConfirmTest, TheChoiceComesBackOnlyWhenCommitted)
{
    for (const int answer : {mrOk, mrCancel}) {
        svc.Reset();
        TInventoryOffer o = offer(QStringLiteral("N"));
        o.Notes = {QStringLiteral("Unable to retrieve list of available weight stickers")};
        // The note is told in a message box of its own, so it needs an answer besides the one for
        // the dialog.
        svc.QueueAnswer(mrOk, QStringLiteral("Unable to retrieve list of available weight stickers"));
        svc.QueueDialog(
            [answer](QDialog& d) {
                // Index 1 is KYX1001, the plate that is not proposed; picking index 0 would make a
                // commit look the same as a cancel.
                dynamic_cast<TdlgInvConfirm&>(d).dcPlate->setCurrentIndex(1);
                return answer;
            },
            QStringLiteral("dlgInvConfirm"));
        EXPECT_EQ(RunInventoryConfirm(o), answer);
        EXPECT_EQ(o.Plate, answer == mrOk ? QStringLiteral("KYX1001") : QStringLiteral("KYX1000"));
        EXPECT_EQ(svc.PendingAnswers(), 0);
    }
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'\n').toStdString();
}

} // namespace
