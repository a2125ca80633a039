// The widget presenter of the dialog service: modal dialogs answered by a test, and real boxes, text questions
// and file boxes on screen.
#include "framework/gui/WidgetDialogPresenter.h"
#include "support/DialogServiceFixture.h"
#include "support/LabelFit.h"
#include "support/GuiTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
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

// Enter on a question presses the button it names as its default, No where Yes is hard to take back; a question
// that names none answers Enter with its first button, Yes.
TEST_F(WidgetDialogPresenterTest, EnterOnABoxPressesTheButtonItNamesTheDefault)
{
    const struct {
        std::optional<TMsgDlgBtn> named;
        int result;
    } cases[] = {{std::nullopt, mrYes}, {mbNo, mrNo}, {mbYes, mrYes}};
    svc.SetMode(TDialogService::Mode::Interactive);
    for (const auto& c : cases) {
        QString focused;
        QTimer::singleShot(0, [&focused] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            focused = box->defaultButton() != nullptr ? box->defaultButton()->text() : QString();
            QTest::keyClick(box, Qt::Key_Return);
        });
        TMessageBoxRequest request;
        request.text = QStringLiteral("Post it again?");
        request.type = mtConfirmation;
        request.buttons = mbYesNo;
        request.defaultButton = c.named;
        EXPECT_EQ(TDialogService::Instance().MessageBox(request), c.result) << focused.toStdString();
        EXPECT_EQ(TDialogService::Instance().Shown().back().defaultButton, c.named);
    }
    svc.SetMode(TDialogService::Mode::Scripted);
}

// A box whose text holds a long address without blanks (the live chat's, when no browser starts) wraps it at the
// box's edge: every line of the text shown fits the width it is given, all lines show, and the box's text is the
// address as it was given, without a character added.
TEST_F(WidgetDialogPresenterTest, ALongAddressWrapsInsteadOfBeingCut)
{
    const QString text = QStringLiteral(
        "No web browser could be started to show the XOQ live chat; its address is "
        "https://chat.example.com/ChatNoSC/servlet/AppMain?__lFILE=LaunchNoSC.jsp&OriginalQueue=NA+DIV-XOQ+SPT-PA+1+EN+"
        "CH&custName=Jane+Clerkson&ChatNotAvailableURI=InternalChatNotAvailable.html&CRM=Desk&customerCMF=C1234");
    svc.SetMode(TDialogService::Mode::Interactive);
    QStringList overflow;
    QString boxText;
    int shownLines = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        guitest::DeliverPosted(); // the box's layout, which wraps the text
        boxText = box->text();
        const kyxtest::LabelFit fit = kyxtest::FitOfLabels(box);
        shownLines = fit.lines;
        overflow = fit.cut + fit.tooShort;
        box->accept();
    });
    MessageDlg(text, mtInformation, mbOK);
    svc.SetMode(TDialogService::Mode::Scripted);
    EXPECT_GT(shownLines, 2);
    EXPECT_TRUE(overflow.isEmpty()) << overflow.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(boxText, text);
}

// On screen a text question is Qt's input box with the caption, prompt and default it was given.
TEST_F(WidgetDialogPresenterTest, InteractiveQuestionShowsTheInputBoxWithItsDefault)
{
    svc.SetMode(TDialogService::Mode::Interactive);
    QString title, label, offered;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        label = box->labelText();
        offered = box->textValue();
        box->setTextValue(QStringLiteral("B7"));
        box->accept();
    });
    const std::optional<QString> typed =
        InputQuery(QStringLiteral("Change Control Number"), QStringLiteral("Control Number:"), QStringLiteral("A1"));
    svc.SetMode(TDialogService::Mode::Scripted);
    EXPECT_EQ(typed, QStringLiteral("B7"));
    EXPECT_EQ(title, QStringLiteral("Change Control Number"));
    EXPECT_EQ(label, QStringLiteral("Control Number:"));
    EXPECT_EQ(offered, QStringLiteral("A1"));
}

// On screen a file name is chosen in Qt's file box, with the caption and filter given; closing it cancels.
TEST_F(WidgetDialogPresenterTest, InteractiveFileBoxShowsItsCaptionAndFilter)
{
    svc.SetMode(TDialogService::Mode::Interactive);
    QString title;
    QStringList filters;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        filters = box->nameFilters();
        box->reject();
    });
    const QString name =
        AskOpenFileName(nullptr, QStringLiteral("Load"), QString(), QStringLiteral("QuickReport files (*.qrp)"));
    svc.SetMode(TDialogService::Mode::Scripted);
    EXPECT_EQ(name, QString());
    EXPECT_EQ(title, QStringLiteral("Load"));
    EXPECT_EQ(filters, QStringList{QStringLiteral("QuickReport files (*.qrp)")});
}

// The type chosen in a save box decides the file's type and is handed back: a name without any full stop gets the
// type's extension, a name with one is kept as typed. The name is typed into the box key by key, full stops
// included.
TEST_F(WidgetDialogPresenterTest, ASaveBoxNameGetsTheExtensionOfTheChosenType)
{
    const QString filter =
        QStringLiteral("QuickReport files (*.qrp);;PDF files (*.pdf);;Excel files (*.xlsx);;All files (*)");
    const struct {
        const char* typed;
        const char* type;
        const char* saved;
    } cases[] = {{"rep", "PDF files (*.pdf)", "rep.pdf"},
                 {"rep.pdf", "PDF files (*.pdf)", "rep.pdf"},
                 {"REP.PDF", "PDF files (*.pdf)", "REP.PDF"},
                 {"rep.pdf", "Excel files (*.xlsx)", "rep.pdf"},
                 {"rep", "QuickReport files (*.qrp)", "rep.qrp"},
                 {"rep.pdf", "QuickReport files (*.qrp)", "rep.pdf"},
                 {"rep.v2", "All files (*)", "rep.v2"}};
    const QString folder = QDir::tempPath();
    svc.SetMode(TDialogService::Mode::Interactive);
    for (const auto& c : cases) {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box->selectNameFilter(QString::fromLatin1(c.type));
            auto* name = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->clear();
            QTest::keyClicks(name, QString::fromLatin1(c.typed));
            QTest::keyClick(name, Qt::Key_Return);
        });
        QString chosen;
        const QString saved = AskSaveFileName(nullptr, QStringLiteral("Save"), folder, filter, &chosen);
        EXPECT_EQ(saved, QDir(folder).filePath(QString::fromLatin1(c.saved))) << c.typed << " as " << c.type;
        EXPECT_EQ(chosen, QString::fromLatin1(c.type)) << c.typed;
    }
    svc.SetMode(TDialogService::Mode::Scripted);
}
