/*
 * Drives the password dialog and its CA variant through their widgets, with a fixed key and a
 * fixed day, so that the test can compute the code each form expects. The fixture hands a form its
 * key, day and user before a test touches it, and the expected codes come from the same two
 * constants. A refused code brings up a message through the shared dialog service, so a test
 * queues the answer before it presses OK and afterwards checks that nothing is left in the queue.
 */
#include "admin/gui/udlgPassword.h"
#include "platform/ui/DialogService.h"
#include "support/GuiTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace
{
const QByteArray kKey = QByteArray::fromHex("00112233445566778899aabbccddeeff");
const QDate kToday(2024, 3, 31);

QString codeOf(TAccessVariant variant, const QDate& day = kToday)
{
    // The result is dereferenced unchecked, so the key, day and variant passed in must yield a
    // code. QString::number adds no padding.
    return QString::number(*AccessCodeOfDay(kKey, day, variant));
}

class PasswordDialogTest : public ::testing::Test
{
protected:
    // The service is a singleton: an answer left queued by one test would otherwise be used up by
    // the next.
    void SetUp() override { TDialogService::Instance().Reset(); }
    void TearDown() override { TDialogService::Instance().Reset(); }
    template <class Form> std::unique_ptr<Form> make(const QString& user = QStringLiteral("clerk1"))
    {
        std::unique_ptr<Form> form(MakeKyxForm<Form>());
        form->SetSupportKey(kKey);
        form->SetToday(kToday);
        form->Prepare(user);
        return form;
    }
};

TEST_F(PasswordDialogTest, OkOnlyWhileBothFieldsHoldText)
{
    auto form = make<TPasswordDialogForm>(QString());
    EXPECT_FALSE(form->OKBtn()->isEnabled());
    form->Password()->setText(QStringLiteral("1"));
    EXPECT_FALSE(form->OKBtn()->isEnabled()); // empty user id
    form->UserID()->setText(QStringLiteral("CLERK1"));
    EXPECT_TRUE(form->OKBtn()->isEnabled());
    EXPECT_TRUE(form->OKBtn()->isDefault());
    form->Password()->clear();
    EXPECT_FALSE(form->OKBtn()->isEnabled());
    // Prepare is given clerk1 and the field shows CLERK1, so the user id is put in upper case on
    // its way in.
    EXPECT_EQ(make<TPasswordDialogForm>(QStringLiteral("clerk1"))->UserID()->text(), QStringLiteral("CLERK1"));
    EXPECT_EQ(form->Password()->maxLength(), 8);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Password Entry"));
}

TEST_F(PasswordDialogTest, CodesOfTheDayPerForm)
{
    struct Case {
        bool ca;
        QString user;
        QString typed;
        bool accepted;
    };
    // QWZJ takes the Alternate code and is refused the Standard one, and the CA form refuses
    // Standard too. The code of addDays(-1), 30 March 2024, has expired by kToday. 12A45678 is
    // eight characters long, so the field's limit of 8 does not cut it before the check.
    const Case cases[] = {
        {false, QStringLiteral("CLERK1"), codeOf(TAccessVariant::Standard), true},
        {false, QStringLiteral("QWZJ"), codeOf(TAccessVariant::Alternate), true},
        {false, QStringLiteral("QWZJ"), codeOf(TAccessVariant::Standard), false},
        {true, QStringLiteral("CLERK1"), codeOf(TAccessVariant::CA), true},
        {true, QStringLiteral("CLERK1"), codeOf(TAccessVariant::Standard), false},
        {false, QStringLiteral("CLERK1"), codeOf(TAccessVariant::Standard, kToday.addDays(-1)), false},
        {false, QStringLiteral("CLERK1"), QStringLiteral("12A45678"), false},
    };
    for (const Case& c : cases) {
        // The CA form is held through a pointer to its base, so both kinds run the same steps
        // below.
        auto form = c.ca ? std::unique_ptr<TPasswordDialogForm>(make<TCAPasswordDialogForm>(c.user))
                         : make<TPasswordDialogForm>(c.user);
        form->Password()->setText(c.typed);
        // Must be queued before the click, which brings the message up at once. An accepted code
        // shows no message, so an answer queued for it would still be pending at the end.
        if (!c.accepted)
            TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Invalid password, please contact XOQ "
                                                                        "Customer Support."));
        form->OKBtn()->click();
        EXPECT_EQ(form->result(), c.accepted ? 1 : 0) << c.user.toStdString() << ' ' << c.typed.toStdString();
        if (!c.accepted) {
            EXPECT_TRUE(form->Password()->text().isEmpty());
        }
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    }
}

TEST_F(PasswordDialogTest, EnterMovesToTheNextField)
{
    auto form = make<TPasswordDialogForm>();
    // With text in both fields OK is enabled and is the default button, so an Enter that was not
    // caught by the user id field would press it.
    form->Password()->setText(QStringLiteral("1"));
    guitest::ShowActive(*form);
    guitest::Focus(form->UserID());
    QTest::keyClick(form->UserID(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->Password());
    EXPECT_EQ(form->result(), 0); // Enter did not press OK
    EXPECT_TRUE(form->isVisible());
}

// The clerk types the code and Enter sends it at once; a wrong code is refused and the dialog waits for another.
// Enter on Cancel cancels.
TEST_F(PasswordDialogTest, EnterInTheCodeSendsItAtOnce)
{
    const struct {
        QString typed;
        int result;
    } cases[] = {{codeOf(TAccessVariant::Standard), 1}, {QStringLiteral("1234"), 0}};
    for (const auto& c : cases) {
        auto form = make<TPasswordDialogForm>();
        guitest::ShowActive(*form);
        ASSERT_EQ(QApplication::focusWidget(), form->Password());
        if (c.result != 1)
            TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Invalid password"));
        QTest::keyClicks(form->Password(), c.typed);
        QTest::keyClick(form->Password(), Qt::Key_Return);
        EXPECT_EQ(form->result(), c.result) << c.typed.toStdString();
        EXPECT_EQ(form->isVisible(), c.result != 1) << c.typed.toStdString();
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0) << "the wrong code was told once";
        if (c.result != 1) {
            EXPECT_TRUE(form->Password()->text().isEmpty());
            EXPECT_EQ(QApplication::focusWidget(), form->Password());
        }
    }
    auto form = make<TPasswordDialogForm>();
    guitest::ShowActive(*form);
    // The right code is typed first, so an Enter that reached OK would give 1. The result of 2
    // proves that Cancel took the key.
    QTest::keyClicks(form->Password(), codeOf(TAccessVariant::Standard));
    guitest::Focus(form->CancelBtn());
    QTest::keyClick(form->CancelBtn(), Qt::Key_Return);
    EXPECT_EQ(form->result(), 2);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(PasswordDialogTest, CancelReturnsTwo)
{
    auto form = make<TPasswordDialogForm>();
    form->CancelBtn()->click();
    // 2 differs from both the 1 of an accepted code and the 0 of a dialog not yet finished.
    EXPECT_EQ(form->result(), 2);
}

TEST_F(PasswordDialogTest, OpenPasswordDialogPicksTheCaFormForCa)
{
    for (const QString& state : {QStringLiteral("PA"), QStringLiteral("CA")}) {
        bool isCa = false;
        // Runs in place of the clerk when the dialog opens. It sees just a QDialog, hence the cast
        // to tell the forms apart, and the 2 it returns comes back from OpenPasswordDialog.
        TDialogService::Instance().QueueDialog([&](QDialog& d) {
            isCa = dynamic_cast<TCAPasswordDialogForm*>(&d) != nullptr;
            return 2;
        });
        EXPECT_EQ(OpenPasswordDialog(state), 2);
        EXPECT_EQ(isCa, state == u"CA");
    }
}

} // namespace

// The form keeps every control, its caption, its label and its place in the tab order.
TEST_F(PasswordDialogTest, TheControlsKeepTheirCaptionsAndTabOrder)
{
    auto form = make<TPasswordDialogForm>(QString());
    EXPECT_EQ(guitest::FocusOrder(*form), QStringList({"UserID", "Password", "OKBtn '&OK'", "CancelBtn '&Cancel'"}));
    EXPECT_EQ(guitest::LabelBuddies(*form), QStringList({"User ID>UserID", "Password>Password"}));
}
