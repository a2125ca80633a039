// The confidentiality agreement form: "READ THE TERMS" only for a name of more than four characters, "I Agree"
// only after the terms were shown, and a "No" to the question accepts nothing.
#include "admin/gui/udlgConfidAgreement.h"
#include "platform/ui/DialogService.h"
#include "support/GuiTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

class ConfidAgreementForm : public ::testing::Test
{
protected:
    void SetUp() override { TDialogService::Instance().Reset(); }
    void TearDown() override { TDialogService::Instance().Reset(); }

    static QLineEdit* Name(QDialog& d) { return d.findChild<QLineEdit*>(QStringLiteral("edtUserName")); }
    static QPushButton* Button(QDialog& d, const char* name)
    {
        return d.findChild<QPushButton*>(QString::fromLatin1(name));
    }
};

TEST_F(ConfidAgreementForm, TermsAndAgreeAreEnabledInTurn)
{
    QStringList shown;
    TfrmUserConfidentialAgreement form([&shown](const QString& name, QWidget* host) {
        shown << name;
        EXPECT_NE(host, nullptr);
    });
    QTest::keyClicks(Name(form), QStringLiteral("ann"));
    QTest::keyClicks(Name(form), QStringLiteral("b"));
    EXPECT_EQ(Name(form)->text(), QStringLiteral("ANNB"));
    EXPECT_FALSE(Button(form, "lblViewUA")->isEnabled()); // four characters
    EXPECT_FALSE(Button(form, "btnAccept")->isEnabled());
    QTest::keyClicks(Name(form), QStringLiteral(" o"));
    EXPECT_TRUE(Button(form, "lblViewUA")->isEnabled());
    EXPECT_FALSE(Button(form, "btnAccept")->isEnabled()); // the terms were not shown yet
    Button(form, "lblViewUA")->click();
    EXPECT_EQ(shown, QStringList{QStringLiteral("ANNB O")});
    EXPECT_FALSE(Name(form)->isEnabled());
    EXPECT_TRUE(Button(form, "btnAccept")->isEnabled());
}

TEST_F(ConfidAgreementForm, TheAnswerToTheQuestionDecides)
{
    for (const int answer : {mrNo, mrYes}) {
        TDialogService::Instance().QueueDialog([answer](QDialog& d) {
            QTest::keyClicks(Name(d), QStringLiteral("ann owner"));
            Button(d, "lblViewUA")->click();
            TDialogService::Instance().QueueAnswer(answer, QStringLiteral("Is that Correct?"));
            Button(d, "btnAccept")->click();
            return d.result();
        });
        const std::optional<QString> accepted = AskConfidAgreement([](const QString&, QWidget*) {}, nullptr);
        if (answer == mrYes)
            EXPECT_EQ(accepted, QStringLiteral("ANN OWNER"));
        else
            EXPECT_EQ(accepted, std::nullopt);
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    }
}

} // namespace

// The form keeps every control, its caption and its place in the tab order.
TEST_F(ConfidAgreementForm, TheControlsKeepTheirCaptionsAndTabOrder)
{
    TfrmUserConfidentialAgreement form([](const QString&, QWidget*) {});
    EXPECT_EQ(guitest::FocusOrder(form), QStringList({"edtUserName", "lblViewUA 'READ THE TERMS'",
                                                       "btnAccept 'I Agree'", "btnCancel 'Cancel'"}));
}
