#pragma once
// The log-on dialog "Login": company, user id and password; "&Logon" only for a plausible entry.
#include "admin/session/uLogon.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the dialog's three links do: the communication set-up, and a password reset of a kind ("A", "P") for the
// company text and user id as they stand in the dialog.
struct TLoginLinks {
    std::function<void()> setup;
    std::function<void(const QString& kind, const QString& companyText, const QString& userId)> resetPassword;
};

class TdlgLogin : public QDialog
{
public:
    TdlgLogin(const QList<std::pair<QString, int>>& companies, const QString& currentCompany,
              const QString& storedUserId, bool showSetup, QWidget* parent = nullptr, TLoginLinks links = {});

    QComboBox* cbxCompany() const { return m_company; }
    QLineEdit* edtUserID() const { return m_user; }
    QLineEdit* edtPassword() const { return m_password; }
    QPushButton* btnLogon() const { return m_logon; }
    QLabel* lblVantrelSetup() const { return m_setup; }
    QLabel* lblAuthCode() const { return m_authCode; }
    QLabel* lblResetPwd() const { return m_resetPwd; }
    TLogonChoice Choice() const;
    // Where the clerk types first: the company while none is chosen, else the user id while it is empty, else
    // the password.
    QWidget* FirstEmptyField() const;

private:
    void BuildFields(const QList<std::pair<QString, int>>& companies, const QString& currentCompany,
                     const QString& storedUserId);
    void BuildButtonsAndLinks(bool showSetup);
    void LayOut();
    void Wire(const TLoginLinks& links);
    void Evaluate();

    QComboBox* m_company = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_logon = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_setup = nullptr;
    QLabel* m_authCode = nullptr;
    QLabel* m_resetPwd = nullptr;
};

// Shows the dialog through the dialog service; nullopt when cancelled.
std::optional<TLogonChoice> AskLogon(const QList<std::pair<QString, int>>& companies, const QString& currentCompany,
                                     const QString& storedUserId, bool showSetup, QWidget* parent = nullptr,
                                     const TLoginLinks& links = {});

// The host library's own windows: the new password for an expired one (empty: given up) and the user's
// verification method (empty: none chosen).
QString AskNewPassword(const QString& reason, QWidget* parent = nullptr);
QString AskVerificationMethod(QWidget* parent = nullptr);
