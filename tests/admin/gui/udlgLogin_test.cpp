// The log-on dialog's links: the set-up link only from the second showing on, and the two password resets,
// each with its kind and the company and user as they stand in the dialog.
#include "admin/gui/udlgLogin.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace
{

const QList<std::pair<QString, int>> Companies = {{QStringLiteral("DEMO MOTORS"), 1}, {QStringLiteral("DEMO TAG SERVICE"), 2}};

TEST(LoginDialog, ResetLinksSendTheirKindWithTheCompanyAndUserAsTyped)
{
    QStringList resets;
    int setups = 0;
    TLoginLinks links;
    links.setup = [&] { ++setups; };
    links.resetPassword = [&](const QString& kind, const QString& company, const QString& user) {
        resets << kind + QLatin1Char('|') + company + QLatin1Char('|') + user;
    };
    TdlgLogin dialog(Companies, QStringLiteral("DEMO TAG SERVICE"), QStringLiteral("CLERK1"), false, nullptr, links);
    EXPECT_TRUE(dialog.lblVantrelSetup()->isHidden());
    dialog.edtUserID()->setText(QStringLiteral("CLERK2"));
    Q_EMIT dialog.lblAuthCode()->linkActivated(QStringLiteral("#"));
    Q_EMIT dialog.lblResetPwd()->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(resets, (QStringList{QStringLiteral("A|DEMO TAG SERVICE|CLERK2"), QStringLiteral("P|DEMO TAG SERVICE|CLERK2")}));
    EXPECT_FALSE(dialog.btnLogon()->isEnabled()); // no password yet

    TdlgLogin again(Companies, QStringLiteral("NOT ON FILE"), {}, true, nullptr, links);
    EXPECT_FALSE(again.lblVantrelSetup()->isHidden());
    EXPECT_EQ(again.cbxCompany()->currentText(), QStringLiteral("DEMO MOTORS")); // the first when not in the list
    Q_EMIT again.lblVantrelSetup()->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(setups, 1);
}

// The keys the clerk types at once go to the first field still empty: with the company chosen and the user id
// remembered, that is the password.
TEST(LoginDialog, TheFocusStartsOnTheFirstEmptyField)
{
    const struct {
        QList<std::pair<QString, int>> companies;
        const char* storedUser;
        const char* focused;
    } cases[] = {{Companies, "CLERK1", "edtPassword"}, {Companies, "", "edtUserID"}, {{}, "CLERK1", "cbxCompany"}};
    for (const auto& c : cases) {
        TdlgLogin dialog(c.companies, QStringLiteral("DEMO MOTORS"), QString::fromLatin1(c.storedUser), false);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_NE(QApplication::focusWidget(), nullptr) << c.focused;
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.focused) << c.storedUser;
        if (std::string(c.focused) == "edtPassword") {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("demo"));
            EXPECT_EQ(dialog.edtPassword()->text(), QStringLiteral("demo"));
            EXPECT_TRUE(dialog.btnLogon()->isEnabled());
        }
    }
}

} // namespace
