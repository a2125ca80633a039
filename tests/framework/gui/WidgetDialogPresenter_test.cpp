// The widget presenter of the dialog service: modal dialogs answered by a test, and real boxes on screen.
#include "support/DialogServiceFixture.h"
#include "framework/gui/WidgetDialogPresenter.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

using WidgetDialogPresenterTest = kyxtest::DialogServiceFixture;

} // namespace

TEST_F(WidgetDialogPresenterTest, ModalDialogRunsTheQueuedActionWithoutShowing)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("dlgRecover"));
    auto* edit = new QLineEdit(&dialog);
    svc.QueueDialog(
        [edit](QDialog& d) {
            EXPECT_FALSE(d.isVisible());
            edit->setText(QStringLiteral("CTL123"));
            return mrOk;
        },
        QStringLiteral("dlgRecover"));
    EXPECT_EQ(ExecModal(dialog), mrOk);
    EXPECT_EQ(edit->text(), QStringLiteral("CTL123"));
    EXPECT_EQ(dialog.result(), mrOk);
    EXPECT_EQ(svc.Shown().back().kind, TDialogRecord::ModalDialog);
}

TEST_F(WidgetDialogPresenterTest, UnansweredModalDialogIsCancelled)
{
    QDialog dialog;
    EXPECT_EQ(ExecModal(dialog), mrCancel);
    EXPECT_EQ(unanswered.size(), 1);
}

TEST_F(WidgetDialogPresenterTest, InteractiveBoxReturnsTheClickedButton)
{
    svc.SetMode(TDialogService::Mode::Interactive);
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("&No"))
                b->click();
    });
    const int result = MessageDlg(QStringLiteral("Save?"), mtConfirmation, mbYesNoCancel);
    svc.SetMode(TDialogService::Mode::Scripted);
    EXPECT_EQ(result, mrNo);
}
