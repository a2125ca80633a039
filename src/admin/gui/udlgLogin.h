#pragma once
// The log-on dialog "Login": company, user id and password; "&Logon" only for a plausible entry.
#include "admin/uLogon.h"

#include <QDialog>
#include <QList>
#include <optional>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TdlgLogin : public QDialog
{
public:
    TdlgLogin(const QList<std::pair<QString, int>>& companies, const QString& currentCompany,
              const QString& storedUserId, bool showSetup, QWidget* parent = nullptr);

    QComboBox* cbxCompany() const { return m_company; }
    QLineEdit* edtUserID() const { return m_user; }
    QLineEdit* edtPassword() const { return m_password; }
    QPushButton* btnLogon() const { return m_logon; }
    QLabel* lblVantrelSetup() const { return m_setup; }
    TLogonChoice Choice() const;

private:
    void Evaluate();

    QComboBox* m_company = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_logon = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_setup = nullptr;
};

// Shows the dialog through the dialog service; nullopt when cancelled.
std::optional<TLogonChoice> AskLogon(const QList<std::pair<QString, int>>& companies, const QString& currentCompany,
                                     const QString& storedUserId, bool showSetup, QWidget* parent = nullptr);

// The host library's own windows: the new password for an expired one (empty: given up) and the user's
// verification method (empty: none chosen).
QString AskNewPassword(const QString& reason, QWidget* parent = nullptr);
QString AskVerificationMethod(QWidget* parent = nullptr);
