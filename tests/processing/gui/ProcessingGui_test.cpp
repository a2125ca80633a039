// The captioned message box: the captions go to the buttons in their standard order, the answer is the modal
// result of the button; the engine's call reaches it only in an interactive run.
#include "processing/gui/ProcessingGui.h"
#include "processing/inquiries/udmProcessInquiry.h"
#include "processing/lookups/udmProcessImported.h"
#include "processing/records/CustomMsgDlg.h"
#include "processing/records/ProcessWindows.h"
#include "support/DialogServiceFixture.h"

#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace
{

using CaptionedBoxTest = kyxtest::DialogServiceFixture;

// Each row queues a callback that plays the clerk: it reads the title and button texts from the
// live box, then returns mrOk, which must come back as the answer. The second row hands over one
// caption for three buttons: "Keep" takes the place of the Yes text, while No and Cancel keep the
// texts they had.
TEST_F(CaptionedBoxTest, CaptionsGoToTheButtonsInOrder)
{
    const struct {
        const char* name;
        TMsgDlgButtons buttons;
        QStringList captions;
        QStringList texts;
    } cases[] = {
        {"print or cancel", TMsgDlgButtons{mbOK | mbCancel}, {QStringLiteral("Print"), QStringLiteral("Cancel")},
         {QStringLiteral("Print"), QStringLiteral("Cancel")}},
        {"fewer captions than buttons", mbYesNoCancel, {QStringLiteral("Keep")},
         {QStringLiteral("Keep"), QStringLiteral("&No"), QStringLiteral("Cancel")}},
    };
    for (const auto& c : cases) {
        QStringList texts;
        QString title;
        // The texts are copied out inside the callback because the box belongs to
        // ShowCustomMsgDlg; the checks below run after that call has returned. The reference cast
        // throws std::bad_cast if the dialog is not a QMessageBox.
        svc.QueueDialog([&](QDialog& d) {
            auto& box = dynamic_cast<QMessageBox&>(d);
            title = box.windowTitle();
            for (QAbstractButton* b : box.buttons())
                texts << b->text();
            return mrOk;
        });
        TMessageBoxRequest request;
        request.caption = QStringLiteral("Error");
        request.text = QStringLiteral("NO DRIVER RECORD FOUND");
        request.type = mtError;
        request.buttons = c.buttons;
        EXPECT_EQ(ShowCustomMsgDlg(request, c.captions), mrOk) << c.name;
        EXPECT_EQ(title, QStringLiteral("Error")) << c.name;
        // The box may lay its buttons out in the platform's order; every caption is on one of them.
        texts.sort();
        QStringList expected = c.texts;
        expected.sort();
        EXPECT_EQ(texts, expected) << c.name;
    }
}

// The service's mode decides who answers the same CustomMsgDlg call. In the scripted run the
// queued mrCancel comes back and the captions play no part; in the interactive run the presenter
// is called and its mrOk comes back.
TEST_F(CaptionedBoxTest, ScriptedRunsAnswerAsAStandardBox)
{
    int presented = 0;
    // The comma operator counts the call and then yields mrOk. The queued answer is mrCancel, so
    // the returned value alone tells which of the two paths replied.
    const TCustomMsgDlgPresenter box = [&](const TMessageBoxRequest&, const QStringList&) { return ++presented, mrOk; };
    svc.QueueAnswer(mrCancel, QStringLiteral("refused"));
    EXPECT_EQ(CustomMsgDlg(box, QStringLiteral("refused"), mtError, TMsgDlgButtons{mbOK | mbCancel},
                           {QStringLiteral("Print"), QStringLiteral("Cancel")}, QStringLiteral("Error")),
              mrCancel);
    EXPECT_EQ(presented, 0);
    ASSERT_EQ(svc.Shown().size(), 1);
    EXPECT_EQ(svc.Shown()[0].caption, QStringLiteral("Error"));
    svc.SetMode(TDialogService::Mode::Interactive);
    EXPECT_EQ(CustomMsgDlg(box, QStringLiteral("refused"), mtError, TMsgDlgButtons{mbOK}, {}, QStringLiteral("Error")),
              mrOk);
    // The scripted mode is put back right after the interactive call. EXPECT_EQ does not leave the
    // test on a mismatch, so this line is reached even when the comparison above fails.
    svc.SetMode(TDialogService::Mode::Scripted);
    EXPECT_EQ(presented, 1);
}

} // namespace

namespace
{

TEST(ProcessingGuiInstall, BindsTheDialogsAndProgressWindows)
{
    TProcessWindows windows;
    bool logged = false;
    // The callback is set before the filling and flips a flag when called, so the later call
    // proves that this very callback survived and not merely that some callback is there.
    windows.RecoveryLog = [&logged](const QString&, const QString&) { logged = true; };
    FillProcessingWindows(windows);
    EXPECT_TRUE(windows.Inventory.Confirm && windows.Inventory.NameChange);
    EXPECT_TRUE(windows.CaptionedBox);
    EXPECT_TRUE(windows.Backout);
    EXPECT_TRUE(windows.Inquiry.AfterSend);
    // What is not a window is left as it was.
    ASSERT_TRUE(windows.RecoveryLog);
    windows.RecoveryLog(QString(), QString());
    EXPECT_TRUE(logged);
    ASSERT_TRUE(windows.Inquiry.MakeProgress);
    std::unique_ptr<IInquiryProgress> progress = windows.Inquiry.MakeProgress();
    // Start comes first and Finish last. One step out of three is taken, so Finish also has to
    // cope with a run that ends early.
    progress->Start(3);
    progress->SetCaption(QStringLiteral("Initializing communication"));
    progress->Step();
    EXPECT_FALSE(progress->Cancelled());
    progress->Finish();
    const TImportProgress validation = ImportValidationProgress();
    ASSERT_TRUE(validation.Show && validation.Position && validation.Hide);
    // The three calls go in the order an import uses them: shown with a range of 6, moved to 3,
    // hidden. No check follows; the test passes if they run through.
    validation.Show(QStringLiteral("Validating imported data..."), 6);
    validation.Position(3);
    validation.Hide();
}

} // namespace
