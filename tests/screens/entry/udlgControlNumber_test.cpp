// The control-number dialogs as the clerk uses them: the number typed in upper case, OK only while there is one,
// the length each dialog allows, and a used number refused with the dialog left open.
#include "platform/ui/DialogService.h"
#include "screens/entry/udlgControlNumber.h"
#include "support/GuiTestSupport.h"
#include "support/QStringPrinter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// A store over a few used numbers and a counter, as the close check sees them.
struct Numbers {
    // Kept in upper case because the lookup in store() raises its argument first: "i0000001" finds
    // "I0000001".
    QSet<QString> used{QStringLiteral("I0000001")};
    QString counter = QStringLiteral("I0000005");
    // Stays empty until changeKey runs, so an empty row means that no number was taken.
    QString row;
    // The functions capture this object, so it must outlive the dialog that is given the store.
    TControlNumberStore store()
    {
        TControlNumberStore s;
        s.used = [this](const QString& n) { return used.contains(n.toUpper()); };
        // Records the number in place of a table's key change and answers true, which lets the
        // dialog close as accepted.
        s.changeKey = [this](const QString& n) {
            row = n;
            return true;
        };
        s.automatic = [] { return true; };
        // The dialog hands over a function from the old counter to the new one; applying it here
        // makes its decision readable in counter afterwards.
        s.moveCounter = [this](const std::function<QString(const QString&)>& next) { counter = next(counter); };
        return s;
    }
};

// Runs the dialog with the clerk's typing and clicks (the action), returning the modal result.
template <class Dialog>
int RunDialog(Dialog& dialog, const std::function<int(TdlgControlNumber&)>& clerk)
{
    // The clerk's action must be queued before Execute, which runs the modal dialog and calls it.
    // The cast holds only for dialogs whose form is a TdlgControlNumber.
    TDialogService::Instance().QueueDialog([&clerk](QDialog& d) { return clerk(static_cast<TdlgControlNumber&>(d)); });
    return dialog.Execute();
}
} // namespace

TEST(ControlNumberDialog, EachDialogHasItsCaptionLabelAndLength)
{
    // The entries stand in the same order as the dialogs array below, since one index reads both.
    const struct {
        const char* caption;
        const char* label;
        int length;
    } expected[] = {{"Change Control Number", "Enter new Control #:", 8},
                    {"Control Number", "Enter Control #:", 8},
                    {"Recover Control/WID Number", "Enter Control/WID #:", 22}};
    TChangeControlNumberDialog change;
    // Emptied so that the typed letters alone make up the text whose length is measured.
    change.Proposal = {};
    TInqControlNumberDialog inquiry;
    inquiry.Proposal = {};
    TRecoverControlNumberDialog recover;
    TControlNumberDialog* dialogs[] = {&change, &inquiry, &recover};
    for (int i = 0; i < 3; ++i) {
        RunDialog(*dialogs[i], [&](TdlgControlNumber& form) {
            EXPECT_EQ(form.windowTitle(), QString::fromLatin1(expected[i].caption));
            EXPECT_EQ(form.lblControlNumber->text(), QString::fromLatin1(expected[i].label));
            // The alphabet's 26 letters exceed the largest limit, 22, so each edit has to cut the
            // text: to 8, 8 and 22 characters.
            QTest::keyClicks(form.edtControlNo, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
            EXPECT_EQ(form.edtControlNo->text().size(), expected[i].length) << expected[i].caption;
            // Cancelling ends the dialog without a number being taken, so these dialogs need no
            // store.
            return int(mrCancel);
        });
    }
}

TEST(ControlNumberDialog, OkOnlyWithANumberAndAUsedNumberKeepsTheDialogOpen)
{
    Numbers numbers;
    TInqControlNumberDialog dialog;
    dialog.Store = numbers.store();
    dialog.Proposal = [&numbers] { return numbers.counter; };
    QStringList told;
    // The service is shared and this handler captures the local told, so the earlier handler is
    // kept and put back once the dialog is done.
    const auto previous = TDialogService::Instance().SetUnansweredHandler([&](const QString& d) { told << d; });
    const int result = RunDialog(dialog, [&](TdlgControlNumber& form) {
        EXPECT_EQ(form.edtControlNo->text(), QStringLiteral("I0000005")) << "the company's next number is proposed";
        form.edtControlNo->clear();
        EXPECT_FALSE(form.btnDone->isEnabled());
        // Typed in lower case to show the upper-casing and, in the same step, to arrive at the
        // number that is already used.
        QTest::keyClicks(form.edtControlNo, QStringLiteral("i0000001"));
        EXPECT_EQ(form.edtControlNo->text(), QStringLiteral("I0000001"));
        EXPECT_TRUE(form.btnDone->isEnabled());
        // Staying open is read from isVisible, so the form has to be visible before the click.
        form.show();
        form.btnDone->click();
        EXPECT_TRUE(form.isVisible()) << "a used number is refused and the dialog stays";
        EXPECT_EQ(form.result(), 0);
        // This number is free and lies below the counter I0000005, so it is accepted without the
        // counter having to move.
        form.edtControlNo->setText(QStringLiteral("I0000003"));
        form.btnDone->click();
        EXPECT_FALSE(form.isVisible());
        // Execute's result comes from what the clicks did to the form, not from a fixed answer.
        return form.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
    });
    TDialogService::Instance().SetUnansweredHandler(previous);
    EXPECT_EQ(result, mrOk);
    // One message for the refused click and none for the accepted one.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("The Control Number you selected already exists.\r\nPlease enter a "
                                                 "new Control Number or Cancel.")))
        << told[0].toStdString();
    EXPECT_EQ(dialog.ControlNumber, QStringLiteral("I0000003"));
    EXPECT_EQ(numbers.row, QStringLiteral("I0000003"));
    EXPECT_EQ(numbers.counter, QStringLiteral("I0000005")) << "a free number below the counter leaves it";
}

TEST(ControlNumberDialog, CancelChangesNothing)
{
    Numbers numbers;
    TChangeControlNumberDialog dialog;
    dialog.Store = numbers.store();
    // A number is on offer here, so the empty row afterwards shows that Cancel did not take it.
    dialog.Proposal = [] { return QStringLiteral("00000777"); };
    EXPECT_EQ(RunDialog(dialog, [](TdlgControlNumber& form) {
                  form.show();
                  form.btnCancel->click();
                  return form.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
              }),
              mrCancel);
    EXPECT_TRUE(numbers.row.isEmpty());
    EXPECT_EQ(numbers.counter, QStringLiteral("I0000005"));
}

// The form keeps its number, its buttons, their captions and their tab order.
TEST(ControlNumberDialog, TheControlsKeepTheirCaptionsAndTabOrder)
{
    TdlgControlNumber form;
    // Each entry is the object name, followed for a button by its caption in quotes, so a renamed
    // control, a new caption or a moved tab stop fails here.
    EXPECT_EQ(guitest::FocusOrder(form), QStringList({"edtControlNo", "btnDone '&OK'", "btnCancel '&Cancel'"}));
    EXPECT_EQ(guitest::LabelBuddies(form), QStringList{"Enter new Control #:>edtControlNo"});
}
